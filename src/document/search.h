#pragma once

#include "common/gbk.h"

#include <QList>
#include <QString>

#include <optional>

// Finding, counting and replacing in the chapter text. Positions here are
// byte offsets into the GBK text; the panel converts to and from editor
// positions (a character or a paragraph end counting one).
namespace wensi::document::search {

// A stretch of the editor: start position and length in editor positions.
struct Stretch
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Stretch &) const = default;
};

// The number of editor positions needle takes ("\r\n" one, a character one).
qsizetype editorLength(const Gbk &needle);

// Find down: the first occurrence on whole characters that starts after the
// editor position selectionStart; nothing when there is none.
std::optional<Stretch> findDown(const Gbk &text, const Gbk &needle, qsizetype selectionStart);

// Find up: the last occurrence on whole characters that ends at least two
// bytes before the selection start, so that the one just found up is passed
// over; nothing when there is none.
std::optional<Stretch> findUp(const Gbk &text, const Gbk &needle, qsizetype selectionStart);

// Non-overlapping occurrences scanning every byte position (a match may
// start on the second byte of a character); 0 for an empty needle.
qsizetype countBytewise(const Gbk &text, const Gbk &needle);

// The message of a count: "【needle】出现n次".
QString countMessage(const Gbk &needle, qsizetype count);

// Replace all with needle as a regular expression over the decoded text as
// it is, "\r\n" line ends included, so that a pattern can join or split
// lines; "." and "$" treat "\r\n" (and a lone "\r" or "\n") as a line end, so
// "." never eats half of one. The replacement may refer to groups as
// \1 ... \9. Nothing for an invalid expression, with the
// reason in error; an empty expression changes nothing.
std::optional<Gbk> replaceAllRegex(const Gbk &text, const Gbk &pattern, const Gbk &replacement,
                                   QString *error = nullptr);

// The stretches to colour for colour occurrences: every occurrence of word
// on whole characters, overlapping ones included, each as long as len/2 in
// Chinese mode or len in English mode (len in bytes).
enum class ColourMode { Chinese, English };
QList<Stretch> occurrencesToColour(const Gbk &text, const Gbk &word, ColourMode mode);

} // namespace wensi::document::search
