// The editor tools and the swap page inside the real main window, started
// on the bundled data as a new author would meet them.

#include "shell/ui/mainwindow.h"

#include "common/ini.h"
#include "common/ui/editorops.h"
#include "scripteddialogs.h"
#include "testrundir.h"

#include "gbkliteral.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeView>

using namespace wensi;

namespace {

using test::g;

// Each test makes its own Fixture, and so a window over its own copy of the bundled data. Settings
// or backups written by one test cannot reach the next.
struct Fixture
{
    Fixture()
        : dir(test::TestRunDir::BundledData)
        , window(dir.runDir(), dialogs)
    {
        window.show();
    }
    // Searches the whole window by objectName and aborts the program if nothing is found, so
    // callers can use the result unchecked.
    template<typename T = QWidget>
    T *child(const char16_t *name)
    {
        auto *found = window.findChild<T *>(QString::fromUtf16(name));
        if (!found)
            qFatal("no control %s", qPrintable(QString::fromUtf16(name)));
        return found;
    }
    QAction *tool(const char16_t *text) { return window.toolbarAction(QString::fromUtf16(text)); }
    Gbk text() { return editorops::text(window.editor()); }
    // Sends the text as a key event, so the window's typing hooks run as they would for an author;
    // setPlainText() would bypass the key handling. Key_unknown serves because Chinese characters
    // have no key code of their own.
    void type(const QString &s)
    {
        QTest::sendKeyEvent(QTest::Click, window.editor(), Qt::Key_unknown, s, Qt::NoModifier);
    }

    // Declaration order is construction order: the window takes the other two, so it has to come
    // last. It is then destroyed first, while the folder and the dialogs still exist.
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

} // namespace

class TestToolsInWindow : public QObject
{
    Q_OBJECT
private slots:
    void toolbarShowsTheTransformPanel();
    void backupsFollowTheToolbarButton();
    void enterLaysOutWhileTyping();
    void searchBoxPopupPastes();
    void swapPageConverts();
    void swapTableBecomesFields();
    void alignmentButtonsSetTheSelectedParagraphs();
};

void TestToolsInWindow::toolbarShowsTheTransformPanel()
{
    Fixture f;
    QWidget *frame = f.window.frame(QStringLiteral("转换外形框"));
    QVERIFY(!frame->isVisible());
    f.tool(u"转换")->trigger();
    QVERIFY(frame->isVisible());
    auto *upper = f.child<QPushButton>(u"到大写按钮");
    QVERIFY(upper->isVisible());
    // A button laid out beyond the frame's edge would still count as visible, so its place is
    // checked separately.
    QVERIFY(frame->rect().contains(upper->geometry()));
    f.window.editor()->setPlainText(QStringLiteral("abc天"));
    QTest::mouseClick(upper, Qt::LeftButton);
    QCOMPARE(f.text(), g(u"ABC天"));
}

void TestToolsInWindow::backupsFollowTheToolbarButton()
{
    Fixture f;
    // The bundled settings choose folder 1. The list row is counted from 0, so the same number is
    // expected as the current row below.
    const Gbk stored = ini::read(f.dir.path("\\db\\bei\\pei.ini"), g(u"自动备份"), g(u"目录"));
    QCOMPARE(stored, QByteArray("1"));
    QCOMPARE(f.child<QListWidget>(u"备份目录列表框")->currentRow(), 1);
    QVERIFY(f.tool(u"激活")->isChecked());
    QVERIFY(f.child<QCheckBox>(u"自动备份激活框")->isChecked());
    f.window.editor()->setFocus();
    // One keystroke is enough to cause a backup: with folder 1 chosen, it goes to file 0 in that
    // folder.
    f.type(QStringLiteral("天"));
    // Written by the backup writer's thread, just after the keystroke.
    QTRY_COMPARE(f.dir.get("\\db\\bei\\1\\0.txt"), g(u"天"));
    QCOMPARE(f.child<QLabel>(u"最近备份标签")->text(), QStringLiteral("1-1"));
    // Triggering the checkable action switches it off, and the check box on the backup page has to
    // follow. The next keystroke must then not create file 1.
    f.tool(u"激活")->trigger();
    QVERIFY(!f.child<QCheckBox>(u"自动备份激活框")->isChecked());
    f.type(QStringLiteral("下"));
    QVERIFY(!QFile::exists(f.dir.path("\\db\\bei\\1\\1.txt")));
}

void TestToolsInWindow::enterLaysOutWhileTyping()
{
    Fixture f;
    f.tool(u"排版")->trigger();
    // The options have to be set before typing, because the layout is applied when Enter is
    // pressed and not to text already there.
    f.child<QCheckBox>(u"空格选择框")->setChecked(true);
    f.child<QLineEdit>(u"自动排版_空格框")->setText(QStringLiteral("4"));
    f.child<QCheckBox>(u"换行选择框")->setChecked(true);
    f.window.editor()->setFocus();
    f.type(QStringLiteral("甲"));
    QTest::keyClick(f.window.editor(), Qt::Key_Return);
    f.type(QStringLiteral("乙"));
    // Enter gives one line break, the line option adds a second, and the space option puts 4
    // spaces before what is typed next.
    QCOMPARE(f.text(), g(u"甲\r\n\r\n    乙"));
}

void TestToolsInWindow::searchBoxPopupPastes()
{
    Fixture f;
    // The clipboard is filled before the menu entry is triggered, since the entry pastes what it
    // finds at that moment.
    QApplication::clipboard()->setText(QStringLiteral("无双"));
    QMenu *menu = f.window.menu(QStringLiteral("查找框右键"));
    QVERIFY(menu);
    // With exactly one entry in the menu, first() below can only be the paste entry.
    QCOMPARE(menu->actions().size(), 1);
    menu->actions().first()->trigger();
    QCOMPARE(f.child<QTextEdit>(u"查找框")->toPlainText(), QStringLiteral("无双"));
}

void TestToolsInWindow::swapPageConverts()
{
    Fixture f;
    // Controls are looked up below this page and not in the whole window, which also proves that
    // they sit on cloud page 2.
    QWidget *page = f.window.cloudPage(2);
    auto *table = page->findChild<QPlainTextEdit *>(QStringLiteral("对换词表框"));
    QVERIFY(table);
    table->setPlainText(QStringLiteral("甲|乙"));
    f.window.editor()->setPlainText(QStringLiteral("甲丙甲"));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("对换文字按钮")), Qt::LeftButton);
    QCOMPARE(f.text(), g(u"乙丙乙"));
}

