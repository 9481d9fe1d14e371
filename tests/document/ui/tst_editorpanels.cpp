/*
 * Drives the editor panels of a fake workbench the way a user would, clicking buttons, moving
 * sliders and typing, then reads back the text, caret, character formats and messages. A new
 * fixture is built for each run, and the tools are attached to its window before that window is
 * shown. A test then loads the editor, fills the boxes it needs, queues an answer for any dialog
 * about to open, and clicks. The helpers setEditor and editorText carry text as encoded bytes with
 * \r\n, whereas caret positions count document characters, in which a line break is one.
 */
#include "fakeworkbench.h"

#include "common/random.h"
#include "common/ui/editorops.h"
#include "document/ui/editorformat.h"
#include "document/ui/editortools.h"
#include "document/ui/stylepanel.h"
#include "scripteddialogs.h"
#include "testrundir.h"

#include "gbkliteral.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

using namespace wensi;

namespace {
using test::g;
} // namespace

// Qt Test runs the private slots one by one. A slot ending in _data supplies the rows for its
// namesake, and init and cleanup surround each row, so no text, slider value or mode carries over
// from one row to the next.
class TestEditorPanels : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void transformButtons_data();
    void transformButtons();
    void transformIsOneUndoStep();

    void findDownThenUp();
    void findNothingLeavesCaretAndSaysSo();
    void countShowsMessage();
    void replaceAllByExpression();
    void invalidExpressionSaysSo();
    void searchBoxPopupPastes();
    void searchBoxStaysOneLine();

    void sizeSliderAndReset();
    void spacingBoxRaisesText();
    void colourOccurrences_data();
    void colourOccurrences();
    void modeButtonToggles();
    void textColourAndRandom();
    void fontDialogKeepsOneEffect();

    void layoutButton();
    void layoutKeepsClosingMarks();
    void enterAddsBreaksAndIndent_data();
    void enterAddsBreaksAndIndent();

private:
    template<typename T>
    T *control(const QString &name) const { return m_f->bench.control<T>(name); }
    // Sends a mouse press and release through the widget, not a direct call to its slot, so the
    // button must be enabled for anything to happen.
    void click(const QString &name) const { QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton); }
    // setPlainText also clears the undo history, so an undo after a tool has run can lead back to
    // this text but no further.
    void setEditor(const Gbk &text) const { m_f->bench.editor()->setPlainText(editorops::toEditorText(text)); }
    Gbk editorText() const { return editorops::text(m_f->bench.editor()); }
    void setSearch(const QString &text) const { control<QTextEdit>(QStringLiteral("查找框"))->setPlainText(text); }
    QTextCursor caret() const { return m_f->bench.editor()->textCursor(); }
    // textCursor() hands out a copy, so moving it has no effect on the view until it is set back.
    // setPosition without KeepAnchor also drops any selection.
    void placeCaret(int pos) const
    {
        QTextCursor c = caret();
        c.setPosition(pos);
        m_f->bench.editor()->setTextCursor(c);
    }

    std::unique_ptr<test::DocumentFixture> m_f;
    // Not deleted by this class. init assigns a new one before each test body, after the fixture
    // it works on has been made.
    document::EditorTools *m_tools = nullptr;
};

void TestEditorPanels::init()
{
    m_f = std::make_unique<test::DocumentFixture>();
    m_tools = new document::EditorTools(m_f->bench, m_f->bench.mainWindow());
    m_f->show();
    // Keyboard focus needs an active window: without this wait hasFocus() in the find test could
    // be false even though the tool had set it.
    QVERIFY(QTest::qWaitForWindowActive(m_f->bench.mainWindow()));
}

void TestEditorPanels::cleanup()
{
    m_f.reset();
}

void TestEditorPanels::transformButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // The break at the end goes as well as the empty line between the two, so the result does not
    // end in \r\n.
    QTest::newRow("清理空行") << QStringLiteral("清理空行按钮") << g(u"甲\r\n\r\n乙\r\n") << g(u"甲\r\n乙");
    // Only the ASCII spaces are removed; the full-width space between the two characters has to
    // survive.
    QTest::newRow("清理空格") << QStringLiteral("清理空格按钮") << g(u" 甲 　乙") << g(u"甲　乙");
    QTest::newRow("到大写") << QStringLiteral("到大写按钮") << g(u"ab甲") << g(u"AB甲");
    QTest::newRow("到小写") << QStringLiteral("到小写按钮") << g(u"AB甲") << g(u"ab甲");
    // The space is widened too, to the ideographic space, and not just letters, digits and
    // punctuation.
    QTest::newRow("到全角") << QStringLiteral("到全角按钮") << g(u"a 1~") << g(u"ａ　１～");
    // Not a plain reversal of the row above: the star has no full-width counterpart there, yet it
    // becomes an asterisk here.
    QTest::newRow("到半角") << QStringLiteral("到半角按钮") << g(u"ａ　１～★") << g(u"a 1~*");
}

