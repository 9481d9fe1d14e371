#pragma once

#include "common/gbk.h"
#include "common/textencoding.h"

#include <QString>
#include <QStringView>

// Line ends between a file and the editor. A file keeps its own line-end
// bytes through a load and a save: the document takes the most frequent line
// end of the file as its style, each such line end becomes a paragraph end
// in the editor, and every other CR or LF byte stays in the editor as a
// character of its own (U+F000D for CR, U+F000A for LF) that is written back
// as that byte. A save writes every paragraph end in the document's style.
namespace wensi::lineends {

enum class Style { CrLf, Lf, Cr };

// The most frequent of "\r\n", a lone "\n" and a lone "\r" in the bytes;
// "\r\n" on a tie and when there is no line end at all.
Style detect(const Gbk &bytes);

// "\r\n", "\n" or "\r".
QByteArray bytesOf(Style style);

// The characters that stand in the editor for a CR or LF byte that is not a
// line end of the document's style. Both lie in a private-use plane, so a
// font shows them as a box.
constexpr char32_t kEscapedCr = 0xF000D;
constexpr char32_t kEscapedLf = 0xF000A;

// The text as the editor holds it: decoded, each line end of the style as
// "\n" (a paragraph end once it is put into the editor), every other CR and
// LF byte escaped. A character the file itself holds that the editor would
// take as a line break (U+2028, U+2029, U+FDD0, U+FDD1) or that is one of the
// two escapes above is kept as its bytes, each escaped on its own, so that
// it too is written back as it was read.
QString toEditor(const Gbk &bytes, Style style);

// The reverse, from the editor's raw text (paragraph ends U+2029) or a plain
// text of another box ("\n"): every paragraph end, line break (U+2028), "\n",
// "\r\n" and lone "\r" is written as the style's line end, every escaped CR
// or LF as its byte; the rest is encoded.
Gbk fromEditor(QStringView text, Style style);

// The same written in a file's encoding: the bytes of
// encoding::writeText(fromEditor(text, style), encoding), converted straight
// to UTF-8 or UTF-16 without the way through the GB18030 bytes unless the
// text holds one of the characters that stand for a single byte (see gbk.h)
// or half of a surrogate pair.
QByteArray fromEditor(QStringView text, Style style, encoding::Encoding encoding);

} // namespace wensi::lineends
