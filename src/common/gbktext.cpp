#include "gbktext.h"

#include <cstring>

namespace wensi::text {

namespace {

// Smallest unit start at or after pos, given a unit start knownStart at or
// before pos. The walk starts at the last line start between the two when
// there is one (a line feed is never part of a multi-byte unit): every byte
// between knownStart and pos is looked at no more than twice, so a search
// that moves knownStart forward with its candidates stays linear even on a
// line of megabytes.
qsizetype unitStartAtOrAfter(const Gbk &text, qsizetype pos, qsizetype knownStart)
{
    qsizetype at = knownStart;
    if (pos > at) {
        const void *lineFeed = memrchr(text.constData() + at, '\n', size_t(pos - at));
        if (lineFeed)
            at = static_cast<const char *>(lineFeed) - text.constData() + 1;
    }
    while (at < pos)
        at += unitLength(text, at);
    return at;
}

// First occurrence at a unit start at or after from (a unit start) that
// starts at or before last; -1 when there is none. The byte search is
// glibc's memmem, several times faster than a general QByteArray::indexOf for
// the short keys the system looks for.
qsizetype findUpTo(const Gbk &hay, const Gbk &needle, qsizetype from, qsizetype last)
{
    qsizetype boundary = from;
    qsizetype searchFrom = from;
    while (searchFrom <= last) {
        const void *hit = memmem(hay.constData() + searchFrom, size_t(last + needle.size() - searchFrom),
                                 needle.constData(), size_t(needle.size()));
        if (!hit)
            return -1;
        const qsizetype m = static_cast<const char *>(hit) - hay.constData();
        boundary = unitStartAtOrAfter(hay, m, boundary);
        if (boundary == m)
            return m;
        searchFrom = boundary;
    }
    return -1;
}

} // namespace

qsizetype find(const Gbk &hay, const Gbk &needle, qsizetype from)
{
    if (needle.isEmpty() || from < 0 || from + needle.size() > hay.size())
        return -1;
    return findUpTo(hay, needle, from, hay.size() - needle.size());
}

qsizetype findLast(const Gbk &hay, const Gbk &needle, qsizetype end)
{
    if (needle.isEmpty())
        return -1;
    if (end < 0 || end > hay.size())
        end = hay.size();
    // Byte matches are found from the back; whether one starts on a unit is
    // settled by walking forward from its line start once for the whole
    // line, keeping the last aligned occurrence, so a long line is walked
    // once and not once per candidate.
    qsizetype from = end - needle.size();
    while (from >= 0) {
        const qsizetype m = hay.lastIndexOf(needle, from);
        if (m < 0)
            return -1;
        const qsizetype lineStart = m > 0 ? hay.lastIndexOf('\n', m - 1) + 1 : 0;
        qsizetype found = -1;
        for (qsizetype at = findUpTo(hay, needle, lineStart, m); at >= 0;
             at = findUpTo(hay, needle, at + unitLength(hay, at), m))
            found = at;
        if (found >= 0)
            return found;
        from = lineStart - 1;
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

// Editor positions (UTF-16 units) one unit occupies: 2 for a four-byte
// character outside the Basic Multilingual Plane (leads from 0x90) and for a
// stray byte, whose escape is a surrogate pair; 1 for everything else.
qsizetype positionsOfUnit(const Gbk &text, qsizetype at, qsizetype len)
{
    const uchar b = uchar(text[at]);
    if (len == 4)
        return b >= 0x90 ? 2 : 1;
    return len == 1 && b >= 0x80 ? 2 : 1;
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
