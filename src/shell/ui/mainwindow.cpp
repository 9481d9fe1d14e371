#include "mainwindow.h"

namespace wensi::shell {

MainWindow::MainWindow(RunDir runDir, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent)
    , m_runDir(std::move(runDir))
    , m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("澄川文思宝_专业版"));
    setGeometry(50, 50, 1284, 797);
}

} // namespace wensi::shell
