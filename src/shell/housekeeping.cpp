#include "housekeeping.h"

#include "common/ini.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wensi::shell {

namespace {

// The walk works on the folder's own descriptors and never follows a
// symbolic link: a link is removed as a link, and a link swapped in for a
// folder while the walk runs is not entered (O_NOFOLLOW). Names are bytes,
// so an entry whose name is not UTF-8 (an archive unpacked from Windows)
// goes as well.
bool removeEntry(int parent, const char *name);

bool emptyFolder(int folder)
{
    const int listing = dup(folder);
    DIR *dir = listing < 0 ? nullptr : fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            close(listing);
        return false;
    }
    // Names first, removal after: the listing is not disturbed by it.
    std::vector<QByteArray> names;
    while (const dirent *entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    bool removed = true;
    for (const QByteArray &name : names)
        removed = removeEntry(folder, name.constData()) && removed;
    return removed;
}

bool removeEntry(int parent, const char *name)
{
    struct stat status;
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return unlinkat(parent, name, 0) == 0;
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool emptied = emptyFolder(folder);
    close(folder);
    return emptied && unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

} // namespace

bool removeDownloads(const RunDir &runDir)
{
    const QByteArray folder = QFile::encodeName(runDir.path(QByteArray("\\tmp")));
    return removeEntry(AT_FDCWD, folder.constData());
}

std::optional<QUrl> siteAddress(const RunDir &runDir)
{
    const Gbk value = ini::read(runDir.path(encode(QStringLiteral("\\配置.ini"))), encode(QStringLiteral("官网")),
                                encode(QStringLiteral("地址")));
    const QUrl url(decode(value).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return std::nullopt;
    return url;
}

} // namespace wensi::shell
