/*
 * Checks what happens when a field in the tree is clicked or double-clicked. A click selects the
 * field and shows its caption in the content label; a double-click also draws and expands the
 * caption in a limited number of passes and puts the result into the editor and on the clipboard,
 * unless insertion is locked. Panel joins the workbench, the quick panel and the insertion, and
 * the tests write the list and library files they need into its run directory before clicking. The
 * last test builds the same controls through startQuickReplacement() on top of a FieldPanel.
 */
#include "fields/ui/fieldpanel.h"
#include "fields/ui/insertfield.h"
#include "fields/ui/quickpanel.h"
#include "fields/ui/quickstartup.h"

#include "common/random.h"
#include "templates/tagpass.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/fieldannotations.h"
#include "tst_quickworkbench.h"

#include "gbkliteral.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace wensi;
using namespace wensi::fields;
using wensi::test::QuickWorkbench;
using wensi::test::TestRunDir;

namespace {

using test::g;

// wb is declared first because quick and insertion are built on it, and so it is also destroyed
// after them.
struct Panel
{
    QuickWorkbench wb{TestRunDir::Empty};
    QuickPanel quick{wb};
    FieldInsertion insertion{wb};
    bool exposed = false;

    Panel()
    {
        wb.window().show();
        // The mouse positions come from the tree's layout, so the window has to be on screen
        // before a test clicks.
        exposed = QTest::qWaitForWindowExposed(&wb.window());
    }
    QLabel *label()
    {
        return wb.frame(QStringLiteral("字段插入外形框"))->findChild<QLabel *>(QStringLiteral("字段内容标签"));
    }
    QPushButton *lock() { return wb.window().findChild<QPushButton *>(QStringLiteral("插入锁定按钮")); }
    QComboBox *passes() { return wb.window().findChild<QComboBox *>(QStringLiteral("高速层次组合框")); }
    // Gives the text as GBK bytes with CR LF line ends, so expected values can be written just as
    // they stand in the data files.
    Gbk editorText() { return editorops::text(wb.editor()); }

    // item counts from 0. On a field that is not yet current, the first click also selects it and
    // sends one contentChanged; on the current field that click sends none. Tests that count
    // signals depend on this.
    void doubleClick(int item)
    {
        const QModelIndex index = wb.model().modelIndex(item);
        // visualRect() is in viewport coordinates, so the item must be scrolled into view for the
        // point to be clickable, and the clicks go to the viewport instead of the tree.
        wb.tree()->scrollTo(index);
        // The first press on a fresh view only takes the focus: click, then
        // double-click, as the author does.
        const QPoint at = wb.tree()->visualRect(index).center();
        QTest::mouseClick(wb.tree()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(wb.tree()->viewport(), Qt::LeftButton, {}, at);
    }
};

} // namespace

class TestInsertField : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so the draws do not depend on
    // which tests ran earlier.
    void init() { Random::instance().seed(3); }
    void initialState();
    void insertsEveryKind_data();
    void insertsEveryKind();
    void labelShowsEveryPass();
    void passCountIsBounded();
    void growthStopsWithAMessage();
    void lockedDoubleClickOnlyShowsTheCaption();
    void replacesTheSelection();
    void missingLibraryShowsMessageAndPastesNothing();
    void workingListShowsTheTags();
    void sameOrderFromTheOptionButton();
    void selectingAFieldFillsLabelAndSearchBoxes();
    void annotationBoxOnlyOnItsPage();
    void copySelectionIntoTree_data();
    void copySelectionIntoTree();
    void withTheFieldPanel();
};

// Pins the defaults that tests below build on: insertion is unlocked, and nine passes run where a
// test sets no other number.
void TestInsertField::initialState()
{
    Panel p;
    QCOMPARE(p.lock()->text(), QStringLiteral("插"));
    QCOMPARE(p.label()->text(), QString());
    QCOMPARE(p.passes()->currentText(), QStringLiteral("9"));
}

