#pragma once

#include <QObject>
#include <QPointer>

class QAction;

namespace wensi {
class Workbench;
}

namespace wensi::revisions {

class HistoryWindow;
class Reopening;

// The chapter's versions in the menu 写作: 存快照… (Ctrl+Alt+S), the window
// 快照与备份…, and the choice 启动时恢复上次状态, whose state the program
// starts from (Reopening). Snapshots follow a chapter that Save As renames.
class RevisionDesk : public QObject
{
    Q_OBJECT
public:
    // Made at the end of the start-up: with the choice on, the work, the
    // chapter, the caret, the window and the panels of the last run come
    // back.
    explicit RevisionDesk(Workbench &workbench, QObject *parent = nullptr);

    // Asks for a name (the time by default) and keeps the editor's text as a
    // snapshot of the open chapter.
    void takeSnapshot();
    void openHistory();
    // The window once it was opened, nullptr before.
    HistoryWindow *historyWindow() const;
    Reopening *reopening() const { return m_reopening; }

private:
    Workbench &m_workbench;
    Reopening *m_reopening = nullptr;
    QPointer<HistoryWindow> m_history;
};

} // namespace wensi::revisions
