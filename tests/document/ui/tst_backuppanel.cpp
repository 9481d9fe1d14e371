/*
 * Drives the automatic backup panel as a user would, with key events, clicks and toolbar actions
 * on the fake workbench, and judges it by the files in the run directory, the list boxes and the
 * label. Before each test, init() leaves the panel on folder 3, which already holds an old 0.txt.
 * A text change takes the next number as its file name, starting at 0, while the label shows the
 * folder and how many changes were counted. Files are written behind the typing, so a test calls
 * flush() or waits before it reads a backup, unless the wait itself is under test.
 */
#include "fakeworkbench.h"

#include "common/ini.h"
#include "common/ui/editorops.h"
#include "document/ui/backuppanel.h"
#include "document/ui/documentcontroller.h"
#include "scripteddialogs.h"
#include "testrundir.h"

#include "gbkliteral.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

using namespace wensi;

namespace {
using test::g;
// Holds the number of the folder used last and, in one test, the size cap. advanceRotation() reads
// it and stores the new number.
const Gbk kPei = QByteArrayLiteral("\\db\\bei\\pei.ini");
} // namespace

class TestBackupPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startSelectsTheNextFolder();
    void typingWritesOneFilePerChange();
    void switchedOffWritesNothing();
    void toolbarButtonMirrorsTheBox();
    void restoreIntoPreviewOrEditor();
    void resetDuringRunContinuesCounting();
    void choosingAFolderListsIt();
    void monitorDrivenWritesOnlyWhenCalled();
    void openingTheTabListsAgain();
    void clickOnTheChosenFolderListsAgain();
    void burstOfKeystrokesEndsWithTheLatestText();
    void lastBackupsAreWrittenBeforeThePanelGoes();
    void closingTheWindowWaitsForTheLastBackup();
    void loadLeavesOneBackupOfTheLoadedText();
    void capFromTheSettingsKeepsTheNewestBackups();

private:
    template<typename T>
    T *control(const QString &name) const { return m_f->bench.control<T>(name); }
    // The character is inserted at the caret. After setPlainText() that is the start of the text,
    // so tests that want to append move the caret first.
    void type(const QString &character) const
    {
        QTest::sendKeyEvent(QTest::Click, m_f->bench.editor(), Qt::Key_unknown, character, Qt::NoModifier);
    }
    // Types and waits until the backup of that change is on disk.
    void typeAndFlush(const QString &character) const
    {
        type(character);
        m_panel->flush();
    }
    // About 2 MB of GBK in lines of 60 characters: a chapter whose backups
    // take the writer a while.
    static QString longChapter()
    {
        // A line is 60 characters of two bytes plus "\r\n", 122 bytes; 16384 lines make 1,998,848
        // bytes.
        QString line(60, u'字');
        line += u'\n';
        return line.repeated(16 * 1024);
    }
    QStringList listedUnsorted() const
    {
        QStringList names;
        auto *files = control<QListWidget>(QStringLiteral("自动备份列表框"));
        for (int i = 0; i < files->count(); ++i)
            names.append(files->item(i)->text());
        return names;
    }
    // A real click is needed to test a folder that is already chosen: setCurrentRow() with the
    // current row changes nothing and sends no signal. Item rectangles are in viewport
    // coordinates, so the click goes to the viewport.
    void clickFolder(int row) const
    {
        auto *folders = control<QListWidget>(QStringLiteral("备份目录列表框"));
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, folders->visualItemRect(folders->item(row)).center());
    }
    // Sorted as text, so that a test does not depend on the order in the box; "10" would come
    // before "2".
    QStringList listed() const
    {
        QStringList names;
        auto *files = control<QListWidget>(QStringLiteral("自动备份列表框"));
        for (int i = 0; i < files->count(); ++i)
            names.append(files->item(i)->text());
        names.sort();
        return names;
    }
    // A failing QCOMPARE leaves just this helper. The test is marked as failed, but its next lines
    // still run.
    void clickFile(const QString &name) const
    {
        auto *files = control<QListWidget>(QStringLiteral("自动备份列表框"));
        const auto items = files->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(items.first()).center());
    }

    // Made anew for each test, so neither files nor counters carry over.
    std::unique_ptr<test::DocumentFixture> m_f;
    // Not owned here: the main window is given as its parent and deletes it when the fixture goes.
    document::BackupPanel *m_panel = nullptr;
};

void TestBackupPanel::init()
{
    // Turns a matching warning into a failure. It holds for the running test function only, so it
    // has to be set again each time.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("out of step|differed")));
    m_f = std::make_unique<test::DocumentFixture>();
    // The stored 2 makes folder 3 the next one. The files have to be on disk before
    // advanceRotation() reads the number and lists the folder.
    QVERIFY(m_f->dir.put(kPei, "[" + g(u"自动备份") + "]\r\n" + g(u"目录") + "=2\r\n"));
    QVERIFY(m_f->dir.put("\\db\\bei\\3\\0.txt", g(u"旧的")));
    QVERIFY(m_f->dir.put("\\db\\bei\\5\\7.txt", g(u"第五")));
    m_panel = new document::BackupPanel(m_f->bench, m_f->bench.mainWindow());
    m_panel->advanceRotation();
    m_f->show();
}

