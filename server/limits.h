#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace wensi::server {

// The settings of the running servers, kept in the database so that every
// instance on it follows the same ones: limits per client address on
// registrations and sign-in queries, a cap on accounts, and the proxies
// whose word on the client's address is believed.
struct Limits
{
    qint64 registrations = 5;           // per address and window, 0: no limit
    qint64 registrationWindow = 3600;   // seconds
    qint64 signIns = 60;                // record queries per address and window
    qint64 signInWindow = 60;
    qint64 accountCap = 10000;          // 0: no cap
    QStringList trustedProxies;         // addresses, as the server sees them

    // Reads the settings over the defaults; unknown keys are left alone.
    static Limits from(const QMap<QString, QString> &settings);
    // The client's address: the peer's, or what a trusted proxy says.
    QString clientAddress(const QByteArray &peer, const QByteArray &forwardedFor) const;
};

// The keys the settings take, each with its default, for the admin verbs.
QStringList limitSettingKeys();
// Checks a value before it is stored; an empty text when it is good.
QString checkLimitSetting(const QString &key, const QString &value);

} // namespace wensi::server
