#pragma once

#include "common/gbk.h"

#include <QList>

#include <functional>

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

// Every occurrence of source, on whole characters, left to right and not
// overlapping, replaced by target; the scan goes on after each inserted
// target. An empty source replaces nothing.
Gbk applyPair(const Gbk &text, const Pair &pair);

// Applies every pair of the table in order. progress(i, n) is called once
// per table line (i from 1) with n the number of lines, before the line is
// applied.
Gbk convert(const Gbk &text, const Gbk &table,
            const std::function<void(qsizetype line, qsizetype lines)> &progress = {});

} // namespace wensi::swap
