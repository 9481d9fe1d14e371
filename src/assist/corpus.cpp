#include "corpus.h"

#include "common/files.h"
#include "common/listers.h"
#include "common/nativepath.h"
#include "common/unitstart.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <limits>

namespace wensi::assist {

namespace {

const Gbk kLineBreak = QByteArrayLiteral("\r\n");

} // namespace

Corpus::Corpus(RunDir runDir)
    : m_runDir(std::move(runDir))
{
}

QString Corpus::categoryFolder(const Gbk &category) const
{
    return m_runDir.path(kCollectionRoot + category);
}

QList<Gbk> Corpus::categories() const
{
    return listers::folders(m_runDir.path(kCollectionRoot));
}

QList<Gbk> Corpus::files(const Gbk &category) const
{
    return listers::files(categoryFolder(category), QByteArrayLiteral("txt"));
}

QList<Gbk> Corpus::loadCategory(const Gbk &category)
{
    const QList<Gbk> names = files(category);
    if (category == m_active)
        return names;
    // One buffer, allocated once at the size of the files as they stand, and
    // each file read straight into its place: no file is held twice, and the
    // buffer is never regrown (which copied everything it held, again and
    // again, on a category of hundreds of megabytes).
    QList<QString> paths;
    paths.reserve(names.size());
    qsizetype total = 0;
    for (const Gbk &name : names) {
        paths.append(filePath(category, name));
        struct stat st;
        const QByteArray native = native::resolve(paths.constLast());
        const bool counted = !native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)
                             && st.st_size <= kMaxReadSize;
        total += kLineBreak.size() + (counted ? qsizetype(st.st_size) : 0);
    }
    m_buffer = Gbk();
    m_buffer.resize(total);
    qsizetype used = 0;
    for (const QString &path : std::as_const(paths))
        used = appendAt(path, used);
    m_buffer.truncate(used);
    m_active = category;
    return names;
}

QString Corpus::filePath(const Gbk &category, const Gbk &file) const
{
    return categoryFolder(category) + u'/' + decode(file) + QStringLiteral(".txt");
}

void Corpus::appendFile(const Gbk &category, const Gbk &file)
{
    m_buffer.truncate(appendAt(filePath(category, file), m_buffer.size()));
}

qsizetype Corpus::appendAt(const QString &path, qsizetype used)
{
    const CorpusFile file(path);
    // A file that grew since its size was taken (or one appended by hand)
    // gets room here.
    const qsizetype needed = used + kLineBreak.size() + file.size;
    if (needed > m_buffer.size())
        m_buffer.resize(needed);
    char *room = m_buffer.data() + used;
    memcpy(room, kLineBreak.constData(), size_t(kLineBreak.size()));
    room += kLineBreak.size();
    const qsizetype got = file.readInto(room, file.size);
    // The text ends at the file's first zero byte.
    const void *zero = memchr(room, 0, size_t(got));
    return used + kLineBreak.size() + (zero ? static_cast<const char *>(zero) - room : got);
}

CorpusFile::CorpusFile(const QString &path)
{
    const QByteArray native = native::resolve(path);
    struct stat st;
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxReadSize)
        return;
    // Without blocking: a named pipe put in the file's place meanwhile must
    // not hold the open. What was opened is what counts.
    const int opened = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (opened < 0)
        return;
    if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxReadSize) {
        ::close(opened);
        return;
    }
    fd = opened;
    size = qsizetype(st.st_size);
}

CorpusFile::~CorpusFile()
{
    if (fd >= 0)
        ::close(fd);
}

