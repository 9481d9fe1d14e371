/*
 * Finds, counts and replaces a needle in GBK text, keeping no state between calls. The two finds
 * turn the selection start into a byte offset, search from there and turn the hit back into editor
 * positions. Counting compares raw bytes instead, so its total can exceed what the finds reach,
 * and replacing works on decoded text that is encoded again at the end.
 */
#include "search.h"

#include "common/gbktext.h"

#include <QRegularExpression>

#include <cstring>

namespace wensi::document::search {

qsizetype editorLength(const Gbk &needle)
{
    return text::editorPosOf(needle, needle.size());
}

std::optional<Stretch> findDown(const Gbk &text, const Gbk &needle, qsizetype selectionStart)
{
    // One position past the selection start, so that a match already selected is not found again.
    const qsizetype from = text::byteOffsetOf(text, selectionStart + 1);
    const qsizetype at = text::find(text, needle, from);
    if (at < 0)
        return std::nullopt;
    return Stretch{text::editorPosOf(text, at), editorLength(needle)};
}

std::optional<Stretch> findUp(const Gbk &text, const Gbk &needle, qsizetype selectionStart)
{
    const qsizetype d = text::byteOffsetOf(text, selectionStart);
    const qsizetype end = d - 2;
    // Near the top of the text end is negative (d = 0 gives -2), which the length test catches. An
    // empty needle would pass that test once end reaches 0, so it is ruled out separately.
    if (needle.isEmpty() || end < needle.size())
        return std::nullopt;
    const qsizetype at = text::findLast(text, needle, end);
    if (at < 0)
        return std::nullopt;
    return Stretch{text::editorPosOf(text, at), editorLength(needle)};
}

qsizetype countBytewise(const Gbk &text, const Gbk &needle)
{
    if (needle.isEmpty())
        return 0;
    qsizetype count = 0;
    const char *data = text.constData();
    const size_t size = size_t(text.size());
    size_t at = 0;
    while (at + size_t(needle.size()) <= size) {
        const void *hit = memmem(data + at, size - at, needle.constData(), size_t(needle.size()));
        if (!hit)
            break;
        ++count;
        // Going on behind the whole match keeps matches apart: "aa" in "aaaa" is hit at 0 and 2,
        // which counts 2.
        at = size_t(static_cast<const char *>(hit) - data) + size_t(needle.size());
    }
    return count;
}

QString countMessage(const Gbk &needle, qsizetype count)
{
    return QStringLiteral("【") + decode(needle) + QStringLiteral("】出现") + QString::number(count) + QStringLiteral("次");
}

std::optional<Gbk> replaceAllRegex(const Gbk &text, const Gbk &pattern, const Gbk &replacement,
                                   QString *error)
{
    // "\r", "\n" and "\r\n" are line ends for the expression: "." never
    // takes half of one, "$" matches before one. The pattern sees the text's
    // own "\r\n".
    const QRegularExpression expression(QStringLiteral("(*ANYCRLF)") + decode(pattern));
    if (!expression.isValid()) {
        if (error)
            *error = expression.errorString();
        return std::nullopt;
    }
    // An empty expression is valid and would match at every position, putting the replacement
    // between all characters.
    if (pattern.isEmpty())
        return text;
    QString subject = decode(text);
    subject.replace(expression, decode(replacement));
    return encode(subject);
}

QList<Stretch> occurrencesToColour(const Gbk &text, const Gbk &word, ColourMode mode)
{
    QList<Stretch> stretches;
    if (word.isEmpty())
        return stretches;
    // The length counts editor positions, which for Chinese text are half
    // the bytes and for ASCII text all of them.
    const qsizetype length = mode == ColourMode::Chinese ? word.size() / 2 : word.size();
    qsizetype pos = 0;
    qsizetype byte = 0;
    for (qsizetype at = text::find(text, word, 0); at >= 0;) {
        // Only the bytes since the last hit are converted, so the text is measured once however
        // many hits it has.
        pos += text::editorPosOf(text.mid(byte, at - byte), at - byte);
        byte = at;
        stretches.append(Stretch{pos, length});
        // One unit on rather than one word, to reach overlapping hits: "aa" in "aaa" gives starts
        // 0 and 1.
        at = text::find(text, word, at + unitLength(text, at));
    }
    return stretches;
}

} // namespace wensi::document::search
