#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace wensi::shell {

// The short help texts shown in the status bar's description field while
// the mouse moves over one of the shell's own controls: (objectName, tip).
// The panels give their own controls their tips (Workbench::addTip).
const QList<QPair<QString, QString>> &tips();

} // namespace wensi::shell
