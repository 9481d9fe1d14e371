#include "figures.h"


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
    qint64 count = 0;
    for (qsizetype i = 0; i < editorText.size(); ++i) {
        const QChar c = editorText[i];
        // A character beyond the first plane is one, in two halves.
        if (c.isLowSurrogate() && i > 0 && editorText[i - 1].isHighSurrogate())
            continue;
        // Spaces of any width, tabs, line and paragraph ends, and control
        // characters are no writing.
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        ++count;
    }
    return count;
}

} // namespace wensi::stats
