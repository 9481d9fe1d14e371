// The desk's entries in the menu 写作: simplified/traditional conversion of
// the chapter or the selection, and the pre-publish check window.

#include "desk/ui/checkwindow.h"
#include "desk/ui/deskpanel.h"

#include "common/ini.h"
#include "common/ui/editorops.h"
#include "shell/ui/mainwindow.h"

#include "gbkliteral.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "testworkbench.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

using namespace wensi;
using test::g;

namespace {

// The menu 写作 has to exist before a DeskPanel is built on the bench, so it is added in the
// constructor.
class DeskWorkbench : public test::TestWorkbench
{
public:
    DeskWorkbench(RunDir runDir, Dialogs &dialogs)
        : TestWorkbench(std::move(runDir), dialogs)
    {
        addMenu(QStringLiteral("写作"));
    }
};

struct Fixture
{
    // Members are built in the order they are declared, not in the order written here: the folder
    // and the dialogs first, then the bench that uses them, then the panel. Destruction runs the
    // other way, so the panel goes before the bench it refers to. Keep that order when adding
    // members.
    explicit Fixture(const QString &profileFolder = {})
        : bench(dir.runDir(), dialogs)
        , panel(bench, nullptr, profileFolder)
    {
        bench.window().show();
    }

    QAction *action(const char16_t *name)
    {
        // Looks actions up by object name, which is their Chinese label, at any depth below the
        // menu, so entries of the submenu 繁简转换 are found too. A missing one ends the whole test
        // run instead of leaving a null pointer to be triggered.
        auto *found = bench.menu(QStringLiteral("写作"))->findChild<QAction *>(QString::fromUtf16(name));
        if (!found)
            qFatal("no action %s", qPrintable(QString::fromUtf16(name)));
        return found;
    }
    QTextEdit *editor() { return bench.editor(); }
    void setText(const char16_t *text) { editor()->setPlainText(QString::fromUtf16(text)); }
    QString text() { return editor()->toPlainText(); }
    // Positions are those of QTextDocument: UTF-16 units, with one for each paragraph end. The
    // cursor ends up at the second position, the anchor at the first.
    void select(int from, int to)
    {
        QTextCursor cursor(editor()->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
    }
    // Goes through the menu action, as a user would, and only then asks the panel for its window.
    desk::CheckWindow *openCheck()
    {
        action(u"发布前检查")->trigger();
        desk::CheckWindow *window = panel.checkWindow();
        if (!window)
            qFatal("no check window");
        return window;
    }
    // Finds a control by type and object name. Call openCheck() first: the window pointer is used
    // here without a test for null.
    template<typename T>
    T *checkControl(const char16_t *name)
    {
        auto *found = panel.checkWindow()->findChild<T *>(QString::fromUtf16(name));
        if (!found)
            qFatal("no control %s", qPrintable(QString::fromUtf16(name)));
        return found;
    }
    QStringList listed()
    {
        QStringList lines;
        auto *list = checkControl<QListWidget>(u"检查结果列表");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    void clickFinding(int row)
    {
        auto *list = checkControl<QListWidget>(u"检查结果列表");
        // The row has to be scrolled into view before its rectangle is asked for, or the click
        // could land outside the visible part. The event goes to the viewport, since that is the
        // widget that receives mouse input in a list.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    DeskWorkbench bench;
    desk::DeskPanel panel;
};

// Two findings after a line and a four-byte character, so that a place
// counted in bytes or without the paragraph ends selects the wrong text.
constexpr const char16_t *kChapter = u"　　第一章\n　　😀乗说,好。。\n\n\n　　走吧";

} // namespace

class TestDeskPanel : public QObject
{
    Q_OBJECT
private slots:
    void menuItems();
    void convertsChapterAsOneStep_data();
    void convertsChapterAsOneStep();
    void convertsOnlyTheSelection();
    void missingProfileIsReported();
    void checkListsFindings();
    void clickSelectsTheFinding_data();
    void clickSelectsTheFinding();
    void clickAfterAnEditChecksAgain();
    void fixAllIsOneUndoStep();
    void settingsAreKept();
    void inTheMainWindow();
};

void TestDeskPanel::menuItems()
{
    Fixture f;
    QMenu *writing = f.bench.menu(QStringLiteral("写作"));
    QStringList top;
    for (QAction *a : writing->actions())
        top << a->text();
    // Both lists are compared whole, so an entry added, renamed or moved has to be changed here
    // too.
    QCOMPARE(top, (QStringList{QStringLiteral("繁简转换"), QStringLiteral("发布前检查")}));
    QStringList conversions;
    for (QAction *a : writing->actions().first()->menu()->actions())
        conversions << a->text();
    QCOMPARE(conversions, (QStringList{QStringLiteral("简体到繁体"), QStringLiteral("繁体到简体"), QStringLiteral("简体到台湾正体"),
                                       QStringLiteral("台湾正体到简体"), QStringLiteral("简体到香港繁体"),
                                       QStringLiteral("香港繁体到简体")}));
}

void TestDeskPanel::convertsChapterAsOneStep_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("converted");
    // The same 里 becomes 裏 here and 裡 in the Taiwan row, which shows that each entry uses its own
    // profile. 乗 and the four-byte character pass through untouched.
    QTest::newRow("to traditional") << QStringLiteral("简体到繁体") << QStringLiteral("后发台\n乗😀里") << QStringLiteral("後發臺\n乗😀裏");
    QTest::newRow("to Taiwan usage") << QStringLiteral("简体到台湾正体") << QStringLiteral("后发台\n里") << QStringLiteral("後發臺\n裡");
    QTest::newRow("from Hong Kong usage") << QStringLiteral("香港繁体到简体") << QStringLiteral("後發台\n裏") << QStringLiteral("后发台\n里");
}

void TestDeskPanel::convertsChapterAsOneStep()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(QString, converted);
    Fixture f;
    f.editor()->setPlainText(text);
    // utf16() gives a pointer to 16-bit units ending in zero, and the cast only changes the type
    // to the one action() takes. The pointer belongs to item, which outlives the call.
    f.action(reinterpret_cast<const char16_t *>(item.utf16()))->trigger();
    QCOMPARE(f.text(), converted);
    QVERIFY(f.dialogs.shown.isEmpty());
    // One undo has to bring back the whole text, so the conversion may not be split into several
    // edits.
    f.editor()->undo();
    QCOMPARE(f.text(), text);
}

void TestDeskPanel::convertsOnlyTheSelection()
{
    Fixture f;
    // Each line is two characters and a paragraph end, so positions 2 to 5 take in the first
    // paragraph end, 后 and 发. A selection reports a paragraph end as U+2029, not as a line feed.
    f.setText(u"后发\n后发\n后发");
    // The middle line and the paragraph end before it.
    f.select(2, 5);
    f.action(u"简体到繁体")->trigger();
    QCOMPARE(f.text(), QStringLiteral("后发\n後發\n后发"));
    // The converted text stays selected.
    QCOMPARE(f.editor()->textCursor().selectedText(), QStringLiteral("\u2029後發"));
    f.editor()->undo();
    QCOMPARE(f.text(), QStringLiteral("后发\n后发\n后发"));
}

void TestDeskPanel::missingProfileIsReported()
{
    // An empty folder stands in for the profiles, so loading s2tw has to fail. It is declared
    // before the fixture and so is removed only after the panel is gone.
    QTemporaryDir noProfiles;
    Fixture f(noProfiles.path());
    f.setText(u"后发");
    f.action(u"简体到台湾正体")->trigger();
    // The message names the entry as well as the profile, and the text must be left as it was.
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("繁简转换|无法载入转换方案“简体到台湾正体”（s2tw），文本未改动。")});
    QCOMPARE(f.text(), QStringLiteral("后发"));
}

