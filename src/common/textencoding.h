#pragma once

#include "common/gbk.h"

#include <QByteArray>
#include <QString>

// Chapters that come from elsewhere in UTF-8 or UTF-16. The program works on
// GBK bytes throughout, so such a file is turned into the program's GB18030
// bytes when it is read and back into its own encoding, with its own
// byte-order mark or none, when it is written. GB18030 holds every Unicode
// character, so nothing is lost on the way. A file is read as UTF-8 or UTF-16
// only when writing the text back unchanged gives every byte of the file
// again; any other file is GBK and its bytes stay exactly as they are.
namespace wensi::encoding {

enum class Kind { Gbk, Utf8, Utf16Le, Utf16Be };

struct Encoding
{
    Kind kind = Kind::Gbk;
    bool bom = false; // the file begins with a byte-order mark
    friend bool operator==(const Encoding &, const Encoding &) = default;
};

// The encoding the bytes look like, from their content alone:
// - a byte-order mark: EF BB BF is UTF-8, FF FE UTF-16 little-endian, FE FF
//   UTF-16 big-endian;
// - without one, UTF-16 when the file holds zero bytes, all of them on the
//   high-byte side of one byte order, and reads in that order as text with
//   no control character but tab, line feed and carriage return (a GBK text
//   has no zero byte at all);
// - UTF-8 when the bytes are valid UTF-8 (no overlong form, no surrogate,
//   nothing above U+10FFFF), hold at least one multi-byte character, and do
//   not read as plausible GBK: as GBK they would hold a byte that starts no
//   character or a character outside the rows of GB2312 (symbols A1-A9 and
//   hanzi B0-F7, second byte A1-FE), which is where nearly every character
//   of a Chinese text lies. Pure ASCII is GBK;
// - GBK otherwise.
// Whether the content then really converts is readText()'s concern.
Encoding detect(const QByteArray &bytes);

struct Text
{
    Gbk text;          // the content as the program keeps it
    Encoding encoding; // what writeText() must give back
};

// The file's content as the program's GBK bytes and the encoding it came in.
// A file that looks like UTF-8 or UTF-16 but does not convert (an invalid
// sequence, an odd byte at the end of UTF-16, an unpaired surrogate) or that
// would not be written back byte for byte is GBK, its bytes unchanged.
Text readText(const QByteArray &bytes);

// The program's GBK bytes in the encoding, with the byte-order mark when it
// has one. GBK text is given back as it is.
QByteArray writeText(const Gbk &text, Encoding encoding);
// The same for a text as Unicode: what writeText(encode(text), encoding)
// gives for a text that decode(encode(text)) gives back, but not for GBK.
QByteArray writeUnicode(const QString &text, Encoding encoding);

// "UTF-8", "UTF-8（带BOM）", "UTF-16LE", "UTF-16BE（无BOM）", ...; "GBK".
QString name(Encoding encoding);

} // namespace wensi::encoding
