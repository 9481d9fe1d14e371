#include "filegrep.h"

#include "linefilter.h"

#include "common/plain/regularfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace wensi::plain {

namespace {

// The piece of a file read at a time.
constexpr long long kChunk = 1LL << 18;

// Gathers lines and writes them in large pieces.
class Output
{
public:
    explicit Output(int fd)
        : m_fd(fd)
    {
        m_pending.reserve(kSize);
    }

    void add(const char *line, size_t size)
    {
        if (m_pending.size() + size > kSize)
            flush();
        if (size >= kSize)
            writeAll(line, size);
        else
            m_pending.insert(m_pending.end(), line, line + size);
    }

    bool flush()
    {
        writeAll(m_pending.data(), m_pending.size());
        m_pending.clear();
        return m_ok;
    }

private:
    static constexpr size_t kSize = size_t(1) << 20;

    void writeAll(const char *data, size_t size)
    {
        while (m_ok && size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_ok = false;
                return;
            }
            data += n;
            size -= size_t(n);
        }
    }

    int m_fd;
    bool m_ok = true;
    std::vector<char> m_pending;
};

void toOutput(void *context, const char *line, long long length)
{
    static_cast<Output *>(context)->add(line, static_cast<size_t>(length));
}

} // namespace

bool grepFiles(const std::vector<std::string> &paths, const char *key, long long keySize, int fd)
{
    Output out(fd);
    constexpr long long kAll = std::numeric_limits<long long>::max();
    // The buffer is "\r\n" + file 1 + "\r\n" + file 2 ...: each file's text
    // starts a line, and its last line, when it has no line end of its own,
    // ends with the "\r\n" put before the next file. So the files are
    // looked up one by one, and only such a last line gets a line end added.
    // The first, empty line of the buffer never matches a key.
    std::vector<char> room(static_cast<size_t>(kChunk));
    for (size_t i = 0; i < paths.size() && keySize > 0; ++i) {
        const RegularFile file(paths[i].c_str());
        // Read in pieces of whole lines, as grep does: each piece is looked
        // at for a zero byte (where the file's text ends) and scanned while
        // it is in the cache.
        long long left = file.fd >= 0 ? file.size : 0; // a file that grew is read up to the size it had
        long long have = 0;
        bool ended = left == 0;
        while (true) {
            if (!ended) {
                if (have == static_cast<long long>(room.size()))
                    room.resize(room.size() * 2); // a line longer than the room
                const long long got =
                    file.readInto(room.data() + have, std::min(left, static_cast<long long>(room.size()) - have));
                if (const void *zero = std::memchr(room.data() + have, 0, static_cast<size_t>(got))) {
                    have = static_cast<const char *>(zero) - room.data();
                    ended = true;
                } else {
                    have += got;
                    left -= got;
                    ended = got == 0 || left == 0;
                }
            }
            const void *lastFeed = have > 0 ? memrchr(room.data(), '\n', static_cast<size_t>(have)) : nullptr;
            if (lastFeed) {
                const long long body = static_cast<const char *>(lastFeed) - room.data() + 1;
                long long at = 0;
                scanLines(room.data(), body, key, keySize, at, kAll, toOutput, &out);
                std::memmove(room.data(), room.data() + body, static_cast<size_t>(have - body));
                have -= body;
            }
            if (ended)
                break;
        }
        std::string tail(room.data(), static_cast<size_t>(have));
        if (i + 1 < paths.size())
            tail += "\r\n";
        long long at = 0;
        scanLines(tail.data(), static_cast<long long>(tail.size()), key, keySize, at, kAll, toOutput, &out);
    }
    return out.flush();
}

} // namespace wensi::plain
