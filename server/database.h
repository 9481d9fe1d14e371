#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace wensi::server {

// Where the library's database lives: a SQLite file (the default, beside the
// pack files) or a PostgreSQL database that several server instances share.
struct DatabaseLocation
{
    enum class Driver { SQLite, PostgreSQL };
    Driver driver = Driver::SQLite;
    QString path;        // SQLite: the file
    QString host;        // PostgreSQL: host, port, user and database name
    int port = 5432;
    QString user;
    QString name;
    QString sslMode;     // empty: libpq's default

    bool isPostgreSQL() const { return driver == Driver::PostgreSQL; }
    // For messages: the file, or the URL without any secret.
    QString display() const;
};

// Reads "postgresql://USER@HOST:PORT/DB" (port optional, "?sslmode=MODE"
// allowed). A password in the URL is refused: it would show in the process
// list; libpq takes it from PGPASSWORD or the password file instead.
// nullopt with *error set when the text is no such URL.
std::optional<DatabaseLocation> parseDatabaseUrl(const QString &url, QString *error);

// Adds (not opens) a Qt SQL connection of the given name to the location.
QSqlDatabase addConnection(const DatabaseLocation &location, const QString &connectionName);

} // namespace wensi::server
