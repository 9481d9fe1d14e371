#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringView>

// The figures of the author's writing, per day and per work.
namespace wensi::stats {

// The work a chapter counts for in file mode, or in works mode before a work
// is activated.
QString unfiledWork();

// A pause between two edits longer than this is no typing time.
constexpr qint64 kLongestPauseMs = 5 * 60 * 1000;

struct Figures
{
    qint64 added = 0;
    qint64 removed = 0;
    qint64 typingMs = 0;
    qint64 chapters = 0;

    // The day's writing: what came less what went.
    qint64 net() const { return added - removed; }
    bool isEmpty() const { return added == 0 && removed == 0 && typingMs == 0 && chapters == 0; }
    Figures &operator+=(const Figures &other);
    friend bool operator==(const Figures &, const Figures &) = default;
};

// Characters per hour of typing; 0 without typing time.
double perHour(const Figures &figures);

struct DayWork
{
    QDate day;
    QString work;

    friend bool operator<(const DayWork &a, const DayWork &b)
    {
        return a.day != b.day ? a.day < b.day : a.work < b.work;
    }
    friend bool operator==(const DayWork &, const DayWork &) = default;
};

// Figures by day, then work.
using Book = QMap<DayWork, Figures>;

void add(Book &into, const Book &from);

// The writing count of a piece of the editor's raw text, as the platforms
// count 字: every character but spaces (half or full width), tabs, line and
// paragraph ends and control characters, each counting 1.
qint64 writtenCount(QStringView editorText);

} // namespace wensi::stats
