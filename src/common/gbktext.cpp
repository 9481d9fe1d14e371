#include "gbktext.h"

#include <cstring>

namespace wensi::text {

namespace {

// Byte search: glibc's memmem is several times faster than a general
// QByteArray::indexOf for the short keys the system looks for.
qsizetype indexOfBytes(const Gbk &hay, const Gbk &needle, qsizetype from)
{
    if (from < 0 || from > hay.size())
        return -1;
    const void *hit = memmem(hay.constData() + from, size_t(hay.size() - from), needle.constData(),
                             size_t(needle.size()));
    return hit ? static_cast<const char *>(hit) - hay.constData() : -1;
}

// Smallest unit start at or after pos, walking from the line start before
// pos (a line feed is never part of a multi-byte unit).
qsizetype unitStartAtOrAfter(const Gbk &text, qsizetype pos, qsizetype knownStart)
{
    qsizetype at = knownStart;
    if (pos > 0) {
        const qsizetype lineStart = text.lastIndexOf('\n', pos - 1) + 1;
        if (lineStart > at)
            at = lineStart;
    }
    while (at < pos)
        at += unitLength(text, at);
    return at;
}

} // namespace

qsizetype find(const Gbk &hay, const Gbk &needle, qsizetype from)
{
    if (needle.isEmpty() || from < 0)
        return -1;
    qsizetype boundary = from;
    qsizetype searchFrom = from;
    for (;;) {
        const qsizetype m = indexOfBytes(hay, needle, searchFrom);
        if (m < 0)
            return -1;
        boundary = unitStartAtOrAfter(hay, m, boundary);
        if (boundary == m)
            return m;
        searchFrom = boundary;
    }
}

qsizetype findLast(const Gbk &hay, const Gbk &needle, qsizetype end)
{
    if (needle.isEmpty())
        return -1;
    if (end < 0 || end > hay.size())
        end = hay.size();
    qsizetype from = end - needle.size();
    while (from >= 0) {
        const qsizetype m = hay.lastIndexOf(needle, from);
        if (m < 0)
            return -1;
        if (isUnitStart(hay, m))
            return m;
        from = m - 1;
    }
    return -1;
}

QList<qsizetype> findAll(const Gbk &hay, const Gbk &needle)
{
    QList<qsizetype> hits;
    for (qsizetype at = find(hay, needle, 0); at >= 0; at = find(hay, needle, at + needle.size()))
        hits.append(at);
    return hits;
}

QList<Gbk> split(const Gbk &text, const Gbk &sep)
{
    QList<Gbk> parts;
    if (text.isEmpty())
        return parts;
    if (sep.isEmpty()) {
        parts.append(text);
        return parts;
    }
    qsizetype start = 0;
    for (qsizetype at = find(text, sep, 0); at >= 0; at = find(text, sep, start)) {
        parts.append(text.mid(start, at - start));
        start = at + sep.size();
    }
    if (start < text.size())
        parts.append(text.mid(start));
    return parts;
}

Gbk replaceFirst(const Gbk &text, const Gbk &needle, const Gbk &value)
{
    const qsizetype at = find(text, needle, 0);
    if (at < 0)
        return text;
    Gbk out = text;
    out.replace(at, needle.size(), value);
    return out;
}

Gbk replaceAll(const Gbk &text, const Gbk &needle, const Gbk &value)
{
    qsizetype at = find(text, needle, 0);
    if (at < 0)
        return text;
    Gbk out;
    out.reserve(text.size());
    qsizetype copied = 0;
    while (at >= 0) {
        out.append(text.constData() + copied, at - copied);
        out.append(value);
        copied = at + needle.size();
        at = find(text, needle, copied);
    }
    out.append(text.constData() + copied, text.size() - copied);
    return out;
}

namespace {

// Editor positions one unit occupies: 1, or 2 for a four-byte sequence
// outside the Basic Multilingual Plane.
qsizetype positionsOfUnit(const Gbk &text, qsizetype at, qsizetype len)
{
    if (len != 4)
        return 1;
    return decode(text.mid(at, 4)).size();
}

} // namespace

qsizetype byteOffsetOf(const Gbk &text, qsizetype editorPos)
{
    qsizetype at = 0;
    qsizetype pos = 0;
    while (at < text.size() && pos < editorPos) {
        qsizetype len = unitLength(text, at);
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            len = 2;
        pos += positionsOfUnit(text, at, len);
        at += len;
    }
    return at;
}

qsizetype editorPosOf(const Gbk &text, qsizetype byteOffset)
{
    qsizetype at = 0;
    qsizetype pos = 0;
    const qsizetype end = qMin(byteOffset, text.size());
    while (at < end) {
        qsizetype len = unitLength(text, at);
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            len = 2;
        pos += positionsOfUnit(text, at, len);
        at += len;
    }
    return pos;
}

qsizetype characterCount(const Gbk &text)
{
    qsizetype count = 0;
    qsizetype high = 0;
    for (const char c : text) {
        const uchar b = uchar(c);
        if (b >= 0x80) {
            if (++high % 2 == 0)
                ++count;
        } else if (b != ' ' && b != '\r' && b != 8) {
            ++count;
        }
    }
    return count;
}

void filterLines(const Gbk &source, const Gbk &key, Gbk &out)
{
    const qsizetype size = source.size();
    qsizetype lineStart = 0;
    while (lineStart < size) {
        qsizetype at = key.isEmpty() ? lineStart : find(source, key, lineStart);
        if (at < 0)
            return;
        const qsizetype begin = at > 0 ? source.lastIndexOf('\n', at - 1) + 1 : 0;
        qsizetype end = source.indexOf('\n', at);
        end = end < 0 ? size : end + 1;
        // Lines end before their "\r\n": a key reaching into the line end
        // belongs to no line.
        qsizetype contentEnd = end;
        if (contentEnd > begin && source[contentEnd - 1] == '\n') {
            --contentEnd;
            if (contentEnd > begin && source[contentEnd - 1] == '\r')
                --contentEnd;
        }
        if (at + key.size() > contentEnd) {
            lineStart = end;
            continue;
        }
        out.append(source.constData() + begin, end - begin);
        lineStart = end;
    }
}

} // namespace wensi::text
