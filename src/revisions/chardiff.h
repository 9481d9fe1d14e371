#pragma once

#include <QList>
#include <QString>

// The comparison of two versions of a chapter, character by character:
// Chinese has no words to compare, so the unit is the character (a code
// point; a four-byte GB18030 character is one).
namespace wensi::revisions {

// One change: the characters at older[olderPos, olderPos + olderLength)
// became newer[newerPos, newerPos + newerLength). Positions and lengths
// count UTF-16 units of the texts given, as the editors do. One of the
// lengths may be 0 (a pure removal or addition).
struct Change
{
    qsizetype olderPos = 0;
    qsizetype olderLength = 0;
    qsizetype newerPos = 0;
    qsizetype newerLength = 0;

    friend bool operator==(const Change &, const Change &) = default;
};

struct Comparison
{
    // In text order, none touching the next.
    QList<Change> changes;
    // Characters added and removed; spaces and paragraph ends do not
    // count, as in the writing count.
    qsizetype added = 0;
    qsizetype removed = 0;
};

// Compares two texts (decoded, paragraphs ended by "\n"). The common start
// and end are set aside, the rest is compared paragraph by paragraph and
// then, within each run of changed paragraphs, character by character. A
// run too long and too different to compare by characters in reasonable
// time is compared paragraph against paragraph instead: the changes still
// turn older into newer exactly, they may just not be the fewest.
Comparison compare(const QString &older, const QString &newer);

// Whether a character counts in the figures above.
bool counts(char32_t c);

} // namespace wensi::revisions
