#pragma once

#include "common/gbk.h"

// The one-click rewrites of the whole chapter text. Each walks the text
// character by character, so the trail byte of a double-byte character
// (which can be a letter or a sign) is never taken for ASCII.
namespace wensi::document {

// Removes every empty line: the pieces between "\r\n" that are empty are
// dropped and the rest joined with "\r\n", with no line break after the last.
Gbk cleanEmptyLines(const Gbk &text);

// Removes every ASCII space; full-width spaces stay.
Gbk removeSpaces(const Gbk &text);

Gbk toUpperAscii(const Gbk &text);
Gbk toLowerAscii(const Gbk &text);

// Space becomes A1 A1, "!" to "}" become A3 followed by the code plus 0x80,
// "~" becomes A1 AB; everything else stays.
Gbk toFullWidth(const Gbk &text);

// The reverse: A1 A1 a space, A1 AB "~", the star signs A1 EE and A1 EF "*",
// A3 A1..FE that byte minus 0x80; everything else stays.
Gbk toHalfWidth(const Gbk &text);

enum class Transform { CleanLines, CleanSpaces, Upper, Lower, FullWidth, HalfWidth };
Gbk apply(Transform transform, const Gbk &text);

} // namespace wensi::document
