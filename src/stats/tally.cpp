/*
 * Books edits, saves and typing time by date and work in one map, which take() empties.
 */
#include "tally.h"

#include <utility>

namespace wensi::stats {

void Tally::edit(const QDateTime &at, const QString &work, qint64 added, qint64 removed)
{
    // The time since the last edit goes to the work of the present one, and must be counted before
    // m_lastEdit moves on.
    if (m_lastEdit.isValid())
        addTypingTime(m_lastEdit, at, work);
    m_lastEdit = at;
    if (added == 0 && removed == 0)
        return;
    Figures &figures = m_book[DayWork{at.date(), work}];
    figures.added += added;
    figures.removed += removed;
}

void Tally::saved(const QDateTime &at, const QString &work)
{
    ++m_book[DayWork{at.date(), work}].chapters;
}

Book Tally::take()
{
    return std::exchange(m_book, Book());
}

void Tally::addTypingTime(const QDateTime &from, const QDateTime &to, const QString &work)
{
    const qint64 pause = from.msecsTo(to);
    // A clock set back counts nothing.
    if (pause <= 0 || pause > kLongestPauseMs)
        return;
    // From 23:58 to 00:01 gives the first day 2 minutes and the second 1.
    QDateTime start = from;
    while (start.date() < to.date()) {
        const QDateTime midnight = start.date().addDays(1).startOfDay(start.timeSpec(), start.offsetFromUtc());
        m_book[DayWork{start.date(), work}].typingMs += start.msecsTo(midnight);
        start = midnight;
    }
    m_book[DayWork{to.date(), work}].typingMs += start.msecsTo(to);
}

} // namespace wensi::stats