qsizetype CorpusFile::readInto(char *room, qsizetype roomSize) const
{
    qsizetype got = 0;
    while (fd >= 0 && got < roomSize) {
        const ssize_t n = ::read(fd, room + got, size_t(roomSize - got));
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

Gbk corpusText(const QByteArray &content)
{
    const qsizetype zero = content.indexOf('\0');
    return zero < 0 ? content : content.left(zero);
}

Gbk collectionKey(const Gbk &preceding, int length)
{
    if (length <= 0)
        return {};
    return preceding.right(qMin(qsizetype(length) * 2, preceding.size()));
}

LineScan::LineScan(Gbk source, Gbk key, std::shared_ptr<const CorpusIndex> index)
    : m_source(std::move(source))
    , m_key(std::move(key))
{
    // An index of another text (or of this one before it changed) is of no use.
    if (index && index->isOf(m_source) && !m_key.isEmpty()) {
        if (auto candidates = index->candidates(m_key)) {
            m_index = std::move(index);
            m_candidates = *candidates;
        }
    }
}

bool LineScan::atEnd() const
{
    if (m_key.isEmpty())
        return true;
    return m_index ? m_indexDone : m_at >= m_source.size();
}

namespace {

constexpr qsizetype kNoMatch = -1;
constexpr qsizetype kPastLast = -2;

// Of the candidates of one block of the two-byte search (bit i of mask: the
// key's first two bytes at at + i), the first whose remaining bytes match
// too; kNoMatch when none does, kPastLast when the next one starts after
// last, the last place the key fits.
inline qsizetype firstWholeMatch(const char *data, qsizetype at, unsigned mask, qsizetype last, QByteArrayView key)
{
    const qsizetype n = key.size();
    for (; mask; mask &= mask - 1) {
        const qsizetype candidate = at + qCountTrailingZeroBits(mask);
        if (candidate > last)
            return kPastLast;
        if (n == 2 || memcmp(data + candidate + 2, key.data() + 2, size_t(n - 2)) == 0)
            return candidate;
    }
    return kNoMatch;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The two-byte search of findBytes, thirty-two positions at a time, for
// processors that have AVX2 (asked once, at the first search). Returns the
// first candidate at or after from whose remaining bytes match, -1 when
// there is none before the last full block; *stopped is where it stopped.
__attribute__((target("avx2"))) qsizetype findWide(const char *data, qsizetype size, qsizetype from, QByteArrayView key,
                                                    qsizetype *stopped)
{
    const qsizetype last = size - key.size();
    const __m256i first = _mm256_set1_epi8(key[0]);
    const __m256i second = _mm256_set1_epi8(key[1]);
    qsizetype at = from;
    for (; at + 32 < size && at <= last; at += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + 1));
        const unsigned mask = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(here, first), _mm256_cmpeq_epi8(next, second))));
        if (const qsizetype hit = firstWholeMatch(data, at, mask, last, key); hit != kNoMatch) {
            if (hit == kPastLast)
                *stopped = size;
            return hit == kPastLast ? -1 : hit;
        }
    }
    *stopped = at;
    return -1;
}

bool hasWideSearch()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}
#endif

// The first byte occurrence of key at or after from; -1 when there is none.
// A key of two bytes or more is looked for by its first two bytes sixteen
// positions at a time, which leaves glibc's memmem far behind on the short
// keys of the lookup (one or two characters) over a text of megabytes.
qsizetype findBytes(const char *data, qsizetype size, qsizetype from, QByteArrayView key)
{
    const qsizetype n = key.size();
    if (n == 1) {
        const void *hit = memchr(data + from, key[0], size_t(size - from));
        return hit ? static_cast<const char *>(hit) - data : -1;
    }
    const qsizetype last = size - n; // the last possible start
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasWideSearch()) {
        qsizetype stopped = from;
        if (const qsizetype hit = findWide(data, size, from, key, &stopped); hit >= 0)
            return hit;
        if (stopped >= size)
            return -1;
        from = stopped;
    }
#endif
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(key[0]);
    const __m128i second = _mm_set1_epi8(key[1]);
    qsizetype at = from;
    for (; at + 16 < size && at <= last; at += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + 1));
        const unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(next, second))));
        if (const qsizetype hit = firstWholeMatch(data, at, mask, last, key); hit != kNoMatch)
            return hit == kPastLast ? -1 : hit;
    }
    from = at;
