/*
 * Finds tags by a plain byte search and sorts a single tag into its kind by prefix, whole text or
 * length. findTagSpans does the scanning, findTags copies out the bytes of its spans, and kindOf
 * needs nothing but the tag itself.
 */
#include "tagscan.h"

#include <cstring>

namespace wensi::templates {

QList<TagSpan> findTagSpans(const Gbk &text, char marker)
{
    QList<TagSpan> spans;
    const char closer[2] = {'-', marker};
    const char *data = text.constData();
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        const void *open = std::memchr(data + at, marker, size_t(size - at));
        if (!open)
            break;
        const qsizetype start = static_cast<const char *>(open) - data;
        if (start + 1 >= size)
            break;
        const void *close = memmem(data + start + 1, size_t(size - start - 1), closer, 2);
        // No closer after this opener means none after any later one either.
        if (!close)
            break;
        // In "a&b-&c" the opener is at 1 and the closer at 3, so end is 5 and the length 4.
        const qsizetype end = static_cast<const char *>(close) - data + 2;
        spans.append({start, end - start});
        // Going on behind the closing marker keeps it from opening another tag: "&a-&b-&" gives
        // "&a-&" only.
        at = end;
    }
    return spans;
}

QList<Gbk> findTags(const Gbk &text, char marker)
{
    QList<Gbk> tags;
    for (const TagSpan &span : findTagSpans(text, marker))
        tags.append(text.mid(span.pos, span.length));
    return tags;
}

TagKind kindOf(const Gbk &tag)
{
    static const Gbk lineBreak = encode(QStringLiteral("&换行-&"));
    static const Gbk space = encode(QStringLiteral("&空格-&"));
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Tested first, so a tag with this prefix is a data-file tag whatever follows.
    if (tag.startsWith("&z"))
        return TagKind::DataFile;
    if (tag == lineBreak)
        return TagKind::LineBreak;
    if (tag == space)
        return TagKind::Space;
    // Five bytes leave room for exactly two digits: "&19-&" is a range, while "&123-&" has six
    // bytes and falls through to List.
    if (tag.size() == 5 && isDigit(tag[1]) && isDigit(tag[2]))
        return TagKind::DigitRange;
    return TagKind::List;
}

} // namespace wensi::templates
