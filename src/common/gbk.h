#pragma once

#include <QByteArray>
#include <QString>

namespace wensi {

// Text as the system keeps it: bytes in the GBK code page. QString never
// holds GBK bytes; convert at the edges (widgets, file names, terminal).
using Gbk = QByteArray;

// Decodes GBK bytes with the GB18030 codec, so that the four-byte sequences
// a GBK file cannot hold (emoji, rare characters typed by the author) read
// back as what was saved. A byte that is no valid unit decodes to U+DC00 plus
// the byte (a lone low surrogate) and encodes back to the same byte, so any
// file survives a load and save byte for byte.
QString decode(const Gbk &bytes);
Gbk encode(const QString &text);

// Length in bytes of the unit that starts at pos: 1 for ASCII and stray
// bytes, 2 for a double-byte character (lead 0x81-0xFE, trail 0x40-0x7E or
// 0x80-0xFE), 4 for a GB18030 four-byte sequence. 0 at or past the end.
// Text with line ends "\n", U+2029 (paragraph) or U+2028 (line), as the
// editor holds it, encoded with "\r\n" line ends in one pass: a chapter of
// several megabytes goes through this on every automatic save.
Gbk encodeLines(const QString &text);
// The reverse: decoded, with every "\r\n" as "\n".
QString decodeLines(const Gbk &text);

qsizetype unitLength(const char *data, qsizetype size, qsizetype pos);
inline qsizetype unitLength(const Gbk &text, qsizetype pos)
{
    return unitLength(text.constData(), text.size(), pos);
}

// True when pos is the start of a unit (or the end of the text) when the text
// is walked from its first byte.
bool isUnitStart(const Gbk &text, qsizetype pos);

} // namespace wensi
