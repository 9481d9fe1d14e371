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

} // namespace

qsizetype countFromBox(const QString &value)
{
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || number <= 0)
        return 0;
    return qsizetype(std::min(std::trunc(number), double(kMaxCount)));
}

Gbk separatorPass(const Gbk &text, const Gbk &separator)
{
    if (separator.isEmpty() || text.isEmpty())
        return text;
    Gbk out;
    out.reserve(text.size() + text.size() / 8 + 2);
    out.append(kLineEnd);
    qsizetype copied = 0;
    for (qsizetype at = text::find(text, separator, 0); at >= 0;
         at = text::find(text, separator, copied)) {
        const qsizetype end = at + separator.size();
        out.append(text.constData() + copied, end - copied);
        if (end < text.size())
            out.append(kLineEnd);
        copied = end;
    }
    out.append(text.constData() + copied, text.size() - copied);
    return text::replaceAll(out, QByteArray(kMarker), separator);
}

Gbk layoutText(const Gbk &input, const Options &options)
{
    const Gbk text = options.separatorOn ? separatorPass(input, options.separator) : input;
    const Gbk indent(options.indentOn ? options.indent : 0, ' ');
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
