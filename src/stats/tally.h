#pragma once

#include "figures.h"

#include <QDateTime>

namespace wensi::stats {

// What the author did since the figures were last taken: characters that
// came and went, typing time and chapters saved, by local day and work.
// Typing time is the time between two edits, when the pause was at most
// kLongestPauseMs; a run of typing across midnight is split at midnight.
// Everything happens in memory: this is on the keystroke path.
class Tally
{
public:
    void edit(const QDateTime &at, const QString &work, qint64 added, qint64 removed);
    void saved(const QDateTime &at, const QString &work);

    const Book &book() const { return m_book; }
    bool isEmpty() const { return m_book.isEmpty(); }
    // Hands the figures over and starts again from nothing; typing time
    // still runs on from the last edit.
    Book take();
    // Takes figures back that could not be written.
    void putBack(const Book &book) { add(m_book, book); }

private:
    void addTypingTime(const QDateTime &from, const QDateTime &to, const QString &work);

    Book m_book;
    QDateTime m_lastEdit;
};

} // namespace wensi::stats
