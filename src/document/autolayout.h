#pragma once

#include "common/gbk.h"

#include <QString>

// Automatic layout: one paragraph per line, an indent of ASCII spaces before
// each, a chosen number of line breaks between them, and optionally a new
// paragraph after every separator.
namespace wensi::document::layout {

// The marker that carries a separator through the split of the separator
// pass; one already in the text turns into the separator too.
inline constexpr char kMarker[] = "O\xC5\xC5\xB0\xE6O"; // O排版O

struct Options
{
    bool indentOn = false;
    qsizetype indent = 0; // spaces
    bool breaksOn = false;
    qsizetype breaks = 1; // line breaks between paragraphs
    bool separatorOn = false;
    Gbk separator;
};

// The count in a value box: the whole-number part of the number, 0 for
// text that is no number and for a negative number, and at most
// kMaxCount so that a slip of the finger cannot fill memory with spaces.
inline constexpr qsizetype kMaxCount = 1000;
qsizetype countFromBox(const QString &value);

// A line break after every separator (not after one that ends the text)
// and one in front of the whole text; "O排版O" turns into the separator. An
// empty separator leaves the text as it is. Closing marks (” ’ 」 』 ） 》
// 。 ！ ？ …) and further separators right after a separator stay on its
// line, and no line is made of punctuation alone.
Gbk separatorPass(const Gbk &text, const Gbk &separator);

// One-click layout of the whole text.
Gbk layoutText(const Gbk &text, const Options &options);

// What Enter adds after its own line break: M line breaks and N spaces, by
// the two check boxes (neither ticked: nothing); empty when the result is a
// single byte.
Gbk enterInsertion(const Options &options);

} // namespace wensi::document::layout
