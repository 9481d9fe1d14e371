#include "replaceinorder.h"

#include "common/gbktext.h"

#include <array>
#include <cstring>

namespace wensi::templates {

namespace {

// Raw occurrences of open, at any byte, from a position that only moves
// forward: every byte is looked at about once over the whole pass.
class OpenScanner
{
public:
    OpenScanner(const Gbk &text, const Gbk &open)
        : m_text(text)
        , m_open(open)
    {}

    // First raw occurrence at or after from; -1 when there is none.
    qsizetype next(qsizetype from)
    {
        if (m_knownFrom >= 0 && m_knownFrom <= from && (m_known < 0 || m_known >= from))
            return m_known;
        return scan(from);
    }

private:
    qsizetype scan(qsizetype from)
    {
        m_knownFrom = from;
        m_known = -1;
        if (from + m_open.size() <= m_text.size()) {
            const void *hit = memmem(m_text.constData() + from, size_t(m_text.size() - from), m_open.constData(),
                                     size_t(m_open.size()));
            if (hit)
                m_known = static_cast<const char *>(hit) - m_text.constData();
        }
        return m_known;
    }

    const Gbk &m_text;
    const Gbk &m_open;
    qsizetype m_knownFrom = -1;
    qsizetype m_known = -1;
};

// Whether open occurs, at any byte, in before + value + after at a start
// within before + value. Short joins are put together without allocating.
bool joinHasOpen(const Gbk &open, const char *before, qsizetype beforeSize, const Gbk &value, const char *after,
                 qsizetype afterSize)
{
    // An occurrence that starts before the end of the value starts with the
    // open's first byte there.
    if (!std::memchr(before, open[0], size_t(beforeSize)) && !std::memchr(value.constData(), open[0], size_t(value.size())))
        return false;
    std::array<char, 256> local;
    Gbk large;
    const qsizetype size = beforeSize + value.size() + afterSize;
    char *join = local.data();
    if (size > qsizetype(local.size())) {
        large.resize(size);
        join = large.data();
    }
    std::memcpy(join, before, size_t(beforeSize));
    std::memcpy(join + beforeSize, value.constData(), size_t(value.size()));
    std::memcpy(join + beforeSize + value.size(), after, size_t(afterSize));
    const void *hit = memmem(join, size_t(size), open.constData(), size_t(open.size()));
    return hit && static_cast<const char *>(hit) - join < beforeSize + value.size();
}

} // namespace

bool endsOnWholeCharacter(const Gbk &text)
{
    // A unit in the last three bytes that is a single byte of 0x80 or above
    // may take the bytes after the text into it.
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = unitLength(text, at);
        if (at + 3 >= text.size() && length == 1 && uchar(text[at]) >= 0x80)
            return false;
        at += length;
    }
    return true;
}

bool replaceFirstInOrder(Gbk &w, const Gbk &open, const QList<FirstReplacement> &replacements, qsizetype maxSize,
                         bool *stopped)
{
    if (open.isEmpty())
        return false;
    for (const FirstReplacement &r : replacements) {
        if (!r.needle.startsWith(open) || !endsOnWholeCharacter(r.needle) || !endsOnWholeCharacter(r.value))
            return false;
    }
    // The working text is out followed by w from pos; out holds no open, so
    // a needle's first occurrence lies in w from pos or across the join.
    Gbk out;
    out.reserve(w.size());
    qsizetype pos = 0;
    qsizetype size = w.size();
    bool tooLong = false;
    OpenScanner opens(w, open);
    const qsizetype edge = open.size() - 1;
    for (const FirstReplacement &r : replacements) {
        const qsizetype nextOpen = opens.next(pos);
        if (nextOpen < 0)
            continue; // no open left: no needle occurs
        const qsizetype at = text::find(w, r.needle, pos);
        if (at < 0)
            continue;
        if (at != nextOpen)
            return false; // an open passed over may be a later needle's
        if (size - r.needle.size() + r.value.size() > maxSize) {
            tooLong = true;
            continue;
        }
        out.append(w.constData() + pos, at - pos);
        const qsizetype after = at + r.needle.size();
        // An open the value brings in, or one formed with the bytes on
        // either side of it, could be found by a later needle.
        const qsizetype beforeSize = std::min(out.size(), edge);
        const qsizetype afterSize = std::min(w.size() - after, edge);
        if (joinHasOpen(open, out.constData() + out.size() - beforeSize, beforeSize, r.value, w.constData() + after,
                        afterSize))
            return false;
        out.append(r.value);
        pos = after;
        size += r.value.size() - r.needle.size();
    }
    out.append(w.constData() + pos, w.size() - pos);
    w = out;
    if (tooLong && stopped)
        *stopped = true;
    return true;
}

QHash<Gbk, qsizetype> countReferences(const Gbk &text, const Gbk &prefix)
{
    QHash<Gbk, qsizetype> counts;
    QHash<Gbk, qsizetype> ends; // where the last counted occurrence ends
    const auto digits = [&text](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return end;
    };
    for (qsizetype at = text::find(text, prefix); at >= 0; at = text::find(text, prefix, at + 1)) {
        const qsizetype k = at + prefix.size();
        const qsizetype kEnd = digits(k);
        if (kEnd == k || kEnd >= text.size() || text[kEnd] != '=')
            continue;
        const qsizetype lEnd = digits(kEnd + 1);
        if (lEnd == kEnd + 1 || lEnd + 2 > text.size() || text[lEnd] != '-' || text[lEnd + 1] != '%')
            continue;
        const Gbk reference = text.mid(at, lEnd + 2 - at);
        qsizetype &end = ends[reference];
        if (counts.contains(reference) && at < end)
            continue;
        ++counts[reference];
        end = lEnd + 2;
    }
    return counts;
}

} // namespace wensi::templates
