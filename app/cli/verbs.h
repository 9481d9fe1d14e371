#pragma once

#include "common/rundir.h"

#include <QStringList>
#include <QTextStream>

#include <optional>
#include <span>

namespace wensi::cli {

// What a verb gets: its arguments (after the verb's name, UTF-8 decoded),
// the run directory (the folder of the program) and the two streams.
struct Context
{
    QStringList args;
    RunDir runDir;
    QTextStream &out;
    QTextStream &err;
    // Writes GBK bytes to standard output unchanged.
    void writeBytes(const QByteArray &bytes) const;
};

// Exit statuses: 0 done, 1 failed (a file could not be read or written),
// 2 bad usage.
enum Status { Done = 0, Failed = 1, BadUsage = 2 };

struct Verb
{
    const char *name;    // "pinyin", or "tree export" for a verb with a sub-verb
    const char *usage;   // arguments, for --help
    const char *summary; // one line, for --help
    int (*run)(Context &context);
};

// Each subsystem that offers verbs adds its list here and to main.cpp.
std::span<const Verb> commonVerbs();
std::span<const Verb> documentVerbs();
std::span<const Verb> swapVerbs();
std::span<const Verb> templatesVerbs();
std::span<const Verb> fieldsVerbs();
std::span<const Verb> assistVerbs();
std::span<const Verb> worksVerbs();
std::span<const Verb> corpusVerbs();
// "corpus grep" run before the application object and the run directory's
// preparation, which a lookup over the collection needs neither of; -1
// when the arguments ask for the common road.
int corpusGrepBeforeStart(int argc, char *argv[]);
std::span<const Verb> packVerbs();
std::span<const Verb> deskVerbs();

// For verbs that rewrite a GBK file: takes "-o FILE" out of the arguments
// (bad: "-o" without a file), reads the input, and writes the result to the
// file or to standard output.
std::optional<QString> takeOutputOption(QStringList &args, bool &bad);
std::optional<QByteArray> readInput(Context &context, const QString &path);
int emitResult(Context &context, const std::optional<QString> &output, const QByteArray &result);

} // namespace wensi::cli
