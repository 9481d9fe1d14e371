#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace wensi::stats {

// A table as CSV (RFC 4180) in UTF-8 with a byte-order mark, so that
// spreadsheet programs show Chinese: fields with a comma, a quote or a line
// end are quoted, quotes doubled, rows end in "\r\n".
QByteArray toCsv(const QList<QStringList> &rows);

} // namespace wensi::stats
