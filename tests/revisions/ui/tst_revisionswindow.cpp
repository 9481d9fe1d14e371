// Snapshots and their comparison as the author meets them in the main
// window: 存快照… on the menu 写作, the window 快照与备份 with its list, the
// two marked views and the keys from change to change, 恢复 as one undo
// step, deleting with No as the default, backups with their times, and
// snapshots following a chapter saved under a new name.
#include "common/ui/seams/openchapter.h"
#include "revisions/snapshots.h"
#include "shell/ui/mainwindow.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

using namespace wensi;

namespace {

// Drives snapshots, backups and their comparison through the real main window, with scripted
// answers in place of dialogs. Each test builds its own Fixture, whose helpers trigger menu items,
// find controls by object name and edit the text as an author would. Answers are queued before the
// action that asks for them, since the dialog takes them while the action runs. The history list
// and the comparison arrive later, so tests wait for the list or retry on the figures label before
// they read the views.
struct Fixture
{
    Fixture()
        : window(std::make_unique<shell::MainWindow>(dir.runDir(), dialogs))
    {
        window->show();
    }

    QAction *item(const QString &name) const
    {
        // Searched by object name, so the visible text can be checked separately. A missing item
        // ends the whole program through qFatal, which is why no return follows.
        for (QAction *action : window->menu(u"写作"_qs)->actions()) {
            if (action->objectName() == name)
                return action;
        }
        qFatal("no item %s", qPrintable(name));
    }
    template<typename T = QWidget>
    T *control(const QString &name) const
    {
        // The search starts at the main window, so the history window and its controls are found
        // only as its descendants, and only once it has been opened.
        auto *found = window->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    void snapshot(const QString &name)
    {
        // The name has to be waiting in the queue before the trigger, because the dialog asks for
        // it during the call.
        dialogs.texts.enqueue(name);
        item(u"存快照"_qs)->trigger();
    }
    // An edit by the author, on the undo stack like typing.
    void replace(const QString &what, const QString &with)
    {
        QTextDocument *document = window->editor()->document();
        // find gives the first match as a selection, or a null cursor when there is none.
        // insertText puts the new text in place of that selection, so an empty replacement simply
        // deletes it.
        QTextCursor found = document->find(what);
        QVERIFY(!found.isNull());
        found.insertText(with);
    }
    QWidget *openHistory()
    {
        item(u"快照与备份"_qs)->trigger();
        auto *history = control(u"快照与备份窗口"_qs);
        // The keys from change to change need the window to be active, which showing it does not
        // guarantee.
        history->activateWindow();
        waitForList();
        return history;
    }
    // The list is read on a worker thread.
    void waitForList() const { QTRY_VERIFY(figures() != u"正在读取……"_qs); }
    // The row of the list whose name column reads label.
    int row(const QString &label) const
    {
        auto *list = control<QTreeWidget>(u"版本列表框"_qs);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            // Column 0 holds the time, 1 the kind, 2 the name and 3 the length. With equal names
            // the topmost row wins, and -1 means there is none.
            if (list->topLevelItem(i)->text(2) == label)
                return i;
        }
        return -1;
    }
    void choose(const QString &label)
    {
        auto *list = control<QTreeWidget>(u"版本列表框"_qs);
        const int at = row(label);
        QVERIFY2(at >= 0, qPrintable(label));
        // Cleared before the choice, so a following QTRY_COMPARE waits for the new comparison and
        // cannot pass on the figures of the previous one.
        control<QLabel>(u"比较统计标签"_qs)->clear();
        list->setCurrentItem(list->topLevelItem(at));
    }
    QString figures() const { return control<QLabel>(u"比较统计标签"_qs)->text(); }
    QString chapter() const { return window->service<OpenChapter>()->chapterPath(); }

