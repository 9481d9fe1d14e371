/*
 * Tests the quick panel, which edits the replacement libraries in the run directory and converts
 * the editor text by rules kept as tree fields. A rule has a bar between what is searched for and
 * what replaces it; the right side is either plain text or a library in square brackets. For a
 * library rule each match draws a line, the tag passes then run over the text, and the editor
 * changes only after that. The tests write their files, build the panel, set the controls by
 * object name and click, then compare editor, messages, progress bars and tag list.
 */
#include "fields/quickconvert.h"
#include "fields/quicklibrary.h"
#include "fields/ui/quickpanel.h"

#include "common/random.h"
#include "common/ui/editorops.h"
#include "templates/tagpass.h"
#include "tst_quickworkbench.h"

#include "gbkliteral.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace wensi;
using namespace wensi::fields;
using wensi::test::QuickWorkbench;
using wensi::test::TestRunDir;

namespace {

using test::g;

// Ends the whole run through qFatal when the name is not found, so callers may use the result
// unchecked and a mistyped name is reported as such.
template <typename T> T *child(QuickWorkbench &wb, const char16_t *name)
{
    T *w = wb.window().findChild<T *>(QString::fromUtf16(name));
    if (!w)
        qFatal("no control %s", qPrintable(QString::fromUtf16(name)));
    return w;
}

void click(QuickWorkbench &wb, const char16_t *name)
{
    QTest::mouseClick(child<QPushButton>(wb, name), Qt::LeftButton);
}

} // namespace

class TestQuickPanel : public QObject
{
    Q_OBJECT
private slots:
    // Reseeds before each test, so a draw does not depend on the tests that ran earlier.
    void init() { Random::instance().seed(9); }
    void startsWithTheLibraryList();
    void showAndSaveAgainKeepsTheFile();
    void saveUnderANewName();
    void oneKeyCodeField();
    void convertWordRule();
    void convertCodeRuleDrawsEachOccurrence();
    void convertReportsBadCodeAndMissingLibrary();
    void convertPassCountIsBounded();
    void convertStopsAtTheSizeLimit();
    void convertListsTheTagsOfThePass();
    void importAndOpenFolder();
};

void TestQuickPanel::startsWithTheLibraryList()
{
    QuickWorkbench wb;
    // Both files are written before the panel exists, because the list is filled while the panel
    // is built.
    QVERIFY(wb.dir().put("\\tihuan\\" + g(u"[天气]") + ".h", "a\r\n"));
    // Not a library file, so it must not be listed; the count of 1 below checks that.
    QVERIFY(wb.dir().put("\\tihuan\\notes.txt", "x"));
    QuickPanel panel(wb);
    auto *list = child<QListWidget>(wb, u"高速列表框");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("[天气]"));
    QCOMPARE(child<QComboBox>(wb, u"高速层次组合框")->currentText(), QStringLiteral("9"));
    QCOMPARE(child<QPushButton>(wb, u"字段对换按钮")->text(), QStringLiteral("换"));
    QCOMPARE(child<QPushButton>(wb, u"高速组保存按钮")->text(), QStringLiteral("保存替换库"));
    QVERIFY(wb.cloudPage(1)->findChild<QPushButton *>(QStringLiteral("导入替换按钮")));
}

void TestQuickPanel::showAndSaveAgainKeepsTheFile()
{
    QuickWorkbench wb;
    // Has an empty line in the middle and no line end after the last one. A save that added or
    // dropped either would change the bytes compared below.
    const Gbk content = g(u"晴\r\n\r\n雨");
    QVERIFY(wb.dir().put("\\tihuan\\" + g(u"[天气]") + ".h", content));
    QuickPanel panel(wb);
    auto *list = child<QListWidget>(wb, u"高速列表框");
    list->setCurrentRow(0);
    // The name box shows the library without its brackets, and saving puts them back. The same
    // file is therefore written again and the list keeps its single entry.
    QCOMPARE(child<QLineEdit>(wb, u"替换库名框")->text(), QStringLiteral("天气"));
    QCOMPARE(child<QPlainTextEdit>(wb, u"高速框")->toPlainText(), QStringLiteral("晴\n\n雨"));
    click(wb, u"高速组保存按钮");
    QCOMPARE(wb.dir().get("\\tihuan\\" + g(u"[天气]") + ".h"), content);
    QCOMPARE(list->count(), 1);
    QVERIFY(wb.scripted().shown.isEmpty());
}