void TestEditorPanels::transformButtons()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    setEditor(before);
    click(button);
    QCOMPARE(editorText(), after);
}

void TestEditorPanels::transformIsOneUndoStep()
{
    setEditor(g(u"ab"));
    // Clears the flag after loading, so that the isModified() check below can be due to nothing
    // but the button.
    m_f->bench.editor()->document()->setModified(false);
    click(QStringLiteral("到大写按钮"));
    QCOMPARE(editorText(), QByteArray("AB"));
    QVERIFY(m_f->bench.editor()->document()->isModified());
    // One undo must bring back the whole text. A tool that edited letter by letter, in separate
    // steps, would leave one of the two still in upper case.
    m_f->bench.editor()->undo();
    QCOMPARE(editorText(), QByteArray("ab"));
}

void TestEditorPanels::findDownThenUp()
{
    // The document positions are 甲 0, 乙 1, the break 2, then 甲 3, 乙 4 and 甲 5.
    setEditor(g(u"甲乙\r\n甲乙甲"));
    setSearch(QStringLiteral("甲"));
    placeCaret(0);
    click(QStringLiteral("下查找按钮"));
    // The match at 0, right at the caret, is passed over: searching down goes on to the next one,
    // at 3. Otherwise repeated clicks could stay on the same match.
    QCOMPARE(caret().selectionStart(), 3);
    QCOMPARE(caret().selectedText(), QStringLiteral("甲"));
    QVERIFY(m_f->bench.editor()->hasFocus());
    click(QStringLiteral("下查找按钮"));
    QCOMPARE(caret().selectionStart(), 5);
    click(QStringLiteral("上查找按钮"));
    // The selection is now 5 to 6, and searching up must skip it and find 3, then 0 on the next
    // click.
    QCOMPARE(caret().selectionStart(), 3);
    click(QStringLiteral("上查找按钮"));
    QCOMPARE(caret().selectionStart(), 0);
    QCOMPARE(caret().selectionEnd(), 1);
}

void TestEditorPanels::findNothingLeavesCaretAndSaysSo()
{
    setEditor(g(u"甲乙丙"));
    setSearch(QStringLiteral("丁"));
    placeCaret(2);
    click(QStringLiteral("上查找按钮"));
    QCOMPARE(caret().position(), 2);
    QVERIFY(!caret().hasSelection());
    QCOMPARE(m_f->bench.description, QStringLiteral("未找到"));
    // Down from the caret: said in the status bar too, the caret stays.
    m_f->bench.description.clear();
    click(QStringLiteral("下查找按钮"));
    QCOMPARE(caret().position(), 2);
    QCOMPARE(m_f->bench.description, QStringLiteral("未找到"));
}

void TestEditorPanels::countShowsMessage()
{
    setEditor(g(u"乙乙乙"));
    setSearch(QStringLiteral("乙乙"));
    click(QStringLiteral("查次按钮"));
    // Matches do not overlap: in three equal characters the pair is found at 0, and the search
    // resumes at 2, where one character is left. Counting overlaps would give 2.
    QCOMPARE(m_f->dialogs.messages(), QStringList{QStringLiteral("信息：|【乙乙】出现1次")});
}

void TestEditorPanels::replaceAllByExpression()
{
    setEditor(g(u"他说.他笑"));
    // The dot is a wildcard here. The pattern takes 他说 and 他笑, while the real full stop between
    // them stays, giving 她.她. Taken literally, the pattern would not occur in this text at all.
    setSearch(QStringLiteral("他."));
    control<QLineEdit>(QStringLiteral("替换框"))->setText(QStringLiteral("她"));
    click(QStringLiteral("替换按钮"));
    QCOMPARE(editorText(), g(u"她.她"));
    m_f->bench.editor()->undo();
    QCOMPARE(editorText(), g(u"他说.他笑"));
}

