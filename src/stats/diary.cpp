/*
 * Keeps the figures in two layers: m_written mirrors the rows of the file, and m_tally holds what
 * came since the last flush, so each reader adds the two. A flush opens the file if need be, pins
 * targets to the recorded days, writes everything in one transaction and only then moves the tally
 * into m_written. Targets changed in memory are marked as unwritten, so that reading the file does
 * not overwrite them. When a write fails, the connection is dropped but tally and marks stay, and
 * the next flush tries again.
 */
#include "diary.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace wensi::stats {

namespace {

Q_LOGGING_CATEGORY(lcStats, "wensi.stats")

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// Qt keeps connections in one registry for the whole process, and adding a name twice replaces the
// earlier connection. The counter gives each Diary its own name, the first being "wensi.stats.1".
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("wensi.stats.%1").arg(++counter);
}

bool run(QSqlQuery &query, const QString &statement)
{
    if (query.exec(statement))
        return true;
    qCWarning(lcStats) << "statistics database:" << query.lastError().text();
    return false;
}

bool runPrepared(QSqlQuery &query)
{
    if (query.exec())
        return true;
    qCWarning(lcStats) << "statistics database:" << query.lastError().text();
    return false;
}

} // namespace

Diary::Diary(QString databasePath)
    : m_path(std::move(databasePath))
    , m_connection(nextConnectionName())
{
    // Before the file exists there is nothing to read: it is made at the
    // first write, and the database driver is not loaded until then.
    if (QFileInfo::exists(m_path))
        open();
}

// Does not flush: the owner has to do so first, or the figures still in the tally are lost.
Diary::~Diary()
{
    close();
}

// Counts as open only once the tables exist and their contents have been read. A failure at any
// step removes the connection again, so that a later call starts afresh under the same name.
bool Diary::open()
{
    if (m_open)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    {
        // The inner block ends the life of db and q before close() runs, since removeDatabase()
        // wants no handle or query still using the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        if (!db.open()) {
            qCWarning(lcStats) << "statistics database not opened:" << db.lastError().text();
        } else {
            QSqlQuery q(db);
            bool ok = run(q, QStringLiteral("PRAGMA journal_mode=WAL")) && run(q, QStringLiteral("PRAGMA synchronous=NORMAL"))
                && run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS daily (day TEXT NOT NULL, work TEXT NOT NULL, "
                                         "added INTEGER NOT NULL DEFAULT 0, removed INTEGER NOT NULL DEFAULT 0, "
                                         "typing_ms INTEGER NOT NULL DEFAULT 0, chapters INTEGER NOT NULL DEFAULT 0, "
                                         "PRIMARY KEY (day, work))"))
                && run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS targets (day TEXT PRIMARY KEY, target INTEGER NOT NULL)"))
                && run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)"));
            Book written;
            QMap<QDate, int> dayTargets;
            std::optional<int> target;
            ok = ok && read(q, written, dayTargets, target);
            if (ok) {
                m_open = true;
                take(written, dayTargets, target);
            }
        }
    }
    if (!m_open)
        close();
    return m_open;
}

// Fills only the caller's containers, so a failure halfway leaves the diary as it was. Rows whose
// day does not parse are skipped, and target stays empty when the settings hold none.
bool Diary::read(QSqlQuery &q, Book &written, QMap<QDate, int> &dayTargets, std::optional<int> &target)
{
    bool ok = run(q, QStringLiteral("SELECT day, work, added, removed, typing_ms, chapters FROM daily"));
    if (ok) {
        while (q.next()) {
            const QDate day = QDate::fromString(q.value(0).toString(), kDayFormat);
            if (day.isValid())
                written[DayWork{day, q.value(1).toString()}] =
                    Figures{q.value(2).toLongLong(), q.value(3).toLongLong(), q.value(4).toLongLong(), q.value(5).toLongLong()};
        }
    }
    if (ok && (ok = run(q, QStringLiteral("SELECT day, target FROM targets")))) {
        while (q.next()) {
            const QDate day = QDate::fromString(q.value(0).toString(), kDayFormat);
            if (day.isValid())
                dayTargets.insert(day, q.value(1).toInt());
        }
    }
    if (ok && (ok = run(q, QStringLiteral("SELECT value FROM settings WHERE name = 'target'"))) && q.next())
        target = std::max(0, q.value(0).toInt());
    return ok;
}