void TestInsertField::insertsEveryKind_data()
{
    QTest::addColumn<QByteArray>("caption");
    // Kept as text because it is typed into the combo box, so a row can also hold something that
    // is not a number.
    QTest::addColumn<QString>("passes");
    QTest::addColumn<QByteArray>("inserted");
    QTest::newRow("plain letters, 9 passes") << QByteArray("abc") << "9" << QByteArray("abc");
    // A plain caption is expanded only when it begins with &. Here the tag comes second and goes
    // in as written.
    QTest::newRow("plain with a tag, not & first") << QByteArray("a&55-&") << "9" << QByteArray("a&55-&");
    QTest::newRow("& without tag") << QByteArray("&abc") << "9" << QByteArray("&abc");
    // A range from 5 to 5 leaves one possible digit, so the result does not hang on the random
    // draw.
    QTest::newRow("digit range") << QByteArray("&55-&") << "9" << QByteArray("5");
    QTest::newRow("digit range, 0 passes") << QByteArray("&55-&") << "0" << QByteArray("&55-&");
    QTest::newRow("not a number counts 0") << QByteArray("&55-&") << "x" << QByteArray("&55-&");
    QTest::newRow("line break and space") << g(u"&换行-&a&空格-&b") << "9" << QByteArray("\r\na b");
    QTest::newRow("data file") << QByteArray("&zab-&") << "9" << QByteArray("D");
    QTest::newRow("list") << g(u"&天气-&") << "9" << g(u"晴");
    // The value of &n-& is itself a tag. One pass gets as far as &55-&, and the next one turns
    // that into 5.
    QTest::newRow("list value with a tag, 1 pass") << QByteArray("&n-&") << "1" << QByteArray("&55-&");
    QTest::newRow("list value with a tag, 9 passes") << QByteArray("&n-&") << "9" << QByteArray("5");
    // Drawing a line from the library is not counted as a pass: with 0 passes [x] is already
    // replaced by its line, and only the tag in that line stays.
    QTest::newRow("library, 0 passes") << QByteArray("[x]") << "0" << QByteArray("L&55-&");
    QTest::newRow("library, 9 passes") << QByteArray("[x]") << "9" << QByteArray("L5");
}

void TestInsertField::insertsEveryKind()
{
    QFETCH(QByteArray, caption);
    QFETCH(QString, passes);
    QFETCH(QByteArray, inserted);
    Panel p;
    TestRunDir &dir = p.wb.dir();
    // Each source offers a single value, so the expected texts are fixed although they are drawn
    // at random.
    QVERIFY(dir.put("\\moban\\data\\a\\b\\&zab-&.bd", "D\r\n"));
    QVERIFY(
        dir.put("\\tihuan\\m\\" + g(u"&天气-&") + ".m", "[" + g(u"&天气-&") + "]\r\ns=1\r\n1=" + g(u"晴") + "\r\n"));
    QVERIFY(dir.put("\\tihuan\\m\\&n-&.m", "[&n-&]\r\ns=1\r\n1=&55-&\r\n"));
    QVERIFY(dir.put("\\tihuan\\[x].h", "L&55-&\r\n"));
    // The field under test is the second record, which is why item 1 is double-clicked below.
    p.wb.setFields({"first", caption});
    p.passes()->setCurrentText(passes);
    // A known text, so that the clipboard check below can only pass if the insertion replaced it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    p.wb.editor()->setPlainText(QStringLiteral("<>"));
    QTextCursor c = p.wb.editor()->textCursor();
    // Places the cursor between the brackets. "abc" must then give "<abc>" with the cursor at 4.
    c.setPosition(1);
    p.wb.editor()->setTextCursor(c);

    p.doubleClick(1);

    QCOMPARE(p.editorText(), "<" + inserted + ">");
    QCOMPARE(QApplication::clipboard()->text(), editorops::toEditorText(inserted));
    QCOMPARE(p.label()->text(), decode(inserted));
    // Counted in editor characters and not in bytes: 晴 takes two bytes in GBK but moves the cursor
    // by one.
    QCOMPARE(p.wb.editor()->textCursor().position(), 1 + editorops::toEditorText(inserted).size());
    QVERIFY(p.wb.scripted().shown.isEmpty());
}