void TestDeskPanel::checkListsFindings()
{
    Fixture f;
    f.setText(kChapter);
    desk::CheckWindow *window = f.openCheck();
    QVERIFY(window->isVisible());
    // The four-byte character is one column here, though it takes two cursor positions in the
    // editor: two spaces, 😀, 乗 and 说 are five characters, and the comma is the sixth.
    QCOMPARE(f.listed(), (QStringList{QStringLiteral("第2行第6字：半角标点“,”夹在汉字之间"),
                                      QStringLiteral("第2行第8字：重复标点“。。”"),
                                      QStringLiteral("第4行第1字：多余的空行")}));
    // The comma and the extra blank line can be fixed mechanically; the doubled full stop is left
    // to the author, hence two of three.
    QCOMPARE(f.checkControl<QLabel>(u"检查摘要标签")->text(), QStringLiteral("共发现3处，其中2处可由“全部修正”修正。"));

    f.setText(u"　　好。");
    f.checkControl<QPushButton>(u"重新检查按钮")->click();
    QVERIFY(f.listed().isEmpty());
    QCOMPARE(f.checkControl<QLabel>(u"检查摘要标签")->text(), QStringLiteral("未发现问题。"));
    // With nothing left to fix the button is disabled.
    QVERIFY(!f.checkControl<QPushButton>(u"全部修正按钮")->isEnabled());

    // Escape in the list closes the window, as it would a dialog; the
    // menu opens it again.
    QTest::keyClick(f.checkControl<QListWidget>(u"检查结果列表"), Qt::Key_Escape);
    // The pointer is used again after Escape, so closing must hide the window and not delete it.
    QVERIFY(!window->isVisible());
    QVERIFY(f.openCheck()->isVisible());
}

void TestDeskPanel::clickSelectsTheFinding_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("selected");
    // 　　第一章 and its paragraph end are 6 positions; 😀 takes two.
    QTest::newRow("comma after a four-byte character") << 0 << 12 << QStringLiteral(",");
    // Six positions for the first line, two spaces, two for 😀, then 乗, 说, the comma and 好 take 6
    // to 13, so the first full stop is at 14.
    QTest::newRow("doubled full stops") << 1 << 14 << QStringLiteral("。。");
    // The two full stops end at 15 and the paragraph end is 16. The allowed blank line is 17 and
    // the extra one 18; what gets selected is just its paragraph end.
    QTest::newRow("the extra blank line") << 2 << 18 << QStringLiteral("\u2029");
}