    // The order of these members matters: the window is built from the folder and the dialogs, so
    // they come first, and as members are destroyed in reverse the window goes before them.
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<shell::MainWindow> window;
};

const QString kFirst = u"第一段：他走进了房间。\n第二段：窗外下着雨。"_qs;

// The runs of text the view marks in colour.
QStringList marked(const QPlainTextEdit *view)
{
    QStringList texts;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        // These are the formats laid over a block's layout, not the character formats of the
        // document. Their start counts from the block's beginning, so the text is cut from the
        // block and not from the whole document.
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (range.format.background().style() != Qt::NoBrush)
                texts.append(block.text().mid(range.start, range.length));
        }
    }
    return texts;
}

} // namespace

// The slots share nothing: each one makes a Fixture with a folder and a window of its own.
class TstRevisionsWindow : public QObject
{
    Q_OBJECT

private slots:
    void menuItems();
    void compareRestoreAndUndo();
    void keysMoveFromChangeToChange();
    void deletingAsksWithNoAsDefault();
    void backupsShowTheirTimes();
    void snapshotsFollowSaveAs();
    void unwritableSnapshotSaysSo();
};

void TstRevisionsWindow::menuItems()
{
    Fixture f;
    QCOMPARE(f.item(u"存快照"_qs)->text(), u"存快照…"_qs);
    QCOMPARE(f.item(u"存快照"_qs)->shortcut(), QKeySequence(u"Ctrl+Alt+S"_qs));
    QCOMPARE(f.item(u"快照与备份"_qs)->text(), u"快照与备份…"_qs);
    QAction *reopen = f.item(u"启动时恢复上次状态"_qs);
    QVERIFY(reopen->isCheckable());
    QVERIFY(reopen->isChecked());
    // The author's desk keeps its items beside them.
    QStringList items;
    for (QAction *action : f.window->menu(u"写作"_qs)->actions())
        items.append(action->text());
    QVERIFY(items.contains(u"发布前检查"_qs));

    // The name asked for defaults to the time.
    f.item(u"存快照"_qs)->trigger();
    QCOMPARE(f.dialogs.shown.last().kind, u"text"_qs);
    QCOMPARE(f.dialogs.shown.last().title, u"存快照"_qs);
    QCOMPARE(f.dialogs.shown.last().text, u"快照名称："_qs);
    const QList<revisions::Snapshot> kept = revisions::SnapshotStore(f.dir.runDir()).of(gbkPath(f.chapter()));
    QCOMPARE(kept.size(), 1);
    // The expected name is worked out from the snapshot's own time, not from the clock, so a
    // minute passing during the test does no harm.
    QCOMPARE(kept.at(0).name, kept.at(0).time.toString(u"yyyy-MM-dd HH:mm"_qs));
    // Cancelled: nothing kept.
    f.dialogs.texts.enqueue(std::nullopt);
    f.item(u"存快照"_qs)->trigger();
    // Still the one snapshot from before the cancelled dialog.
    QCOMPARE(revisions::SnapshotStore(f.dir.runDir()).of(gbkPath(f.chapter())).size(), 1);
}

