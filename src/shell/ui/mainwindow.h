#pragma once

#include "common/rundir.h"
#include "common/ui/workbench.h"

#include <QHash>
#include <QMainWindow>

class QLabel;
class QTabWidget;
class QTextEdit;

namespace wensi {
class Dialogs;
}

namespace wensi::shell {

// The main window: owns every region of the window as a named frame, the
// editor, the auxiliary and cloud tab controls and the status bar, and
// offers them to the subsystems' panels through the Workbench interface.
class MainWindow : public QMainWindow, public Workbench
{
    Q_OBJECT
public:
    MainWindow(RunDir runDir, Dialogs &dialogs, QWidget *parent = nullptr);

    // Workbench
    const RunDir &runDir() const override { return m_runDir; }
    Dialogs &dialogs() const override { return m_dialogs; }
    QWidget *mainWindow() const override { return const_cast<MainWindow *>(this); }
    QTextEdit *editor() const override { return m_editor; }
    QWidget *frame(const QString &objectName) const override;
    QWidget *auxiliaryPage(int index) const override;
    QWidget *cloudPage(int index) const override;
    QAction *toolbarAction(const QString &text) const override;
    void setDescription(const QString &text) override;
    void addTip(QWidget *control, const QString &tip) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createRegions();
    QWidget *addFrame(const QString &objectName, const QRect &geometry, bool visible);

    RunDir m_runDir;
    Dialogs &m_dialogs;
    QWidget *m_surface = nullptr;
    QTextEdit *m_editor = nullptr;
    QTabWidget *m_auxiliaryTabs = nullptr;
    QTabWidget *m_cloudTabs = nullptr;
    QLabel *m_description = nullptr;
    QHash<QString, QWidget *> m_frames;
    QHash<QObject *, QString> m_tips;
};

} // namespace wensi::shell
