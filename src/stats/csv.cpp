/*
 * Builds the whole table in memory as one byte array, row after row.
 */
#include "csv.h"

namespace wensi::stats {

QByteArray toCsv(const QList<QStringList> &rows)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += ',';
            QString field = row.at(i);
            // Quotes inside are doubled before the outer ones go on: 5" wide, becomes "5"" wide,".
            if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r'))
                field = u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
            out += field.toUtf8();
        }
        out += "\r\n";
    }
    return out;
}

} // namespace wensi::stats