void TestToolsInWindow::swapTableBecomesFields()
{
    Fixture f;
    auto *tree = f.child<QTreeView>(u"字段树型框");
    // The bundled data may already hold fields, so the test counts from the number of rows found
    // here.
    const int before = tree->model()->rowCount();
    f.window.cloudPage(2)->findChild<QPlainTextEdit *>(QStringLiteral("对换词表框"))
        ->setPlainText(QStringLiteral("甲|乙\n说明"));
    QTest::mouseClick(f.window.cloudPage(2)->findChild<QPushButton *>(QStringLiteral("对换转字段按钮")), Qt::LeftButton);
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("信息：|导入结束！")});
    // Each of the two table lines becomes one top-level field, added after the existing ones. The
    // first keeps its bar and is not split into source and target.
    QCOMPARE(tree->model()->rowCount(), before + 2);
    QCOMPARE(tree->model()->index(before, 0).data().toString(), QStringLiteral("甲|乙"));
    QCOMPARE(tree->model()->index(before + 1, 0).data().toString(), QStringLiteral("说明"));
}

void TestToolsInWindow::alignmentButtonsSetTheSelectedParagraphs()
{
    Fixture f;
    QTextEdit *editor = f.window.editor();
    editor->setPlainText(QStringLiteral("甲\n乙\n丙"));
    QTextCursor c = editor->textCursor();
    // Each paragraph is one character and a separator, so positions 0 to 3 run from before 甲 to
    // after 乙. The selection covers two paragraphs and ends short of the third.
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    // Looked up as QAbstractButton, so the test holds whichever kind of button the window uses.
    QTest::mouseClick(f.child<QAbstractButton>(u"段落中按钮"), Qt::LeftButton);
    QTextDocument *doc = editor->document();
    QCOMPARE(doc->findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(doc->findBlockByNumber(1).blockFormat().alignment(), Qt::AlignHCenter);
    QVERIFY(doc->findBlockByNumber(2).blockFormat().alignment() != Qt::AlignHCenter);
    // The selection is still in place, so the second click works on the same paragraphs and
    // replaces the centring.
    QTest::mouseClick(f.child<QAbstractButton>(u"段落右按钮"), Qt::LeftButton);
    QCOMPARE(doc->findBlockByNumber(0).blockFormat().alignment(), Qt::AlignRight);
    // Alignment must not bring a first-line indent with it.
    QCOMPARE(doc->findBlockByNumber(0).blockFormat().textIndent(), 0.0);
    // Alignment is paragraph format only: the text keeps its characters and gains no spaces.
    QCOMPARE(f.text(), g(u"甲\r\n乙\r\n丙"));
}

QTEST_MAIN(TestToolsInWindow)
#include "tst_toolsinwindow.moc"
