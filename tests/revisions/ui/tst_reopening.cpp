// Starting where the author left off: the work, the chapter, the caret,
// the window's size and the panels come back after a quit; a chapter that
// is gone starts the new text with a word in the status bar; a missing or
// damaged state, or the choice off, starts exactly as a first start does.
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/chaptersaves.h"
#include "common/ui/seams/currentdocument.h"
#include "common/ui/seams/openchapter.h"
#include "common/ui/seams/workswitch.h"
#include "revisions/laststate.h"
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace wensi;

namespace {

// Runs the main window twice over one temporary run folder to check what a quit or a save leaves
// for the next start. makeWork lays a work and its chapter on disk, leaveOff brings a Run into a
// known session, and a second Run on the same folder shows what came back. Tests that expect a
// plain start build another Run on an untouched folder and compare the two, so no default look is
// spelled out here. The first Run has to quit before the second is made, and the folder and the
// dialogs outlive both, so dialogs.shown gathers what every session on them asked.
const QString kText = u"第一段\n第二段很长很长\n第三段"_qs;

struct Run
{
    Run(const test::TestRunDir &dir, test::ScriptedDialogs &dialogs)
        : window(std::make_unique<shell::MainWindow>(dir.runDir(), dialogs))
    {
        window->show();
    }
    void quit()
    {
        // The window is closed first and destroyed after, so a later Run on the folder never
        // overlaps with this one. A failed QVERIFY returns from this helper only; the calling test
        // goes on.
        QVERIFY(window->close());
        window.reset();
    }
    QString label() const { return window->findChild<QLabel *>(u"当前文本名标签"_qs)->text(); }
    QString workLabel() const { return window->findChild<QLabel *>(u"激活名称标签"_qs)->text(); }
    QAction *tool(const QString &text) const { return window->toolbarAction(text); }
    // Gives nullptr when the menu has no such item, and the callers use the result unchecked. The
    // item is found by object name, not by its visible text.
    QAction *reopenItem() const
    {
        for (QAction *action : window->menu(u"写作"_qs)->actions()) {
            if (action->objectName() == u"启动时恢复上次状态"_qs)
                return action;
        }
        return nullptr;
    }
    // What a start leaves the author with.
    QStringList looks(const test::TestRunDir &dir) const
    {
        // Each button gives its name with + or -, so a mismatch in the compared lists shows which
        // panel differs.
        QStringList panels;
        for (const char16_t *button : {u"字段", u"目录", u"监控", u"续写"})
            panels.append(QString::fromUtf16(button) + (window->toolbarAction(QString::fromUtf16(button))->isChecked() ? u"+"_qs : u"-"_qs));
        QString chapter = window->service<OpenChapter>()->chapterPath();
        // Two runs live in different temporary folders; with the root replaced, equal chapters
        // give equal text.
        chapter.replace(dir.root(), u"<run>"_qs);
        return {window->windowTitle(), label(), window->editor()->toPlainText(),
                QString::number(window->editor()->textCursor().position()),
                QString::number(window->width()) + u'x' + QString::number(window->height()), panels.join(u' '),
                QString::number(window->service<AuxiliaryPanel>()->shownPage()), chapter,
                decode(window->service<WorkSwitch>()->activeWorkName()),
                window->service<ChapterSaves>()->worksMode() ? u"works"_qs : u"file"_qs};
    }

