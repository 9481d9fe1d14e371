#include "regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wensi::plain {

RegularFile::RegularFile(const char *nativePath)
{
    struct stat st;
    if (!nativePath || !*nativePath || ::stat(nativePath, &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size > kMaxReadSize)
        return;
    // Without blocking: a named pipe put in the file's place meanwhile must
    // not hold the open. What was opened is what counts.
    const int opened = ::open(nativePath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (opened < 0)
        return;
    if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxReadSize) {
        ::close(opened);
        return;
    }
    fd = opened;
    size = static_cast<long long>(st.st_size);
}

RegularFile::~RegularFile()
{
    if (fd >= 0)
        ::close(fd);
}

long long RegularFile::readInto(char *room, long long roomSize) const
{
    long long got = 0;
    while (fd >= 0 && got < roomSize) {
        const ssize_t n = ::read(fd, room + got, static_cast<size_t>(roomSize - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 0; // unreadable: the file contributes nothing
        if (n == 0)
            break; // it shrank meanwhile
        got += n;
    }
    return got;
}

} // namespace wensi::plain
