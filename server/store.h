#pragma once

#include "database.h"

#include "common/gbk.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>

namespace wensi::server {

struct Annotation
{
    Gbk key;     // the pinyin key of the caption
    Gbk caption;
    Gbk text;
};

// The library's database: accounts with their digests, the packs each
// account holds, the packs every new account starts with, the catalogues
// per type and series, and the annotations. Names and texts are GBK bytes,
// kept as blobs so that they compare byte for byte.
//
// The same tables and the same answers on either driver: SQLite in a file
// beside the packs, or PostgreSQL shared by several server instances.
// Nothing a request needs is kept in the store's memory.
//
// The HTTP wiring answers on several threads, and a Qt SQL connection
// belongs to the thread that opened it, so every thread gets a connection of
// its own on first use; SQLite's write-ahead log lets the admin verbs write
// while the server reads.
class Store
{
public:
    explicit Store(DatabaseLocation location);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens the database, creating its tables when they are missing and
    // bringing an older layout up to this program's.
    bool open();
    const DatabaseLocation &location() const { return m_location; }
    QString errorText() const { return m_error; }

    // True once after a query of this thread found the database server
    // gone; its connection is opened anew at the next use.
    static bool takeConnectionLost();

    enum class Added { Done, Exists, Failed };

    Added addAccount(const Gbk &name, const QByteArray &digest);
    bool setDigest(const Gbk &name, const QByteArray &digest);
    // Removes the account and the packs it holds.
    bool removeAccount(const Gbk &name);
    std::optional<QByteArray> digestOf(const Gbk &name) const;
    QList<Gbk> accounts() const;

    Added grant(const Gbk &name, const QByteArray &type, const Gbk &pack);
    bool revoke(const Gbk &name, const QByteArray &type, const Gbk &pack);
    QList<Gbk> packsOf(const Gbk &name, const QByteArray &type) const;

    Added addWelcomePack(const QByteArray &type, const Gbk &pack);
    // Each welcome pack as type and pack name, in the order they were added.
    QList<std::pair<QByteArray, Gbk>> welcomePacks() const;

    bool addCatalogueLine(const QByteArray &type, const Gbk &series, const Gbk &description);
    QList<Gbk> catalogue(const QByteArray &type, const Gbk &series) const;

    bool addAnnotation(const Gbk &first, const Annotation &annotation);
    QList<Annotation> annotations(const Gbk &first, const Gbk &key) const;

    qint64 accountCount() const;

    // Settings of the running servers (key to value); nullopt when unset.
    std::optional<QString> setting(const QString &key) const;
    bool setSetting(const QString &key, const QString &value);
    QList<std::pair<QString, QString>> settings() const;

    // Counts one more event of kind from address in the time slot, and
    // returns how many it has counted there, this one included; counts of
    // earlier slots of the address are dropped. nullopt when the database
    // refused.
    std::optional<qint64> countEvent(const QString &kind, const QString &address, qint64 slot);

    // Copies every row of source (accounts, packs, catalogue, annotations,
    // settings) into this store, which must hold no account, catalogue line
    // or annotation yet; one transaction. Returns an empty text when done.
    QString copyFrom(const Store &source);

private:
    // A statement prepared once on this thread's connection and kept, so
    // that PostgreSQL only executes it the next times (one round trip, not
    // three); finished when it goes.
    class Statement
    {
    public:
        Statement(QSqlQuery *query, std::unique_ptr<QSqlQuery> owned) : m_query(query), m_owned(std::move(owned)) {}
        ~Statement();
        Statement(Statement &&) = default;
        QSqlQuery &operator*() { return *m_query; }
        QSqlQuery *operator->() { return m_query; }

    private:
        QSqlQuery *m_query;
        std::unique_ptr<QSqlQuery> m_owned;
    };
    Statement prepared(const QString &sql) const;
    QSqlDatabase connection() const;
    bool isPostgreSQL() const { return m_location.isPostgreSQL(); }

    DatabaseLocation m_location;
    QString m_connectionPrefix;
    QString m_error;
};

} // namespace wensi::server
