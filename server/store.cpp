/*
 * Keeps the library's records in SQLite or PostgreSQL behind one set of methods. Qt ties a
 * connection to the thread that made it, so connection() gives each thread its own and keeps it,
 * with its prepared statements, in threadConnections. run() closes a PostgreSQL connection that
 * broke; the failing call still fails, and the next connection() reopens it. open() has to come
 * first, since it brings the tables up to date. Names and texts are bound as GBK blobs, types and
 * digests as Latin-1 text.
 */
#include "store.h"

#include "schema.h"

#include <QAtomicInteger>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcStore, "wensi.server")

namespace wensi::server {

namespace {

// The connections opened by the current thread, closed when it ends, and
// the statements prepared on each of them.
struct ThreadConnections
{
    std::vector<QString> names;
    // Statements by connection name and then by SQL text. Each query belongs to its connection and
    // must be destroyed before that is removed.
    std::map<QString, std::map<QString, std::unique_ptr<QSqlQuery>>> statements;
    ~ThreadConnections()
    {
        // The queries go first, because Qt wants nothing to use a connection when it is removed.
        // The inner block serves the same end: it lets go of db before removeDatabase(). The false
        // keeps database() from opening a closed connection just to close it.
        statements.clear();
        for (const QString &name : names) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
};
thread_local ThreadConnections threadConnections;

// Numbers the stores of this process, so that two of them on one thread, as in copyFrom(), get
// connections of different names.
QAtomicInteger<int> storeCounter;

// Runs a query. When it fails because the database server went away (a
// restart, a cut connection: no SQLSTATE, or one of the connection and
// shutdown classes), the connection is closed, so that the next use on this
// thread opens a new one instead of failing for ever.
thread_local bool tlConnectionLost = false;

// An empty statement means that the query is prepared and bound already. The result is false even
// when the connection has been closed here; nothing is tried a second time.
bool run(QSqlQuery &query, const QString &statement = {})
{
    const bool ok = statement.isEmpty() ? query.exec() : query.exec(statement);
    // SQLite has no server to lose, so its connections stay open whatever the error.
    if (!ok && query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
        const QString state = query.lastError().nativeErrorCode();
        if (state.isEmpty() || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))) {
            // driver() hands out a const pointer, while closing changes the driver. The cached
            // statements are left alone here, since the failed query may be one of them;
            // connection() drops them before it reopens.
            const_cast<QSqlDriver *>(query.driver())->close();
            tlConnectionLost = true;
        }
    }
    return ok;
}

// Binds GBK bytes as a blob: a QByteArray is one already, but say so.
QVariant blob(const QByteArray &bytes)
{
    // A null QByteArray would be bound as SQL NULL, which equals nothing in a WHERE clause. An
    // empty one that is not null keeps the comparison working.
    return QVariant(bytes.isNull() ? QByteArray("") : bytes);
}

// Separates "there already" from real failures, so that adding and granting can answer Exists
// instead of Failed. The search in the text catches an error whose code is none of the three.
bool isUniqueViolation(const QSqlQuery &query)
{
    // SQLite's extended codes, PostgreSQL's SQLSTATE.
    return query.lastError().nativeErrorCode() == QLatin1String("2067")
        || query.lastError().nativeErrorCode() == QLatin1String("23505")
        || query.lastError().nativeErrorCode() == QLatin1String("1555")
        || query.lastError().databaseText().contains(QLatin1String("UNIQUE"));
}

} // namespace

bool Store::takeConnectionLost()
{
    // Reads the mark and clears it in one step, so each loss is reported once. The mark belongs to
    // the thread, so ask on the thread that ran the query.
    return std::exchange(tlConnectionLost, false);
}

Store::Store(DatabaseLocation location)
    : m_location(std::move(location))
    , m_connectionPrefix(QStringLiteral("wensi-server-%1-").arg(storeCounter.fetchAndAddRelaxed(1)))
{
}

