/*
 * Shows a chapter's versions in a list and the chosen one beside the current text, with the
 * differences marked. Listing and comparing run on worker threads: refresh starts a listing that
 * ends in fillList, and choosing a row starts a comparison that ends in showResult. Widgets are
 * touched on the window's own thread alone; workers get copies and hand back values. A generation
 * number, raised by each refresh and each choice, tells showResult whether its result is still
 * wanted. Restoring and removing both end in a refresh, which drops the entries and the comparison
 * held so far.
 */
#include "historywindow.h"

#include "changemarks.h"

#include "revisions/snapshots.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/openchapter.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace wensi::revisions {

namespace {

const QColor kRemoved(255, 205, 205);
const QColor kAdded(200, 240, 200);

QPlainTextEdit *versionView(const QString &name, QWidget *parent)
{
    auto *view = new QPlainTextEdit(parent);
    view->setObjectName(name);
    view->setReadOnly(true);
    // Read-only, but the author selects and copies from it as usual.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return view;
}

// Adding the label and the view to the box's layout also moves them out of the splitter they were
// created in, so that each half of the splitter is one box.
QWidget *titled(QLabel *title, QWidget *view, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(view);
    return box;
}

QString kindOf(const Entry &entry)
{
    return entry.kind == Entry::SnapshotEntry ? QStringLiteral("快照") : QStringLiteral("备份");
}

} // namespace

HistoryWindow::HistoryWindow(Workbench &workbench)
    : QWidget(workbench.mainWindow(), Qt::Window)
    , m_workbench(workbench)
{
    setObjectName(QStringLiteral("快照与备份窗口"));
    setWindowTitle(QStringLiteral("快照与备份"));
    // Closing hides the window and keeps its contents; it can be shown again without being built
    // anew.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *split = new QSplitter(Qt::Horizontal, this);
    m_list = new QTreeWidget(split);
    m_list->setObjectName(QStringLiteral("版本列表框"));
    m_list->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("字数")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);

    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    m_figures = new QLabel(right);
    m_figures->setObjectName(QStringLiteral("比较统计标签"));
    m_position = new QLabel(right);
    m_position->setObjectName(QStringLiteral("变化位置标签"));
    auto *previous = new QPushButton(QStringLiteral("上一处"), right);
    previous->setObjectName(QStringLiteral("上一处按钮"));
    previous->setToolTip(QStringLiteral("上一处改动（Shift+F8）"));
    auto *next = new QPushButton(QStringLiteral("下一处"), right);
    next->setObjectName(QStringLiteral("下一处按钮"));
    next->setToolTip(QStringLiteral("下一处改动（F8）"));
    m_restore = new QPushButton(QStringLiteral("恢复"), right);
    m_restore->setObjectName(QStringLiteral("恢复按钮"));
    m_restore->setToolTip(QStringLiteral("用所选版本替换编辑区的文本（先自动存一个当前文本的快照，可用 Ctrl+Z 撤销）"));
    m_remove = new QPushButton(QStringLiteral("删除快照"), right);
    m_remove->setObjectName(QStringLiteral("删除快照按钮"));
    bar->addWidget(m_figures, 1);
    bar->addWidget(m_position);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(m_restore);
    bar->addWidget(m_remove);
    rightLayout->addLayout(bar);

    auto *views = new QSplitter(Qt::Horizontal, right);
    m_older = versionView(QStringLiteral("所选版本框"), views);
    m_newer = versionView(QStringLiteral("当前文本框"), views);
    // Each highlighter is owned by its view's document, so it needs no deletion here. It must
    // exist before the first text is shown.
    m_olderMarks = new ChangeMarks(m_older->document(), kRemoved);
    m_newerMarks = new ChangeMarks(m_newer->document(), kAdded);
    m_olderTitle = new QLabel(QStringLiteral("所选版本（红色：当前文本中没有的）"), views);
    auto *newerTitle = new QLabel(QStringLiteral("当前文本（绿色：所选版本中没有的）"), views);
    // The versions read as the chapter does in the editor.
    if (const QTextEdit *editor = workbench.editor()) {
        m_older->setFont(editor->font());
        m_newer->setFont(editor->font());
    }
    views->addWidget(titled(m_olderTitle, m_older, views));
    views->addWidget(titled(newerTitle, m_newer, views));
    rightLayout->addWidget(views, 1);
    split->addWidget(m_list);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split);

    auto *nextKey = new QAction(this);
    nextKey->setShortcut(Qt::Key_F8);
    // The keys work while the focus is in the list or in either view, and do not act in the main
    // window, of which this one is a child.
    nextKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(nextKey);
    auto *previousKey = new QAction(this);
    previousKey->setShortcut(Qt::SHIFT | Qt::Key_F8);
    previousKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(previousKey);
    auto *closeKey = new QAction(this);
    closeKey->setShortcut(Qt::Key_Escape);
    closeKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(closeKey);

    connect(nextKey, &QAction::triggered, this, &HistoryWindow::nextChange);
    connect(previousKey, &QAction::triggered, this, &HistoryWindow::previousChange);
    connect(closeKey, &QAction::triggered, this, &QWidget::close);
    connect(next, &QPushButton::clicked, this, &HistoryWindow::nextChange);
    connect(previous, &QPushButton::clicked, this, &HistoryWindow::previousChange);
    connect(m_restore, &QPushButton::clicked, this, &HistoryWindow::restore);
    connect(m_remove, &QPushButton::clicked, this, &HistoryWindow::removeSnapshot);
    // Clearing or refilling the list can change the current item too, so refresh and fillList
    // block the list's signals while they do it.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { compareChosen(); });
    connect(&m_watcher, &QFutureWatcher<Result>::finished, this, &HistoryWindow::showResult);
    connect(&m_listWatcher, &QFutureWatcher<QList<Entry>>::finished, this, &HistoryWindow::fillList);

    // Within the screen the main window is on, whatever its size.
    QScreen *screen = workbench.mainWindow() ? workbench.mainWindow()->screen() : QApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // Leaves a margin around the window: on a screen with 1366 by 728 free it becomes 1326 by 668,
    // while a large screen gives 1400 by 860.
    resize(std::min(1400, room.width() - 40), std::min(860, room.height() - 60));
    split->setSizes({width() * 3 / 10, width() * 7 / 10});
    refresh();
}