void TestEditorPanels::invalidExpressionSaysSo()
{
    setEditor(g(u"甲(乙"));
    // An unclosed group does not compile as an expression. The bracket does occur in the text, so
    // falling back to a literal search would find something to replace, and the unchanged text
    // rules that out.
    setSearch(QStringLiteral("("));
    click(QStringLiteral("替换按钮"));
    QCOMPARE(editorText(), g(u"甲(乙"));
    QCOMPARE(m_f->dialogs.shown.size(), 1);
    QCOMPARE(m_f->dialogs.shown.first().title, QStringLiteral("错误"));
    QVERIFY(m_f->dialogs.shown.first().text.startsWith(QStringLiteral("查找框里的正则表达式无效，文本未改动：")));
}

void TestEditorPanels::searchBoxPopupPastes()
{
    // The clipboard belongs to the application and not to the fixture, so it outlives init and
    // cleanup; a test that pastes has to set it first.
    QApplication::clipboard()->setText(QStringLiteral("天下"));
    auto *menu = m_f->bench.mainWindow()->findChild<QMenu *>(QStringLiteral("查找框右键"));
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("粘贴内容"));
    menu->actions().first()->trigger();
    QCOMPARE(control<QTextEdit>(QStringLiteral("查找框"))->toPlainText(), QStringLiteral("天下"));
}

void TestEditorPanels::searchBoxStaysOneLine()
{
    auto *box = control<QTextEdit>(QStringLiteral("查找框"));
    box->setFocus();
    // Chinese characters have no key code of their own, so the text is sent along with
    // Key_unknown.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("甲"), Qt::NoModifier);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("乙"), Qt::NoModifier);
    QCOMPARE(box->toPlainText(), QStringLiteral("甲乙"));
    QApplication::clipboard()->setText(QStringLiteral("丙\r\n丁"));
    m_f->bench.menu(QStringLiteral("查找框右键"))->actions().first()->trigger();
    // Return was swallowed, leaving 甲乙, while the pasted \r\n turns into a single space rather
    // than being dropped or counted as two.
    QCOMPARE(box->toPlainText(), QStringLiteral("甲乙丙 丁"));
}

void TestEditorPanels::sizeSliderAndReset()
{
    auto *slider = control<QSlider>(QStringLiteral("文字大小滚动条"));
    auto *box = control<QLineEdit>(QStringLiteral("字大小框"));
    QCOMPARE(slider->value(), 12);
    QCOMPARE(box->text(), QStringLiteral("12"));
    slider->setValue(20);
    QCOMPARE(box->text(), QStringLiteral("20"));
    QCOMPARE(m_f->bench.editor()->document()->defaultFont().pointSize(), 20);
    // Changes family, size and weight together before the reset, which shows that the default
    // button restores the whole font and not just the size.
    m_f->dialogs.fonts.enqueue(QFont(QStringLiteral("Sans"), 30, QFont::Bold));
    m_tools->style().chooseFont();
    click(QStringLiteral("字大小默认按钮"));
    const QFont font = m_f->bench.editor()->document()->defaultFont();
    QCOMPARE(font.pointSize(), 12);
    QCOMPARE(font.family(), QStringLiteral("宋体"));
    QVERIFY(!font.bold());
    QCOMPARE(slider->value(), 12);
    QCOMPARE(box->text(), QStringLiteral("12"));
}

void TestEditorPanels::spacingBoxRaisesText()
{
    setEditor(g(u"甲乙"));
    m_f->bench.editor()->document()->setModified(false);
    auto *slider = control<QSlider>(QStringLiteral("间距滑块条"));
    auto *box = control<QLineEdit>(QStringLiteral("间距框"));
    QCOMPARE(box->text(), QStringLiteral("0"));
    slider->setValue(6);
    QCOMPARE(box->text(), QStringLiteral("6"));
    QCOMPARE(document::editorformat::offset(m_f->bench.editor()), 6);
    QTextCursor c(m_f->bench.editor()->document());
    // At position 1 charFormat() describes the character before the caret, here the first one.
    c.setPosition(1);
    QVERIFY(c.charFormat().baselineOffset() > 0);
    // Raising the text is a matter of display, so it must not mark the document as changed,
    // although it alters character formats.
    QVERIFY(!m_f->bench.editor()->document()->isModified());
    box->setText(QStringLiteral("2.7"));
    // A fraction typed in the box is cut off, not rounded: 2.7 gives 2, not 3.
    QCOMPARE(document::editorformat::offset(m_f->bench.editor()), 2);
}