Store::~Store()
{
    // Only the connection of this thread can be closed here; the threads of
    // the HTTP wiring close theirs when they end, before the store goes.
    const QString name = m_connectionPrefix + QString::number(quintptr(QThread::currentThreadId()), 16);
    auto &names = threadConnections.names;
    const auto it = std::find(names.begin(), names.end(), name);
    // Nothing is found when this thread never used the store. Taking the name off the list keeps
    // the thread's own cleanup from removing the connection again.
    if (it != names.end()) {
        names.erase(it);
        // As at the end of a thread, the statements go before the connection they were prepared
        // on.
        threadConnections.statements.erase(name);
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

// Returns this thread's connection, made at its first use. It may come back closed when opening
// failed; queries on it then fail, and callers report that in their own way.
QSqlDatabase Store::connection() const
{
    // The prefix tells stores apart and the thread id tells threads apart, as in
    // "wensi-server-0-7f3a".
    const QString name = m_connectionPrefix + QString::number(quintptr(QThread::currentThreadId()), 16);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen()) {
            // What was prepared on the closed connection is gone with it.
            threadConnections.statements.erase(name);
            if (!db.open())
                qCWarning(lcStore) << "cannot reopen the library database" << m_location.display() << db.lastError().text();
        }
        return db;
    }
    QSqlDatabase db = addConnection(m_location, name);
    // Noted before the attempt to open, so that a connection that never opened is removed as well.
    threadConnections.names.push_back(name);
    // Only logged here: any thread may be the first to open, and the error
    // text belongs to open(), which the main thread calls.
    if (!db.open())
        qCWarning(lcStore) << "cannot open the library database" << m_location.display() << db.lastError().text();
    return db;
}

// Runs before the members are destroyed, so the query still exists whether the cache or this
// statement owns it. finish() drops the result but keeps the query prepared for its next use.
Store::Statement::~Statement()
{
    // Done with: no read transaction stays open on SQLite.
    m_query->finish();
}

// Gives a statement from this thread's cache, preparing it at the first use of its SQL text. The
// same text gives the same query object, so let one Statement end before asking for it again. Bind
// by position, since values of the last use may still be set.
Store::Statement Store::prepared(const QString &sql) const
{
    // Must come before the cache is looked at, because a reopened connection has just had its old
    // statements erased.
    QSqlDatabase db = connection();
    auto &cache = threadConnections.statements[db.connectionName()];
    const auto it = cache.find(sql);
    if (it != cache.end())
        return Statement(it->second.get(), nullptr);
    auto query = std::make_unique<QSqlQuery>(db);
    if (!query->prepare(sql)) {
        qCWarning(lcStore) << "cannot prepare a statement:" << query->lastError().text();
        // Kept by the statement alone: exec() then fails and says why.
        QSqlQuery *raw = query.get();
        return Statement(raw, std::move(query));
    }
    // The pointer stays good after the move below: the map takes over the ownership, and the query
    // itself does not change its place.
    QSqlQuery *raw = query.get();
    cache.emplace(sql, std::move(query));
    return Statement(raw, nullptr);
}

bool Store::open()
{
    // Checked apart, so that the error says what to install instead of just that the driver did
    // not load.
    if (isPostgreSQL() && !QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_error = QStringLiteral("Qt's PostgreSQL driver is not installed (Debian: libqt6sql6-psql)");
        return false;
    }
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        m_error = db.lastError().text();
        return false;
    }
    if (!isPostgreSQL()) {
        // The log lets a reader go on while an admin verb writes.
        QSqlQuery query(db);
        // SQLite remembers this mode in the database file. The result is not looked at, so a
        // refusal does not stop the library from opening.
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    // Runs at every opening. The text is empty on success, which also clears an error left by an
    // earlier attempt.
    m_error = migrateSchema(db, isPostgreSQL());
    return m_error.isEmpty();
}

