#pragma once

#include "gbk.h"

#include <QList>

// Searching, splitting and replacing GBK text on whole characters: a match
// never starts on the second byte of a double-byte character, so that 暗
// (b0 b5) is not found inside 蛋担 (b5 b0 b5 a3), nor "\" inside 乗 (81 5c).
namespace wensi::text {

// First occurrence of needle at a unit start at or after from (from must be
// a unit start); -1 when there is none or the needle is empty.
qsizetype find(const Gbk &hay, const Gbk &needle, qsizetype from = 0);

// Last occurrence that starts at a unit start and ends at or before end
// (end = -1: the end of the text); -1 when there is none.
qsizetype findLast(const Gbk &hay, const Gbk &needle, qsizetype end = -1);

// Every non-overlapping occurrence, from left to right.
QList<qsizetype> findAll(const Gbk &hay, const Gbk &needle);

// Cuts text at every occurrence of sep: an empty text gives no parts, two
// separators in a row give an empty part, a separator at the very end gives
// no empty last part.
QList<Gbk> split(const Gbk &text, const Gbk &sep);

// Literal replacement: no byte of needle or value has a special meaning.
Gbk replaceFirst(const Gbk &text, const Gbk &needle, const Gbk &value);
Gbk replaceAll(const Gbk &text, const Gbk &needle, const Gbk &value);

// The editor counts positions in UTF-16 units with "\r\n" as one position
// (a paragraph end); these convert between such a position and a byte
// offset into the GBK text the editor gives out. Positions past the end map
// to the end.
qsizetype byteOffsetOf(const Gbk &text, qsizetype editorPos);
qsizetype editorPosOf(const Gbk &text, qsizetype byteOffset);

// The writing count of a text: spaces, carriage returns and backspaces do
// not count, every other ASCII byte counts 1 and every second byte of 0x80
// or above counts 1, so a double-byte character counts once.
qsizetype characterCount(const Gbk &text);

// Appends to out every line of source ("\r\n" or "\n" ended; the last line
// may have no end) that contains key on whole characters, with its line end.
// An empty key matches every line.
void filterLines(const Gbk &source, const Gbk &key, Gbk &out);

} // namespace wensi::text
