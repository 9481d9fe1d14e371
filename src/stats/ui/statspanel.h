#pragma once

#include "stats/diary.h"

#include <QDateTime>
#include <QObject>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace wensi {
class Workbench;
}

namespace wensi::stats {

class StatsWindow;
class TargetDialog;

// The author's daily figures (日更): records every edit of the editor
// (TextEdits) and every save (ChapterSaves) for the day and the work
// written (the work of the chapter in works mode, "未归档" in file mode), shows
// today's progress beside the status bar, says once in the status bar when
// the day's target is reached, and adds "日更统计…" and "日更目标…" to the
// menu 写作. The figures go to "\db\rigeng.db" a second after an edit, at
// each save and when the program ends, never on the keystroke; what other
// windows of the program wrote there is read every half minute.
class StatsPanel : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // clock: the local time now; tests set it.
    explicit StatsPanel(Workbench &workbench, QObject *parent = nullptr, Clock clock = {});
    ~StatsPanel() override;

    Diary &diary() { return m_diary; }
    QDateTime now() const { return m_clock(); }
    // The work an edit now counts for.
    QString currentWork() const;

    // Off: edits and saves are not followed at all (the keystroke
    // benchmark compares both).
    void setRecording(bool on);
    void setTarget(int target);
    bool flush();
    // Writes what is new and reads what other windows wrote.
    void reload();

    // Today's progress in its label, and the notice when it just reached
    // the target. Runs shortly after a run of edits, not on each.
    void showProgress();

    void openStatistics();
    void openTarget();

private:
    void edited(QStringView went, QStringView came);
    void saved();
    QString progressText() const;

    Workbench &m_workbench;
    Clock m_clock;
    Diary m_diary;
    bool m_recording = false;
    // The edits are followed while this lives.
    QPointer<QObject> m_editWatch;
    QPointer<QLabel> m_progress;
    QTimer m_flushTimer;
    QTimer m_reloadTimer;
    QTimer m_progressTimer;
    // The day whose target was reached and said so.
    QDate m_noticed;
    QPointer<StatsWindow> m_window;
    QPointer<TargetDialog> m_targetDialog;
};

} // namespace wensi::stats
