#pragma once

#include "libraries.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>

#include <array>
#include <optional>

// The suggestion libraries as the typing monitor reads them on every key,
// kept in memory so that a key never waits for the disk. Each key's file is
// read once, deciphered under the library key of "\配置.ini", which is read
// once too. Everything kept is dropped when a library folder or the
// configuration file changes on disk (a save, an import, a file put there
// or replaced by hand), or appears, as the file system reports it to the
// event loop, and at once on a save made through the cache.
namespace wensi::assist {

class LibraryCache : public QObject
{
    Q_OBJECT
public:
    explicit LibraryCache(RunDir runDir, QObject *parent = nullptr);

    // What lookUp(runDir, library, key) gives, from memory after the first
    // time.
    Gbk lookUp(Library library, const Gbk &key);

    // save(runDir, library, key, text), after which lookups read the disk
    // again.
    SaveOutcome save(Library library, const Gbk &key, const Gbk &text);

    // Drops what is kept: the next lookups read the disk.
    void forget();

    // More keys than this and the oldest texts are not worth the memory:
    // all are dropped and read again as they are typed.
    static constexpr qsizetype kMostKeys = 4096;

private:
    void watch();

    RunDir m_runDir;
    QFileSystemWatcher m_watcher;
    std::optional<Gbk> m_scrambleKey;
    std::array<QHash<Gbk, Gbk>, 2> m_texts;
};

} // namespace wensi::assist
