#pragma once

#include <QSqlDatabase>
#include <QString>

namespace wensi::server {

// The version of the tables this program writes. The database keeps its own
// in the table schema_version; opening brings it up to this one, step by
// step, and refuses a database of a later version.
constexpr int kSchemaVersion = 2;

// Runs the missing steps in one transaction, holding a lock that makes
// instances started together take turns. Returns an empty text when done.
QString migrateSchema(QSqlDatabase &db, bool postgres);

// The tables of the library in the order a copy fills them, each with the
// columns copied (its own id first where it has one).
struct TableColumns
{
    const char *table;
    const char *columns;
    const char *order;    // SQLite: how its rows are ordered
    bool hasIdentity;     // PostgreSQL: an id sequence to move past the copy
};
extern const TableColumns kCopiedTables[];
extern const int kCopiedTableCount;

} // namespace wensi::server
