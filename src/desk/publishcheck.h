#pragma once

#include "common/gbk.h"

#include <QList>
#include <QString>

// The check of a chapter before it is published: what reading platforms
// and their editors reject, found in one pass over the GBK text, walking
// whole characters. A paragraph is a line; lines end with "\n" or "\r\n".
namespace wensi::desk {

enum class FindingKind {
    // Mechanical: fixMechanical() mends them.
    // A run of , . ; : ? ! " ' between Chinese characters, or between one
    // and the paragraph's start or end (not "..", an ellipsis).
    HalfWidthPunctuation,
    Indent,               // a paragraph that does not begin with the chosen indent
    BlankLines,           // more than one blank line in a row
    // Left to the author.
    DoubledPunctuation, // 。。 ，，
    UnpairedMark,       // “ ” 「 」 （ ） 《 》 ... without its partner in the paragraph
    LongParagraph,      // more characters than the limit
    SensitiveWord,      // a word of the author's list
};

bool isMechanical(FindingKind kind);

struct Finding
{
    FindingKind kind;
    qsizetype line;   // from 1
    qsizetype column; // from 1, in characters
    qsizetype offset; // of the bytes the finding covers
    qsizetype length;

    bool operator==(const Finding &) const = default;
};

struct CheckOptions
{
    // What every paragraph begins with, exactly; two full-width spaces.
    Gbk indent = Gbk("\xA1\xA1\xA1\xA1");
    // Characters a paragraph may hold (spaces do not count); 0: no limit.
    qsizetype longParagraph = 1000;
    // Sensitive words, whole characters each.
    QList<Gbk> words;
};

// Every finding, in the order of the text.
QList<Finding> check(const Gbk &text, const CheckOptions &options);

// The text with the mechanical findings mended: half-width punctuation in
// Chinese text made full-width (quotation marks opening and
// closing in turn within the paragraph), each paragraph's leading blanks
// replaced by the indent, and every run of blank lines cut to one. Nothing
// else changes.
Gbk fixMechanical(const Gbk &text, const CheckOptions &options);

// One line for the author: what the finding is, naming the text it covers.
QString describe(const Finding &finding, const Gbk &text);

} // namespace wensi::desk