void Diary::take(const Book &written, const QMap<QDate, int> &dayTargets, std::optional<int> target)
{
    // Replaced, not added to: the rows already include what this diary flushed earlier, and adding
    // them would count that twice. The tally is left alone and still counts on top.
    m_written = written;
    // What was set while the file could not be read wins.
    for (auto it = dayTargets.cbegin(); it != dayTargets.cend(); ++it) {
        if (!m_unwrittenTargets.contains(it.key()))
            m_dayTargets.insert(it.key(), it.value());
    }
    if (target && !m_targetUnwritten)
        m_target = *target;
}

bool Diary::reload()
{
    // No file yet is a success with nothing to read; a file that exists is read by open() itself.
    if (!m_open)
        return !QFileInfo::exists(m_path) || open();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    Book written;
    QMap<QDate, int> dayTargets;
    std::optional<int> target;
    if (!read(q, written, dayTargets, target))
        return false;
    take(written, dayTargets, target);
    return true;
}

// Can be called in any state, also after a half-finished open. The handle is confined to its block
// so that it is gone before the connection is removed.
void Diary::close()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
}

bool Diary::flush()
{
    if (!hasUnwritten())
        return true;
    if (!open())
        return false;
    // Only after open(), which may just have read the file's targets: pinned earlier, a day would
    // be marked as unwritten and its target in the file overwritten by the one in force.
    pinTargets();
    if (!write()) {
        // Opened again at the next try: the file may have been mended.
        close();
        return false;
    }
    // The rows now hold these figures, so they move over to keep the sum of both layers unchanged.
    add(m_written, m_tally.take());
    m_unwrittenTargets.clear();
    m_targetUnwritten = false;
    return true;
}

bool Diary::write()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        qCWarning(lcStats) << "statistics database:" << db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // Adds to an existing row instead of replacing it, so that what another window wrote there
    // survives: 100 in the file and 20 in the tally make 120.
    bool ok = q.prepare(QStringLiteral(
        "INSERT INTO daily (day, work, added, removed, typing_ms, chapters) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (day, work) DO UPDATE SET added = added + excluded.added, removed = removed + excluded.removed, "
        "typing_ms = typing_ms + excluded.typing_ms, chapters = chapters + excluded.chapters"));
    for (auto it = m_tally.book().cbegin(); ok && it != m_tally.book().cend(); ++it) {
        q.addBindValue(it.key().day.toString(kDayFormat));
        q.addBindValue(it.key().work);
        q.addBindValue(it.value().added);
        q.addBindValue(it.value().removed);
        q.addBindValue(it.value().typingMs);
        q.addBindValue(it.value().chapters);
        ok = runPrepared(q);
    }
    // Targets are replaced, not summed: the last one written for a day stands.
    ok = ok && q.prepare(QStringLiteral("INSERT OR REPLACE INTO targets (day, target) VALUES (?, ?)"));
    for (auto it = m_unwrittenTargets.cbegin(); ok && it != m_unwrittenTargets.cend(); ++it) {
        q.addBindValue(it->toString(kDayFormat));
        q.addBindValue(m_dayTargets.value(*it, m_target));
        ok = runPrepared(q);
    }
    if (ok && m_targetUnwritten) {
        ok = q.prepare(QStringLiteral("INSERT OR REPLACE INTO settings (name, value) VALUES ('target', ?)"));
        q.addBindValue(QString::number(m_target));
        ok = ok && runPrepared(q);
    }
    // Resets the last statement, so that none is still active at the commit.
    q.finish();
    if (ok && db.commit())
        return true;
    qCWarning(lcStats) << "statistics not written:" << db.lastError().text();
    // Nothing of a failed attempt may stay in the file: the tally is written whole again next
    // time, and rows left behind would be counted twice.
    db.rollback();
    return false;
}

Book Diary::book() const
{
    Book all = m_written;
    add(all, m_tally.book());
    return all;
}

