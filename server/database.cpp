/*
 * Turns a PostgreSQL URL into a checked DatabaseLocation, and a location of either kind into a
 * registered Qt SQL connection that the caller still has to open. The parser refuses whatever it
 * does not recognise, so addConnection() can hand the fields to the driver without quoting them.
 */
#include "database.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace wensi::server {

QString DatabaseLocation::display() const
{
    if (!isPostgreSQL())
        return path;
    // The first arg() call fills %1 and %2 together; the two after it take the lowest marker left,
    // %3 and then %4.
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(name);
}

std::optional<DatabaseLocation> parseDatabaseUrl(const QString &text, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<DatabaseLocation> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"postgresql" && url.scheme() != u"postgres"))
        return fail(QStringLiteral("the database must be postgresql://USER@HOST:PORT/DB"));
    if (!url.password().isEmpty())
        return fail(QStringLiteral("no password in the database URL (it would show in the process list): "
                                   "give it through PGPASSWORD or ~/.pgpass"));
    DatabaseLocation location;
    location.driver = DatabaseLocation::Driver::PostgreSQL;
    location.user = url.userName();
    location.host = url.host();
    location.port = url.port(5432);
    // Drops the leading slash: "/packs" gives "packs". A URL without a path gives an empty name,
    // refused below, and "/a/b" gives "a/b", which the word pattern refuses for its slash.
    location.name = url.path().mid(1);
    // Names of one word: they go into libpq's connection string.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (location.user.isEmpty() || location.host.isEmpty() || location.name.isEmpty())
        return fail(QStringLiteral("the database URL needs a user, a host and a database name"));
    if (!word.match(location.user).hasMatch() || !word.match(location.name).hasMatch()
        || !word.match(location.host).hasMatch())
        return fail(QStringLiteral("user, host and database name: letters, digits, _ . - only"));
    const QUrlQuery query(url);
    // Each pair of the query must be sslmode with a listed mode, so one unknown key refuses the
    // whole URL. When sslmode is repeated, the last one counts.
    for (const auto &[key, value] : query.queryItems()) {
        static const QStringList modes{QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                       QStringLiteral("require"), QStringLiteral("verify-ca"),
                                       QStringLiteral("verify-full")};
        if (key == u"sslmode" && modes.contains(value))
            location.sslMode = value;
        else
            return fail(QStringLiteral("the database URL takes only ?sslmode=MODE"));
    }
    return location;
}

QSqlDatabase addConnection(const DatabaseLocation &location, const QString &connectionName)
{
    if (!location.isPostgreSQL()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(location.path);
        // In milliseconds: a statement that meets another connection's lock waits up to five
        // seconds before it fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        return db;
    }
    // Adding a name that is already in use replaces the earlier connection, so connections in use
    // at the same time need different names.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(location.host);
    db.setPort(location.port);
    db.setUserName(location.user);
    db.setDatabaseName(location.name);
    // Qt takes the options separated by semicolons. The timeout is in seconds and keeps an
    // unreachable host from blocking the caller for long.
    QString options = QStringLiteral("connect_timeout=5;application_name=wensibao-server");
    if (!location.sslMode.isEmpty())
        options += QStringLiteral(";sslmode=") + location.sslMode;
    db.setConnectOptions(options);
    return db;
}

} // namespace wensi::server
