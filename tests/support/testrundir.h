#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QTemporaryDir>

namespace wensi::test {

// A temporary run directory for one test: empty, or a copy of the bundled
// data tree that the build lays out beside the programs.
class TestRunDir
{
public:
    enum Content { Empty, BundledData };
    explicit TestRunDir(Content content = Empty);
    // Removes the folder with everything in it, whatever bytes the names are
    // (Qt's own removal passes over names that are not UTF-8).
    ~TestRunDir();
    TestRunDir(const TestRunDir &) = delete;
    TestRunDir &operator=(const TestRunDir &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    RunDir runDir() const { return RunDir(m_dir.path()); }
    QString root() const { return m_dir.path(); }
    QString path(const Gbk &relative) const { return runDir().path(relative); }

    // Writes bytes to a data path, creating its folders.
    bool put(const Gbk &relative, const QByteArray &content) const;
    QByteArray get(const Gbk &relative) const;
    bool makeFolder(const Gbk &relative) const;

    // Names exactly as the disk keeps them: relative is bytes below the root
    // with "/" between folders (GBK names, bytes that are no character).
    QByteArray rootBytes() const;
    bool putBytes(const QByteArray &relative, const QByteArray &content) const;
    QByteArray getBytes(const QByteArray &relative) const;
    bool makeFolderBytes(const QByteArray &relative) const;
    // The names in a folder, byte for byte, sorted.
    QList<QByteArray> namesOnDisk(const QByteArray &relative) const;

    // Where the build lays out the bundled tree.
    static QString bundledTree();

private:
    QTemporaryDir m_dir;
};

} // namespace wensi::test
