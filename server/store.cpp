#include "store.h"

#include <QAtomicInteger>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcStore, "wensi.server")

namespace wensi::server {

namespace {

// The connections opened by the current thread, closed when it ends.
struct ThreadConnections
{
    std::vector<QString> names;
    ~ThreadConnections()
    {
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

QAtomicInteger<int> storeCounter;

const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (name BLOB PRIMARY KEY, digest TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS account_packs (id INTEGER PRIMARY KEY, name BLOB NOT NULL, type TEXT NOT NULL, "
    "pack BLOB NOT NULL, UNIQUE (name, type, pack))",
    "CREATE TABLE IF NOT EXISTS welcome_packs (id INTEGER PRIMARY KEY, type TEXT NOT NULL, pack BLOB NOT NULL, "
    "UNIQUE (type, pack))",
    "CREATE TABLE IF NOT EXISTS catalogue (id INTEGER PRIMARY KEY, type TEXT NOT NULL, series BLOB NOT NULL, "
    "description BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS catalogue_by_series ON catalogue (type, series)",
    "CREATE TABLE IF NOT EXISTS annotations (id INTEGER PRIMARY KEY, first BLOB NOT NULL, key BLOB NOT NULL, "
    "caption BLOB NOT NULL, text BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS annotations_by_key ON annotations (key)",
};

// Binds GBK bytes as a blob: a QByteArray is one already, but say so.
QVariant blob(const QByteArray &bytes)
{
    return QVariant(bytes.isNull() ? QByteArray("") : bytes);
}

bool isUniqueViolation(const QSqlQuery &query)
{
    return query.lastError().nativeErrorCode() == QLatin1String("2067")
        || query.lastError().nativeErrorCode() == QLatin1String("1555")
        || query.lastError().databaseText().contains(QLatin1String("UNIQUE"));
}

} // namespace

Store::Store(QString databasePath)
    : m_path(std::move(databasePath))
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
    if (it != names.end()) {
        names.erase(it);
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase Store::connection() const
{
    const QString name = m_connectionPrefix + QString::number(quintptr(QThread::currentThreadId()), 16);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name, false);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    threadConnections.names.push_back(name);
    // Only logged here: any thread may be the first to open, and the error
    // text belongs to open(), which the main thread calls.
    if (!db.open())
        qCWarning(lcStore) << "cannot open the library database" << m_path << db.lastError().text();
    return db;
}

bool Store::open()
{
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        m_error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    // The log lets a reader go on while an admin verb writes.
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    for (const char *statement : kSchema) {
        if (!query.exec(QString::fromLatin1(statement))) {
            m_error = query.lastError().text();
            return false;
        }
    }
    return true;
}

Store::Added Store::addAccount(const Gbk &name, const QByteArray &digest)
{
    QSqlDatabase db = connection();
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO accounts (name, digest) VALUES (?, ?)"));
    query.addBindValue(blob(name));
    query.addBindValue(QString::fromLatin1(digest));
    if (!query.exec()) {
        const bool exists = isUniqueViolation(query);
        if (!exists)
            qCWarning(lcStore) << "cannot add an account:" << query.lastError().text();
        db.rollback();
        return exists ? Added::Exists : Added::Failed;
    }
    // A new account starts with the welcome packs.
    QSqlQuery welcome(db);
    welcome.prepare(QStringLiteral("INSERT OR IGNORE INTO account_packs (name, type, pack) "
                                   "SELECT ?, type, pack FROM welcome_packs ORDER BY id"));
    welcome.addBindValue(blob(name));
    if (!welcome.exec()) {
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
    return query.exec() && query.numRowsAffected() == 1;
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
    if (!packs.exec() || !account.exec() || account.numRowsAffected() != 1) {
        db.rollback();
        return false;
    }
    return db.commit();
}

std::optional<QByteArray> Store::digestOf(const Gbk &name) const
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT digest FROM accounts WHERE name = ?"));
    query.addBindValue(blob(name));
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toString().toLatin1();
}

QList<Gbk> Store::accounts() const
{
    QList<Gbk> names;
    QSqlQuery query(connection());
    if (query.exec(QStringLiteral("SELECT name FROM accounts ORDER BY rowid")))
        while (query.next())
            names.append(query.value(0).toByteArray());
    return names;
}

Store::Added Store::grant(const Gbk &name, const QByteArray &type, const Gbk &pack)
{
    if (!digestOf(name))
        return Added::Failed;
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("INSERT INTO account_packs (name, type, pack) VALUES (?, ?, ?)"));
    query.addBindValue(blob(name));
    query.addBindValue(QString::fromLatin1(type));
    query.addBindValue(blob(pack));
    if (query.exec())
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
    return query.exec() && query.numRowsAffected() > 0;
}

QList<Gbk> Store::packsOf(const Gbk &name, const QByteArray &type) const
{
    QList<Gbk> packs;
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT pack FROM account_packs WHERE name = ? AND type = ? ORDER BY id"));
    query.addBindValue(blob(name));
    query.addBindValue(QString::fromLatin1(type));
    if (query.exec())
        while (query.next())
            packs.append(query.value(0).toByteArray());
    return packs;
}

Store::Added Store::addWelcomePack(const QByteArray &type, const Gbk &pack)
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("INSERT INTO welcome_packs (type, pack) VALUES (?, ?)"));
    query.addBindValue(QString::fromLatin1(type));
    query.addBindValue(blob(pack));
    if (query.exec())
        return Added::Done;
    return isUniqueViolation(query) ? Added::Exists : Added::Failed;
}

QList<std::pair<QByteArray, Gbk>> Store::welcomePacks() const
{
    QList<std::pair<QByteArray, Gbk>> packs;
    QSqlQuery query(connection());
    if (query.exec(QStringLiteral("SELECT type, pack FROM welcome_packs ORDER BY id")))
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
    return query.exec();
}

QList<Gbk> Store::catalogue(const QByteArray &type, const Gbk &series) const
{
    QList<Gbk> lines;
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT description FROM catalogue WHERE type = ? AND series = ? ORDER BY id"));
    query.addBindValue(QString::fromLatin1(type));
    query.addBindValue(blob(series));
    if (query.exec())
        while (query.next())
            lines.append(query.value(0).toByteArray());
    return lines;
}

bool Store::addAnnotation(const Gbk &first, const Annotation &annotation)
{
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("INSERT INTO annotations (first, key, caption, text) VALUES (?, ?, ?, ?)"));
    query.addBindValue(blob(first));
    query.addBindValue(blob(annotation.key));
    query.addBindValue(blob(annotation.caption));
    query.addBindValue(blob(annotation.text));
    return query.exec();
}

QList<Annotation> Store::annotations(const Gbk &first, const Gbk &key) const
{
    QList<Annotation> found;
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT key, caption, text FROM annotations WHERE first = ? AND key = ? ORDER BY id"));
    query.addBindValue(blob(first));
    query.addBindValue(blob(key));
    if (query.exec())
        while (query.next())
            found.append({query.value(0).toByteArray(), query.value(1).toByteArray(), query.value(2).toByteArray()});
    return found;
}

} // namespace wensi::server
