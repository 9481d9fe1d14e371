/*
 * Builds every result in a new buffer and keeps nothing between calls. layoutText cuts the text at
 * each CR LF, takes off the leading spaces, drops empty lines and joins the rest with the chosen
 * breaks and indent. With the separator on, separatorPass runs first and only puts in plain line
 * ends, which the same line loop then treats like those already in the text. enterInsertion
 * applies the two counts to a single paragraph end instead of a whole text.
 */
#include "autolayout.h"

#include "common/gbktext.h"

#include <cmath>

namespace wensi::document::layout {

namespace {

const Gbk kLineEnd = QByteArrayLiteral("\r\n");

Gbk repeated(const Gbk &piece, qsizetype times)
{
    return times > 0 ? piece.repeated(times) : Gbk();
}

// Punctuation that closes a sentence or a quotation: after a separator it
// stays on the separator's line, so that a paragraph never starts with the
// closing mark of the one before and never holds punctuation alone.
bool isClosingMark(const char *data, qsizetype size, qsizetype pos)
{
    if (pos + 1 >= size)
        return false;
    // Read as unsigned: where char is signed, a byte such as 0xA1 would be negative and match none
    // of the values below.
    const auto lead = uchar(data[pos]);
    const auto trail = uchar(data[pos + 1]);
    if (lead == 0xA1) // ” ’ 」 』 》 〉 】 〕 。 …
        return trail == 0xB1 || trail == 0xAF || trail == 0xB9 || trail == 0xBB || trail == 0xB7
               || trail == 0xB5 || trail == 0xBF || trail == 0xB3 || trail == 0xA3 || trail == 0xAD;
    if (lead == 0xA3) // ） ！ ？
        return trail == 0xA9 || trail == 0xA1 || trail == 0xBF;
    return false;
}

// Whether text[from, to) holds anything besides spaces, separators and
// closing marks.
bool holdsWords(const Gbk &text, const Gbk &separator, qsizetype from, qsizetype to)
{
    const char *data = text.constData();
    for (qsizetype pos = from; pos < to;) {
        // The separator is tried first because it may itself be made of letters, which would
        // otherwise count as words.
        if (QByteArrayView(data + pos, to - pos).startsWith(separator)) {
            pos += separator.size();
        } else if (isClosingMark(data, to, pos)) {
            pos += 2;
        } else if (data[pos] == ' ' || data[pos] == '\r' || data[pos] == '\n') {
            ++pos;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace

qsizetype countFromBox(const QString &value)
{
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || number <= 0)
        return 0;
    // The bound comes before the cast, as a double too large for qsizetype has no defined
    // conversion. 3.7 gives 3, 0.5 gives 0 and 1e300 gives 1000.
    return qsizetype(std::min(std::trunc(number), double(kMaxCount)));
}

// With "。" as separator, "A。”B。" becomes a line end, "A。”", a line end and "B。": the first "。"
// takes the quotation mark along, and the second ends the text, so no line end follows it.
Gbk separatorPass(const Gbk &text, const Gbk &separator)
{
    if (separator.isEmpty() || text.isEmpty())
        return text;
    Gbk out;
    out.reserve(text.size() + text.size() / 8 + 2);
    out.append(kLineEnd);
    const char *data = text.constData();
    const qsizetype size = text.size();
    qsizetype copied = 0;
    bool lineHasWords = false;
    for (qsizetype at = text::find(text, separator, 0); at >= 0;
         at = text::find(text, separator, copied)) {
        // The separator takes along the closing marks and separators that
        // follow it.
        qsizetype end = at + separator.size();
        while (end < size) {
            if (QByteArrayView(data + end, size - end).startsWith(separator))
                end += separator.size();
            else if (isClosingMark(data, size, end))
                end += 2;
            else
                break;
        }
        // The flag lives on across separators that got no line end. In "。A。B" the first "。" has no
        // words before it, so it stays in front of "A。" and the break comes after that.
        lineHasWords = lineHasWords || holdsWords(text, separator, copied, end);
        out.append(data + copied, end - copied);
        if (end < size && lineHasWords) {
            out.append(kLineEnd);
            lineHasWords = false;
        }
        copied = end;
    }
    out.append(text.constData() + copied, text.size() - copied);
    // Done last, so a separator that comes from a marker never starts a new line.
    return text::replaceAll(out, QByteArray(kMarker), separator);
}

Gbk layoutText(const Gbk &input, const Options &options)
{
    const Gbk text = options.separatorOn ? separatorPass(input, options.separator) : input;
    const Gbk indent(options.indentOn ? options.indent : 0, ' ');
    // Zero breaks fall back to one line end; without it the paragraphs would run together.
    Gbk paragraphBreak = options.breaksOn ? repeated(kLineEnd, options.breaks) : Gbk();
    if (paragraphBreak.isEmpty())
        paragraphBreak = kLineEnd;

    Gbk result;
    result.reserve(text.size() + text.size() / 4 + 16);
    const char *data = text.constData();
    const qsizetype size = text.size();
    // Lines at "\r\n" by the shared split rule; the pair can never be part
    // of a double-byte character, so a byte search is character-aligned.
    qsizetype lineStart = 0;
    while (lineStart < size) {
        qsizetype lineEnd = text.indexOf(kLineEnd, lineStart);
        const qsizetype next = lineEnd < 0 ? size : lineEnd + 2;
        if (lineEnd < 0)
            lineEnd = size;
        qsizetype begin = lineStart;
        while (begin < lineEnd && data[begin] == ' ')
            ++begin;
        const QByteArrayView line(data + begin, lineEnd - begin);
        // True for the first line only, since a line end is appended at once. If that line is
        // empty, as it is after separatorPass, the first paragraph still gets paragraphBreak in
        // front of it.
        if (result.isEmpty()) {
            result.append(kLineEnd);
            if (!line.isEmpty()) {
                result.append(indent);
                result.append(line);
            }
        } else if (!line.isEmpty() && line != QByteArrayView(indent)) {
            result.append(paragraphBreak);
            result.append(indent);
            result.append(line);
        }
        lineStart = next;
    }
    return result;
}

// One break and two spaces give four bytes. A single space with no breaks is one byte and gives
// nothing.
Gbk enterInsertion(const Options &options)
{
    if (!options.indentOn && !options.breaksOn)
        return {};
    const qsizetype spaces = options.indentOn ? options.indent : 0;
    const qsizetype breaks = options.breaksOn ? options.breaks : 0;
    Gbk inserted = repeated(kLineEnd, breaks) + Gbk(spaces, ' ');
    return inserted.size() > 1 ? inserted : Gbk();
}

} // namespace wensi::document::layout