void TstRevisionsWindow::compareRestoreAndUndo()
{
    Fixture f;
    QTextEdit *editor = f.window->editor();
    QTextCursor(editor->document()).insertText(kFirst);
    f.snapshot(u"初稿"_qs);
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    end.insertText(u"\n第三段：雷声。"_qs);
    f.snapshot(u"二稿"_qs);
    QCOMPARE(f.window->statusField(StatusField::Description), u"已存快照“二稿”"_qs);

    // The planted change: five characters in, two out.
    f.replace(u"他走进了房间"_qs, u"他慢慢地走进了那个房间"_qs);
    // An empty replacement deletes the two characters; the full stop after them stays.
    f.replace(u"雷声"_qs, QString());
    const QString planted = editor->toPlainText();

    f.openHistory();
    // The newest version stands at the top.
    QVERIFY(f.row(u"二稿"_qs) < f.row(u"初稿"_qs));
    auto *list = f.control<QTreeWidget>(u"版本列表框"_qs);
    QCOMPARE(list->topLevelItem(f.row(u"二稿"_qs))->text(1), u"快照"_qs);
    QVERIFY(list->topLevelItem(f.row(u"二稿"_qs))->text(0).startsWith(u"今天 "_qs));

    f.choose(u"二稿"_qs);
    // 慢慢地 is three characters and 那个 two, which makes five added; 雷声 is the two deleted. They
    // stand in three separate places. The comparison finishes after the choice, hence the retry.
    QTRY_COMPARE(f.figures(), u"当前文本比所选版本增加 5 字，删除 2 字，共 3 处改动"_qs);
    // Deletions are marked in the older text and additions in the current one, so each view shows
    // only its own side.
    QCOMPARE(marked(f.control<QPlainTextEdit>(u"所选版本框"_qs)), QStringList{u"雷声"_qs});
    QCOMPARE(marked(f.control<QPlainTextEdit>(u"当前文本框"_qs)), (QStringList{u"慢慢地"_qs, u"那个"_qs}));
    QCOMPARE(f.control<QPlainTextEdit>(u"当前文本框"_qs)->toPlainText(), planted);

    f.choose(u"初稿"_qs);
    // Against the first draft the third paragraph is new too. Without 雷声 it reads 第三段：。, five
    // characters, and with the five from the first paragraph that makes ten. The line break is not
    // counted.
    QTRY_COMPARE(f.figures(), u"当前文本比所选版本增加 10 字，删除 0 字，共 3 处改动"_qs);
    QCOMPARE(f.control<QPlainTextEdit>(u"所选版本框"_qs)->toPlainText(), kFirst);

    // 恢复: the version in the editor, the text it replaced kept first.
    QTest::mouseClick(f.control<QPushButton>(u"恢复按钮"_qs), Qt::LeftButton);
    QCOMPARE(editor->toPlainText(), kFirst);
    // The automatic snapshot has to appear in the list, which is read again after the restoring.
    f.waitForList();
    QVERIFY(f.window->statusField(StatusField::Description).startsWith(u"已恢复“初稿”"_qs));
    QVERIFY(f.row(u"恢复前自动快照"_qs) >= 0);
    f.choose(u"恢复前自动快照"_qs);
    // The same ten characters as before with the sides exchanged: the kept text is now the older
    // version, so what it had in addition counts as deleted.
    QTRY_COMPARE(f.figures(), u"当前文本比所选版本增加 0 字，删除 10 字，共 3 处改动"_qs);
    f.choose(u"初稿"_qs);
    QTRY_COMPARE(f.figures(), u"与当前文本相同"_qs);

    // One undo step brings the text back exactly.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->toPlainText(), planted);
    // The edits made before the restoring are still on the undo stack; replacing the whole
    // document in a way that clears the history would fail here.
    QVERIFY(editor->document()->isUndoAvailable());
}