    std::unique_ptr<shell::MainWindow> window;
};

// A work "乗风" whose folder holds 第一章.txt.
QString makeWork(const test::TestRunDir &dir)
{
    // The chapter is written with CRLF line ends while kText has plain LF, so comparing the editor
    // with kText also covers the conversion on loading. The file under mulu holds the folder's
    // path and carries the work's name.
    const QString folder = dir.root() + u"/书/"_qs;
    if (!dir.put(encode(u"/书/第一章.txt"_qs), encode(QString(kText).replace(u"\n"_qs, u"\r\n"_qs)))
        || !dir.put(encode(u"\\db\\mulu\\乗风.txt"_qs), gbkPath(folder)))
        qFatal("cannot lay out the work");
    return folder + u"第一章.txt"_qs;
}

// The author's session: the work active, its chapter open with the caret
// in the second paragraph, the works panel and the backup page shown, the
// window made smaller.
void leaveOff(Run &run, const QString &chapter)
{
    run.window->service<WorkSwitch>()->activateWork(encode(u"乗风"_qs));
    auto *document = run.window->service<CurrentDocument>();
    QVERIFY(document->load(chapter));
    document->setWorksMode(u"第一章.txt"_qs);
    QTextCursor caret(run.window->editor()->document());
    // The first paragraph takes positions 0 to 2 and its line break 3, so the second starts at 4
    // and 6 lies between 二 and 段. Neither 0 nor the end would do, as a caret put there by default
    // could pass for a restored one.
    caret.setPosition(6);
    // The cursor above is a separate object; the editor's caret moves only when it is handed back.
    run.window->editor()->setTextCursor(caret);
    run.tool(u"目录"_qs)->setChecked(true);
    run.window->service<AuxiliaryPanel>()->showPage(AuxiliaryPanel::Backups);
    run.window->resize(760, 560);
}

} // namespace

// QTest runs each private slot as a test, except that a slot ending in _data supplies the rows for
// the one it is named after. Every test makes its own folder and dialogs, so none depends on the
// order.
class TstReopening : public QObject
{
    Q_OBJECT

private slots:
    void reopensWhereLeftOff();
    void keptAtEverySave();
    void deletedChapterStartsNewText();
    void windowFitsTheScreen();
    void startsAsAlwaysWithoutAState_data();
    void startsAsAlwaysWithoutAState();
};

void TstReopening::reopensWhereLeftOff()
{
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    const QString chapter = makeWork(dir);
    {
        // The scope ends the first session, window and all, before the second starts on the same
        // folder.
        Run first(dir, dialogs);
        leaveOff(first, chapter);
        first.quit();
    }
    Run second(dir, dialogs);
    QCOMPARE(second.workLabel(), u"乗风"_qs);
    QCOMPARE(second.window->service<WorkSwitch>()->activeWorkName(), encode(u"乗风"_qs));
    QCOMPARE(second.label(), u"第一章"_qs);
    QCOMPARE(second.window->editor()->toPlainText(), kText);
    QCOMPARE(second.window->editor()->textCursor().position(), 6);
    QVERIFY(second.window->service<ChapterSaves>()->worksMode());
    // Compared as files rather than as strings, so two spellings of one path count as equal.
    QCOMPARE(QFileInfo(second.window->service<OpenChapter>()->chapterPath()), QFileInfo(chapter));
    QVERIFY(second.tool(u"目录"_qs)->isChecked());
    QVERIFY(second.window->findChild<QWidget *>(u"目录外形框"_qs)->isVisible());
    QCOMPARE(second.window->service<AuxiliaryPanel>()->shownPage(), int(AuxiliaryPanel::Backups));
    QCOMPARE(second.window->size(), QSize(760, 560));
    // The dialogs served both sessions, so this covers the quit as well as the restoring start.
    QVERIFY(dialogs.shown.isEmpty());
    // Putting the chapter back must not count as an edit.
    QVERIFY(!second.window->editor()->document()->isModified());
}

void TstReopening::keptAtEverySave()
{
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    const QString chapter = makeWork(dir);
    Run run(dir, dialogs);
    leaveOff(run, chapter);
    QTextCursor end(run.window->editor()->document());
    end.movePosition(QTextCursor::End);
    end.insertText(u"完"_qs);
    // Text inserted at the end leaves the editor's own caret at 6, so it is moved explicitly;
    // otherwise the save would keep the old position.
    run.window->editor()->setTextCursor(end);
    QVERIFY(run.window->document()->save());
    // Kept without a quit: a crash after the save loses nothing of it.
    const auto kept = revisions::readLastState(dir.runDir());
    QVERIFY(kept);
    // kText has 3 + 1 + 7 + 1 + 3 = 15 characters, and 完 makes 16, which is the caret's position
    // at the very end. Line breaks count as one, although the file has CRLF.
    QCOMPARE(kept->caret, qsizetype(kText.size() + 1));
    QCOMPARE(kept->work, encode(u"乗风"_qs));
    QVERIFY(kept->worksMode);
    QCOMPARE(nativePath(kept->chapter), chapter);
    QCOMPARE(kept->panels, QList<QString>{u"目录"_qs});
}