Store::Added Store::addAccount(const Gbk &name, const QByteArray &digest)
{
    QSqlDatabase db = connection();
    // The account and its welcome packs are stored together or not at all.
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO accounts (name, digest) VALUES (?, ?)"));
    query.addBindValue(blob(name));
    query.addBindValue(QString::fromLatin1(digest));
    if (!run(query)) {
        // The error is read before the rollback, while the query still holds the one from the
        // insert.
        const bool exists = isUniqueViolation(query);
        if (!exists)
            qCWarning(lcStore) << "cannot add an account:" << query.lastError().text();
        db.rollback();
        return exists ? Added::Exists : Added::Failed;
    }
    // A new account starts with the welcome packs.
    QSqlQuery welcome(db);
    // PostgreSQL cannot tell the type of a bare parameter in a select list.
    welcome.prepare(QStringLiteral("INSERT INTO account_packs (name, type, pack) SELECT %1, type, pack "
                                   "FROM welcome_packs WHERE true ORDER BY id ON CONFLICT DO NOTHING")
                        .arg(isPostgreSQL() ? QStringLiteral("CAST(? AS BYTEA)") : QStringLiteral("?")));
    // "WHERE true" in the statement is there for SQLite, which could otherwise read the ON of "ON
    // CONFLICT" as a join condition. The order by id carries the order of the welcome packs over
    // to packsOf(), which sorts by id too.
    welcome.addBindValue(blob(name));
    if (!run(welcome)) {
        qCWarning(lcStore) << "cannot give a new account its packs:" << welcome.lastError().text();
        db.rollback();
        return Added::Failed;
    }
    return db.commit() ? Added::Done : Added::Failed;
}

bool Store::setDigest(const Gbk &name, const QByteArray &digest)
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("UPDATE accounts SET digest = ? WHERE name = ?"));
    query.addBindValue(QString::fromLatin1(digest));
    query.addBindValue(blob(name));
    // An unknown name is no error for SQL; it changes 0 rows, and the count turns that into false.
    return run(query) && query.numRowsAffected() == 1;
}

bool Store::removeAccount(const Gbk &name)
{
    QSqlDatabase db = connection();
    db.transaction();
    QSqlQuery packs(db);
    packs.prepare(QStringLiteral("DELETE FROM account_packs WHERE name = ?"));
    packs.addBindValue(blob(name));
    QSqlQuery account(db);
    account.prepare(QStringLiteral("DELETE FROM accounts WHERE name = ?"));
    account.addBindValue(blob(name));
    // Only the count of accounts matters, since an account may well have no packs. For an unknown
    // name the rollback also brings back any packs deleted under it.
    if (!run(packs) || !run(account) || account.numRowsAffected() != 1) {
        db.rollback();
        return false;
    }
    return db.commit();
}

std::optional<QByteArray> Store::digestOf(const Gbk &name) const
{
    Statement query = prepared(QStringLiteral("SELECT digest FROM accounts WHERE name = ?"));
    query->bindValue(0, blob(name));
    // nullopt stands both for an unknown name and for a failed query, so callers cannot tell the
    // two apart.
    if (!run(*query) || !query->next())
        return std::nullopt;
    return query->value(0).toString().toLatin1();
}

QList<Gbk> Store::accounts() const
{
    QList<Gbk> names;
    QSqlQuery query(connection());
    if (run(query, isPostgreSQL() ? QStringLiteral("SELECT name FROM accounts ORDER BY id")
                                  : QStringLiteral("SELECT name FROM accounts ORDER BY rowid")))
        while (query.next())
            names.append(query.value(0).toByteArray());
    return names;
}

Store::Added Store::grant(const Gbk &name, const QByteArray &type, const Gbk &pack)
{
    // Refuses a pack for a name without an account, and answers Failed rather than Exists. The
    // statement of digestOf() is finished before the insert begins.
    if (!digestOf(name))
        return Added::Failed;
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("INSERT INTO account_packs (name, type, pack) VALUES (?, ?, ?)"));
    query.addBindValue(blob(name));
    query.addBindValue(QString::fromLatin1(type));
    query.addBindValue(blob(pack));
    if (run(query))
        return Added::Done;
    return isUniqueViolation(query) ? Added::Exists : Added::Failed;
}