void TestDeskPanel::clickSelectsTheFinding()
{
    QFETCH(int, row);
    QFETCH(int, start);
    QFETCH(QString, selected);
    Fixture f;
    f.setText(kChapter);
    f.openCheck();
    f.clickFinding(row);
    const QTextCursor cursor = f.editor()->textCursor();
    QCOMPARE(cursor.selectionStart(), start);
    QCOMPARE(cursor.selectedText(), selected);
}

void TestDeskPanel::clickAfterAnEditChecksAgain()
{
    Fixture f;
    f.setText(kChapter);
    f.openCheck();
    // An empty selection at 0 puts the cursor at the start, so the new line pushes every listed
    // finding out of place.
    f.select(0, 0);
    f.editor()->textCursor().insertText(QStringLiteral("甲,乙\n"));
    // The list is out of date by now. A click must not select by the old places, which would mark
    // the wrong text; it checks again and says so in the summary.
    f.clickFinding(2);
    QVERIFY(!f.editor()->textCursor().hasSelection());
    QVERIFY(f.checkControl<QLabel>(u"检查摘要标签")->text().startsWith(QStringLiteral("文本已改动，已重新检查。")));
    // The inserted line has no indent, so it now leads the list.
    QCOMPARE(f.listed().first(), QStringLiteral("第1行第1字：段首缩进不合设定"));
}

void TestDeskPanel::fixAllIsOneUndoStep()
{
    Fixture f;
    f.setText(kChapter);
    f.openCheck();
    f.checkControl<QPushButton>(u"全部修正按钮")->click();
    QCOMPARE(f.text(), QStringLiteral("　　第一章\n　　😀乗说，好。。\n\n　　走吧"));
    // What is left is the author's to decide.
    QCOMPARE(f.listed(), QStringList{QStringLiteral("第2行第8字：重复标点“。。”")});
    f.editor()->undo();
    QCOMPARE(f.text(), QString::fromUtf16(kChapter));
}

void TestDeskPanel::settingsAreKept()
{
    Fixture f;
    // Four half-width spaces, while the default asks for two full-width ones.
    f.setText(u"    走吧走吧");
    f.openCheck();
    QCOMPARE(f.listed(), QStringList{QStringLiteral("第1行第1字：段首缩进不合设定")});
    // Index 1 is the half-width choice, saved as 半角 below. Width and count both have to change
    // before the text fits, so the list is looked at only after the second.
    f.checkControl<QComboBox>(u"缩进字符框")->setCurrentIndex(1);
    f.checkControl<QSpinBox>(u"缩进字数框")->setValue(4);
    // Checked again with the new indent.
    QVERIFY(f.listed().isEmpty());
    f.checkControl<QSpinBox>(u"段落上限框")->setValue(3);
    // 走吧走吧 counts as 4 against a limit of 3; the four spaces before it are left out.
    QCOMPARE(f.listed(), QStringList{QStringLiteral("第1行第1字：段落过长（4字）")});
    const QString file = f.dir.path("\\db\\jiancha.ini");
    // Nothing has closed the window or pressed a save button, so each change must already be in
    // the file.
    QCOMPARE(ini::read(file, g(u"发布前检查"), g(u"缩进字数")), Gbk("4"));
    QCOMPARE(ini::read(file, g(u"发布前检查"), g(u"缩进字符")), g(u"半角"));
    QCOMPARE(ini::read(file, g(u"发布前检查"), g(u"段落字数上限")), Gbk("3"));
}

void TestDeskPanel::inTheMainWindow()
{
    // Started as the program starts, on the bundled data: 写作 holds the
    // desk's entries, and a chapter goes to traditional and back.
    test::TestRunDir dir(test::TestRunDir::BundledData);
    test::ScriptedDialogs dialogs;
    // The real main window builds its own menus and panels here, so this also covers the wiring
    // that the fixture does by hand.
    shell::MainWindow window(dir.runDir(), dialogs);
    window.show();
    QMenu *writing = window.menu(QStringLiteral("写作"));
    QVERIFY(writing);
    auto *toTraditional = writing->findChild<QAction *>(QStringLiteral("简体到繁体"));
    auto *toSimplified = writing->findChild<QAction *>(QStringLiteral("繁体到简体"));
    QVERIFY(toTraditional && toSimplified);
    editorops::replaceText(window.editor(), g(u"　　他回来后发了一条消息。"));
    toTraditional->trigger();
    // The sentence has both 后 and 发, whose traditional forms differ from the simplified ones, and
    // going back has to give the very same text.
    QCOMPARE(editorops::text(window.editor()), g(u"　　他回來後發了一條消息。"));
    toSimplified->trigger();
    QCOMPARE(editorops::text(window.editor()), g(u"　　他回来后发了一条消息。"));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(writing->findChild<QAction *>(QStringLiteral("发布前检查")));
}

// These tests show widgets and send them events, so they need the full application object; the
// tests without windows get by with the guiless main.
QTEST_MAIN(TestDeskPanel)
#include "tst_deskpanel.moc"
