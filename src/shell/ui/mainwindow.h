#pragma once

#include "common/rundir.h"

#include <QMainWindow>

namespace wensi {
class Dialogs;
}

namespace wensi::shell {

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(RunDir runDir, Dialogs &dialogs, QWidget *parent = nullptr);

    const RunDir &runDir() const { return m_runDir; }
    Dialogs &dialogs() const { return m_dialogs; }

private:
    RunDir m_runDir;
    Dialogs &m_dialogs;
};

} // namespace wensi::shell