void TstRevisionsWindow::keysMoveFromChangeToChange()
{
    Fixture f;
    QTextCursor(f.window->editor()->document()).insertText(kFirst);
    f.snapshot(u"初稿"_qs);
    f.replace(u"他走进了房间"_qs, u"他慢慢地走进了那个房间"_qs);
    // Only 窗 becomes 门, since 外 is common to both. One character out and one in at the same place
    // count as a single change, which gives 3 + 2 + 1 = 6 added, 1 deleted and 3 places.
    f.replace(u"窗外"_qs, u"门外"_qs);
    QWidget *history = f.openHistory();
    // Shortcuts reach only an active window, so the keys are not sent before it is one.
    QVERIFY(QTest::qWaitForWindowActive(history));
    f.choose(u"初稿"_qs);
    QTRY_COMPARE(f.figures(), u"当前文本比所选版本增加 6 字，删除 1 字，共 3 处改动"_qs);
    auto *position = f.control<QLabel>(u"变化位置标签"_qs);
    auto *newer = f.control<QPlainTextEdit>(u"当前文本框"_qs);
    auto *older = f.control<QPlainTextEdit>(u"所选版本框"_qs);
    // The first change is selected as soon as the comparison is shown, without a key.
    QCOMPARE(position->text(), u"第 1/3 处"_qs);
    QCOMPARE(newer->textCursor().selectedText(), u"慢慢地"_qs);

    auto *list = f.control<QTreeWidget>(u"版本列表框"_qs);
    // The focus is put on the list, not on a text view, to show that the keys work from there too.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F8);
    QCOMPARE(position->text(), u"第 2/3 处"_qs);
    QCOMPARE(newer->textCursor().selectedText(), u"那个"_qs);
    QTest::keyClick(list, Qt::Key_F8);
    QCOMPARE(position->text(), u"第 3/3 处"_qs);
    // A replacement has text on both sides, so both views select their part.
    QCOMPARE(older->textCursor().selectedText(), u"窗"_qs);
    QCOMPARE(newer->textCursor().selectedText(), u"门"_qs);
    // The last change stays the last.
    QTest::keyClick(list, Qt::Key_F8);
    QCOMPARE(position->text(), u"第 3/3 处"_qs);
    QTest::keyClick(list, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(position->text(), u"第 2/3 处"_qs);
    // The button takes the same step back as Shift+F8.
    QTest::mouseClick(f.control<QPushButton>(u"上一处按钮"_qs), Qt::LeftButton);
    QCOMPARE(position->text(), u"第 1/3 处"_qs);
}

void TstRevisionsWindow::deletingAsksWithNoAsDefault()
{
    Fixture f;
    f.snapshot(u"留着"_qs);
    f.openHistory();
    f.choose(u"留着"_qs);
    // Choosing a row enables the button only after a while, and a click on a disabled button would
    // do nothing.
    QTRY_VERIFY(f.control<QPushButton>(u"删除快照按钮"_qs)->isEnabled());

    // Queued before the click, because the question is asked and answered while the click is
    // handled.
    f.dialogs.answers.enqueue(Answer::No);
    QTest::mouseClick(f.control<QPushButton>(u"删除快照按钮"_qs), Qt::LeftButton);
    f.waitForList();
    const test::ScriptedDialogs::Shown asked = f.dialogs.shown.last();
    QCOMPARE(asked.kind, u"question"_qs);
    QCOMPARE(asked.title, u"询问"_qs);
    QVERIFY(asked.text.startsWith(u"删除快照“留着”（今天 "_qs));
    QVERIFY(asked.text.endsWith(u"）？删除后无法找回。"_qs));
    QCOMPARE(asked.buttons, (QList<Answer>{Answer::Yes, Answer::No}));
    QCOMPARE(asked.defaultButton, std::optional<Answer>(Answer::No));
    // After No the row is still in the list.
    QVERIFY(f.row(u"留着"_qs) >= 0);

    f.choose(u"留着"_qs);
    f.dialogs.answers.enqueue(Answer::Yes);
    QTest::mouseClick(f.control<QPushButton>(u"删除快照按钮"_qs), Qt::LeftButton);
    f.waitForList();
    QCOMPARE(f.row(u"留着"_qs), -1);
    // A store made anew on the run folder confirms that the snapshot is gone from the disk and not
    // just from the window.
    QVERIFY(revisions::SnapshotStore(f.dir.runDir()).all().isEmpty());
}

void TstRevisionsWindow::backupsShowTheirTimes()
{
    Fixture f;
    // A day back, so that the label cannot read 今天; the 30 seconds show that the time is cut to
    // the minute.
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(9, 2, 30));
    const Gbk path = "\\db\\bei\\7\\5.txt";
    QVERIFY(f.dir.put(path, encode(u"昨天的备份"_qs)));
    QFile file(f.dir.path(path));
    // setFileTime works only on an open file.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(yesterday, QFileDevice::FileModificationTime));
    file.close();

    f.openHistory();
    // The name joins the folder and the file number, so 7\5.txt is listed as 7-5.
    const int at = f.row(u"7-5"_qs);
    QVERIFY(at >= 0);
    QTreeWidgetItem *item = f.control<QTreeWidget>(u"版本列表框"_qs)->topLevelItem(at);
    QCOMPARE(item->text(0), u"昨天 09:02"_qs);
    QCOMPARE(item->text(1), u"备份"_qs);
    // The length of the backup's text in characters: 昨天的备份 has five.
    QCOMPARE(item->text(3), u"5"_qs);
    f.choose(u"7-5"_qs);
    QTRY_COMPARE(f.control<QPlainTextEdit>(u"所选版本框"_qs)->toPlainText(), u"昨天的备份"_qs);
    // A backup is restored, never deleted from here.
    QVERIFY(f.control<QPushButton>(u"恢复按钮"_qs)->isEnabled());
    QVERIFY(!f.control<QPushButton>(u"删除快照按钮"_qs)->isEnabled());
}

