#pragma once

#include "common/rundir.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the application object the readers expect,
// a run directory that starts empty for every input, and the cutting of one
// input into the several texts a reader takes.
namespace wensi::fuzz {

// Makes the application object once (events, timers, the script engine) and
// seeds the program's generator with a fixed number, so that a crash found
// once repeats.
void initialise(int *argc, char ***argv);

// A run directory below a temporary folder of the process; emptied by
// every call, so that no input sees the files of the one before.
RunDir freshRunDir();

// Writes bytes to a data path below the run directory, making its folders.
bool put(const RunDir &runDir, const QByteArray &relative, const QByteArray &content);

// The input as bytes.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut at every separator byte into at most max parts (the last
// part keeps any further separators).
QList<QByteArray> parts(const QByteArray &input, char separator, int max);

// Stops the process with a report when a property does not hold; libFuzzer
// counts it as a crash and keeps the input.
[[noreturn]] void fail(const char *what);
inline void check(bool holds, const char *what)
{
    if (!holds)
        fail(what);
}

} // namespace wensi::fuzz

namespace wensi::fuzz {

// Lays out the files of an input below the run directory. Each file is one
// part: its data path ("\tihuan\m\&天气-&.m"), a line feed, then its bytes.
// A path that is empty, holds a "." or ".." part or names the root is
// skipped, as are the parts after the first maxFiles. Returns how many files
// were written.
int layOut(const RunDir &runDir, const QList<QByteArray> &files, int maxFiles);

} // namespace wensi::fuzz