void TestInsertField::labelShowsEveryPass()
{
    Panel p;
    // Each pass opens one level: the library line &a-& becomes <&b-&>, then <&55-&>, then <5>.
    // Three levels need exactly the three passes chosen below.
    QVERIFY(p.wb.dir().put("\\tihuan\\m\\&a-&.m", "[&a-&]\r\ns=1\r\n1=<&b-&>\r\n"));
    QVERIFY(p.wb.dir().put("\\tihuan\\m\\&b-&.m", "[&b-&]\r\ns=1\r\n1=&55-&\r\n"));
    QVERIFY(p.wb.dir().put("\\tihuan\\[L].h", "&a-&\r\n"));
    p.wb.setFields({"[L]"});
    p.passes()->setCurrentText(QStringLiteral("3"));
    // Makes the field current before the spy starts to listen. Otherwise the selecting click would
    // put one more "[L]" at the front of the list.
    p.doubleClick(0);
    QSignalSpy shown(&p.insertion, &FieldInsertion::contentChanged);
    p.doubleClick(0);
    QList<QByteArray> texts;
    for (const QList<QVariant> &args : shown)
        texts.append(args.at(0).toByteArray());
    // The caption, the drawn line, then each of the three passes.
    QCOMPARE(texts, (QList<QByteArray>{"[L]", "&a-&", "<&b-&>", "<&55-&>", "<5>"}));
    QCOMPARE(p.label()->text(), QStringLiteral("<5>"));
}

void TestInsertField::passCountIsBounded()
{
    Panel p;
    // The value contains its own tag, so a tag is left after each pass and only the limit ends the
    // work.
    QVERIFY(p.wb.dir().put("\\tihuan\\m\\&g-&.m", "[&g-&]\r\ns=1\r\n1=x&g-&\r\n"));
    p.wb.setFields({"&g-&"});
    // The largest 32-bit int. It is cut to 99, and the combo box is set to the number really used.
    p.passes()->setCurrentText(QStringLiteral("2147483647"));
    QSignalSpy shown(&p.insertion, &FieldInsertion::contentChanged);
    p.doubleClick(0);
    QCOMPARE(p.passes()->currentText(), QStringLiteral("99"));
    // Each pass adds one "x": 99 passes ran, and the label followed each.
    QCOMPARE(p.editorText(), QByteArray("x").repeated(99) + "&g-&");
    QCOMPARE(shown.size(), 1 + 1 + 99); // the click, the double click, the passes
    QVERIFY(p.wb.scripted().shown.isEmpty());
}

void TestInsertField::growthStopsWithAMessage()
{
    // A value of 10,000 bytes that holds its own tag ten times, for each of
    // 2,000 tags: the first pass would pass 16 MB and stops.
    Panel p;
    // 4 + 996 bytes make 1,000, and ten of them 10,000. With 2,000 tags in the caption, a full
    // first pass would reach 20,000,000 bytes.
    const Gbk value = (QByteArray("&t-&") + QByteArray(996, 'y')).repeated(10);
    QVERIFY(p.wb.dir().put("\\tihuan\\m\\&t-&.m", "[&t-&]\r\ns=1\r\n1=" + value + "\r\n"));
    const Gbk caption = QByteArray("&t-&").repeated(2000);
    p.wb.setFields({caption});
    p.doubleClick(0);
    // The stop gives one message, which names the tag whose expansion ran into the limit.
    QCOMPARE(p.wb.scripted().messages(), QStringList{QStringLiteral("错误|") + templates::tooLongText("&t-&")});
    QVERIFY(p.wb.scripted().lastText().contains(QStringLiteral("“&t-&”")));
    // No pass ran to its end: the caption goes in as it is.
    QCOMPARE(p.label()->text(), decode(caption));
    QCOMPARE(p.editorText(), caption);
}