#endif
    if (from > last)
        return -1;
    const void *hit = memmem(data + from, size_t(size - from), key.data(), size_t(n));
    return hit ? static_cast<const char *>(hit) - data : -1;
}

} // namespace

qsizetype scanLines(QByteArrayView text, QByteArrayView key, qsizetype &at, qsizetype maxLines, LineSink sink,
                    void *context)
{
    const qsizetype size = text.size();
    const char *data = text.data();
    qsizetype appended = 0;
    if (key.isEmpty()) {
        at = size;
        return 0;
    }
    // at is a line start; known is a unit start at or after it, where the
    // search goes on. A candidate is judged by the bytes just before it; one
    // inside a character moves known past it, so that each byte of a line is
    // walked at most once however many misplaced candidates it holds.
    qsizetype lineStart = at;
    qsizetype known = at;
    while (appended < maxLines && at < size) {
        const qsizetype hit = findBytes(data, size, known, key);
        if (hit < 0) {
            at = size;
            break;
        }
        // A line feed is never part of a character: a candidate on a later
        // line starts the walk at that line's start.
        if (const void *lineFeed = memrchr(data + known, '\n', size_t(hit - known))) {
            lineStart = static_cast<const char *>(lineFeed) - data + 1;
            known = lineStart;
            at = lineStart;
        }
        const qsizetype start = unitStartFrom(data, size, known, hit);
        if (start != hit) {
            // The candidate starts inside a character: the search goes on
            // from the first unit after it.
            known = start;
            continue;
        }
        const void *lineFeed = memchr(data + hit, '\n', size_t(size - hit));
        const qsizetype end = lineFeed ? static_cast<const char *>(lineFeed) - data + 1 : size;
        qsizetype contentEnd = lineFeed ? end - 1 : size;
        if (lineFeed && contentEnd > lineStart && data[contentEnd - 1] == '\r')
            --contentEnd;
        // A key that reaches into the line end belongs to no line.
        if (hit + key.size() <= contentEnd) {
            sink(context, QByteArrayView(data + lineStart, end - lineStart));
            ++appended;
        }
        at = lineStart = known = end;
    }
    return appended;
}

qsizetype LineScan::next(Gbk &out, qsizetype maxLines)
{
    return scan(&out, nullptr, maxLines);
}

qsizetype LineScan::next(QList<QByteArrayView> &out, qsizetype maxLines)
{
    return scan(nullptr, &out, maxLines);
}

qsizetype LineScan::scan(Gbk *bytes, QList<QByteArrayView> *views, qsizetype maxLines)
{
    struct Out
    {
        Gbk *bytes;
        QList<QByteArrayView> *views;
    } out{bytes, views};
    const LineSink sink = [](void *context, QByteArrayView line) {
        auto *o = static_cast<Out *>(context);
        if (o->bytes)
            o->bytes->append(line);
        else
            o->views->append(line);
    };
    if (m_key.isEmpty())
        return 0;
    if (!m_index)
        return scanLines(m_source, m_key, m_at, maxLines, sink, &out);
    // Through the index: each line that holds every character the index
    // knows the key by is judged by the same filter, on its own.
    qsizetype appended = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    while (appended < maxLines) {
        if (!m_index->nextLine(m_candidates, begin, end)) {
            m_indexDone = true;
            break;
        }
        qsizetype at = 0;
        appended += scanLines(QByteArrayView(m_source.constData() + begin, end - begin), m_key, at, 1, sink, &out);
    }
    return appended;
}

Gbk LineScan::rest()
{
    // Room for the whole remaining source up front: only the pages written
    // are ever touched, while growing the result step by step costs many
    // times the scan itself on a list of megabytes.
    Gbk out;
    out.reserve(m_index ? 0 : m_source.size() - m_at);
    next(out, std::numeric_limits<qsizetype>::max());
    return out;
}

} // namespace wensi::assist