void TestBackupPanel::cleanup()
{
    // The fixture's members go in reverse order, the workbench with its window and panel before
    // the run directory, so backups still on their way have a folder to land in.
    m_f.reset();
}

void TestBackupPanel::startSelectsTheNextFolder()
{
    QCOMPARE(control<QListWidget>(QStringLiteral("备份目录列表框"))->count(), 10);
    // There are ten folders, and the row equals the folder number.
    QCOMPARE(control<QListWidget>(QStringLiteral("备份目录列表框"))->currentRow(), 3);
    QCOMPARE(listed(), QStringList{QStringLiteral("0")});
    // The new number is stored as soon as the rotation advances, before any backup is made.
    QCOMPARE(ini::read(m_f->dir.path(kPei), g(u"自动备份"), g(u"目录")), QByteArray("3"));
    QVERIFY(control<QCheckBox>(QStringLiteral("自动备份激活框"))->isChecked());
    QVERIFY(control<QRadioButton>(QStringLiteral("在浏览区恢复框"))->isChecked());
    QCOMPARE(control<QLabel>(QStringLiteral("最近备份标签"))->text(), QString());
}

void TestBackupPanel::typingWritesOneFilePerChange()
{
    // Typed slower than the writer writes, every change leaves its file.
    typeAndFlush(QStringLiteral("天"));
    typeAndFlush(QStringLiteral("下"));
    typeAndFlush(QStringLiteral("无"));
    // The old 0.txt is overwritten, because counting starts at 0 whatever the folder holds.
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\0.txt"), g(u"天"));
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\1.txt"), g(u"天下"));
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\2.txt"), g(u"天下无"));
    // Three changes were counted, though the last file is 2.txt: the label is one ahead of the
    // file number.
    QCOMPARE(control<QLabel>(QStringLiteral("最近备份标签"))->text(), QStringLiteral("3-3"));
}

void TestBackupPanel::switchedOffWritesNothing()
{
    control<QCheckBox>(QStringLiteral("自动备份激活框"))->setChecked(false);
    type(QStringLiteral("天"));
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\0.txt"), g(u"旧的"));
    QVERIFY(!QFile::exists(m_f->dir.path("\\db\\bei\\3\\1.txt")));
    control<QCheckBox>(QStringLiteral("自动备份激活框"))->setChecked(true);
    typeAndFlush(QStringLiteral("下"));
    // The change made while switched off took no number, so this one is still 0. Its file holds
    // both characters because a backup is the whole text, not the keystroke.
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\0.txt"), g(u"天下"));
}

void TestBackupPanel::toolbarButtonMirrorsTheBox()
{
    QAction *button = m_f->bench.toolbarAction(QStringLiteral("激活"));
    auto *box = control<QCheckBox>(QStringLiteral("自动备份激活框"));
    // The button and the box have to follow each other: first the button changes the box, further
    // down the box changes the button.
    button->trigger();
    QVERIFY(!button->isChecked());
    QVERIFY(!box->isChecked());
    type(QStringLiteral("天"));
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\0.txt"), g(u"旧的"));
    box->setChecked(true);
    QVERIFY(button->isChecked());
}

void TestBackupPanel::restoreIntoPreviewOrEditor()
{
    // With backups on, setPlainText() would be change 0 and would overwrite the very file that is
    // restored below.
    control<QCheckBox>(QStringLiteral("自动备份激活框"))->setChecked(false);
    m_f->bench.editor()->setPlainText(QStringLiteral("正文"));
    clickFile(QStringLiteral("0"));
    QCOMPARE(control<QTextEdit>(QStringLiteral("自动备份浏览框"))->toPlainText(), QStringLiteral("旧的"));
    QCOMPARE(editorops::text(m_f->bench.editor()), g(u"正文"));

    control<QRadioButton>(QStringLiteral("在编辑区恢复框"))->setChecked(true);
    // The file is already the chosen one, so the panel has to act on the click and not on a change
    // of selection.
    clickFile(QStringLiteral("0"));
    QCOMPARE(editorops::text(m_f->bench.editor()), g(u"旧的"));
    // One undo brings the old text back, so the restore has to be a single step on the undo stack.
    // Setting the text with setPlainText() would clear that stack.
    m_f->bench.editor()->undo();
    QCOMPARE(editorops::text(m_f->bench.editor()), g(u"正文"));
}