bool Store::revoke(const Gbk &name, const QByteArray &type, const Gbk &pack)
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("DELETE FROM account_packs WHERE name = ? AND type = ? AND pack = ?"));
    query.addBindValue(blob(name));
    query.addBindValue(QString::fromLatin1(type));
    query.addBindValue(blob(pack));
    // False when the account did not hold the pack, so that a mistyped name does not pass for a
    // success.
    return run(query) && query.numRowsAffected() > 0;
}

QList<Gbk> Store::packsOf(const Gbk &name, const QByteArray &type) const
{
    QList<Gbk> packs;
    Statement query = prepared(QStringLiteral("SELECT pack FROM account_packs WHERE name = ? AND type = ? ORDER BY id"));
    query->bindValue(0, blob(name));
    query->bindValue(1, QString::fromLatin1(type));
    // A failed query gives an empty list, the same as an account without packs of this type.
    if (run(*query))
        while (query->next())
            packs.append(query->value(0).toByteArray());
    return packs;
}

Store::Added Store::addWelcomePack(const QByteArray &type, const Gbk &pack)
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("INSERT INTO welcome_packs (type, pack) VALUES (?, ?)"));
    query.addBindValue(QString::fromLatin1(type));
    query.addBindValue(blob(pack));
    if (run(query))
        return Added::Done;
    // A pack that is on the list already gives Exists and keeps its place.
    return isUniqueViolation(query) ? Added::Exists : Added::Failed;
}

QList<std::pair<QByteArray, Gbk>> Store::welcomePacks() const
{
    QList<std::pair<QByteArray, Gbk>> packs;
    QSqlQuery query(connection());
    if (run(query, QStringLiteral("SELECT type, pack FROM welcome_packs ORDER BY id")))
        while (query.next())
            packs.append({query.value(0).toString().toLatin1(), query.value(1).toByteArray()});
    return packs;
}

bool Store::addCatalogueLine(const QByteArray &type, const Gbk &series, const Gbk &description)
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("INSERT INTO catalogue (type, series, description) VALUES (?, ?, ?)"));
    query.addBindValue(QString::fromLatin1(type));
    query.addBindValue(blob(series));
    query.addBindValue(blob(description));
    return run(query);
}

QList<Gbk> Store::catalogue(const QByteArray &type, const Gbk &series) const
{
    QList<Gbk> lines;
    // Series is compared as bytes, so "a1" and "A1" are different series. The lines come in the
    // order of their ids.
    Statement query = prepared(QStringLiteral("SELECT description FROM catalogue WHERE type = ? AND series = ? ORDER BY id"));
    query->bindValue(0, QString::fromLatin1(type));
    query->bindValue(1, blob(series));
    if (run(*query))
        while (query->next())
            lines.append(query->value(0).toByteArray());
    return lines;
}

bool Store::addAnnotation(const Gbk &first, const Annotation &annotation)
{
    // Nothing here checks for a note that exists already. Several rows may share first and key,
    // and annotations() returns all it finds under them.
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("INSERT INTO annotations (first, key, caption, text) VALUES (?, ?, ?, ?)"));
    query.addBindValue(blob(first));
    query.addBindValue(blob(annotation.key));
    query.addBindValue(blob(annotation.caption));
    query.addBindValue(blob(annotation.text));
    return run(query);
}

QList<Annotation> Store::annotations(const Gbk &first, const Gbk &key) const
{
    QList<Annotation> found;
    Statement query = prepared(QStringLiteral("SELECT key, caption, text FROM annotations WHERE first = ? AND key = ? ORDER BY id"));
    query->bindValue(0, blob(first));
    query->bindValue(1, blob(key));
    if (run(*query))
        while (query->next())
            found.append({query->value(0).toByteArray(), query->value(1).toByteArray(), query->value(2).toByteArray()});
    return found;
}

qint64 Store::accountCount() const
{
    QSqlQuery query(connection());
    if (run(query, QStringLiteral("SELECT count(*) FROM accounts")) && query.next())
        return query.value(0).toLongLong();
    // -1 marks a failed count, which must not be taken for a library with 0 accounts.
    return -1;
}