void TestQuickPanel::saveUnderANewName()
{
    QuickWorkbench wb;
    QuickPanel panel(wb);
    child<QLineEdit>(wb, u"替换库名框")->setText(QStringLiteral("x"));
    child<QPlainTextEdit>(wb, u"高速框")->setPlainText(QStringLiteral("一\n二"));
    click(wb, u"高速组保存按钮");
    // The name x becomes the file [x].h. The editor's line feed is written as CR LF, and none is
    // added after the last line.
    QCOMPARE(wb.dir().get("\\tihuan\\[x].h"), g(u"一\r\n二"));
    QCOMPARE(child<QListWidget>(wb, u"高速列表框")->count(), 1);
}

void TestQuickPanel::oneKeyCodeField()
{
    QuickWorkbench wb;
    QuickPanel panel(wb);
    wb.setFields({"a"});
    child<QLineEdit>(wb, u"替换库名框")->setText(QStringLiteral("走"));
    click(wb, u"一键转换到字段按钮");
    // The one field there was, plus two new ones: the bare code 【走】 and a rule that sends this
    // code to the library of the same name.
    QCOMPARE(wb.model().count(), 3);
    QCOMPARE(wb.model().caption(1), g(u"【走】"));
    QCOMPARE(wb.model().caption(2), g(u"【走】|[走]"));
    // Depth 1 makes the rule a root; it does not become a child of the code field before it.
    QCOMPARE(wb.model().record(2).depth, 1);
    QCOMPARE(wb.model().record(2).image, 0);
}

void TestQuickPanel::convertWordRule()
{
    QuickWorkbench wb;
    QuickPanel panel(wb);
    // The second field has no bar, so it is not a rule and changes nothing in the text.
    wb.setFields({"ab|cd", g(u"注释")});
    wb.editor()->setPlainText(QStringLiteral("ab xab\nab"));
    // The right side is plain text, so the left side is replaced wherever it occurs, even inside a
    // word: "xab" becomes "xcd".
    click(wb, u"字段对换按钮");
    QCOMPARE(editorops::text(wb.editor()), QByteArray("cd xcd\r\ncd"));
    QCOMPARE(wb.scripted().messages(), QStringList{QStringLiteral("提示|转换完成！")});
    // The conversion also copies the fields into the import box, one to a line and including the
    // one that is not a rule.
    QCOMPARE(wb.importBox()->toPlainText(), QStringLiteral("ab|cd\n注释"));
    // One step to undo.
    wb.editor()->undo();
    QCOMPARE(editorops::text(wb.editor()), QByteArray("ab xab\r\nab"));
}

void TestQuickPanel::convertCodeRuleDrawsEachOccurrence()
{
    QuickWorkbench wb;
    QVERIFY(wb.dir().put("\\tihuan\\[x].h", "1&55-&\r\n2&55-&\r\n3&55-&\r\n"));
    QuickPanel panel(wb);
    // In a library rule the left side is a pattern: the dot stands for one character, so ka, kb
    // and kc are three matches with a draw each.
    wb.setFields({"k.|[x]", "plain"});
    wb.editor()->setPlainText(QStringLiteral("ka,kb,kc"));
    child<QComboBox>(wb, u"高速层次组合框")->setCurrentText(QStringLiteral("3"));
    click(wb, u"字段对换按钮");
    const QList<Gbk> parts = editorops::text(wb.editor()).split(',');
    QCOMPARE(parts.size(), 3);
    for (const Gbk &p : parts)
        QVERIFY2(p == "15" || p == "25" || p == "35", p.constData());
    // This bar holds the index of the field being worked on, counted from 0, so with two fields it
    // ends at 1 of 2.
    QCOMPARE(child<QProgressBar>(wb, u"高速码字进度条1")->maximum(), 2);
    QCOMPARE(child<QProgressBar>(wb, u"高速码字进度条1")->value(), 1);
    // The second bar counts the passes of a rule: all three have run.
    QCOMPARE(child<QProgressBar>(wb, u"高速码字进度条2")->maximum(), 3);
    QCOMPARE(child<QProgressBar>(wb, u"高速码字进度条2")->value(), 3);
    // The library box is left showing the library the rule drew from, with the tags as they stand
    // in the file.
    QCOMPARE(child<QPlainTextEdit>(wb, u"高速框")->toPlainText(), QStringLiteral("1&55-&\n2&55-&\n3&55-&\n"));

    QCOMPARE(wb.scripted().messages(), QStringList{QStringLiteral("提示|转换完成！")});
}

