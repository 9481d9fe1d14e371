#include "corpusgrep.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace wensi::assist {

namespace {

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

// A corpus file mapped for reading; empty when it cannot be.
struct Mapped
{
    explicit Mapped(const CorpusFile &file)
    {
        if (file.fd < 0 || file.size == 0)
            return;
        void *at = ::mmap(nullptr, size_t(file.size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
        if (at == MAP_FAILED)
            return;
        data = static_cast<const char *>(at);
        size = file.size;
    }
    ~Mapped()
    {
        if (data)
            ::munmap(const_cast<char *>(data), size_t(size));
    }
    Mapped(const Mapped &) = delete;
    Mapped &operator=(const Mapped &) = delete;

    const char *data = nullptr;
    qsizetype size = 0;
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
    // looked up one by one, each as it stands on disk, and only such a last
    // line is copied to get its line end. The first, empty line of the
    // buffer never matches a key.
    const QList<Gbk> names = corpus.files(category);
    for (qsizetype i = 0; i < names.size() && !key.isEmpty(); ++i) {
        const CorpusFile file(corpus.filePath(category, names.at(i)));
        Mapped mapped(file);
        QByteArray read;
        QByteArrayView text;
        if (mapped.data) {
            text = QByteArrayView(mapped.data, mapped.size);
        } else if (file.fd >= 0 && file.size > 0) {
            // A file that cannot be mapped is read.
            read.resize(file.size);
            read.truncate(file.readInto(read.data(), read.size()));
            text = read;
        }
        qsizetype body = 0;
        if (!text.isEmpty()) {
            if (const void *zero = memchr(text.data(), 0, size_t(text.size())))
                text.truncate(static_cast<const char *>(zero) - text.data());
            const void *lastFeed = memrchr(text.data(), '\n', size_t(text.size()));
            body = lastFeed ? static_cast<const char *>(lastFeed) - text.data() + 1 : 0;
        }
        qsizetype at = 0;
        if (body > 0)
            scanLines(text.first(body), key, at, std::numeric_limits<qsizetype>::max(), toOutput, &out);
        QByteArray tail = text.sliced(body).toByteArray();
        if (i + 1 < names.size())
            tail += "\r\n";
        at = 0;
        scanLines(tail, key, at, std::numeric_limits<qsizetype>::max(), toOutput, &out);
    }
    return out.flush();
}

} // namespace wensi::assist