void TestInsertField::lockedDoubleClickOnlyShowsTheCaption()
{
    Panel p;
    p.wb.setFields({"&55-&"});
    // The button is a toggle, and its text shows the state it is in: 插 while double-clicks insert,
    // 锁 while they do not.
    QTest::mouseClick(p.lock(), Qt::LeftButton);
    QCOMPARE(p.lock()->text(), QStringLiteral("锁"));
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    p.wb.editor()->setPlainText(QStringLiteral("text"));
    p.doubleClick(0);
    // The label still follows the field, but no pass has run: the tag is shown unexpanded, and the
    // editor and clipboard are left alone.
    QCOMPARE(p.label()->text(), QStringLiteral("&55-&"));
    QCOMPARE(p.editorText(), QByteArray("text"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    QTest::mouseClick(p.lock(), Qt::LeftButton);
    QCOMPARE(p.lock()->text(), QStringLiteral("插"));
    // The same double-click on the same field now expands, so the lock alone made the difference.
    p.doubleClick(0);
    QCOMPARE(p.label()->text(), QStringLiteral("5"));
}

void TestInsertField::replacesTheSelection()
{
    Panel p;
    p.wb.setFields({g(u"天下")});
    p.wb.editor()->setPlainText(QStringLiteral("hello world!"));
    QTextCursor c = p.wb.editor()->textCursor();
    c.setPosition(6);
    // Selects characters 6 to 11, the word "world"; the exclamation mark after it must survive.
    c.setPosition(11, QTextCursor::KeepAnchor);
    p.wb.editor()->setTextCursor(c);
    p.doubleClick(0);
    QCOMPARE(p.editorText(), "hello " + g(u"天下") + "!");
    // 6 plus the two characters of 天下, although these are four bytes in GBK.
    QCOMPARE(p.wb.editor()->textCursor().position(), 8);
    QVERIFY(!p.wb.editor()->textCursor().hasSelection());
}

void TestInsertField::missingLibraryShowsMessageAndPastesNothing()
{
    Panel p;
    p.wb.setFields({"[none]"});
    p.wb.editor()->setPlainText(QStringLiteral("abc"));
    QTextCursor c = p.wb.editor()->textCursor();
    c.setPosition(0);
    c.setPosition(1, QTextCursor::KeepAnchor);
    p.wb.editor()->setTextCursor(c);
    p.doubleClick(0);
    // The selected "a" is gone although nothing took its place: a failed draw still replaces the
    // selection, with empty text.
    QCOMPARE(p.editorText(), QByteArray("bc"));
    QCOMPARE(p.wb.scripted().messages(),
             QStringList{QStringLiteral("错误|指定替换库文件出错！\r\n\r\n1.指定替换内容为空，请检查替换内容。\r\n\r\n"
                                        "2.字段组替换内容|后面的[ ]内容填写错误！\r\n\r\n以上出错信息来自：[none]")});
}

void TestInsertField::workingListShowsTheTags()
{
    Panel p;
    p.wb.setFields({"&12-&&zq-&"});
    p.doubleClick(0);
    auto *list = p.wb.window().findChild<QListWidget *>(QStringLiteral("执行变量列表框"));
    // The last of the nine passes found no tag left.
    QCOMPARE(list->count(), 0);
    // With a single pass the first is also the last, so the list keeps the tags that pass worked
    // on, in the order of the text.
    p.passes()->setCurrentText(QStringLiteral("1"));
    p.doubleClick(0);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("&12-&"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("&zq-&"));
}

void TestInsertField::sameOrderFromTheOptionButton()
{
    Panel p;
    QList<Gbk> values;
    Gbk list = "[&v-&]\r\ns=40\r\n";
    // Forty different values, v1 to v40, so that two separate draws seldom agree by chance.
    for (int i = 1; i <= 40; ++i)
        list += Gbk::number(i) + "=v" + Gbk::number(i) + "\r\n";
    QVERIFY(p.wb.dir().put("\\tihuan\\m\\&v-&.m", list));
    p.wb.setFields({"&v-&,&v-&"});
    p.wb.window().findChild<QRadioButton *>(QStringLiteral("同序选框"))->setChecked(true);
    for (int i = 0; i < 10; ++i) {
        // Clears the previous round's text, so that the split below finds just the two parts of
        // this one.
        p.wb.editor()->clear();
        p.doubleClick(0);
        const QList<Gbk> parts = p.editorText().split(',');
        QCOMPARE(parts.size(), 2);
        // One draw serves both places of the field. Ten rounds in a row would hardly match if each
        // place drew for itself.
        QCOMPARE(parts[0], parts[1]);
    }
    // 乱 acts as 无 for fields: the two places draw on their own.
    p.wb.window().findChild<QRadioButton *>(QStringLiteral("乱序选框"))->setChecked(true);
    int differ = 0;
    for (int i = 0; i < 10; ++i) {
        p.wb.editor()->clear();
        p.doubleClick(0);
        const QList<Gbk> parts = p.editorText().split(',');
        // Adds 1 for a round whose parts differ. With 40 equally likely values about 9.75 of 10
        // rounds should differ, so asking for more than 5 leaves ample room for chance matches.
        differ += parts[0] != parts[1];
    }
    QVERIFY(differ > 5);
}

void TestInsertField::selectingAFieldFillsLabelAndSearchBoxes()
{
    Panel p;
    p.wb.setFields({"one", g(u"天&55-&")});
    p.wb.editor()->setPlainText(QStringLiteral("x"));
    // Selects through the view without a mouse event, so the checks see the effect of the
    // selection alone.
    p.wb.tree()->setCurrentIndex(p.wb.model().modelIndex(1));
    QCOMPARE(p.label()->text(), QStringLiteral("天&55-&"));
    QCOMPARE(p.wb.searchText(), g(u"天&55-&"));
    QCOMPARE(p.editorText(), QByteArray("x"));
    // The focus may reach the editor only after further events are handled, so this polls instead
    // of checking once.
    QTRY_VERIFY(p.wb.editor()->hasFocus());
}

void TestInsertField::annotationBoxOnlyOnItsPage()
{
    // Records the captions it is asked to show. It is declared before the panel, and so outlives
    // the workbench that holds a pointer to it.
    struct KeptAnnotations : FieldAnnotations
    {
        QList<Gbk> shown;
        void showAnnotationFor(const Gbk &caption) override { shown.append(caption); }
        void hideEnlargedPicture() override {}
    } annotations;
    Panel p;
    // Provided after the insertion was built, so the service has to be looked up when a field is
    // selected and not at construction.
    p.wb.provide<FieldAnnotations>(&annotations);
    auto *tabs = p.wb.window().findChild<QTabWidget *>(QStringLiteral("第二辅助选择夹"));
    p.wb.setFields({"a", "b"});
    // Any selection made on this page must not reach the annotations. Page 2, chosen further down,
    // is the one where it does.
    tabs->setCurrentIndex(6);
    p.wb.tree()->setCurrentIndex(p.wb.model().modelIndex(0));
    QCOMPARE(annotations.shown, QList<Gbk>());
    tabs->setCurrentIndex(2);
    p.wb.tree()->setCurrentIndex(p.wb.model().modelIndex(1));
    QCOMPARE(annotations.shown, QList<Gbk>{"b"});
}

void TestInsertField::copySelectionIntoTree_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("added");
    QTest::newRow("the selection") << true << QStringLiteral("世界");
    // Without a selection the copy leaves the clipboard as it is, so its earlier text becomes the
    // caption of the new field.
    QTest::newRow("nothing selected: the clipboard as it was") << false << QStringLiteral("clip");
}

void TestInsertField::copySelectionIntoTree()
{
    QFETCH(bool, select);
    QFETCH(QString, added);
    Panel p;
    p.wb.setFields({"a"});
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    p.wb.editor()->setPlainText(QStringLiteral("你好世界"));
    if (select) {
        QTextCursor c = p.wb.editor()->textCursor();
        // Characters 2 to 4 are 世界, the second half of the text.
        c.setPosition(2);
        c.setPosition(4, QTextCursor::KeepAnchor);
        p.wb.editor()->setTextCursor(c);
    }
    const QList<QAction *> actions = p.wb.editorMenu()->actions();
    // The first entry is triggered below, so the test relies on this action being the only one in
    // the menu.
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first()->text(), QStringLiteral("复制并加入字段组"));
    actions.first()->trigger();
    QCOMPARE(p.wb.model().count(), 2);
    QCOMPARE(p.wb.model().caption(1), encode(added));
    // The new record goes in after "a" as a root of its own.
    QCOMPARE(p.wb.model().record(1).depth, 1);
    QCOMPARE(QApplication::clipboard()->text(), added);
}