void TestQuickPanel::convertReportsBadCodeAndMissingLibrary()
{
    QuickWorkbench wb;
    QuickPanel panel(wb);
    // "(k" opens a group that is never closed and so is not a valid pattern; [none] has no library
    // file.
    wb.setFields({"(k|[x]", "k|[none]"});
    wb.editor()->setPlainText(QStringLiteral("(k k"));
    child<QComboBox>(wb, u"高速层次组合框")->setCurrentText(QStringLiteral("3"));
    // Each message as it is shown: the rule being worked on, whether its
    // passes have run, what the editor holds.
    QStringList moments;
    // The hook runs while each message is up, in the middle of the conversion, and so catches
    // states that are overwritten by the end.
    wb.scripted().onShow = [&](const test::ScriptedDialogs::Shown &) {
        moments.append(QStringLiteral("%1 %2/%3 %4")
                           .arg(child<QProgressBar>(wb, u"高速码字进度条1")->value())
                           .arg(child<QProgressBar>(wb, u"高速码字进度条2")->value())
                           .arg(child<QProgressBar>(wb, u"高速码字进度条2")->maximum())
                           .arg(wb.editor()->toPlainText()));
    };
    click(wb, u"字段对换按钮");
    // The bad rule leaves its text alone, while each k that drew nothing is replaced by nothing:
    // "(k k" becomes "( ".
    QCOMPARE(editorops::text(wb.editor()), QByteArray("( "));
    // One message for every draw that found no line, each at its draw,
    // before the passes of its rule and before the editor changes.
    QCOMPARE(wb.scripted().messages(),
             (QStringList{QStringLiteral("错误|") + badCodeText("(k|[x]"),
                          QStringLiteral("错误|") + drawErrorText("[none]"),
                          QStringLiteral("错误|") + drawErrorText("[none]"), QStringLiteral("提示|转换完成！")}));
    // The first number is the index of the rule. The pass bar still reads 0/9 at the error
    // messages, although 3 is chosen, because it is set up only when the passes begin.
    QCOMPARE(moments, (QStringList{QStringLiteral("0 0/9 (k k"), QStringLiteral("1 0/9 (k k"),
                                   QStringLiteral("1 0/9 (k k"), QStringLiteral("1 3/3 ( ")}));
    QVERIFY(wb.scripted().messages().first().endsWith(QStringLiteral("(k|[x]")));
}

void TestQuickPanel::convertPassCountIsBounded()
{
    QuickWorkbench wb;
    // The code k draws a tag whose value holds the tag again behind an x, so each pass adds one x
    // and the text never runs out of tags.
    QVERIFY(wb.dir().put("\\tihuan\\[x].h", "&g-&\r\n"));
    QVERIFY(wb.dir().put("\\tihuan\\m\\&g-&.m", "[&g-&]\r\ns=1\r\n1=x&g-&\r\n"));
    QuickPanel panel(wb);
    wb.setFields({"k|[x]"});
    wb.editor()->setPlainText(QStringLiteral("k"));
    auto *passes = child<QComboBox>(wb, u"高速层次组合框");
    passes->setCurrentText(QStringLiteral("2147483647"));
    click(wb, u"字段对换按钮");
    // The typed number is cut to 99. The combo box, the maximum of the pass bar and the number of
    // x in the text must all agree on it.
    QCOMPARE(passes->currentText(), QStringLiteral("99"));
    QCOMPARE(child<QProgressBar>(wb, u"高速码字进度条2")->maximum(), 99);
    QCOMPARE(editorops::text(wb.editor()), QByteArray("x").repeated(99) + "&g-&");
}