void TestBackupPanel::resetDuringRunContinuesCounting()
{
    type(QStringLiteral("天"));
    type(QStringLiteral("下"));
    // The reset waits for backups on their way: none lands after it.
    QTest::mouseClick(control<QPushButton>(QStringLiteral("重置该目录按钮")), Qt::LeftButton);
    QCOMPARE(listed(), QStringList{});
    QVERIFY(QDir(m_f->dir.path("\\db\\bei\\3")).isEmpty());
    // The two changes before the reset took 0 and 1. Emptying the folder does not restart the
    // count, so this one becomes 2.txt.
    typeAndFlush(QStringLiteral("无"));
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\2.txt"), g(u"天下无"));
    QVERIFY(!QFile::exists(m_f->dir.path("\\db\\bei\\3\\0.txt")));
}

void TestBackupPanel::choosingAFolderListsIt()
{
    control<QListWidget>(QStringLiteral("备份目录列表框"))->setCurrentRow(5);
    QCOMPARE(listed(), QStringList{QStringLiteral("7")});
    clickFile(QStringLiteral("7"));
    QCOMPARE(control<QTextEdit>(QStringLiteral("自动备份浏览框"))->toPlainText(), QStringLiteral("第五"));
    // Nothing was put into folder 8; it has to give an empty list and not keep the names of folder
    // 5.
    control<QListWidget>(QStringLiteral("备份目录列表框"))->setCurrentRow(8);
    QCOMPARE(listed(), QStringList{});
}

void TestBackupPanel::monitorDrivenWritesOnlyWhenCalled()
{
    m_panel->setMonitorDriven(true);
    typeAndFlush(QStringLiteral("天"));
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\0.txt"), g(u"旧的"));
    // In this mode typing neither writes nor counts. The first explicit call therefore still gets
    // number 0, and the label below reads 3-1.
    m_panel->backUp();
    m_panel->flush();
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\0.txt"), g(u"天"));
    QCOMPARE(control<QLabel>(QStringLiteral("最近备份标签"))->text(), QStringLiteral("3-1"));
}

void TestBackupPanel::openingTheTabListsAgain()
{
    // A page of a QTabWidget sits in an internal stacked widget, so the tab widget is two parents
    // up.
    auto *tabs = qobject_cast<QTabWidget *>(m_f->bench.auxiliaryPage(3)->parentWidget()->parentWidget());
    QVERIFY(tabs);
    tabs->setCurrentIndex(0);
    typeAndFlush(QStringLiteral("天"));
    typeAndFlush(QStringLiteral("下"));
    // Writing a backup does not touch the list. It still shows what init() found, although 1.txt
    // exists by now.
    QCOMPARE(listed(), QStringList{QStringLiteral("0")});
    tabs->setCurrentIndex(3);
    QCOMPARE(listed(), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));

    // The panel closed and opened again on the same tab.
    QWidget *panel = m_f->bench.frame(QStringLiteral("第二辅助外形框"));
    // The tab index stays the same while the panel is hidden, so no change of tab can trigger the
    // listing; being shown again has to.
    panel->hide();
    typeAndFlush(QStringLiteral("无"));
    panel->show();
    QCOMPARE(listed(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));

    // A click on the tab that is already chosen.
    typeAndFlush(QStringLiteral("双"));
    QTabBar *bar = tabs->tabBar();
    // Clicking the current tab sends no currentChanged, so the panel has to listen for the click
    // itself.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    QCOMPARE(listed().size(), 4);
}

