#include "corpusgrep.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <unistd.h>
#include <vector>

namespace wensi::assist {

namespace {

// The piece of a file read at a time.
constexpr qsizetype kChunk = qsizetype(1) << 18;

// Gathers lines and writes them in large pieces.
class Output
{
public:
    explicit Output(int fd)
        : m_fd(fd)
    {
        m_pending.reserve(kSize);
    }

    void add(QByteArrayView line)
    {
        if (m_pending.size() + size_t(line.size()) > kSize)
            flush();
        if (size_t(line.size()) >= kSize)
            writeAll(line.data(), size_t(line.size()));
        else
            m_pending.insert(m_pending.end(), line.begin(), line.end());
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

void toOutput(void *context, QByteArrayView line)
{
    static_cast<Output *>(context)->add(line);
}

} // namespace

bool grepCategory(const Corpus &corpus, const Gbk &category, QByteArrayView key, int fd)
{
    Output out(fd);
    // The buffer is "\r\n" + file 1 + "\r\n" + file 2 ...: each file's text
    // starts a line, and its last line, when it has no line end of its own,
    // ends with the "\r\n" put before the next file. So the files are
    // looked up one by one, and only such a last line gets a line end added.
    // The first, empty line of the buffer never matches a key.
    const QList<Gbk> names = corpus.files(category);
    std::vector<char> room(kChunk);
    for (qsizetype i = 0; i < names.size() && !key.isEmpty(); ++i) {
        const CorpusFile file(corpus.filePath(category, names.at(i)));
        // Read in pieces of whole lines, as grep does: each piece is looked
        // at for a zero byte (where the file's text ends) and scanned while
        // it is in the cache.
        qsizetype left = file.fd >= 0 ? file.size : 0; // a file that grew is read up to the size it had
        qsizetype have = 0;
        bool ended = left == 0;
        while (true) {
            if (!ended) {
                if (have == qsizetype(room.size()))
                    room.resize(room.size() * 2); // a line longer than the room
                const qsizetype got = file.readInto(room.data() + have, std::min(left, qsizetype(room.size()) - have));
                if (const void *zero = memchr(room.data() + have, 0, size_t(got))) {
                    have = static_cast<const char *>(zero) - room.data();
                    ended = true;
                } else {
                    have += got;
                    left -= got;
                    ended = got == 0 || left == 0;
                }
            }
            const void *lastFeed = have > 0 ? memrchr(room.data(), '\n', size_t(have)) : nullptr;
            if (lastFeed) {
                const qsizetype body = static_cast<const char *>(lastFeed) - room.data() + 1;
                qsizetype at = 0;
                scanLines(QByteArrayView(room.data(), body), key, at, std::numeric_limits<qsizetype>::max(), toOutput,
                          &out);
                memmove(room.data(), room.data() + body, size_t(have - body));
                have -= body;
            }
            if (ended)
                break;
        }
        QByteArray tail(room.data(), have);
        if (i + 1 < names.size())
            tail += "\r\n";
        qsizetype at = 0;
        scanLines(tail, key, at, std::numeric_limits<qsizetype>::max(), toOutput, &out);
    }
    return out.flush();
}

} // namespace wensi::assist
