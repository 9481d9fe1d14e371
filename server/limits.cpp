/*
 * Turns the settings stored as text into a Limits value, and lists and checks those settings for
 * the admin verbs. The table kNumbers drives the reading, the list of keys and the check, so a
 * numeric setting added there reaches all three; the proxy list is handled beside it. Checking and
 * reading share number(), so a number refused by the check is also passed over by the reading,
 * which then keeps the default.
 */
#include "limits.h"

#include <QHostAddress>

namespace wensi::server {

namespace {

struct Key
{
    const char *name;
    qint64 Limits::*field;
    // The windows start at 1, so neither can be zero seconds long; the other numbers may be 0.
    qint64 least;
};

const Key kNumbers[] = {
    {"registration-limit", &Limits::registrations, 0},
    {"registration-window", &Limits::registrationWindow, 1},
    {"signin-limit", &Limits::signIns, 0},
    {"signin-window", &Limits::signInWindow, 1},
    {"account-cap", &Limits::accountCap, 0},
};
const char kTrustedProxies[] = "trusted-proxies";

std::optional<qint64> number(const QString &value, qint64 least)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    // Text such as "5x" or an empty value leaves ok false; the upper bound is 2^40, or
    // 1099511627776.
    if (!ok || n < least || n > qint64(1) << 40)
        return std::nullopt;
    return n;
}

} // namespace

Limits Limits::from(const QMap<QString, QString> &settings)
{
    Limits limits;
    for (const Key &key : kNumbers) {
        const auto it = settings.find(QString::fromLatin1(key.name));
        if (it != settings.end())
            if (const auto n = number(*it, key.least))
                limits.*key.field = *n;
    }
    for (const QString &proxy : settings.value(QString::fromLatin1(kTrustedProxies)).split(u',', Qt::SkipEmptyParts))
        limits.trustedProxies.append(proxy.trimmed());
    return limits;
}

QString Limits::clientAddress(const QByteArray &peer, const QByteArray &forwardedFor) const
{
    const QString from = QString::fromLatin1(peer);
    // The forwarded address counts only when the peer itself is listed. The comparison is by text,
    // so an entry must be spelled as the peer is.
    if (forwardedFor.isEmpty() || !trustedProxies.contains(from))
        return from;
    const QHostAddress client(QString::fromLatin1(forwardedFor.trimmed()));
    return client.isNull() ? from : client.toString();
}

QStringList limitSettingKeys()
{
    QStringList keys;
    for (const Key &key : kNumbers)
        keys.append(QString::fromLatin1(key.name));
    keys.append(QString::fromLatin1(kTrustedProxies));
    return keys;
}

QString checkLimitSetting(const QString &key, const QString &value)
{
    for (const Key &k : kNumbers)
        if (key == QLatin1String(k.name))
            return number(value, k.least) ? QString()
                                          : QStringLiteral("%1 takes a whole number from %2").arg(key).arg(k.least);
    if (key == QLatin1String(kTrustedProxies)) {
        for (const QString &proxy : value.split(u',', Qt::SkipEmptyParts))
            if (QHostAddress(proxy.trimmed()).isNull())
                return QStringLiteral("%1 is not an IP address").arg(proxy.trimmed());
        return {};
    }
    return QStringLiteral("no setting %1 (known: %2)").arg(key, limitSettingKeys().join(QStringLiteral(", ")));
}

} // namespace wensi::server
