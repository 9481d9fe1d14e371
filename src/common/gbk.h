#pragma once

#include <QByteArray>
#include <QString>

namespace wensi {

// Text as the system keeps it: bytes in the GBK code page. QString never
// holds GBK bytes; convert at the edges (widgets, file names, terminal).
using Gbk = QByteArray;

// Decodes GBK bytes with the GB18030 codec, so that the four-byte sequences
// a GBK file cannot hold (emoji, rare characters typed by the author) read
// back as what was saved. The result is always valid UTF-16, and any byte
// string survives decode then encode byte for byte:
// - A unit is a character only when it is one the codec maps and maps back
//   to the same bytes: ASCII, a double-byte pair, or a four-byte group in
//   the assigned ranges 81 30 81 30..84 31 A4 39 (the Basic Multilingual
//   Plane) and 90 30 81 30..E3 32 9A 35 (U+10000..U+10FFFF). Every other
//   four-byte group is no character.
// - A byte b of 0x80 or above that starts no character is stray and decodes
//   to the private-use code point U+F0000 + b (U+F0080..U+F00FF, a
//   surrogate pair); decoding goes on at the next byte. encode() turns each
//   of these code points back into the single byte b.
// - GB18030 could hold U+F0080..U+F00FF themselves as four-byte groups
//   (D8 38 A4 32 to D8 38 B0 39); such a group in a file is read as the four bytes
//   it is made of (the lead bytes escaped, the digits as they are), so the
//   file still round-trips, and those code points typed into the editor are
//   saved as single bytes.
QString decode(const Gbk &bytes);
Gbk encode(const QString &text);

// Length in bytes of the unit that starts at pos, exactly as decode() walks
// the text: 1 for ASCII and stray bytes (also for the first byte of a pair or
// group that is no character: the walk goes on at its second byte), 2 for a
// double-byte character (lead 0x81-0xFE, trail 0x40-0x7E or 0x80-0xFE), 4 for
// a four-byte character. 0 at or past the end. A line feed is never part of a
// longer unit, so a walk may start at any line start.
qsizetype unitLength(const char *data, qsizetype size, qsizetype pos);
inline qsizetype unitLength(const Gbk &text, qsizetype pos)
{
    return unitLength(text.constData(), text.size(), pos);
}

// True when pos is the start of a unit (or the end of the text) when the text
// is walked from its first byte. Asks back to the last byte that only starts
// units; not for a loop over every position of a long line.
bool isUnitStart(const Gbk &text, qsizetype pos);

// True when pos is the start of a unit (or the end of the text), given that
// from, at or before pos, is one. Reads back from pos over the bytes that
// can only be inside a run of double-byte characters and decides by their
// count; walks from from only where a four-byte group may be in the way.
bool isUnitStartAfter(const char *data, qsizetype size, qsizetype from, qsizetype pos);

} // namespace wensi