std::optional<QString> Store::setting(const QString &key) const
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT value FROM settings WHERE key = ?"));
    query.addBindValue(key);
    // An absent key and a failed read both give nullopt; a setting stored as an empty text comes
    // back as a text.
    if (!run(query) || !query.next())
        return std::nullopt;
    return query.value(0).toString();
}

bool Store::setSetting(const QString &key, const QString &value)
{
    QSqlQuery query(connection());
    // One statement inserts or replaces, so two instances setting the same key at once cannot
    // collide. "excluded" is the row that was to be inserted.
    query.prepare(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) "
                                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value"));
    query.addBindValue(key);
    query.addBindValue(value);
    return run(query);
}

QList<std::pair<QString, QString>> Store::settings() const
{
    QList<std::pair<QString, QString>> all;
    Statement query = prepared(QStringLiteral("SELECT key, value FROM settings ORDER BY key"));
    if (run(*query))
        while (query->next())
            all.append({query->value(0).toString(), query->value(1).toString()});
    return all;
}

// Adds one to the count of this kind, address and slot, and returns the new total, or nullopt when
// it could not count. Insert and increment are one statement, so servers that share the database
// do not hand out the same total twice.
std::optional<qint64> Store::countEvent(const QString &kind, const QString &address, qint64 slot)
{
    QSqlDatabase db = connection();
    qint64 hits = 0;
    // A count lost with a crash of the database server costs nothing: it
    // need not wait for the log to reach the disk.
    const bool relaxed = isPostgreSQL() && db.transaction();
    // When the transaction does not start, the count still goes on, as a statement of its own with
    // the usual wait for the disk.
    if (relaxed) {
        QSqlQuery local(db);
        // LOCAL ends with the transaction, so later work on this connection waits for the disk
        // again.
        run(local, QStringLiteral("SET LOCAL synchronous_commit = off"));
    }
    // SQLite: the same, for this connection until the count is done.
    struct SqliteSync
    {
        QSqlDatabase db;
        // True only on SQLite and only when the relaxed mode was really set; otherwise the
        // destructor has nothing to put back.
        bool on;
        ~SqliteSync()
        {
            // The destructor puts the mode back on every way out, the early return included.
            // SQLite does not change this mode inside a transaction, and by then the counting
            // statement has ended with its inner block.
            if (on)
                QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = FULL"));
        }
    } sqliteSync{db, !isPostgreSQL() && QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = NORMAL"))};
    {
        // The block around this ends the statement before the commit and the cleanup below.
        // RETURNING makes the write give a row, so the statement stays open until it is finished.
        Statement query = prepared(QStringLiteral("INSERT INTO rate_counts (kind, address, slot, hits) VALUES (?, ?, ?, 1) "
                                                  "ON CONFLICT (kind, address, slot) DO UPDATE SET hits = rate_counts.hits + 1 "
                                                  "RETURNING hits"));
        query->bindValue(0, kind);
        // NULLs do not count as equal in a unique key, so a NULL address would begin a new row
        // each time and the count would stay at 1.
        query->bindValue(1, address.isNull() ? QStringLiteral("") : address);  // never NULL
        query->bindValue(2, slot);
        if (!run(*query) || !query->next()) {
            qCWarning(lcStore) << "cannot count a request:" << query->lastError().text();
            if (relaxed)
                db.rollback();
            return std::nullopt;
        }
        hits = query->value(0).toLongLong();
    }
    if (relaxed)
        db.commit();
    // With slot 100, the first request gets 1 and deletes the slots below 100 of this kind; the
    // second gets 2 and skips the cleanup. So slot must not go backwards, or counts still in use
    // would be deleted.
    if (hits == 1) {
        // The first of this address in a new slot: earlier slots of every
        // address are done with.
        QSqlQuery old(db);
        old.prepare(QStringLiteral("DELETE FROM rate_counts WHERE kind = ? AND slot < ?"));
        old.addBindValue(kind);
        old.addBindValue(slot);
        // The result is ignored: the count is done, and rows left behind are tried again at the
        // next first request of a slot.
        run(old);
    }
    return hits;
}

// Copies the tables of kCopiedTables from source into this store, in one transaction, and returns
// an empty text on success. Both stores must be open with their tables in place, and this one must
// hold no accounts, catalogue lines, annotations or welcome packs.
QString Store::copyFrom(const Store &source)
{
    QSqlDatabase from = source.connection();
    QSqlDatabase to = connection();
    if (!from.isOpen() || !to.isOpen())
        return QStringLiteral("a database is not open");
    {
        // The block closes the count before the transaction starts.
        QSqlQuery count(to);
        if (!run(count, QStringLiteral("SELECT (SELECT count(*) FROM accounts) + (SELECT count(*) FROM catalogue) "
                                       "+ (SELECT count(*) FROM annotations) + (SELECT count(*) FROM welcome_packs)"))
            || !count.next())
            return QStringLiteral("cannot read the target: ") + count.lastError().text();
        if (count.value(0).toLongLong() != 0)
            return QStringLiteral("the target database holds a library already; copy into an empty one");
    }
    if (!to.transaction())
        return QStringLiteral("cannot start a transaction: ") + to.lastError().text();
    // Callers build the text before fail() runs, so it holds the error of the failed query and not
    // one from the rollback.
    auto fail = [&to](const QString &what) {
        to.rollback();
        return what;
    };
    // The order of the table list matters, since it is the order in which the target is filled.
    for (int t = 0; t < kCopiedTableCount; ++t) {
        const TableColumns &table = kCopiedTables[t];
        const QString columns = QString::fromLatin1(table.columns);
        // One column more than there are commas: "id, type, pack" has 2 commas and so 3 columns.
        const qsizetype width = columns.count(u',') + 1;
        QSqlQuery read(from);
        // Rows are read once from first to last, so Qt need not keep those already passed, which
        // matters for large tables.
        read.setForwardOnly(true);
        // rowid exists only in SQLite; a PostgreSQL source is sorted by id instead.
        const char *order = source.isPostgreSQL() && QByteArray(table.order) == "rowid" ? "id" : table.order;
        if (!run(read, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                           .arg(columns, QString::fromLatin1(table.table), QString::fromLatin1(order))))
            return fail(QStringLiteral("cannot read %1: %2").arg(QString::fromLatin1(table.table), read.lastError().text()));
        QSqlQuery write(to);
        QStringList marks;
        for (qsizetype i = 0; i < width; ++i)
            marks.append(QStringLiteral("?"));
        // Prepared once for each table and run again for every row, with only the values bound
        // anew.
        write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QString::fromLatin1(table.table), columns, marks.join(u',')));
        while (read.next()) {
            for (qsizetype i = 0; i < width; ++i)
                write.bindValue(int(i), read.value(int(i)));
            if (!run(write))
                return fail(QStringLiteral("cannot write %1: %2")
                                .arg(QString::fromLatin1(table.table), write.lastError().text()));
        }
        if (isPostgreSQL() && table.hasIdentity) {
            // New rows go on after the copied ids.
            QSqlQuery sequence(to);
            // The false makes the next id the given number itself: after a highest copied id of 7
            // it is 8, and for an empty table 0 + 1 = 1. Without this the sequence would hand out
            // ids that the copied rows hold already.
            if (!run(sequence, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                              "COALESCE((SELECT max(id) FROM %1), 0) + 1, false)")
                                   .arg(QString::fromLatin1(table.table))))
                return fail(QStringLiteral("cannot move the ids of %1 on: %2")
                                .arg(QString::fromLatin1(table.table), sequence.lastError().text()));
        }
    }
    // Nothing is visible to other connections until this commit, so a copy that fails on the way
    // leaves the target as empty as it was.
    return to.commit() ? QString() : QStringLiteral("cannot commit the copy: ") + to.lastError().text();
}

} // namespace wensi::server