void TestBackupPanel::clickOnTheChosenFolderListsAgain()
{
    typeAndFlush(QStringLiteral("天"));
    typeAndFlush(QStringLiteral("下"));
    QCOMPARE(listed(), QStringList{QStringLiteral("0")});
    // Row 3 is already current, so the click alone has to bring the new listing.
    clickFolder(3);
    QCOMPARE(listed(), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    // A click that chooses another folder lists that one, once.
    clickFolder(5);
    QCOMPARE(listedUnsorted(), QStringList{QStringLiteral("7")});
    // The file is put there behind the panel's back, which shows that the list is read from the
    // disk and not from what the panel wrote.
    QVERIFY(m_f->dir.put("\\db\\bei\\5\\8.txt", "x"));
    clickFolder(5);
    QCOMPARE(listed(), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
}

void TestBackupPanel::burstOfKeystrokesEndsWithTheLatestText()
{
    // A chapter large enough that writing falls behind the typing.
    m_f->bench.editor()->setPlainText(longChapter());
    // Typing at the end makes the text of each earlier change a prefix of the final text, which
    // the last loop relies on.
    QTextCursor end = m_f->bench.editor()->textCursor();
    end.movePosition(QTextCursor::End);
    m_f->bench.editor()->setTextCursor(end);
    QString typed;
    for (int i = 0; i < 30; ++i) {
        const QString c = QString(QChar(u'一' + i));
        type(c);
        typed += c;
    }
    // setPlainText was change 0; the keystrokes are 1 to 30.
    QCOMPARE(control<QLabel>(QStringLiteral("最近备份标签"))->text(), QStringLiteral("3-31"));
    const Gbk latest = editorops::fromEditorText(longChapter() + typed);
    // Just the last number is waited for: when writing falls behind, changes in between may be
    // skipped and leave no file.
    QTRY_COMPARE_WITH_TIMEOUT(m_f->dir.get("\\db\\bei\\3\\30.txt"), latest, 60000);
    m_panel->flush();
    // Every backup that was written holds the text of its own change.
    for (int k = 1; k < 30; ++k) {
        const Gbk file = m_f->dir.get("\\db\\bei\\3\\" + QByteArray::number(k) + ".txt");
        // An empty result stands for a skipped change. Otherwise each later keystroke accounts for
        // two bytes at the end: for k = 28 the file has to equal the final text without its last 4
        // bytes.
        QVERIFY(file.isEmpty() || file == latest.left(latest.size() - 2 * (30 - k)));
    }
}

void TestBackupPanel::lastBackupsAreWrittenBeforeThePanelGoes()
{
    m_f->bench.editor()->setPlainText(longChapter());
    for (int i = 0; i < 10; ++i)
        type(QStringLiteral("末"));
    // Deleting the panel has to block until the pending writes are done, because the file is read
    // right after. setPlainText() was change 0 and the ten keystrokes are 1 to 10, so the last
    // text is in 10.txt.
    delete m_panel; // the panel goes, with no wait
    m_panel = nullptr;
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\10.txt"), editorops::fromEditorText(QStringLiteral("末").repeated(10) + longChapter()));
}

void TestBackupPanel::closingTheWindowWaitsForTheLastBackup()
{
    m_f->bench.editor()->setPlainText(longChapter());
    type(QStringLiteral("末"));
    // The panel still exists after close(), so here the closing of the window has to do the
    // waiting, not the destructor.
    m_f->bench.mainWindow()->close();
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\1.txt"), editorops::fromEditorText(QStringLiteral("末") + longChapter()));
}

void TestBackupPanel::loadLeavesOneBackupOfTheLoadedText()
{
    // Lives on the stack and is gone before cleanup() takes the workbench apart.
    document::DocumentController doc(m_f->bench);
    QVERIFY(m_f->dir.put("\\chapter.txt", g(u"第一行\r\n第二行")));
    QVERIFY(doc.load(m_f->dir.path("\\chapter.txt")));
    m_panel->flush();
    // However many steps the editor takes to show a file, the load has to count as one change: one
    // file, and 3-1 on the label.
    QCOMPARE(m_panel->backups().list(3), QList<Gbk>{"0"});
    QCOMPARE(m_f->dir.get("\\db\\bei\\3\\0.txt"), g(u"第一行\r\n第二行"));
    QCOMPARE(control<QLabel>(QStringLiteral("最近备份标签"))->text(), QStringLiteral("3-1"));
}

void TestBackupPanel::capFromTheSettingsKeepsTheNewestBackups()
{
    // A cap of 1 MB and copies of about 290 KB: three fit.
    QVERIFY(m_f->dir.put(kPei, "[" + g(u"自动备份") + "]\r\n" + g(u"目录") + "=3\r\n" + g(u"上限") + "=1\r\n"));
    // Reads the settings again, takes in the cap and moves from folder 3 to the empty folder 4.
    m_panel->advanceRotation();
    QString line(60, u'字');
    line += u'\n';
    // 2400 lines of 122 bytes are 292,800 bytes. Three copies take 878,400 bytes, and a fourth
    // would bring them to 1,171,200, over the cap.
    m_f->bench.editor()->setPlainText(line.repeated(2400));
    m_panel->flush();
    QTextCursor end(m_f->bench.editor()->document());
    end.movePosition(QTextCursor::End);
    m_f->bench.editor()->setTextCursor(end);
    for (const QString &c : {QStringLiteral("天"), QStringLiteral("下"), QStringLiteral("无"), QStringLiteral("双")})
        typeAndFlush(c);
    QStringList kept = QDir(m_f->dir.path("\\db\\bei\\4")).entryList({QStringLiteral("*.txt")}, QDir::Files);
    kept.sort();
    // The load of the text was change 0 and the four keystrokes are 1 to 4; the two oldest files
    // had to go.
    QCOMPARE(kept, (QStringList{QStringLiteral("2.txt"), QStringLiteral("3.txt"), QStringLiteral("4.txt")}));
    QVERIFY(m_f->dir.get("\\db\\bei\\4\\4.txt").endsWith(g(u"天下无双")));
}

QTEST_MAIN(TestBackupPanel)
#include "tst_backuppanel.moc"