void TestEditorPanels::colourOccurrences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QList<int>>("coloured"); // positions whose character is coloured
    // The break takes position 3, which puts the last 甲 at 5.
    QTest::newRow("中文: each occurrence") << QStringLiteral("甲乙甲\n丙甲") << QStringLiteral("甲") << false << QList<int>{0, 2, 5};
    QTest::newRow("中文: two characters") << QStringLiteral("天下无双天下") << QStringLiteral("天下") << false << QList<int>{0, 1, 4, 5};
    QTest::newRow("英文: ASCII word") << QStringLiteral("ab甲ab") << QStringLiteral("ab") << true << QList<int>{0, 1, 3, 4};
}

void TestEditorPanels::colourOccurrences()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(bool, english);
    QFETCH(QList<int>, coloured);
    m_f->bench.editor()->setPlainText(text);
    control<QLineEdit>(QStringLiteral("指定查找框"))->setText(word);
    // The button starts in Chinese mode, so a single click is enough to reach English mode.
    if (english)
        click(QStringLiteral("变色类型按钮"));
    // Queued before the click, because the answer has to be waiting when the colour dialog is
    // asked for.
    m_f->dialogs.colors.enqueue(QColor(0, 0, 255));
    click(QStringLiteral("指定文字颜色选择器"));
    // Has to come before the colouring click, which gives the matches the size set at that moment.
    control<QSlider>(QStringLiteral("文字大小滚动条"))->setValue(16);
    click(QStringLiteral("变色按钮"));
    for (int pos = 0; pos < text.size(); ++pos) {
        QTextCursor c(m_f->bench.editor()->document());
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        // With a selection from pos to pos + 1 this reads the character at pos. At the break in
        // the first row, position 4 begins a paragraph, so it reads 丙 instead, which is equally
        // expected to be plain.
        const QTextCharFormat f = c.charFormat();
        const bool isColoured = f.foreground().color() == QColor(0, 0, 255);
        QCOMPARE(isColoured, coloured.contains(pos));
        if (isColoured) {
            // An unset size would read as 0, so 16 shows that the format itself carries the size
            // and does not merely inherit the document's default font.
            QCOMPARE(f.fontPointSize(), 16.0);
            QCOMPARE(f.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
        }
    }
}

void TestEditorPanels::modeButtonToggles()
{
    auto *mode = control<QPushButton>(QStringLiteral("变色类型按钮"));
    QCOMPARE(mode->text(), QStringLiteral("中文"));
    click(QStringLiteral("变色类型按钮"));
    QCOMPARE(mode->text(), QStringLiteral("英文"));
    click(QStringLiteral("变色类型按钮"));
    QCOMPARE(mode->text(), QStringLiteral("中文"));
}

void TestEditorPanels::textColourAndRandom()
{
    m_f->dialogs.colors.enqueue(QColor(10, 20, 30));
    click(QStringLiteral("文字颜色选择器"));
    QCOMPARE(m_f->bench.editor()->palette().color(QPalette::Text), QColor(10, 20, 30));
    Random::instance().seed(7);
    // Draws the number the button is going to draw: seeding again with 7 restarts the sequence, so
    // the click must use the first draw for its colour.
    const qint64 drawn = wensi::random(0, 160000);
    Random::instance().seed(7);
    click(QStringLiteral("文字颜色随机按钮"));
    // The lowest byte is red, the next green, the third blue. For example 70000 is 0x011170,
    // giving red 112, green 17 and blue 1; with a limit of 160000 blue never exceeds 2.
    const QColor expected(int(drawn & 0xFF), int((drawn >> 8) & 0xFF), int((drawn >> 16) & 0xFF));
    QCOMPARE(m_f->bench.editor()->palette().color(QPalette::Text), expected);
}

