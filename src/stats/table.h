#pragma once

#include "diary.h"

#include <QStringList>

namespace wensi::stats {

// The statistics table as the panel shows it and the CSV export writes it.
QStringList tableHeader();
// One day; work names what the figures cover.
QStringList tableRow(const DayRow &row, const QString &work);

} // namespace wensi::stats
