#pragma once

#include "common/gbk.h"

#include <QHash>
#include <QList>

namespace wensi::templates {

// One replacement of a run made one after another: needle's first
// occurrence in the working text, on whole characters, becomes value.
struct FirstReplacement
{
    Gbk needle;
    Gbk value;
};

// Makes the replacements in order, as many searches from the start of the
// working text would, in one pass over w into a new buffer. Every needle
// begins with open. A replacement that would make the text longer than
// maxSize is left out and sets *stopped.
//
// The pass holds while each replacement falls at or after the previous one
// and no replacement can make or break an occurrence a later one would find:
// no open between two replacements, none brought in or formed at the edges of
// a value, and needles and values that end on a whole character. Otherwise it
// returns false and leaves w as it was, for the caller to replace one by one.
bool replaceFirstInOrder(Gbk &w, const Gbk &open, const QList<FirstReplacement> &replacements, qsizetype maxSize,
                         bool *stopped);

// Whether text, followed by any bytes, still ends on a character boundary of
// its own (no lead byte at its end waiting for a trail).
bool endsOnWholeCharacter(const Gbk &text);

// How often each reference prefix + digits + "=" + digits + "-%" occurs in
// text, counted as a search from left to right without overlap on whole
// characters counts it; prefix begins with a single-byte character.
QHash<Gbk, qsizetype> countReferences(const Gbk &text, const Gbk &prefix);

} // namespace wensi::templates