HistoryWindow::~HistoryWindow()
{
    // Both jobs read files, so the window waits for them before it goes. The waiting can take as
    // long as the longest read or comparison still running.
    m_watcher.waitForFinished();
    m_listWatcher.waitForFinished();
}

void HistoryWindow::refresh()
{
    const auto *chapter = m_workbench.service<OpenChapter>();
    // Without an open chapter service the path is empty. The listing then finds just the snapshots
    // stored with an empty path, but still shows the backups.
    m_chapter = chapter ? gbkPath(chapter->chapterPath()) : Gbk();
    // A comparison on its way belongs to the list that goes.
    ++m_generation;
    // Must precede the clearing, which would otherwise call compareChosen while the entries and
    // views are half reset.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    m_entries.clear();
    m_comparison = {};
    m_change = -1;
    m_older->clear();
    m_newer->clear();
    m_figures->setText(QStringLiteral("正在读取……"));
    m_position->clear();
    m_restore->setEnabled(false);
    m_remove->setEnabled(false);
    // The job gets its own copies of the run directory and the chapter, as m_chapter may change
    // while it runs. Giving the watcher a new future makes it let go of an earlier listing, so
    // fillList reads the latest one.
    m_listWatcher.setFuture(QtConcurrent::run(
        [runDir = m_workbench.runDir(), chapter = m_chapter] { return history(runDir, chapter); }));
}

