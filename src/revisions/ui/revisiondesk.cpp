/*
 * Wires snapshots, the history window and the reopening of the last state into the main window.
 * The constructor makes Reopening, fills the menu, starts watching for renames and restores last.
 * Taking a snapshot and following a rename each work through a short-lived SnapshotStore on the
 * run directory, then refresh the history window if one exists, so its list keeps up with the
 * store.
 */
#include "revisiondesk.h"

#include "historywindow.h"
#include "reopening.h"

#include "revisions/snapshots.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/openchapter.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>

namespace wensi::revisions {

RevisionDesk::RevisionDesk(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
{
    // Made before the menu, because the tick of the reopening choice is read from it below.
    m_reopening = new Reopening(workbench, this);
    if (QMenu *writing = workbench.menu(QStringLiteral("写作"))) {
        writing->addSeparator();
        QAction *snapshot = writing->addAction(QStringLiteral("存快照…"));
        snapshot->setObjectName(QStringLiteral("存快照"));
        snapshot->setShortcut(Qt::CTRL | Qt::ALT | Qt::Key_S);
        // The shortcut works wherever the focus is in the main window.
        if (workbench.mainWindow())
            workbench.mainWindow()->addAction(snapshot);
        QAction *history = writing->addAction(QStringLiteral("快照与备份…"));
        history->setObjectName(QStringLiteral("快照与备份"));
        QAction *reopen = writing->addAction(QStringLiteral("启动时恢复上次状态"));
        reopen->setObjectName(QStringLiteral("启动时恢复上次状态"));
        reopen->setCheckable(true);
        reopen->setChecked(m_reopening->restoresAtStart());
        connect(snapshot, &QAction::triggered, this, &RevisionDesk::takeSnapshot);
        connect(history, &QAction::triggered, this, &RevisionDesk::openHistory);
        // Connected after setChecked, so showing the stored choice does not write it back.
        connect(reopen, &QAction::toggled, m_reopening, &Reopening::setRestoresAtStart);
    }
    if (auto *chapter = workbench.service<OpenChapter>()) {
        chapter->watchRenames(this, [this](const QString &from, const QString &to) {
            // The snapshots follow the new path first, so the refresh below lists the chapter
            // after the move.
            SnapshotStore(m_workbench.runDir()).follow(gbkPath(from), gbkPath(to));
            if (m_history)
                m_history->refresh();
        });
    }
    // Outside the menu block, so the state comes back even where the menu is absent; restore
    // itself returns at once when the choice is off.
    m_reopening->restore();
}

HistoryWindow *RevisionDesk::historyWindow() const
{
    return m_history;
}

void RevisionDesk::takeSnapshot()
{
    const auto *chapter = m_workbench.service<OpenChapter>();
    if (!chapter)
        return;
    // Read once, before the dialog: the suggested name and the snapshot's time stay the same
    // however long the dialog is open.
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<QString> typed = m_workbench.dialogs().text(
        QStringLiteral("存快照"), QStringLiteral("快照名称："), now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    if (!typed)
        return;
    // A blank name falls back to the time, whereas a cancelled dialog has already returned without
    // a snapshot.
    const QString name = typed->trimmed().isEmpty() ? now.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : typed->trimmed();
    SnapshotStore store(m_workbench.runDir());
    if (!store.take(gbkPath(chapter->chapterPath()), name, editorops::text(m_workbench.editor()), now)) {
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("快照没有写入：") + store.folder());
        return;
    }
    m_workbench.setDescription(QStringLiteral("已存快照“%1”").arg(name));
    if (m_history)
        m_history->refresh();
}

void RevisionDesk::openHistory()
{
    // Made when first asked for; it belongs to the main window and goes
    // with it.
    if (!m_history)
        m_history = new HistoryWindow(m_workbench);
    else
        m_history->refresh();
    // All three calls are made for a window already open too, which may lie hidden or behind
    // another.
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}

} // namespace wensi::revisions