Figures Diary::figures(QDate day, const QString &work) const
{
    const DayWork key{day, work};
    Figures f = m_written.value(key);
    f += m_tally.book().value(key);
    return f;
}

Figures Diary::dayTotal(QDate day) const
{
    Figures total;
    for (const Book *book : {&m_written, &m_tally.book()}) {
        // An empty work name sorts before the others, so the walk starts at the day's first entry
        // and stops where the day changes.
        for (auto it = book->lowerBound(DayWork{day, QString()}); it != book->cend() && it.key().day == day; ++it)
            total += it.value();
    }
    return total;
}

QStringList Diary::works() const
{
    QStringList names;
    for (const Book *book : {&m_written, &m_tally.book()}) {
        for (auto it = book->cbegin(); it != book->cend(); ++it)
            names.append(it.key().work);
    }
    names.sort();
    names.removeDuplicates();
    return names;
}

void Diary::pinTargets()
{
    for (auto it = m_tally.book().cbegin(); it != m_tally.book().cend(); ++it) {
        if (!m_dayTargets.contains(it.key().day)) {
            m_dayTargets.insert(it.key().day, m_target);
            m_unwrittenTargets.insert(it.key().day);
        }
    }
}

void Diary::setTarget(int target, QDate today)
{
    // Before m_target changes, so that days in the tally without a target of their own keep the
    // old one. Today then gets the new one, even if it was pinned before.
    pinTargets();
    m_target = std::max(0, target);
    m_targetUnwritten = true;
    m_dayTargets.insert(today, m_target);
    m_unwrittenTargets.insert(today);
}

int Diary::targetOn(QDate day) const
{
    if (m_dayTargets.isEmpty())
        return m_target;
    // The target last set or written under up to that day; before the
    // first, the first.
    auto it = m_dayTargets.upperBound(day);
    // With 3000 set on the 1st and 4000 on the 5th, the 3rd finds the 5th and steps back to 3000;
    // the 5th itself finds the end and steps back to 4000.
    if (it != m_dayTargets.cbegin())
        --it;
    return it.value();
}

bool Diary::met(QDate day) const
{
    return metBy(dayTotal(day).net(), targetOn(day));
}

int Diary::streak(QDate today) const
{
    // With the 1st to the 4th met and today the 5th, counting starts at the 4th and gives 4, then
    // 5 once today is met. The loop ends because a day without figures has net 0, which meets no
    // target.
    QDate day = met(today) ? today : today.addDays(-1);
    int days = 0;
    while (met(day)) {
        ++days;
        day = day.addDays(-1);
    }
    return days;
}

int Diary::longestStreak() const
{
    // Summed over works and both layers first, as a day may reach its target only by the sum.
    QMap<QDate, qint64> nets;
    for (const Book *book : {&m_written, &m_tally.book()}) {
        for (auto it = book->cbegin(); it != book->cend(); ++it)
            nets[it.key().day] += it.value().net();
    }
    int longest = 0;
    int run = 0;
    QDate previous;
    for (auto it = nets.cbegin(); it != nets.cend(); ++it) {
        if (!metBy(it.value(), targetOn(it.key()))) {
            run = 0;
            continue;
        }
        // Days without figures are absent from nets, so neighbours in the map need not be
        // neighbours in time: met on the 1st, 2nd and 4th gives runs of 1, 2 and 1.
        run = previous.isValid() && previous.addDays(1) == it.key() && run > 0 ? run + 1 : 1;
        previous = it.key();
        longest = std::max(longest, run);
    }
    return longest;
}

QList<DayRow> Diary::days(QDate last, int count, const QString &work) const
{
    QList<DayRow> rows;
    rows.reserve(count);
    // For a count of 3 up to the 10th this gives the 8th, 9th and 10th. Days without figures get a
    // row of zeros, and the target is the whole day's even when one work is chosen.
    for (int i = count - 1; i >= 0; --i) {
        const QDate day = last.addDays(-i);
        rows.append(DayRow{day, work.isEmpty() ? dayTotal(day) : figures(day, work), targetOn(day)});
    }
    return rows;
}

} // namespace wensi::stats