void TestEditorPanels::fontDialogKeepsOneEffect()
{
    QFont chosen(QStringLiteral("Sans"), 18);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    m_f->dialogs.fonts.enqueue(chosen);
    m_f->bench.toolbarAction(QStringLiteral("字体"))->trigger();
    const QFont font = m_f->bench.editor()->document()->defaultFont();
    QCOMPARE(font.pointSize(), 18);
    QVERIFY(font.italic());
    // When the dialog returns both italic and underline, italic is kept and underline dropped.
    QVERIFY(!font.underline());
    // An answer without a font must leave the earlier choice in place, so the size is still 18
    // afterwards.
    m_f->dialogs.fonts.enqueue(std::nullopt);
    m_f->bench.toolbarAction(QStringLiteral("字体"))->trigger();
    QCOMPARE(m_f->bench.editor()->document()->defaultFont().pointSize(), 18);
}

void TestEditorPanels::layoutButton()
{
    setEditor(g(u"  甲，乙\r\n\r\n丙"));
    control<QCheckBox>(QStringLiteral("空格选择框"))->setChecked(true);
    control<QLineEdit>(QStringLiteral("自动排版_空格框"))->setText(QStringLiteral("2"));
    control<QCheckBox>(QStringLiteral("分段框"))->setChecked(true);
    QCOMPARE(control<QLineEdit>(QStringLiteral("排版框1"))->text(), QStringLiteral("，"));
    click(QStringLiteral("一键排版按钮"));
    // Two breaks are put in front and the empty line is gone. The comma ends a line, and each line
    // gets two spaces; the first, which had two already, does not end up with four.
    QCOMPARE(editorText(), g(u"\r\n\r\n  甲，\r\n  乙\r\n  丙"));
    m_f->bench.editor()->undo();
    QCOMPARE(editorText(), g(u"  甲，乙\r\n\r\n丙"));
}

void TestEditorPanels::layoutKeepsClosingMarks()
{
    setEditor(g(u"他说：“走。”她笑了。。好"));
    control<QCheckBox>(QStringLiteral("分段框"))->setChecked(true);
    control<QLineEdit>(QStringLiteral("排版框1"))->setText(QStringLiteral("。"));
    click(QStringLiteral("一键排版按钮"));
    // The break waits for the closing quotation mark instead of splitting it from its full stop,
    // and two full stops in a row cause one break after the second, not one after each.
    QCOMPARE(decode(editorText()), QStringLiteral("\r\n\r\n他说：“走。”\r\n她笑了。。\r\n好"));
}

void TestEditorPanels::enterAddsBreaksAndIndent_data()
{
    QTest::addColumn<bool>("indentOn");
    QTest::addColumn<QString>("indent");
    QTest::addColumn<bool>("breaksOn");
    QTest::addColumn<QString>("breaks");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("off: only the Enter") << false << QStringLiteral("4") << false << QStringLiteral("1") << g(u"甲\r\n乙");
    // A width of 1 adds no space even with the box ticked, unlike 2 in the next row, which adds
    // two.
    QTest::newRow("indent 1: nothing more") << true << QStringLiteral("1") << false << QStringLiteral("1") << g(u"甲\r\n乙");
    QTest::newRow("indent 2") << true << QStringLiteral("2") << false << QStringLiteral("1") << g(u"甲\r\n  乙");
    // The number counts breaks beyond the one Enter makes itself, so 1 gives two in total.
    QTest::newRow("breaks 1") << false << QStringLiteral("2") << true << QStringLiteral("1") << g(u"甲\r\n\r\n乙");
    // The breaks come first and the indent last, so the spaces stand on the line where typing goes
    // on and not on the empty one.
    QTest::newRow("both") << true << QStringLiteral("4") << true << QStringLiteral("1") << g(u"甲\r\n\r\n    乙");
}

void TestEditorPanels::enterAddsBreaksAndIndent()
{
    QFETCH(bool, indentOn);
    QFETCH(QString, indent);
    QFETCH(bool, breaksOn);
    QFETCH(QString, breaks);
    QFETCH(QByteArray, after);
    control<QCheckBox>(QStringLiteral("空格选择框"))->setChecked(indentOn);
    control<QLineEdit>(QStringLiteral("自动排版_空格框"))->setText(indent);
    control<QCheckBox>(QStringLiteral("换行选择框"))->setChecked(breaksOn);
    control<QLineEdit>(QStringLiteral("自动排版_换行框"))->setText(breaks);
    QTextEdit *editor = m_f->bench.editor();
    editor->setFocus();
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("甲"), Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("乙"), Qt::NoModifier);
    QCOMPARE(editorText(), after);
}

QTEST_MAIN(TestEditorPanels)
#include "tst_editorpanels.moc"