void TestInsertField::withTheFieldPanel()
{
    QuickWorkbench wb(TestRunDir::Empty, false);
    QVERIFY(wb.dir().put("\\tihuan\\[x].h", "L&55-&\r\n"));
    // Here the tree and its model come from the field panel, which is built before
    // startQuickReplacement() runs.
    FieldPanel fields(wb);
    // Declared after the workbench and the field panel, so whatever it owns goes before they do.
    QObject owner;
    startQuickReplacement(wb, &owner);
    wb.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb.window()));
    // The records arrive after start-up, so the insertion has to work with a model that is filled
    // later.
    fields.model()->setRecords({{"[x]"}});
    wb.editor()->setPlainText(QStringLiteral("<"));
    wb.editor()->moveCursor(QTextCursor::End);
    const QPoint at = fields.tree()->visualRect(fields.model()->modelIndex(0)).center();
    QTest::mouseClick(fields.tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(fields.tree()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(editorops::text(wb.editor()), QByteArray("<L5"));
    const auto labels = wb.window().findChildren<QLabel *>(QStringLiteral("字段内容标签"));
    // Counts the matches because findChild() would return the first one and hide a label that was
    // built twice.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), QStringLiteral("L5"));
    QCOMPARE(wb.window().findChildren<QPushButton *>(QStringLiteral("插入锁定按钮")).size(), 1);
}

QTEST_MAIN(TestInsertField)
#include "tst_insertfield.moc"
