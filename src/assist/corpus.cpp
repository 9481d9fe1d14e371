#include "corpus.h"

#include "common/files.h"
#include "common/gbktext.h"
#include "common/listers.h"
#include "common/unitstart.h"

#include <QFileInfo>

#include <cstring>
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
    // The buffer is allocated once, at the size of the files, and each file
    // goes in as it is read: a category of tens of megabytes never has its
    // texts held twice, nor a buffer that doubled along the way.
    qint64 total = 0;
    for (const Gbk &name : names)
        total += kLineBreak.size() + QFileInfo(filePath(category, name)).size();
    m_buffer = Gbk();
    // Each file is bounded by the read limit, the category is not: a buffer
    // reserved short of its size would be regrown, copying what it holds.
    m_buffer.reserve(qsizetype(total));
    for (const Gbk &name : names)
        appendFile(category, name);
    m_active = category;
    return names;
}

QString Corpus::filePath(const Gbk &category, const Gbk &file) const
{
    return categoryFolder(category) + u'/' + decode(file) + QStringLiteral(".txt");
}

void Corpus::appendFile(const Gbk &category, const Gbk &file)
{
    const auto content = readFile(filePath(category, file));
    m_buffer += kLineBreak;
    if (content)
        m_buffer += corpusText(*content);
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

LineScan::LineScan(Gbk source, Gbk key)
    : m_source(std::move(source))
    , m_key(std::move(key))
{
}

namespace {

constexpr qsizetype kNoMatch = -1;
constexpr qsizetype kPastLast = -2;

// Of the candidates of one block of the two-byte search (bit i of mask: the
// key's first two bytes at at + i), the first whose remaining bytes match
// too; kNoMatch when none does, kPastLast when the next one starts after
// last, the last place the key fits.
inline qsizetype firstWholeMatch(const char *data, qsizetype at, unsigned mask, qsizetype last, const Gbk &key)
{
    const qsizetype n = key.size();
    for (; mask; mask &= mask - 1) {
        const qsizetype candidate = at + qCountTrailingZeroBits(mask);
        if (candidate > last)
            return kPastLast;
        if (n == 2 || memcmp(data + candidate + 2, key.constData() + 2, size_t(n - 2)) == 0)
            return candidate;
    }
    return kNoMatch;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The two-byte search of findBytes, thirty-two positions at a time, for
// processors that have AVX2 (asked once, at the first search). Returns the
// first candidate at or after from whose remaining bytes match, -1 when
// there is none before the last full block; *stopped is where it stopped.
__attribute__((target("avx2"))) qsizetype findWide(const char *data, qsizetype size, qsizetype from, const Gbk &key,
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
qsizetype findBytes(const char *data, qsizetype size, qsizetype from, const Gbk &key)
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
    const void *hit = memmem(data + from, size_t(size - from), key.constData(), size_t(n));
    return hit ? static_cast<const char *>(hit) - data : -1;
}

} // namespace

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
    const qsizetype size = m_source.size();
    const char *data = m_source.constData();
    qsizetype appended = 0;
    // m_at is a line start; known is a unit start at or after it, where the
    // search goes on. A candidate is judged by the bytes just before it; one
    // inside a character moves known past it, so that each byte of a line is
    // walked at most once however many misplaced candidates it holds.
    qsizetype lineStart = m_at;
    qsizetype known = m_at;
    while (appended < maxLines && !atEnd()) {
        const qsizetype hit = findBytes(data, size, known, m_key);
        if (hit < 0) {
            m_at = size;
            break;
        }
        // A line feed is never part of a character: a candidate on a later
        // line starts the walk at that line's start.
        if (const void *lineFeed = memrchr(data + known, '\n', size_t(hit - known))) {
            lineStart = static_cast<const char *>(lineFeed) - data + 1;
            known = lineStart;
            m_at = lineStart;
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
        if (hit + m_key.size() <= contentEnd) {
            if (bytes)
                bytes->append(data + lineStart, end - lineStart);
            else
                views->append(QByteArrayView(data + lineStart, end - lineStart));
            ++appended;
        }
        m_at = lineStart = known = end;
    }
    return appended;
}

Gbk LineScan::rest()
{
    // Room for the whole remaining source up front: only the pages written
    // are ever touched, while growing the result step by step costs many
    // times the scan itself on a list of megabytes.
    Gbk out;
    out.reserve(m_source.size() - m_at);
    next(out, std::numeric_limits<qsizetype>::max());
    return out;
}

} // namespace wensi::assist
