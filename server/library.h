#pragma once

#include "limits.h"
#include "protocol.h"
#include "store.h"

#include <QMap>
#include <QString>

#include <functional>

namespace wensi::server {

// A pack library: a folder that holds the database "library.sqlite" (unless
// the database is elsewhere, in PostgreSQL) and, below "wensi_user/", the
// pack files laid out as the client asks for them:
//
//   wensi_user/cc_data_zi/quan/<pack>.txt         field packs (enciphered)
//   wensi_user/cc_data_hu/quan/<pack>.txt         swap packs (enciphered)
//   wensi_user/cc_data_xu/quan/<pack>/-.txt       continuation pack index
//   wensi_user/cc_data_xu/quan/<pack>/<key>.txt   continuation pack files
//   wensi_user/cc_data_mo/<code>.zip              template packs
//
// File names on disk are the UTF-8 form of the GBK names the client sends.
// answer() is the whole protocol, apart from the HTTP wiring; the rest are
// the admin verbs that fill the library.
class Library
{
public:
    // database: where the accounts and lists are; by default the SQLite file
    // in root.
    explicit Library(QString root, std::optional<DatabaseLocation> database = std::nullopt);

    // Creates the folder and the database when they are missing.
    bool open();
    QString errorText() const { return m_error; }
    QString root() const { return m_root; }

    // Registration through the page "wensi_zu.php" is on unless closed.
    void setRegistrationOpen(bool open) { m_registrationOpen = open; }

    // No file above this size is served.
    static constexpr qint64 kMaxServedFile = qint64(64) * 1024 * 1024;

    // A request that met a connection to the database that had gone (the
    // server restarted) is answered again on a new one.
    Reply answer(const Request &request);

    // Admin verbs. Each returns an empty text when done, else what was
    // wrong, in words for the terminal.
    QString addAccount(const Gbk &name, QByteArray *accessCode);
    QString resetAccount(const Gbk &name, QByteArray *accessCode);
    QString grant(const Gbk &name, const QByteArray &type, const Gbk &pack);
    QString revoke(const Gbk &name, const QByteArray &type, const Gbk &pack);
    QString addWelcomePack(const QByteArray &type, const Gbk &pack);
    QString addCatalogueLine(const QByteArray &type, const Gbk &series, const Gbk &description);
    QString addAnnotation(const Gbk &caption, const Gbk &text);
    // type "zi" or "hu"; content as the client deciphers it, already enciphered.
    QString publishPack(const QByteArray &type, const Gbk &name, const QByteArray &content);
    // files: pinyin key -> content. The index lists them in key order; files
    // of an earlier version that are no longer part of the pack are removed.
    QString publishContinuation(const Gbk &name, const QMap<Gbk, QByteArray> &files);
    QString publishTemplate(const Gbk &code, const QByteArray &archive);

    // A setting of the running servers (see Limits), checked first.
    QString setSetting(const QString &key, const QString &value);

    Store &store() { return m_store; }

    // Seconds since the epoch, for the limits; tests set a clock of their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

private:
    Reply answerOnce(const Request &request);
    Limits currentLimits() const;
    // nullopt: the request may go on; else the reply that refuses it.
    std::optional<Reply> overLimit(const QString &kind, const QString &address, qint64 limit, qint64 window,
                                   const Reply &refusal);
    Reply answerRecordQuery(const QByteArray &rawQuery);
    Reply answerListQuery(const QByteArray &rawQuery);
    Reply answerFile(const QByteArray &path);
    Reply answerRegistration(const Request &request);
    QString servedRoot() const;
    QString packPath(const QList<Gbk> &segments) const;
    QString writeServedFile(const QList<Gbk> &segments, const QByteArray &content);

    QString m_root;
    Store m_store;
    QString m_error;
    bool m_registrationOpen = true;
    std::function<qint64()> m_clock;
};

// A fresh access code: 20 characters from 31 letters and digits that cannot
// be mistaken for one another, about 99 bits from the system's generator.
QByteArray newAccessCode();

// The digest the record query answers for a password: MD5 of its bytes as
// 32 lowercase hexadecimal digits.
QByteArray passwordDigest(const QByteArray &password);

} // namespace wensi::server