void TestQuickPanel::convertStopsAtTheSizeLimit()
{
    // 2,000 codes each draw a tag whose value holds it ten times among
    // 10,000 bytes: the first pass would make the text 16 MB longer than the
    // chapter and stops, with a message, and the rules after it do not run.
    QuickWorkbench wb;
    QVERIFY(wb.dir().put("\\tihuan\\[x].h", "&t-&\r\n"));
    const Gbk value = (QByteArray("&t-&") + QByteArray(996, 'y')).repeated(10);
    QVERIFY(wb.dir().put("\\tihuan\\m\\&t-&.m", "[&t-&]\r\ns=1\r\n1=" + value + "\r\n"));
    QuickPanel panel(wb);
    // The second rule would turn the final "a" into "b", so an unchanged "a" shows that it was
    // skipped.
    wb.setFields({"k|[x]", "a|b"});
    wb.editor()->setPlainText(QStringLiteral("k").repeated(2000) + QStringLiteral(" a"));
    click(wb, u"字段对换按钮");
    // The closing message still comes after the error, so it marks the end of the run and not its
    // success.
    QCOMPARE(wb.scripted().messages(), (QStringList{QStringLiteral("错误|") + templates::tooLongText("&t-&"),
                                                   QStringLiteral("提示|转换完成！")}));
    // The codes were drawn; the pass that stopped left the text as it was,
    // and the rule after it did not run.
    QCOMPARE(editorops::text(wb.editor()), QByteArray("&t-&").repeated(2000) + " a");
}

void TestQuickPanel::convertListsTheTagsOfThePass()
{
    QuickWorkbench wb;
    QVERIFY(wb.dir().put("\\tihuan\\[x].h", "&55-&\r\n"));
    QuickPanel panel(wb);
    wb.setFields({"k|[x]"});
    // This tag stands in the chapter itself and was not drawn. The passes cover the whole text, so
    // it is replaced as well and, having no list file, by nothing: "5 " is left.
    wb.editor()->setPlainText(QStringLiteral("k &zq-&"));
    child<QComboBox>(wb, u"高速层次组合框")->setCurrentText(QStringLiteral("1"));
    click(wb, u"字段对换按钮");
    QCOMPARE(editorops::text(wb.editor()), QByteArray("5 "));
    auto *list = child<QListWidget>(wb, u"执行变量列表框");
    // Both tags were in the text when the single pass began, the drawn one and the chapter's own,
    // and they are listed in text order.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("&55-&"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("&zq-&"));
}

void TestQuickPanel::importAndOpenFolder()
{
    QuickWorkbench wb;
    QuickPanel panel(wb);
    wb.importBox()->setPlainText(QStringLiteral("甲\n乙"));
    auto *tabs = wb.window().findChild<QTabWidget *>(QStringLiteral("第二辅助选择夹"));
    // Starts on another page, so that the switch to page 6 checked below must come from the
    // import.
    tabs->setCurrentIndex(0);
    QTest::mouseClick(wb.cloudPage(1)->findChild<QPushButton *>(QStringLiteral("导入替换按钮")), Qt::LeftButton);
    QCOMPARE(child<QPlainTextEdit>(wb, u"高速框")->toPlainText(), QStringLiteral("甲\n乙"));
    QCOMPARE(tabs->currentIndex(), 6);
    click(wb, u"打开替换按钮");
    // The scripted dialogs note the folder, so the test can check the path that was asked for.
    QCOMPARE(wb.scripted().openedFolders, QStringList{wb.dir().path("\\tihuan\\")});
}

QTEST_MAIN(TestQuickPanel)
#include "tst_quickpanel.moc"
