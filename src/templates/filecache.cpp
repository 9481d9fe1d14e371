#include "filecache.h"

#include "tagsources.h"

#include "common/files.h"
#include "common/gbktext.h"
#include "common/nativepath.h"

#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wensi::templates {

namespace {

// Keeps the memory bound: many files forget all and start again rather
// than growing without end. A run that holds a file keeps it all the same.
constexpr qsizetype kMaxCachedFiles = 4096;
constexpr qint64 kMaxCachedBytes = 32 * 1024 * 1024;
constexpr qsizetype kMaxCachedPaths = 16384;

struct FileCache
{
    QHash<QByteArray, std::shared_ptr<CachedFile>> files; // by native path
    qint64 bytes = 0;
    // Paths whose spelling on disk is not their UTF-8 spelling (or that are
    // missing): the walk that finds it is made once.
    QHash<QString, QByteArray> resolved;
    // Folders known to be there under their UTF-8 spelling: a file missing
    // in one of them can only be there under the GBK bytes of its name.
    QSet<QByteArray> folders;
};

FileCache &cache()
{
    static FileCache instance;
    return instance;
}

qint64 mtimeOf(const struct stat &info)
{
    return qint64(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The content of the regular file open as fd, whose fstat is opened. A
// file that shrank meanwhile gives what is there; one that grew is read up
// to the size it had.
std::optional<Gbk> readOpen(int fd, const struct stat &opened)
{
    const qint64 size = opened.st_size;
    Gbk content(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, content.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    content.truncate(got);
    return content;
}

// The spelling on disk of a path not found under its UTF-8 spelling
// utf8: in a folder known to be there, the GBK bytes of the name where they
// differ; otherwise the walk of every part of the path.
QByteArray spellingOnDisk(FileCache &c, const QString &path, const QByteArray &utf8)
{
    const qsizetype slash = utf8.lastIndexOf('/');
    const qsizetype nameFrom = path.lastIndexOf(u'/') + 1;
    if (slash > 0 && nameFrom > 0) {
        const QByteArray folder = utf8.left(slash);
        if (!c.folders.contains(folder)) {
            struct stat info;
            if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                return native::resolve(path);
            if (c.folders.size() >= kMaxCachedPaths)
                c.folders.clear();
            c.folders.insert(folder);
        }
        const Gbk gbkName = encode(path.mid(nameFrom));
        struct stat info;
        // A link that leads nowhere still names the entry.
        if (gbkName == utf8.mid(slash + 1) || ::lstat(utf8.constData(), &info) == 0)
            return utf8;
        return ::lstat((folder + '/' + gbkName).constData(), &info) == 0 ? folder + '/' + gbkName : utf8;
    }
    return native::resolve(path);
}

void drop(FileCache &c, const QByteArray &native)
{
    const auto gone = c.files.find(native);
    if (gone != c.files.end()) {
        c.bytes -= (*gone)->size;
        c.files.erase(gone);
    }
}

} // namespace

std::shared_ptr<CachedFile> currentFile(const QString &path)
{
    FileCache &c = cache();
    const auto known = c.resolved.constFind(path);
    QByteArray native = known != c.resolved.constEnd() ? *known : native::pathBytes(path);
    if (native.isEmpty())
        return nullptr;
    // A copy in the cache is checked with one stat; a file read for the
    // first time is opened at once, its path looked up once, not twice.
    auto hit = c.files.find(native);
    if (hit != c.files.end()) {
        struct stat info;
        if (::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && (*hit)->mtimeNs == mtimeOf(info)
            && (*hit)->size == qint64(info.st_size))
            return *hit;
    }
    // Without blocking: a named pipe put in the file's place must not hold
    // the open.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    Descriptor file{::open(native.constData(), flags)};
    if (file.fd < 0 && known == c.resolved.constEnd()) {
        // Not under its UTF-8 spelling: a name in GBK bytes on disk, or no
        // file at all. The walk that tells is made once.
        if (c.resolved.size() >= kMaxCachedPaths)
            c.resolved.clear();
        native = spellingOnDisk(c, path, native);
        c.resolved.insert(path, native);
        hit = c.files.find(native);
        file.fd = native.isEmpty() ? -1 : ::open(native.constData(), flags);
    }
    struct stat opened;
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size > kMaxReadSize) {
        drop(c, native);
        return nullptr;
    }
    if (hit != c.files.end() && (*hit)->mtimeNs == mtimeOf(opened) && (*hit)->size == qint64(opened.st_size))
        return *hit;
    std::optional<Gbk> content = readOpen(file.fd, opened);
    if (!content)
        return nullptr;
    auto fresh = std::make_shared<CachedFile>();
    fresh->mtimeNs = mtimeOf(opened);
    fresh->size = qint64(opened.st_size);
    fresh->content = std::move(*content);
    // Changed while being read: use what was read, keep nothing.
    if (fresh->content.size() != fresh->size)
        return fresh;
    drop(c, native);
    if (c.files.size() >= kMaxCachedFiles || c.bytes + fresh->size > kMaxCachedBytes) {
        c.files.clear();
        c.bytes = 0;
    }
    c.bytes += fresh->size;
    c.files.insert(native, fresh);
    return fresh;
}

std::optional<Gbk> readCached(const QString &path)
{
    const std::shared_ptr<CachedFile> file = currentFile(path);
    if (!file)
        return std::nullopt;
    return file->content;
}

void forgetCachedFiles()
{
    cache().files.clear();
    cache().bytes = 0;
    cache().resolved.clear();
    cache().folders.clear();
}

qint64 cachedCount(CachedFile &file, const Gbk &tag)
{
    const auto hit = file.counts.constFind(tag);
    if (hit != file.counts.constEnd())
        return *hit;
    const qint64 n = listCount(file.content, tag);
    file.counts.insert(tag, n);
    return n;
}

Gbk cachedValue(CachedFile &file, const Gbk &tag, qint64 k)
{
    const QPair<Gbk, qint64> key(tag, k);
    const auto hit = file.values.constFind(key);
    if (hit != file.values.constEnd())
        return *hit;
    const Gbk value = listValue(file.content, tag, k);
    file.values.insert(key, value);
    return value;
}

const QList<Gbk> &cachedLines(CachedFile &file)
{
    if (!file.lines)
        file.lines = dataLines(file.content);
    return *file.lines;
}

} // namespace wensi::templates
