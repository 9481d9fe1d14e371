#include "corpusindex.h"

#include <cstring>

namespace wensi::assist {

namespace {

constexpr int kNumbers = 0x10000;
// Four-byte characters share the numbers between the single bytes and the
// first double-byte character (81 40).
constexpr quint32 kGroupFirst = 0x100;
constexpr quint32 kGroupSlots = 0x8140 - kGroupFirst;
// How often the build looks at the cancel flag and reports progress.
constexpr qsizetype kReportEvery = qsizetype(1) << 20;

inline quint32 unitNumber(const char *at, qsizetype length)
{
    const auto *u = reinterpret_cast<const uchar *>(at);
    if (length == 1)
        return u[0];
    if (length == 2)
        return quint32(u[0]) << 8 | u[1];
    const quint32 packed = quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3];
    return kGroupFirst + (packed * 2654435761u >> 8) % kGroupSlots;
}

inline qsizetype unitAt(const char *data, qsizetype size, qsizetype pos)
{
    return uchar(data[pos]) < 0x80 ? 1 : unitLength(data, size, pos);
}

inline int gapBytes(qsizetype gap)
{
    int n = 1;
    while (gap >= 0x80) {
        gap >>= 7;
        ++n;
    }
    return n;
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks the lines of text, calling unit(number, line) for each unit of each
// line's content (before its line end). False when cancelled.
template<typename Line, typename Unit>
bool walk(const char *data, qsizetype size, const std::atomic<bool> *cancel, std::atomic<int> *progress, int from,
          int to, Line &&line, Unit &&unit)
{
    qsizetype start = 0;
    qsizetype number = 0;
    qsizetype reported = 0;
    while (start < size) {
        const void *feed = memchr(data + start, '\n', size_t(size - start));
        const qsizetype end = feed ? static_cast<const char *>(feed) - data + 1 : size;
        qsizetype contentEnd = feed ? end - 1 : size;
        if (feed && contentEnd > start && data[contentEnd - 1] == '\r')
            --contentEnd;
        line(number, start);
        for (qsizetype at = start; at < contentEnd;) {
            const qsizetype length = unitAt(data, size, at);
            unit(unitNumber(data + at, length), number);
            at += length;
        }
        ++number;
        start = end;
        if (start - reported >= kReportEvery) {
            reported = start;
            if (cancel && cancel->load(std::memory_order_relaxed))
                return false;
            if (progress)
                progress->store(from + int(double(to - from) * double(start) / double(size)), std::memory_order_relaxed);
        }
    }
    return true;
}

} // namespace

std::shared_ptr<const CorpusIndex> CorpusIndex::build(const Gbk &text, const std::atomic<bool> *cancel,
                                                      std::atomic<int> *progress)
{
    std::shared_ptr<CorpusIndex> index(new CorpusIndex);
    index->m_data = text.constData();
    index->m_size = text.size();
    const char *data = text.constData();
    const qsizetype size = text.size();

    // First pass: the lines, and the bytes of each number's list.
    std::vector<qsizetype> last(kNumbers, -1);
    std::vector<qsizetype> bytes(kNumbers, 0);
    const bool counted = walk(
        data, size, cancel, progress, 0, kProgressEnd / 2,
        [&](qsizetype, qsizetype start) { index->m_lineStarts.push_back(start); },
        [&](quint32 number, qsizetype line) {
            if (last[number] != line) {
                bytes[number] += gapBytes(line - last[number]);
                last[number] = line;
            }
        });
    if (!counted)
        return nullptr;
    index->m_lineStarts.push_back(size);
    index->m_lineStarts.shrink_to_fit();

    // Second pass: the lists, each at its place.
    index->m_listStarts.resize(kNumbers + 1);
    qsizetype total = 0;
    for (int n = 0; n < kNumbers; ++n) {
        index->m_listStarts[n] = total;
        total += bytes[n];
    }
    index->m_listStarts[kNumbers] = total;
    index->m_lists.resize(size_t(total));
    std::vector<qsizetype> write(index->m_listStarts.begin(), index->m_listStarts.end() - 1);
    std::fill(last.begin(), last.end(), -1);
    quint8 *lists = index->m_lists.data();
    const bool filled = walk(
        data, size, cancel, progress, kProgressEnd / 2, kProgressEnd, [](qsizetype, qsizetype) {},
        [&](quint32 number, qsizetype line) {
            if (last[number] == line)
                return;
            qsizetype gap = line - last[number];
            last[number] = line;
            qsizetype &at = write[number];
            while (gap >= 0x80) {
                lists[at++] = quint8(gap | 0x80);
                gap >>= 7;
            }
            lists[at++] = quint8(gap);
        });
    if (!filled)
        return nullptr;
    if (progress)
        progress->store(kProgressEnd);
    return index;
}

qsizetype CorpusIndex::memoryBytes() const
{
    return qsizetype(sizeof(CorpusIndex) + m_lineStarts.capacity() * sizeof(qsizetype)
                     + m_listStarts.capacity() * sizeof(qsizetype) + m_lists.capacity());
}

std::optional<CorpusIndex::Candidates> CorpusIndex::candidates(QByteArrayView key) const
{
    // The key's units from its start, as long as each reads the same
    // wherever the key stands in the text: a unit whose reading may depend
    // on bytes past the key's end (a last lone high byte, or a high byte and
    // a digit that may begin a four-byte character) ends the walk.
    const char *k = key.data();
    const qsizetype n = key.size();
    std::optional<Candidates> best;
    for (qsizetype at = 0; at < n;) {
        const bool sure = uchar(k[at]) < 0x80 || at + 4 <= n || (at + 1 < n && !isDigit(k[at + 1]));
        if (!sure)
            break;
        const qsizetype length = unitAt(k, n, at);
        if (at + length > n)
            break;
        const quint32 number = unitNumber(k + at, length);
        const qsizetype begin = m_listStarts[number];
        const qsizetype end = m_listStarts[number + 1];
        if (!best || end - begin < best->end - best->at)
            best = Candidates{begin, end, -1};
        at += length;
    }
    return best;
}

bool CorpusIndex::nextLine(Candidates &c, qsizetype &begin, qsizetype &end) const
{
    if (c.at >= c.end)
        return false;
    qsizetype gap = 0;
    int shift = 0;
    quint8 byte = 0;
    do {
        byte = m_lists[size_t(c.at++)];
        gap |= qsizetype(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    c.line += gap;
    begin = m_lineStarts[size_t(c.line)];
    end = m_lineStarts[size_t(c.line) + 1];
    return true;
}

} // namespace wensi::assist
