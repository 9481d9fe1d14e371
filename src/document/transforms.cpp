/*
 * Rewrites GBK text into a new text, leaving the input as it was. The case and width changes go
 * through forEachUnit, which separates one-byte units from longer ones so that a trail byte is
 * never mistaken for a letter or sign. Dropping empty lines and spaces needs no such walk, and
 * apply picks the rewrite for an enum value.
 */
#include "transforms.h"

#include "common/gbktext.h"

namespace wensi::document {

namespace {

// Calls single(byte) for every one-byte unit and multi(data, length) for
// every longer one, in order.
template<typename Single, typename Multi>
void forEachUnit(const Gbk &text, Single single, Multi multi)
{
    const char *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        if (uchar(data[at]) < 0x80) {
            single(data[at]);
            ++at;
            continue;
        }
        // A byte from 0x80 up can still be a unit of its own, so single must cope with such bytes
        // and not only with ASCII.
        const qsizetype len = unitLength(data, size, at);
        if (len == 1)
            single(data[at]);
        else
            multi(data + at, len);
        at += len;
    }
}

// Builds the result with map applied to one-byte units only. In the pair 81 61 the second byte
// equals 'a', yet it is copied untouched.
template<typename Map>
Gbk mapAsciiLetters(const Gbk &text, Map map)
{
    Gbk out;
    out.reserve(text.size());
    forEachUnit(
        text, [&](char c) { out.append(map(c)); }, [&](const char *p, qsizetype n) { out.append(p, n); });
    return out;
}

} // namespace

Gbk cleanEmptyLines(const Gbk &text)
{
    Gbk out;
    out.reserve(text.size());
    for (const Gbk &line : text::split(text, QByteArrayLiteral("\r\n"))) {
        if (line.isEmpty())
            continue;
        // The break goes in front of each kept line but the first, so none trails:
        // "a\r\n\r\nb\r\n" becomes "a\r\nb". A line holding only spaces is not empty and stays.
        if (!out.isEmpty())
            out.append("\r\n", 2);
        out.append(line);
    }
    return out;
}

Gbk removeSpaces(const Gbk &text)
{
    // A space is never part of a multi-byte unit, so no walk is needed.
    Gbk out = text;
    out.removeIf([](char c) { return c == ' '; });
    return out;
}

Gbk toUpperAscii(const Gbk &text)
{
    return mapAsciiLetters(text, [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
}

Gbk toLowerAscii(const Gbk &text)
{
    return mapAsciiLetters(text, [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
}

Gbk toFullWidth(const Gbk &text)
{
    Gbk out;
    // Twice the size is the upper bound: a one-byte unit grows to two bytes at most and longer
    // units keep their length.
    out.reserve(text.size() * 2);
    forEachUnit(
        text,
        [&](char c) {
            const uchar b = uchar(c);
            if (b == 0x20) {
                out.append("\xA1\xA1", 2);
            } else if (b >= 0x21 && b <= 0x7D) {
                // 'A' (0x41) becomes A3 C1. Line ends and other control bytes fall outside the
                // ranges and pass through, so the line structure survives.
                out.append(char(0xA3));
                out.append(char(b + 0x80));
            } else if (b == 0x7E) {
                out.append("\xA1\xAB", 2);
            } else {
                out.append(c);
            }
        },
        [&](const char *p, qsizetype n) { out.append(p, n); });
    return out;
}

Gbk toHalfWidth(const Gbk &text)
{
    Gbk out;
    out.reserve(text.size());
    forEachUnit(
        text, [&](char c) { out.append(c); },
        [&](const char *p, qsizetype n) {
            const uchar lead = uchar(p[0]);
            // There is a second byte to read because forEachUnit hands over only units longer than
            // one byte here. The n == 2 tests below leave longer units unchanged.
            const uchar trail = uchar(p[1]);
            if (n == 2 && lead == 0xA1 && trail == 0xA1)
                out.append(' ');
            else if (n == 2 && lead == 0xA1 && trail == 0xAB)
                out.append('~');
            else if (n == 2 && lead == 0xA1 && (trail == 0xEE || trail == 0xEF))
                out.append('*');
            else if (n == 2 && lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
                out.append(char(trail - 0x80));
            else
                out.append(p, n);
        });
    return out;
}

Gbk apply(Transform transform, const Gbk &text)
{
    switch (transform) {
    case Transform::CleanLines:
        return cleanEmptyLines(text);
    case Transform::CleanSpaces:
        return removeSpaces(text);
    case Transform::Upper:
        return toUpperAscii(text);
    case Transform::Lower:
        return toLowerAscii(text);
    case Transform::FullWidth:
        return toFullWidth(text);
    case Transform::HalfWidth:
        return toHalfWidth(text);
    }
    // Reached only by a value outside the enumeration, which changes nothing.
    return text;
}

} // namespace wensi::document