void TstReopening::deletedChapterStartsNewText()
{
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    const QString chapter = makeWork(dir);
    {
        Run first(dir, dialogs);
        leaveOff(first, chapter);
        first.quit();
    }
    // Removed only after the quit, so the kept state still names the chapter.
    QVERIFY(QFile::remove(chapter));

    test::TestRunDir freshDir;
    test::ScriptedDialogs freshDialogs;
    // A first start in an empty folder gives the label and title a new text should have.
    Run fresh(freshDir, freshDialogs);
    Run second(dir, dialogs);
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(second.window->statusField(StatusField::Description),
             u"上次打开的章节已不存在，已新建文本："_qs + chapter);
    QCOMPARE(second.label(), fresh.label());
    QCOMPARE(second.window->windowTitle(), fresh.window->windowTitle());
    QVERIFY(second.window->editor()->toPlainText().isEmpty());
    // The work stays active, but the new text is not one of its chapters, so works mode is off.
    QVERIFY(!second.window->service<ChapterSaves>()->worksMode());
    // The rest of where the author left off is back.
    QCOMPARE(second.workLabel(), u"乗风"_qs);
    QVERIFY(second.tool(u"目录"_qs)->isChecked());
}

void TstReopening::windowFitsTheScreen()
{
    // Kept on a larger screen than this one.
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    revisions::LastState kept;
    kept.window = QSize(5000, 4000);
    // The state is written before the window is built, because it is read at the start.
    QVERIFY(revisions::writeLastState(dir.runDir(), kept));
    Run run(dir, dialogs);
    const QSize room = run.window->screen()->availableGeometry().size();
    // boundedTo takes the smaller value of each side separately: with 1920 by 1040 available the
    // window gets exactly that, while a screen wider than 5000 would leave the width at 5000.
    QCOMPARE(run.window->size(), QSize(5000, 4000).boundedTo(room));
}

void TstReopening::startsAsAlwaysWithoutAState_data()
{
    // The words delete and cut are commands to the test, an empty value leaves the state file
    // alone, and other bytes are written as the whole file.
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<bool>("turnOff");
    QTest::newRow("no state kept") << QByteArray("delete") << false;
    QTest::newRow("state file of random bytes") << QByteArray("\xff\xfe\x01[\x81\x5d]=\r\n", 10) << false;
    QTest::newRow("state file cut short") << QByteArray("cut") << false;
    QTest::newRow("a good state, the choice off") << QByteArray() << true;
}

void TstReopening::startsAsAlwaysWithoutAState()
{
    QFETCH(QByteArray, damage);
    QFETCH(bool, turnOff);
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    const QString chapter = makeWork(dir);
    {
        Run first(dir, dialogs);
        leaveOff(first, chapter);
        // Switched off before the quit, so the choice itself has to survive into the second
        // session.
        if (turnOff)
            first.reopenItem()->setChecked(false);
        first.quit();
    }
    const Gbk stateFile = "\\db\\shangci.ini";
    // In the last row no branch applies: the state file stays as the quit left it, and only the
    // choice keeps it from being used. The cut keeps the first 40 bytes.
    if (damage == "delete")
        QVERIFY(QFile::remove(dir.path(stateFile)));
    else if (damage == "cut")
        QVERIFY(dir.put(stateFile, dir.get(stateFile).left(40)));
    else if (!damage.isEmpty())
        QVERIFY(dir.put(stateFile, damage));

    test::TestRunDir freshDir;
    // The fresh folder gets the same work, so the two runs differ in what the first session left
    // and not in the works on disk.
    makeWork(freshDir);
    test::ScriptedDialogs freshDialogs;
    Run fresh(freshDir, freshDialogs);
    Run second(dir, dialogs);
    QCOMPARE(second.looks(dir), fresh.looks(freshDir));
    QVERIFY(dialogs.shown.isEmpty());
    // On in the three damaged rows, off in the last: losing the state must not switch the choice
    // off, and a start without restoring must not switch it back on.
    QCOMPARE(second.reopenItem()->isChecked(), !turnOff);
}

// The test class is declared in this source file, so its moc output has to be included here for
// the meta-object to be linked.
QTEST_MAIN(TstReopening)
#include "tst_reopening.moc"
