#pragma once

#include "common/gbk.h"
#include "common/rundir.h"
#include "templates/tagpass.h"

#include <QList>
#include <QString>

#include <functional>

// The conversion of a chapter by the rules written as fields: "word|text"
// replaces every word by the text; "code|[library]" replaces each match of
// the code, a regular expression, by its own line drawn from the library,
// and then runs the tag passes over the whole text.
namespace wensi::fields {

struct QuickRule
{
    Gbk line; // the field caption as written
    Gbk code;
    Gbk target;
    bool drawsFromLibrary() const { return target.startsWith('['); }
};

// The rule a line states, or nothing when it does not split into exactly
// two parts at "|".
std::optional<QuickRule> parseRule(const Gbk &line);

struct ConvertOptions
{
    int passes = 9;
    templates::OrderMode mode = templates::OrderMode::Free;
    // Seeds the generator from the clock before each draw, so that the
    // draws of an interactive conversion differ from run to run; tests
    // seed once themselves.
    bool reseedBeforeDraw = false;
    // Receives the tags each tag pass finds (the working list).
    std::function<void(const QList<Gbk> &)> listTags;
};

struct ConvertProgress
{
    std::function<void(int lines)> start;
    std::function<void(int line)> line;        // 0-based line being worked on
    std::function<void(int passes)> passRange; // before the passes of a code rule
    std::function<void(int pass)> pass;        // after pass j (from 1)
    // A message to show at once, as the conversion meets it: a draw that
    // found no line (one for every such draw), a code that is no pattern, an
    // expansion stopped by the size limit. The result lists them as well.
    std::function<void(const QString &message)> message;
};

struct ConvertResult
{
    Gbk text;
    QStringList errors; // message texts, in order
    // The conversion ended early: the text would have grown too long.
    bool stopped = false;
    Gbk libraryText;    // the text of the library drawn from last
    bool drew = false;  // whether any line was drawn
};

// Converts chapter by the rules in rulesText (field captions, one a line).
// The text is worked on in memory; the result equals rewriting the whole
// text after every step. The text may grow by at most templates::kMaxGrowth
// over the chapter: a draw or an expansion that would go beyond ends the
// conversion there, with the text as far as it got.
ConvertResult convertText(const RunDir &runDir, const Gbk &rulesText, const Gbk &chapter, const ConvertOptions &options,
                          const ConvertProgress &progress = {});

// The message for a code that cannot serve as a pattern.
QString badCodeText(const Gbk &line);
// The message for drawn lines that would make the text too long.
QString drawsTooLongText(const Gbk &line);

} // namespace wensi::fields
