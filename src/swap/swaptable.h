#pragma once

#include "common/gbk.h"

#include <QList>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

// Swap tables: lines "source|target", applied to the chapter one after the
// other, each to the result of the pairs before it.
namespace wensi::swap {

struct Pair
{
    Gbk source;
    Gbk target;
    bool operator==(const Pair &) const = default;
};

// The pair on one line: a line that splits at "|" (on whole characters)
// into exactly two parts; nothing for any other line.
std::optional<Pair> pairOf(const Gbk &line);

// The table's lines at "\r\n" (a "\n" alone also ends a line, so a table
// pasted from elsewhere works too).
QList<Gbk> lines(const Gbk &table);

// How much longer than the text it started from a conversion may make the
// text. Tables come from the cloud library, and a few lines such as "甲|甲甲"
// double the text each: forty of them would need more memory than any
// machine has.
constexpr qsizetype kMaxGrowth = 16 * 1024 * 1024;

// Every occurrence of source, on whole characters, left to right and not
// overlapping, replaced by target; the scan goes on after each inserted
// target. An empty source replaces nothing. Nothing when the result would
// be longer than maxSize (the text is then left as it is).
std::optional<Gbk> applyPair(const Gbk &text, const Pair &pair, qsizetype maxSize);
inline Gbk applyPair(const Gbk &text, const Pair &pair)
{
    return *applyPair(text, pair, std::numeric_limits<qsizetype>::max());
}

// Applies every pair of the table in order. progress(i, n) is called once
// per table line (i from 1) with n the number of lines, before the line is
// applied. A pair that would make the text more than maxGrowth longer than
// the text the conversion started from stops it: the result is the text as
// the lines before left it, and *stoppedAt (when given) is that pair's line
// (from 1; 0 when every line was applied).
Gbk convert(const Gbk &text, const Gbk &table,
            const std::function<void(qsizetype line, qsizetype lines)> &progress = {},
            qsizetype *stoppedAt = nullptr, qsizetype maxGrowth = kMaxGrowth);

// The message for a conversion stopped at a line of the table.
QString tooLongText(qsizetype line, const Gbk &lineText);

} // namespace wensi::swap
