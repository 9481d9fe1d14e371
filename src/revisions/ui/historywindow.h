#pragma once

#include "revisions/chardiff.h"
#include "revisions/history.h"

#include <QFutureWatcher>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace wensi {
class Workbench;
}

namespace wensi::revisions {

// The window 快照与备份: the chapter's snapshots and the backups, newest
// first, with their times; the entry chosen compared with the editor's text
// side by side (removed characters marked in the version, added ones in the
// current text), the keys F8 and Shift+F8 moving from change to change;
// 恢复 brings the version back as one undo step, after a snapshot of the
// text it replaces.
class ChangeMarks;

class HistoryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryWindow(Workbench &workbench);
    ~HistoryWindow() override;

    // Lists the entries again (the chapter or its snapshots changed). The
    // backups are read for their counts on a worker thread; the list fills
    // when they are.
    void refresh();
    // The comparison shown, once it has arrived.
    const Comparison &comparison() const { return m_comparison; }
    // The change the views stand on, -1 before the first.
    int currentChange() const { return m_change; }

    void selectEntry(int row);
    void nextChange();
    void previousChange();
    void restore();
    void removeSnapshot();

signals:
    // The list is filled.
    void listed();
    // The comparison of the chosen entry is shown.
    void compared();

private:
    struct Result
    {
        quint64 generation = 0;
        QString older;
        QString newer;
        Comparison comparison;
    };

    void fillList();
    void compareChosen();
    void showResult();
    void showChange(int index);
    const Entry *chosen() const;

    Workbench &m_workbench;
    QTreeWidget *m_list = nullptr;
    QPlainTextEdit *m_older = nullptr;
    QPlainTextEdit *m_newer = nullptr;
    ChangeMarks *m_olderMarks = nullptr;
    ChangeMarks *m_newerMarks = nullptr;
    QLabel *m_olderTitle = nullptr;
    QLabel *m_figures = nullptr;
    QLabel *m_position = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_remove = nullptr;
    QList<Entry> m_entries;
    Gbk m_chapter;
    QFutureWatcher<Result> m_watcher;
    QFutureWatcher<QList<Entry>> m_listWatcher;
    quint64 m_generation = 0;
    Comparison m_comparison;
    int m_change = -1;
};

} // namespace wensi::revisions
