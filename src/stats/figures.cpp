#include "figures.h"

#include "common/gbk.h"
#include "common/gbktext.h"

namespace wensi::stats {

QString unfiledWork()
{
    return QStringLiteral("未归档");
}

Figures &Figures::operator+=(const Figures &other)
{
    added += other.added;
    removed += other.removed;
    typingMs += other.typingMs;
    chapters += other.chapters;
    return *this;
}

double perHour(const Figures &figures)
{
    if (figures.typingMs <= 0)
        return 0;
    return double(figures.net()) * 3600000.0 / double(figures.typingMs);
}

void add(Book &into, const Book &from)
{
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        into[it.key()] += it.value();
}

qint64 writtenCount(QStringView editorText)
{
    if (editorText.isEmpty())
        return 0;
    // A letter or a paragraph end typed: counted without the codec.
    if (editorText.size() == 1) {
        const char16_t c = editorText.front().unicode();
        if (c == u' ' || c == u'\r' || c == 8)
            return 0;
        if (c < 0x80 || c == 0x2029 || c == 0x2028)
            return 1;
    }
    QString text = editorText.toString();
    text.replace(QChar(0x2029), QStringLiteral("\r\n"));
    text.replace(QChar(0x2028), QStringLiteral("\r\n"));
    return text::characterCount(encode(text));
}

} // namespace wensi::stats
