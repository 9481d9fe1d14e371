#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace wensi::shell {

// The short help texts shown in the status bar's description field while
// the mouse moves over a control: (objectName, tip).
const QList<QPair<QString, QString>> &tips();

} // namespace wensi::shell
