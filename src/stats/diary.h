#pragma once

#include "figures.h"
#include "tally.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

class QSqlQuery;

namespace wensi::stats {

// One day of the history for the chart and the table.
struct DayRow
{
    QDate day;
    Figures figures;
    int target = 0;
};

// The writing diary: the figures written so far in an SQLite file
// (tables daily, targets, settings; see docs/formats.md) and those recorded
// since the last flush, in memory. Recording never touches the file; flush()
// writes what is new in one transaction. A write that fails keeps the figures
// in memory for the next flush, and a database that cannot be opened now is
// opened (and read) at a later flush. A file that does not exist yet is
// made by the first flush with figures to write.
class Diary
{
public:
    // The daily target until the author sets one.
    static constexpr int kDefaultTarget = 3000;

    explicit Diary(QString databasePath);
    ~Diary();
    Diary(const Diary &) = delete;
    Diary &operator=(const Diary &) = delete;

    void edit(const QDateTime &at, const QString &work, qint64 added, qint64 removed) { m_tally.edit(at, work, added, removed); }
    void saved(const QDateTime &at, const QString &work) { m_tally.saved(at, work); }

    // Writes what is new; false when it could not, and the figures wait in
    // memory for the next try.
    bool flush();
    bool hasUnwritten() const { return !m_tally.isEmpty() || !m_unwrittenTargets.isEmpty() || m_targetUnwritten; }
    bool isOpen() const { return m_open; }
    // Reads the written figures again: another window of the program may
    // have added to them. False when the file could not be read; the
    // figures stay as they were.
    bool reload();

    // Written and unwritten together.
    Book book() const;
    Figures figures(QDate day, const QString &work) const;
    // Every work of the day together.
    Figures dayTotal(QDate day) const;
    // Works in the order of their names.
    QStringList works() const;

    // The daily target in characters; 0 is no target. A day keeps the
    // target it was written under; a day without figures has the target in
    // force then.
    int target() const { return m_target; }
    void setTarget(int target, QDate today);
    int targetOn(QDate day) const;
    bool met(QDate day) const;
    // Days met in a row up to today; today, while not met yet, does not end
    // the streak it continues.
    int streak(QDate today) const;
    int longestStreak() const;

    // The count days up to last, oldest first; work empty: every work.
    QList<DayRow> days(QDate last, int count, const QString &work = QString()) const;

private:
    bool open();
    void close();
    static bool read(QSqlQuery &query, Book &written, QMap<QDate, int> &dayTargets, std::optional<int> &target);
    void take(const Book &written, const QMap<QDate, int> &dayTargets, std::optional<int> target);
    // Days recorded under the target in force keep it when it changes.
    void pinTargets();
    bool write();
    bool metBy(qint64 net, int target) const { return target > 0 && net >= target; }

    QString m_path;
    QString m_connection;
    bool m_open = false;
    Book m_written;
    Tally m_tally;
    int m_target = kDefaultTarget;
    bool m_targetUnwritten = false;
    QMap<QDate, int> m_dayTargets;
    QSet<QDate> m_unwrittenTargets;
};

} // namespace wensi::stats
