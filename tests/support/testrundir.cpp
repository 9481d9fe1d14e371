/*
 * Gives a test a temporary run folder, empty or filled from the bundled tree, and removes it at
 * the end. Files are reached in two ways: by Gbk paths through the program's own file functions,
 * or by raw bytes through POSIX calls, which take names that are not valid in the file system's
 * text encoding.
 */
#include "testrundir.h"

#include "common/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wensi::test {

namespace {

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + u'/' + QDir(from).relativeFilePath(info.filePath());
        // Executables without a suffix are skipped: a program named tool stays behind, while
        // run.sh is copied.
        if (info.isDir())
            QDir().mkpath(target);
        else if (info.suffix() != u"" || !info.isExecutable())
            QFile::copy(info.filePath(), target);
    }
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    ::remove(path);
    // Zero keeps the walk going, so one entry that cannot be removed does not stop the rest.
    return 0;
}

} // namespace

TestRunDir::TestRunDir(Content content)
{
    if (content == BundledData)
        copyTree(bundledTree(), m_dir.path());
}

TestRunDir::~TestRunDir()
{
    // Contents come before their folder, since only an empty folder can be removed, and links are
    // removed without being followed.
    if (m_dir.isValid())
        ::nftw(rootBytes().constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

QByteArray TestRunDir::rootBytes() const
{
    return QFile::encodeName(m_dir.path());
}

bool TestRunDir::putBytes(const QByteArray &relative, const QByteArray &content) const
{
    const QByteArray file = rootBytes() + '/' + relative;
    const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure. The parent folder must exist already, unlike with put.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

QByteArray TestRunDir::getBytes(const QByteArray &relative) const
{
    // A file that cannot be opened gives the same empty result as an empty one.
    QByteArray content;
    const int fd = ::open((rootBytes() + '/' + relative).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

bool TestRunDir::makeFolderBytes(const QByteArray &relative) const
{
    return ::mkdir((rootBytes() + '/' + relative).constData(), 0755) == 0;
}

QList<QByteArray> TestRunDir::namesOnDisk(const QByteArray &relative) const
{
    QList<QByteArray> names;
    DIR *dir = ::opendir((rootBytes() + '/' + relative).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    // readdir promises no order, so the names are sorted by bytes for comparison.
    std::sort(names.begin(), names.end());
    return names;
}

QString TestRunDir::bundledTree()
{
    return QStringLiteral(WENSI_BUNDLED_TREE);
}

bool TestRunDir::put(const Gbk &relative, const QByteArray &content) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).path());
    return writeFileAtomically(file, content);
}

QByteArray TestRunDir::get(const Gbk &relative) const
{
    return readFile(path(relative)).value_or(QByteArray());
}

bool TestRunDir::makeFolder(const Gbk &relative) const
{
    return QDir().mkpath(path(relative));
}

} // namespace wensi::test
