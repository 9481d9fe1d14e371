#pragma once

#include "common/gbk.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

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
// The HTTP wiring answers on several threads, and a Qt SQL connection
// belongs to the thread that opened it, so every thread gets a connection of
// its own on first use; SQLite's write-ahead log lets the admin verbs write
// while the server reads.
class Store
{
public:
    explicit Store(QString databasePath);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens the database, creating its tables when they are missing.
    bool open();
    QString errorText() const { return m_error; }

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

private:
    QSqlDatabase connection() const;

    QString m_path;
    QString m_connectionPrefix;
    QString m_error;
};

} // namespace wensi::server