void TstRevisionsWindow::snapshotsFollowSaveAs()
{
    Fixture f;
    QTextCursor(f.window->editor()->document()).insertText(kFirst);
    f.snapshot(u"改名前"_qs);
    const QString renamed = f.dir.root() + u"/新书名.txt"_qs;
    // The answer to the file dialog that the save under a new name opens.
    f.dialogs.paths.enqueue(renamed);
    // Fixture::item looks only in the menu 写作, so this item is searched for here, by its visible
    // text.
    for (QAction *action : f.window->menu(u"文件"_qs)->actions()) {
        if (action->text() == u"&A.另存为"_qs)
            action->trigger();
    }
    QCOMPARE(f.chapter(), renamed);
    const revisions::SnapshotStore store(f.dir.runDir());
    // The snapshot was taken under the earlier path, so finding it under the new one shows that
    // its record moved along.
    QCOMPARE(store.of(gbkPath(renamed)).size(), 1);
    f.openHistory();
    QVERIFY(f.row(u"改名前"_qs) >= 0);
}

void TstRevisionsWindow::unwritableSnapshotSaysSo()
{
    Fixture f;
    // A file where the snapshot folder should be.
    QVERIFY(f.dir.put("\\db\\kuaizhao", "x"));
    f.snapshot(u"写不进"_qs);
    QCOMPARE(f.dialogs.shown.last().kind, u"error"_qs);
    QCOMPARE(f.dialogs.shown.last().title, u"错误"_qs);
    QVERIFY(f.dialogs.shown.last().text.startsWith(u"快照没有写入："_qs));

    // 恢复 keeps the text it replaces first; without a place for it nothing
    // is replaced.
    QTextCursor(f.window->editor()->document()).insertText(u"现在的文字"_qs);
    // With the obstacle gone the next snapshot can make its folder, and 旧 is really kept.
    QFile::remove(f.dir.path("\\db\\kuaizhao"));
    f.snapshot(u"旧"_qs);
    // The editor now differs from 旧, so a wrongly carried out restoring would show in the text.
    f.replace(u"现在"_qs, u"后来"_qs);
    f.openHistory();
    f.choose(u"旧"_qs);
    QTRY_VERIFY(f.control<QPushButton>(u"恢复按钮"_qs)->isEnabled());
    // A folder takes the place of the index file, so nothing can be written there. This is done
    // only after 旧 has been listed and chosen, as the window needs the index to find it.
    QFile::remove(f.dir.path("\\db\\kuaizhao\\suoyin.ini"));
    QVERIFY(f.dir.makeFolder("\\db\\kuaizhao\\suoyin.ini"));
    QTest::mouseClick(f.control<QPushButton>(u"恢复按钮"_qs), Qt::LeftButton);
    // The text being replaced could not be kept, so the editor still holds it unchanged.
    QCOMPARE(f.window->editor()->toPlainText(), u"后来的文字"_qs);
    QVERIFY(f.dialogs.shown.last().text.startsWith(u"无法保存当前文本的快照，没有恢复："_qs));
}

// As the class is declared in this source file, its moc output is included after the main
// function.
QTEST_MAIN(TstRevisionsWindow)
#include "tst_revisionswindow.moc"
