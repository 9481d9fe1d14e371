#pragma once

#include "revisions/laststate.h"

#include <QObject>

namespace wensi {
class Workbench;
}

namespace wensi::revisions {

// Where the author left off: kept at every save of the chapter and when the
// main window closes, brought back at the next start when
// "启动时恢复上次状态" is ticked. A missing or damaged file, or the choice
// off, leaves the start as it always was.
class Reopening : public QObject
{
    Q_OBJECT
public:
    // The toolbar buttons whose panels are kept.
    static const QList<QString> &panelButtons();

    explicit Reopening(Workbench &workbench, QObject *parent = nullptr);

    bool restoresAtStart() const;
    void setRestoresAtStart(bool on);

    // Brings the last state back, when the choice is on and a state is kept.
    void restore();
    // The state as the window shows it now.
    LastState current() const;
    // Keeps the current state.
    void keep();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const LastState &state);

    Workbench &m_workbench;
    // Compared with, never called: events still come while it is destroyed.
    QObject *m_window = nullptr;
};

} // namespace wensi::revisions
