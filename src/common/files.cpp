#include "files.h"

#include "nativepath.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wensi {

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

bool writeAll(int fd, const QByteArray &content)
{
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The file a write lands in: a link is followed, so that the link stays and
// its target gets the text.
QByteArray writeTarget(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return path;
    return QByteArray(resolved);
}

// A new file beside target, made with the rights a new file gets (the
// file-creation mask applies); -1 and errno when none can be made.
int makeTemporary(const QByteArray &target, QByteArray &name)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    // Short enough to leave room for the mark within the longest name.
    const QByteArray base = target.mid(slash + 1).left(200);
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = folder + '.' + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeInPlace(const QByteArray &target, const QByteArray &content)
{
    Descriptor file{::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
    return file.fd >= 0 && writeAll(file.fd, content) && ::fsync(file.fd) == 0 && ::close(file.release()) == 0;
}

} // namespace

ReadResult readRegularFile(const QString &path, qint64 limit)
{
    const QByteArray native = native::resolve(path);
    // stat() follows links: a link to /dev/zero is a device here.
    struct stat st;
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0)
        return {std::nullopt, ReadError::Unreadable};
    if (!S_ISREG(st.st_mode))
        return {std::nullopt, ReadError::NotRegular};
    if (st.st_size > limit)
        return {std::nullopt, ReadError::TooLarge};
    // Without blocking: a named pipe put in the file's place meanwhile must
    // not hold the open.
    Descriptor file{::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0)
        return {std::nullopt, ReadError::Unreadable};
    // The path may have been swapped for something else since it was looked
    // at; what was opened is what counts.
    struct stat opened;
    if (::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return {std::nullopt, ReadError::NotRegular};
    if (opened.st_size > limit)
        return {std::nullopt, ReadError::TooLarge};
    // One read of the known size: reading in steps would grow the buffer.
    const qint64 size = opened.st_size;
    QByteArray content(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(file.fd, content.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {std::nullopt, ReadError::Unreadable};
        if (n == 0)
            break;
        got += n;
    }
    // A file that shrank meanwhile gives what is there; one that grew is
    // read up to the size it had.
    content.truncate(got);
    return {std::move(content), ReadError::None};
}

std::optional<QByteArray> readFile(const QString &path)
{
    return readRegularFile(path).content;
}

bool writeFileAtomically(const QString &path, const QByteArray &content, DirectWrite direct)
{
    // By the name on disk, so that a file whose name is GBK bytes is written
    // where it is, not beside it under a UTF-8 name.
    const QByteArray resolved = native::resolve(path);
    if (resolved.isEmpty())
        return false;
    const QByteArray target = writeTarget(resolved);
    struct stat existing;
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return false;
    QByteArray temporary;
    Descriptor file{makeTemporary(target, temporary)};
    if (file.fd < 0) {
        // Only an existing file in a folder where no new file may be made
        // is written in place, and only when the caller allows it.
        const bool forbidden = errno == EACCES || errno == EPERM || errno == EROFS;
        return forbidden && exists && direct == DirectWrite::IfFolderIsReadOnly && writeInPlace(target, content);
    }
    // The file keeps its rights; a new one has those of any new file.
    const bool written = (!exists || ::fchmod(file.fd, existing.st_mode & 07777) == 0) && writeAll(file.fd, content)
                         && ::fsync(file.fd) == 0 && ::close(file.release()) == 0
                         && ::rename(temporary.constData(), target.constData()) == 0;
    if (!written)
        ::unlink(temporary.constData());
    return written;
}

} // namespace wensi