void HistoryWindow::fillList()
{
    // A job that was cancelled or ended in an exception has no result, and asking for one is not
    // allowed then.
    if (m_listWatcher.isCanceled() || m_listWatcher.future().resultCount() == 0)
        return;
    m_entries = m_listWatcher.result();
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    const QDateTime now = QDateTime::currentDateTime();
    for (const Entry &entry : std::as_const(m_entries)) {
        // Rows are added in the order of m_entries and are not sorted by the widget: chosen() uses
        // the row number as the index into that list.
        auto *item = new QTreeWidgetItem(m_list, {timeLabel(entry.time, now), kindOf(entry), entry.label,
                                                  QString::number(entry.characters)});
        item->setToolTip(0, entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_figures->setText(m_entries.isEmpty() ? QStringLiteral("这一章还没有快照，也没有备份。") : QStringLiteral("请选择一个版本。"));
    emit listed();
}

// Returns a pointer into m_entries, or null when no row is current. The pointer is good until
// refresh or fillList replaces the list, so callers finish with it before they refresh.
const Entry *HistoryWindow::chosen() const
{
    const int row = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}

// Acts like a click on the row: the change of the current item starts the comparison. A row that
// does not exist gives a null item and leaves nothing chosen.
void HistoryWindow::selectEntry(int row)
{
    m_list->setCurrentItem(m_list->topLevelItem(row));
}

void HistoryWindow::compareChosen()
{
    const Entry *entry = chosen();
    // Stays off until showResult has filled the older view, because restore takes its text from
    // there. Until then that view may still show the version chosen before.
    m_restore->setEnabled(false);
    m_remove->setEnabled(entry && entry->kind == Entry::SnapshotEntry);
    if (!entry)
        return;
    m_figures->setText(QStringLiteral("正在比较……"));
    // Choosing a second row while the first is being compared raises the number, say from 5 to 6;
    // a result stamped 5 is then ignored by showResult.
    const quint64 generation = ++m_generation;
    // The text is taken now; reading the version, decoding and comparing
    // run on a worker thread, so that a long chapter never stops the window.
    const QString newer = m_workbench.editor()->toPlainText();
    // The entry is copied, not pointed to, since a refresh may clear m_entries while the worker
    // runs.
    m_watcher.setFuture(QtConcurrent::run([runDir = m_workbench.runDir(), entry = *entry, newer, generation] {
        Result result;
        result.generation = generation;
        result.older = versionText(runDir, entry);
        result.newer = newer;
        result.comparison = compare(result.older, newer);
        return result;
    }));
}

void HistoryWindow::showResult()
{
    if (m_watcher.isCanceled() || m_watcher.future().resultCount() == 0)
        return;
    const Result result = m_watcher.result();
    if (result.generation != m_generation)
        return;
    m_comparison = result.comparison;
    m_change = -1;
    QList<QPair<qsizetype, qsizetype>> removed, added;
    for (const Change &change : std::as_const(m_comparison.changes)) {
        // A pure addition has nothing to colour in the older view, and a pure removal nothing in
        // the newer one. A change with both lengths above 0 is marked on both sides.
        if (change.olderLength > 0)
            removed.append({change.olderPos, change.olderLength});
        if (change.newerLength > 0)
            added.append({change.newerPos, change.newerLength});
    }
    // The marks first, so that a new text is marked as it goes in; a view
    // that already holds its text (going from version to version, the
    // current text stays) is only marked again.
    const auto show = [](QPlainTextEdit *view, ChangeMarks *marks, const QString &text,
                         QList<QPair<qsizetype, qsizetype>> ranges) {
        marks->setRanges(std::move(ranges));
        // Setting the same text again would lay out the whole view anew. Since setRanges by itself
        // colours nothing, the other branch has to ask for it.
        if (view->toPlainText() != text)
            view->setPlainText(text);
        else
            marks->rehighlight();
    };
    show(m_older, m_olderMarks, result.older, std::move(removed));
    show(m_newer, m_newerMarks, result.newer, std::move(added));

    if (m_comparison.changes.isEmpty()) {
        m_figures->setText(QStringLiteral("与当前文本相同"));
    } else {
        m_figures->setText(QStringLiteral("当前文本比所选版本增加 %1 字，删除 %2 字，共 %3 处改动")
                               .arg(m_comparison.added)
                               .arg(m_comparison.removed)
                               .arg(m_comparison.changes.size()));
    }
    // Cleared first, because with equal texts showChange is not called and the label would keep
    // the position of the comparison before.
    m_position->clear();
    m_restore->setEnabled(true);
    if (!m_comparison.changes.isEmpty())
        showChange(0);
    emit compared();
}

void HistoryWindow::showChange(int index)
{
    if (index < 0 || index >= m_comparison.changes.size())
        return;
    m_change = index;
    const Change &change = m_comparison.changes.at(index);
    // Selects the change and brings it to the middle of the view. With length 0 the selection is a
    // bare caret at the place where the other side has text: a change of older 10, length 0, and
    // newer 10, length 3, puts the caret at 10 on the left and selects 10 to 13 on the right.
    const auto go = [](QPlainTextEdit *view, qsizetype pos, qsizetype length) {
        QTextCursor cursor(view->document());
        cursor.setPosition(int(pos));
        cursor.setPosition(int(pos + length), QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        view->centerCursor();
    };
    go(m_older, change.olderPos, change.olderLength);
    go(m_newer, change.newerPos, change.newerLength);
    m_position->setText(QStringLiteral("第 %1/%2 处").arg(index + 1).arg(m_comparison.changes.size()));
}

void HistoryWindow::nextChange()
{
    // Stops at the last change instead of going round: with 3 changes and index 2, the smaller of
    // 3 and 2 is 2, which shows the same one again.
    if (!m_comparison.changes.isEmpty())
        showChange(std::min(m_change + 1, int(m_comparison.changes.size()) - 1));
}

void HistoryWindow::previousChange()
{
    // Stops at the first change. Before any change has been shown, m_change is -1, and this too
    // leads to 0.
    if (!m_comparison.changes.isEmpty())
        showChange(std::max(m_change - 1, 0));
}

void HistoryWindow::restore()
{
    const Entry *entry = chosen();
    // The disabled button also means that the chosen version's comparison is not finished, so the
    // older view cannot be relied on to hold its text.
    if (!entry || !m_restore->isEnabled())
        return;
    // Taken from the view and not read from the file again, so that what goes into the editor is
    // what the author has been looking at.
    const QString older = m_older->toPlainText();
    QTextEdit *editor = m_workbench.editor();
    // The text it replaces is kept first; a snapshot that cannot be written
    // stops the restore, so nothing is replaced that is kept nowhere.
    SnapshotStore store(m_workbench.runDir());
    const QString name = QStringLiteral("恢复前自动快照");
    // Takes the editor's text as it is at this moment, not the copy used for the comparison, so
    // edits made since then are kept as well.
    if (!store.take(m_chapter, name, editorops::text(editor))) {
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("无法保存当前文本的快照，没有恢复：") + store.folder());
        return;
    }
    QTextCursor cursor(editor->document());
    // The edit block joins the removal of the old text and the insertion of the new into one undo
    // step, so a single Ctrl+Z brings the old text back.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(older);
    cursor.endEditBlock();
    // Has to come before refresh, which clears the list that entry points into.
    m_workbench.setDescription(QStringLiteral("已恢复“%1”（%2），按 Ctrl+Z 可撤销").arg(entry->label, timeLabel(entry->time)));
    refresh();
}

void HistoryWindow::removeSnapshot()
{
    const Entry *entry = chosen();
    if (!entry || entry->kind != Entry::SnapshotEntry)
        return;
    // No is the default answer, since a removed snapshot's text is deleted with it.
    const Answer answer = m_workbench.dialogs().question(
        QStringLiteral("询问"), QStringLiteral("删除快照“%1”（%2）？删除后无法找回。").arg(entry->label, timeLabel(entry->time)),
        {Answer::Yes, Answer::No}, Answer::No);
    if (answer != Answer::Yes)
        return;
    if (!SnapshotStore(m_workbench.runDir()).remove(entry->snapshotId))
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("快照没有删除。"));
    // Runs after a failure as well, so that the list shows what the index on disk really holds.
    refresh();
}

} // namespace wensi::revisions
