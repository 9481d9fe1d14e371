// The typing monitor inside the real main window: the panel, the three
// modes, the status bar, the writing task, "存", the clicks on the box, the
// input method, and the backup and automatic save it drives.

#include "shell/ui/mainwindow.h"

#include "assist/scrambler.h"

#include "common/ui/editorops.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/changesteps.h"
#include "common/ui/seams/typingfollowers.h"
#include "common/ui/seams/currentdocument.h"
#include "common/ui/seams/fieldannotations.h"
#include "common/ui/seams/statusfields.h"

#include "gbkliteral.h"
#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using namespace wensi;

namespace {

using test::g;

struct Fixture
{
    // With showMonitor false the panel stays hidden, so a test can look at the state before the
    // toolbar button is used.
    explicit Fixture(bool showMonitor = true)
        : dir(test::TestRunDir::BundledData)
        , window(dir.runDir(), dialogs)
    {
        window.show();
        if (showMonitor)
            window.toolbarAction(QStringLiteral("监控"))->trigger();
        window.editor()->setFocus();
    }
    // Ends the program when no control of that type and name exists, so callers use the result
    // without a null check.
    template<typename T = QWidget>
    T *child(const char16_t *name)
    {
        auto *found = window.findChild<T *>(QString::fromUtf16(name));
        if (!found)
            qFatal("no control %s", qPrintable(QString::fromUtf16(name)));
        return found;
    }
    // Sends one key event per character, so a string of n characters runs n passes: "天下" is looked
    // up first as it stands after 天 and then after 下. The code is Key_unknown because the text of
    // the event carries the character.
    void type(const QString &s)
    {
        for (const QChar c : s)
            QTest::sendKeyEvent(QTest::Click, window.editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QString field(StatusField f) { return window.service<StatusFields>()->field(f); }
    QPlainTextEdit *box() { return child<QPlainTextEdit>(u"监控框"); }
    QString label() { return child<QLabel>(u"监控类标签")->text(); }
    // The box holds "\n" between lines while library files hold "\r\n". Converting here lets tests
    // compare the box with the GBK text they planted.
    Gbk boxText() { return editorops::fromEditorText(box()->toPlainText()); }
    // A library file as "存" would write it.
    void putLibrary(const char16_t *relative, const char16_t *text)
    {
        // QVERIFY returns from this helper only: a failed write is recorded as a failure, but the
        // calling test runs on.
        QVERIFY(dir.put(g(relative), assist::encipher(g(text), assist::defaultScrambleKey(assist::ScrambleKey::Library))));
    }
    // Clicks line i of the monitor box, as the author would.
    void clickBoxLine(int i)
    {
        // Lines count from 0. The cursor rectangle is in viewport coordinates, which is why the
        // click goes to the viewport. It lies at the start of the line, so an empty line can be
        // hit as well.
        const QTextBlock block = box()->document()->findBlockByNumber(i);
        QTextCursor c(block);
        const QPoint at = box()->cursorRect(c).center() + QPoint(2, 0);
        QTest::mouseClick(box()->viewport(), Qt::LeftButton, {}, at);
    }

    // Declaration order matters: the window is built from the other two, so it has to be
    // constructed last and destroyed first.
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

// Keeps the captions the window asks to have annotated, in the order of the clicks, instead of
// showing them.
struct KeptAnnotations : FieldAnnotations
{
    QList<Gbk> shown;
    void showAnnotationFor(const Gbk &caption) override { shown.append(caption); }
    void hideEnlargedPicture() override {}
};

// Each step of the pass, as a stand-in sees the window when it is called.
struct PassRecorder : ContinuationFollower, CollectionFollower, ChangeBackup, ChangeSaving
{
    // Has to be set before the recorder is provided, since seen() reads the window through it.
    Fixture *f = nullptr;
    QStringList steps;
    // Label, monitor field, line count, task and number of dialogs so far, joined by "|". An
    // untouched window with task 1 gives "|||1|0"; after one 天 has run the task out it gives "天|天
    // tian|1|0|1".
    QString seen()
    {
        return f->label() + u'|' + f->field(StatusField::Monitor) + u'|' + f->field(StatusField::LineCount) + u'|'
               + f->field(StatusField::Task) + u'|' + QString::number(f->dialogs.shown.size());
    }
    void followTyping(const Gbk &preceding) override { steps << QStringLiteral("follow ") + decode(preceding) + u' ' + seen(); }
    void setMonitorDriven(bool) override {}
    void backUp() override { steps << QStringLiteral("backup ") + seen(); }
    void textChanged() override { steps << QStringLiteral("save ") + seen(); }
};

// PassRecorder answers both follower interfaces with a single followTyping, so its entries alone
// would not tell which one was called. This forwarder stands in for the continuation and writes a
// marker before passing the call on.
struct ContinuationStep : ContinuationFollower
{
    PassRecorder *r;
    void followTyping(const Gbk &p) override { r->steps << QStringLiteral("continuation:"); r->followTyping(p); }
};

} // namespace

class TestMonitorWindow : public QObject
{
    Q_OBJECT
private slots:
    void panelStartsAsItShould();
    void passRunsItsStepsInOrder();
    void bundledLibrariesAnswerAtFirstStart();
    void modeLooksUp_data();
    void modeLooksUp();
    void readingTheKeyLeavesTheEditorAlone();
    void hiddenPanelKeepsItsBox();
    void captionModeAndItsButton();
    void statusFields();
    void writingTask();
    void saveButton_data();
    void saveButton();
    void failedSaveSaysSo();
    void clickOnALine();
    void popupPastesIntoTheBox();
    void preeditDoesNotRunThePass();
    void inputMethodEventsRunOnePassPerCommit();
    void captionModeWithNothingBeforeTheCaret();
    void backupAndAutomaticSaveOncePerChange();
};

// The fixture leaves the monitor hidden here, so the first check sees the window as it starts.
void TestMonitorWindow::panelStartsAsItShould()
{
    Fixture f(false);
    QWidget *panel = f.window.frame(QStringLiteral("监控外形框"));
    QVERIFY(!panel->isVisible());
    f.window.toolbarAction(QStringLiteral("监控"))->trigger();
    QVERIFY(panel->isVisible());
    auto *length = f.child<QComboBox>(u"监控字数框");
    QCOMPARE(length->count(), 20);
    QCOMPARE(length->itemText(0), QStringLiteral("1"));
    QCOMPARE(length->itemText(19), QStringLiteral("20"));
    QCOMPARE(length->currentText(), QStringLiteral("1"));
    const std::pair<const char16_t *, const char16_t *> captions[] = {
        {u"单选监框", u"监"}, {u"单选成框", u"成"}, {u"段选框", u"段"}};
    for (const auto &[name, caption] : captions)
        QCOMPARE(f.child<QRadioButton>(name)->text(), QString::fromUtf16(caption));
    QVERIFY(f.child<QRadioButton>(u"单选监框")->isChecked());
    QVERIFY(!f.child<QRadioButton>(u"单选成框")->isChecked());
    QVERIFY(!f.child<QRadioButton>(u"段选框")->isChecked());
    QCOMPARE(f.child<QCheckBox>(u"插入选择框")->text(), QStringLiteral("插"));
    QVERIFY(!f.child<QCheckBox>(u"插入选择框")->isChecked());
    QCOMPARE(f.child<QPushButton>(u"监控内容保存按钮")->text(), QStringLiteral("存"));
    QCOMPARE(f.label(), QString());
    QCOMPARE(f.box()->toPlainText(), QString());
    // Every control inside the panel, the box fitted by the shell.
    for (QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(panel->rect().contains(w->geometry()), qPrintable(w->objectName()));
    // The box starts at x 30 and y 25 and ends six pixels short of the right and bottom edges: in
    // a panel 200 wide it is 164 wide and reaches x 194.
    QCOMPARE(f.box()->geometry(), QRect(30, 25, panel->width() - 36, panel->height() - 31));
    // One mode at a time.
    f.child<QRadioButton>(u"单选成框")->click();
    QVERIFY(!f.child<QRadioButton>(u"单选监框")->isChecked());

    // The writing task under the toolbar button 任务.
    QWidget *taskFrame = f.window.frame(QStringLiteral("任务图片框"));
    QVERIFY(!taskFrame->isVisible());
    f.window.toolbarAction(QStringLiteral("任务"))->trigger();
    QVERIFY(taskFrame->isVisible());
    QVERIFY(taskFrame->isAncestorOf(f.child<QLineEdit>(u"任务框")));
    QVERIFY(f.dialogs.shown.isEmpty());
}

// The recorder takes the place of the followers, the backup and the save, and notes the window's
// state at each call. The order of the steps is therefore checked through what was already updated
// at that moment, not only through the order of the calls.
void TestMonitorWindow::passRunsItsStepsInOrder()
{
    Fixture f;
    PassRecorder r;
    r.f = &f;
    ContinuationStep continuation;
    continuation.r = &r;
    f.window.provide<ContinuationFollower>(&continuation);
    f.window.provide<CollectionFollower>(&r);
    f.window.provide<ChangeBackup>(&r);
    f.window.provide<ChangeSaving>(&r);
    // A task of 1 runs out on the first character, so the message has to appear within this single
    // pass.
    f.child<QLineEdit>(u"任务框")->setText(QStringLiteral("1"));
    f.type(QStringLiteral("天"));
    // The continuation sees the old label and fields, the collection the new
    // monitor key and field but the old line count; the backup and the save
    // come last, after the task has run out and said so.
    QCOMPARE(r.steps, (QStringList{QStringLiteral("continuation:"), QStringLiteral("follow 天 |||1|0"),
                                   QStringLiteral("follow 天 天|天 tian||1|0"), QStringLiteral("backup 天|天 tian|1|0|1"),
                                   QStringLiteral("save 天|天 tian|1|0|1")}));
    // The recorders are destroyed before the fixture, so the window must let go of them here or it
    // would keep pointers to dead objects.
    f.window.provide<ContinuationFollower>(nullptr);
    f.window.provide<CollectionFollower>(nullptr);
    f.window.provide<ChangeBackup>(nullptr);
    f.window.provide<ChangeSaving>(nullptr);
}

// Plants no library files, so the answers come from the bundled ones, in 监 mode with one and two
// characters and then in 成 mode.
void TestMonitorWindow::bundledLibrariesAnswerAtFirstStart()
{
    Fixture f;
    f.type(QStringLiteral("天"));
    QCOMPARE(f.boxText(), g(u"天空\r\n天下\r\n天色渐暗"));
    f.child<QComboBox>(u"监控字数框")->setCurrentText(QStringLiteral("2"));
    // The text is now 天天下, and with length 2 the key is its last two characters, 天下.
    f.type(QStringLiteral("天下"));
    QCOMPARE(f.boxText(), g(u"天下无双\r\n天下太平\r\n天下大势"));
    f.child<QRadioButton>(u"单选成框")->click();
    // The length is still 2, but 成 mode looks up the last character alone, so the key is 心 and not
    // 下心.
    f.type(QStringLiteral("心"));
    QCOMPARE(f.boxText(), g(u"心花怒放\r\n心平气和\r\n心照不宣"));
}

// Each row gives a mode, a key length and the typed text, then the label and the box expected
// after the last character. The same character 天 has different content under jian and cheng, so
// the box also shows which folder was read. In the last row the literal is split after \xec
// because a hex escape would otherwise take the "a" as another digit.
void TestMonitorWindow::modeLooksUp_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("box");
    // Ends with a line break on purpose: the box must give it back, not only the lines before it.
    const Gbk three = g(u"天下无双\r\n天下无敌\r\n");
    QTest::newRow("监, key length 3: 天下无.t") << QStringLiteral("单选监框") << QStringLiteral("3") << QStringLiteral("天下无")
                                            << QStringLiteral("天下无") << three;
    // With three characters before the caret, length 5 gives a key of three, so the same file
    // answers as in the row above.
    QTest::newRow("监, key longer than the text") << QStringLiteral("单选监框") << QStringLiteral("5") << QStringLiteral("天下无")
                                                 << QStringLiteral("天下无") << three;
    QTest::newRow("监, key length 1") << QStringLiteral("单选监框") << QStringLiteral("1") << QStringLiteral("一天")
                                     << QStringLiteral("天") << g(u"天空");
    // Length 2 cuts 天下无 to 下无. The box must end up empty, not keep what it held before.
    QTest::newRow("监, no file for the key") << QStringLiteral("单选监框") << QStringLiteral("2") << QStringLiteral("天下无")
                                            << QStringLiteral("下无") << QByteArray();
    // Length 3 has no effect in this mode: the key is 天, not 无天.
    QTest::newRow("成: the last character") << QStringLiteral("单选成框") << QStringLiteral("3") << QStringLiteral("无天")
                                          << QStringLiteral("天") << g(u"天衣无缝\r\n天长地久");
    // A single-byte last character: the key is the second byte of 天 and
    // "a", which names no library file.
    QTest::newRow("成: single-byte tail finds nothing") << QStringLiteral("单选成框") << QStringLiteral("1") << QStringLiteral("天a")
                                                     << decode(QByteArray("\xec" "a")) << QByteArray();
}

// Plants the same three files for every row and checks only the state after the last character;
// the passes for the earlier characters are not looked at.
void TestMonitorWindow::modeLooksUp()
{
    QFETCH(QString, mode);
    QFETCH(QString, length);
    QFETCH(QString, typed);
    QFETCH(QString, label);
    QFETCH(QByteArray, box);
    Fixture f;
    f.putLibrary(u"\\db\\jian\\天下无.t", u"天下无双\r\n天下无敌\r\n");
    f.putLibrary(u"\\db\\jian\\天.t", u"天空");
    f.putLibrary(u"\\db\\cheng\\天.t", u"天衣无缝\r\n天长地久");
    // utf16() is null-terminated and points into mode, which lives to the end of the test, so the
    // cast pointer can serve as the name.
    f.child<QRadioButton>(reinterpret_cast<const char16_t *>(mode.utf16()))->click();
    f.child<QComboBox>(u"监控字数框")->setCurrentText(length);
    // Old text in the box shows that the pass replaces it, also in the rows that expect an empty
    // box.
    f.box()->setPlainText(QStringLiteral("旧的内容"));
    f.type(typed);
    QCOMPARE(f.label(), label);
    QCOMPARE(f.boxText(), box);
    QVERIFY(f.dialogs.shown.isEmpty());
}

// The key is read from the text before the caret, and reading it must not move the author's caret
// or selection. The spies on the editor's signals prove this, since a cursor moved and put back
// would still be counted.
void TestMonitorWindow::readingTheKeyLeavesTheEditorAlone()
{
    Fixture f;
    f.putLibrary(u"\\db\\jian\\乙.t", u"乙方");
    QTextEdit *editor = f.window.editor();
    editor->setPlainText(QStringLiteral("甲乙丙"));
    QSignalSpy changes(editor, &QTextEdit::textChanged);
    QSignalSpy selections(editor, &QTextEdit::selectionChanged);
    QSignalSpy cursorMoves(editor, &QTextEdit::cursorPositionChanged);
    // Select 乙, then change the text elsewhere through the document: the
    // pass runs, and the author's selection is where it was.
    QTextCursor selection(editor->document());
    // Positions 1 to 2 enclose 乙 in 甲乙丙. The caret ends at 2, so the character before it is 乙.
    selection.setPosition(1);
    selection.setPosition(2, QTextCursor::KeepAnchor);
    editor->setTextCursor(selection);
    // Placing the selection emits these signals itself, so the counts start again from here.
    selections.clear();
    cursorMoves.clear();
    changes.clear();
    // A second cursor on the same document changes the text without touching the editor's own
    // cursor. The text becomes 甲乙丙丁, yet the key stays 乙, because it is taken at the caret and not
    // at the place of the change.
    QTextCursor elsewhere(editor->document());
    elsewhere.movePosition(QTextCursor::End);
    elsewhere.insertText(QStringLiteral("丁"));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(f.label(), QStringLiteral("乙"));
    QCOMPARE(f.boxText(), g(u"乙方"));
    QCOMPARE(editor->textCursor().anchor(), 1);
    QCOMPARE(editor->textCursor().position(), 2);
    QCOMPARE(selections.size(), 0);
    QCOMPARE(cursorMoves.size(), 0);

    // Twenty positions at most, paragraph ends counting one and read as
    // "\r\n"; with the caret at 0 every key is empty.
    f.child<QComboBox>(u"监控字数框")->setCurrentText(QStringLiteral("20"));
    editor->setPlainText(QStringLiteral("一二三四五六七八九十\n一二三四五六七八九十甲"));
    editor->moveCursor(QTextCursor::End);
    // Ten characters, one paragraph end and twelve characters make 23 positions. The last 20 are
    // kept, so 一二三 drops out of the key.
    f.type(QStringLiteral("乙"));
    QCOMPARE(f.label(), QStringLiteral("四五六七八九十\r\n一二三四五六七八九十甲乙"));
    editor->moveCursor(QTextCursor::Start);
    f.box()->setPlainText(QStringLiteral("旧"));
    editor->textCursor().insertText(QString()); // no change, no pass
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("旧"));
    QTextCursor(editor->document()).insertText(QStringLiteral("x"));
    // The new x lies after the caret at 0? It went in at 0 and the caret moved past it.
    QCOMPARE(editor->textCursor().position(), 1);
    // The length is still 20, but only one character lies before the caret, so the key is just
    // that one.
    QCOMPARE(f.label(), QStringLiteral("x"));
}

// While the panel is hidden, neither the box nor the label may change, so text the author left in
// the box is still there when the panel is opened again.
void TestMonitorWindow::hiddenPanelKeepsItsBox()
{
    Fixture f(false);
    f.putLibrary(u"\\db\\jian\\天.t", u"天空");
    f.box()->setPlainText(QStringLiteral("留着"));
    f.type(QStringLiteral("天"));
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("留着"));
    QCOMPARE(f.label(), QString());
    // The rest of the pass runs all the same.
    QCOMPARE(f.field(StatusField::Monitor), QStringLiteral("天 tian"));
    // Showing the panel is enough to bring the lookup back: the next 天 fills the box from the
    // planted file.
    f.window.toolbarAction(QStringLiteral("监控"))->trigger();
    f.type(QStringLiteral("天"));
    QCOMPARE(f.boxText(), g(u"天空"));
}

// In 段 mode the box lists the captions of the chosen library that contain the key. The test gets
// the full list by clicking the button while the key is empty, filters it itself and compares the
// result with the box. Typing replaces the list in the box, while another click on the button
// appends to it.
void TestMonitorWindow::captionModeAndItsButton()
{
    Fixture f;
    auto *list = f.child<QListWidget>(u"字段库列表框");
    const auto items = list->findItems(QStringLiteral("人物描写"), Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    // The page has to be showing before the click, which is aimed at the drawn rectangle of the
    // item.
    f.window.service<AuxiliaryPanel>()->showPage(AuxiliaryPanel::FieldLibrary);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    auto *importBox = f.child<QPlainTextEdit>(u"导入用编辑框");
    // Old content of the import box, which the full list must replace; the check below looks for
    // it.
    importBox->setPlainText(QStringLiteral("云端字段包"));
    f.child<QRadioButton>(u"段选框")->click(); // key still empty: every caption
    const Gbk all = editorops::fromEditorText(importBox->toPlainText());
    QVERIFY(all.contains(g(u"人物外貌")));
    QVERIFY(!all.contains(g(u"云端字段包")));

    f.type(QStringLiteral("笑"));
    QCOMPARE(f.label(), QStringLiteral("笑"));
    const Gbk found = f.boxText();
    // Without this check an empty box would match an empty expectation and the comparison would
    // prove nothing.
    QVERIFY(!found.isEmpty());
    Gbk expected;
    // Splitting the bytes at "\n" cannot cut a character in two, since the second byte of a GBK
    // pair is 0x40 or higher. The search for 笑 is done on decoded text, because in raw bytes the
    // end of one character and the start of the next could look like a match.
    for (const Gbk &line : all.split('\n')) {
        const Gbk caption = line.endsWith('\r') ? line.chopped(1) : line;
        if (decode(caption).contains(u'笑'))
            expected += caption + "\r\n";
    }
    QCOMPARE(found, expected);
    // The button appends the same list again.
    f.child<QRadioButton>(u"段选框")->click();
    QCOMPARE(f.boxText(), expected + expected);
}

// Follows the fields through counting off, on and off again, with the caret at the end and then in
// the first line.
void TestMonitorWindow::statusFields()
{
    Fixture f;
    QCOMPARE(f.field(StatusField::CharacterCount), QStringLiteral("关闭"));
    // The monitor field is the last two bytes, a space and the reading. For " a" there is no
    // reading, so the field ends in the bare space, as it does for "，" further down.
    f.type(QStringLiteral("天 a"));
    // The last character is the last two bytes, whatever they are.
    QCOMPARE(f.field(StatusField::Monitor), QStringLiteral(" a "));
    QCOMPARE(f.field(StatusField::CharacterCount), QStringLiteral("关闭"));
    // Counting on: a click on the pair empties the field, the next change counts.
    QTest::mouseClick(f.child<QLabel>(u"字数字段"), Qt::LeftButton);
    QCOMPARE(f.field(StatusField::CharacterCount), QString());
    // Return adds a paragraph end, which counts as "\r\n" in the text and makes a second line.
    QTest::keyClick(f.window.editor(), Qt::Key_Return);
    f.type(QStringLiteral("绿，"));
    QCOMPARE(f.field(StatusField::Monitor), QStringLiteral("， "));
    // 天 a \r\n 绿 ，: the space and the CR do not count, the LF does.
    QCOMPARE(f.field(StatusField::CharacterCount), QStringLiteral("5"));
    QCOMPARE(f.field(StatusField::LineCount), QStringLiteral("2"));
    QCOMPARE(f.field(StatusField::CurrentLine), QStringLiteral("2"));
    // The character goes in at the very start, so the fields must follow the caret: the monitor
    // shows 绿 and the current line is 1, while the count covers the whole text and rises from 5 to
    // 6.
    f.window.editor()->moveCursor(QTextCursor::Start);
    f.type(QStringLiteral("绿"));
    QCOMPARE(f.field(StatusField::Monitor), QStringLiteral("绿 lu"));
    QCOMPARE(f.field(StatusField::CharacterCount), QStringLiteral("6"));
    QCOMPARE(f.field(StatusField::CurrentLine), QStringLiteral("1"));
    // Off again: the field stays "关闭".
    QTest::mouseClick(f.child<QLabel>(u"字数字段"), Qt::LeftButton);
    f.type(QStringLiteral("天"));
    QCOMPARE(f.field(StatusField::CharacterCount), QStringLiteral("关闭"));
}

// The number in the task box reaches the status field at once, and each pass takes one off until
// it is 0.
void TestMonitorWindow::writingTask()
{
    Fixture f;
    f.window.toolbarAction(QStringLiteral("任务"))->trigger();
    auto *task = f.child<QLineEdit>(u"任务框");
    task->setText(QStringLiteral("2"));
    QCOMPARE(f.field(StatusField::Task), QStringLiteral("2"));
    f.type(QStringLiteral("天"));
    QCOMPARE(f.field(StatusField::Task), QStringLiteral("1"));
    QVERIFY(f.dialogs.shown.isEmpty());
    // The step from 1 to 0 is the one that brings the message.
    f.type(QStringLiteral("下"));
    QCOMPARE(f.field(StatusField::Task), QStringLiteral("0"));
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("信息：|任务完成！")});
    // Two more passes at 0 neither go below it nor repeat the message.
    f.type(QStringLiteral("无双"));
    QCOMPARE(f.field(StatusField::Task), QStringLiteral("0"));
    QCOMPARE(f.dialogs.shown.size(), 1);
    // Text that is no number is copied and left alone.
    task->setText(QStringLiteral("五十"));
    f.type(QStringLiteral("天"));
    QCOMPARE(f.field(StatusField::Task), QStringLiteral("五十"));
    QCOMPARE(f.dialogs.shown.size(), 1);
}

namespace {

// Every library file by its path below the run directory, with its bytes.
QMap<QString, QByteArray> libraryFiles(const test::TestRunDir &dir)
{
    // The keys have the form "/db/jian/天.t", the same as the file column of saveButton_data. Only
    // plain files are listed, and the bytes are kept as stored, still enciphered.
    QMap<QString, QByteArray> files;
    for (const char *folder : {"/db/jian", "/db/cheng"}) {
        const QDir d(dir.root() + QString::fromLatin1(folder));
        for (const QString &name : d.entryList(QDir::Files))
            files.insert(QString::fromLatin1(folder) + u'/' + name, dir.get(encode(QString::fromLatin1(folder) + u'/' + name)));
    }
    return files;
}

} // namespace

// The file column names the one library file that may change; empty means that none may. The last
// two rows write nothing and still expect the message of a finished save.
void TestMonitorWindow::saveButton_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("file"); // the one file written, or empty
    QTest::addColumn<QString>("message");
    const QString saved = QStringLiteral("信息：|保存结束！");
    QTest::newRow("监 writes the key's file") << QStringLiteral("单选监框") << QStringLiteral("天下无双\n天下太平")
                                            << QStringLiteral("/db/jian/天.t") << saved;
    QTest::newRow("成 after typing 天 writes 天.t") << QStringLiteral("单选成框") << QStringLiteral("天衣无缝")
                                               << QStringLiteral("/db/cheng/天.t") << saved;
    QTest::newRow("段 writes nothing") << QStringLiteral("段选框") << QStringLiteral("天") << QString() << saved;
    QTest::newRow("empty box keeps the old file") << QStringLiteral("单选监框") << QString() << QString() << saved;
}

// Compares all library files before and after the click, so a write to a wrong folder or under a
// wrong key shows up as well as a missing one.
void TestMonitorWindow::saveButton()
{
    QFETCH(QString, mode);
    QFETCH(QString, boxText);
    QFETCH(QString, file);
    QFETCH(QString, message);
    Fixture f;
    f.putLibrary(u"\\db\\jian\\天.t", u"旧的");
    f.putLibrary(u"\\db\\cheng\\天.t", u"旧的");
    f.child<QRadioButton>(reinterpret_cast<const char16_t *>(mode.utf16()))->click();
    f.type(QStringLiteral("天"));
    // The box is filled after typing, because the pass for 天 would replace its text.
    f.box()->setPlainText(boxText);
    f.dialogs.shown.clear();
    QMap<QString, QByteArray> expected = libraryFiles(f.dir);
    QTest::mouseClick(f.child<QPushButton>(u"监控内容保存按钮"), Qt::LeftButton);
    QCOMPARE(f.dialogs.messages(), QStringList{message});
    QMap<QString, QByteArray> after = libraryFiles(f.dir);
    if (!file.isEmpty()) {
        // The content is checked first by deciphering it. The stored bytes then go into the
        // expected map, so the comparison of the maps is left to show that no other file was
        // changed, added or lost.
        QCOMPARE(assist::decipher(after.value(file), assist::defaultScrambleKey(assist::ScrambleKey::Library)),
                 editorops::fromEditorText(boxText));
        expected.insert(file, after.value(file));
    }
    QCOMPARE(after, expected);
    if (!file.isEmpty()) {
        // What the monitor reads back on the next keystroke.
        f.type(QStringLiteral("天"));
        QCOMPARE(f.box()->toPlainText(), boxText);
    }
}

// Two ways to fail, a path that cannot be written and a key with a path in it. Both must end in
// the error message.
void TestMonitorWindow::failedSaveSaysSo()
{
    Fixture f;
    // A folder where the file should be: no write can replace it.
    QVERIFY(f.dir.makeFolder(g(u"\\db\\jian\\双.t")));
    f.type(QStringLiteral("双"));
    f.box()->setPlainText(QStringLiteral("天空"));
    QTest::mouseClick(f.child<QPushButton>(u"监控内容保存按钮"), Qt::LeftButton);
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("错误|保存失败！")});
    // The failed save must also leave what stood in its way untouched.
    QVERIFY(QFileInfo(f.dir.path(g(u"\\db\\jian\\双.t"))).isDir());
    // A key that would leave its folder writes nowhere.
    f.dialogs.shown.clear();
    f.window.editor()->clear();
    f.type(QStringLiteral("../"));
    // Length 2 covers four bytes, which is two Chinese characters or, as here, four single-byte
    // ones, so the key is the whole "../x".
    f.child<QComboBox>(u"监控字数框")->setCurrentText(QStringLiteral("2"));
    f.type(QStringLiteral("x"));
    QCOMPARE(f.label(), QStringLiteral("../x"));
    QTest::mouseClick(f.child<QPushButton>(u"监控内容保存按钮"), Qt::LeftButton);
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("错误|保存失败！")});
    // From \db\jian the key "../x" would lead to \db\x.t; the check after it covers one folder
    // higher.
    QVERIFY(!QFile::exists(f.dir.path("\\db\\x.t")));
    QVERIFY(!QFile::exists(f.dir.path("\\x.t")));
}

// A click on a line has two separate effects: with 插 checked the line is inserted into the text,
// and with the annotation page showing its caption is passed on. Each is tested with the other
// switched off.
void TestMonitorWindow::clickOnALine()
{
    Fixture f;
    KeptAnnotations annotations;
    f.window.provide<FieldAnnotations>(&annotations);
    f.type(QStringLiteral("甲"));
    f.box()->setPlainText(QStringLiteral("天下无双\n\n末行"));
    // Emptied first, so that the text found on the clipboard later can only come from the click.
    QApplication::clipboard()->clear();

    // Without 插 and with the annotation page hidden, a click does nothing.
    f.clickBoxLine(0);
    QCOMPARE(editorops::text(f.window.editor()), g(u"甲"));
    QVERIFY(annotations.shown.isEmpty());

    f.child<QCheckBox>(u"插入选择框")->click();
    f.clickBoxLine(0);
    // The line goes in at the caret together with its line break, "\r\n" in the text and "\n" on
    // the clipboard.
    QCOMPARE(editorops::text(f.window.editor()), g(u"甲天下无双\r\n"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("天下无双\n"));
    // The insertion is a change of the text, which filled the box anew.
    QCOMPARE(f.box()->toPlainText(), QString());
    // An empty line brings only its line break.
    f.box()->setPlainText(QStringLiteral("天下无双\n\n末行"));
    // The box had to be filled again first, since the insertion before it had emptied it.
    f.clickBoxLine(1);
    QCOMPARE(editorops::text(f.window.editor()), g(u"甲天下无双\r\n\r\n"));

    // With the page 注释 showing, the caption goes to the annotations, without
    // its line break; the last line has none to lose.
    f.child<QCheckBox>(u"插入选择框")->click();
    f.window.service<AuxiliaryPanel>()->showPage(AuxiliaryPanel::Annotations);
    f.box()->setPlainText(QStringLiteral("天下无双\n末行"));
    f.clickBoxLine(0);
    f.clickBoxLine(1);
    QCOMPARE(annotations.shown, (QList<Gbk>{g(u"天下无双"), g(u"末行")}));
    // Withdrawn while annotations still exists, because the window is destroyed after it.
    f.window.provide<FieldAnnotations>(nullptr);
}

// The pasted text goes in at the caret of the box, not where the right button was pressed.
void TestMonitorWindow::popupPastesIntoTheBox()
{
    Fixture f;
    QMenu *popup = f.window.menu(QStringLiteral("监控框右键"));
    QVERIFY(popup);
    QCOMPARE(popup->actions().size(), 1);
    QCOMPARE(popup->actions().first()->text(), QStringLiteral("粘贴内容到这里"));
    f.box()->setPlainText(QStringLiteral("甲乙"));
    QTextCursor c = f.box()->textCursor();
    // Between 甲 and 乙, so the expected text 甲天下乙 differs from pasting at either end.
    c.setPosition(1);
    f.box()->setTextCursor(c);
    QApplication::clipboard()->setText(QStringLiteral("天下"));
    // The popup is awaited after the press, and its action is then triggered directly instead of
    // being clicked.
    QTest::mousePress(f.box()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QTRY_VERIFY(popup->isVisible());
    popup->actions().first()->trigger();
    popup->close();
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("甲天下乙"));
}

// Text still being composed by the input method is not part of the document, so it must not be
// looked up or counted. Only the commit is a change.
void TestMonitorWindow::preeditDoesNotRunThePass()
{
    Fixture f;
    f.putLibrary(u"\\db\\jian\\天.t", u"天空");
    QTextEdit *editor = f.window.editor();
    f.type(QStringLiteral("甲"));
    QCOMPARE(f.label(), QStringLiteral("甲"));
    // The writing task counts every pass.
    f.child<QLineEdit>(u"任务框")->setText(QStringLiteral("9"));

    QInputMethodEvent composing(QStringLiteral("tian"), {});
    QApplication::sendEvent(editor, &composing);
    QInputMethodEvent more(QStringLiteral("tianx"), {});
    QApplication::sendEvent(editor, &more);
    QCOMPARE(f.field(StatusField::Task), QStringLiteral("9"));
    QCOMPARE(f.label(), QStringLiteral("甲"));

    QInputMethodEvent commit;
    // The commit carries 天 and no pre-edit. The task going from 9 to 8 shows that it ran exactly
    // one pass.
    commit.setCommitString(QStringLiteral("天"));
    QApplication::sendEvent(editor, &commit);
    QCOMPARE(editorops::text(editor), g(u"甲天"));
    QCOMPARE(f.field(StatusField::Task), QStringLiteral("8"));
    QCOMPARE(f.label(), QStringLiteral("天"));
    QCOMPARE(f.boxText(), g(u"天空"));
    QCOMPARE(f.field(StatusField::Monitor), QStringLiteral("天 tian"));
}

// Counts passes in two ways, by the task and by the numbered backup files, for a cancelled
// pre-edit and for a commit that comes together with the next pre-edit.
void TestMonitorWindow::inputMethodEventsRunOnePassPerCommit()
{
    Fixture f;
    f.putLibrary(u"\\db\\jian\\天.t", u"天空");
    QTextEdit *editor = f.window.editor();
    f.type(QStringLiteral("甲"));
    // The backup of 甲 is awaited so that it holds number 0 and the next change can only produce
    // number 1.
    QTRY_COMPARE(f.dir.get("\\db\\bei\\1\\0.txt"), g(u"甲"));
    f.child<QLineEdit>(u"任务框")->setText(QStringLiteral("9"));

    // A cancelled pre-edit changes no text: no pass, no count, no backup.
    QInputMethodEvent composing(QStringLiteral("tian"), {});
    QApplication::sendEvent(editor, &composing);
    // An event with neither pre-edit nor commit string ends the composition without inserting
    // anything.
    QInputMethodEvent cancel(QString(), {});
    QApplication::sendEvent(editor, &cancel);
    QCOMPARE(editorops::text(editor), g(u"甲"));
    QCOMPARE(f.field(StatusField::Task), QStringLiteral("9"));
    QCOMPARE(f.label(), QStringLiteral("甲"));

    // Committing one character while the next pre-edit starts: the pass
    // runs for the committed text, once.
    QInputMethodEvent again(QStringLiteral("tian"), {});
    QApplication::sendEvent(editor, &again);
    // The constructor takes the new pre-edit, and the commit string is set separately. The text
    // must read 甲天, without the "xia" that is still being composed.
    QInputMethodEvent commitAndCompose(QStringLiteral("xia"), {});
    commitAndCompose.setCommitString(QStringLiteral("天"));
    QApplication::sendEvent(editor, &commitAndCompose);
    QCOMPARE(editorops::text(editor), g(u"甲天"));
    QCOMPARE(f.field(StatusField::Task), QStringLiteral("8"));
    QCOMPARE(f.label(), QStringLiteral("天"));
    QCOMPARE(f.boxText(), g(u"天空"));
    QTRY_COMPARE(f.dir.get("\\db\\bei\\1\\1.txt"), g(u"甲天"));
    // A second pass for the same commit would have shown up as this file.
    QVERIFY(!QFile::exists(f.dir.path("\\db\\bei\\1\\2.txt")));
}

// In a pass an empty key empties the box, unlike the button, which answers an empty key with every
// caption.
void TestMonitorWindow::captionModeWithNothingBeforeTheCaret()
{
    Fixture f;
    auto *list = f.child<QListWidget>(u"字段库列表框");
    f.window.service<AuxiliaryPanel>()->showPage(AuxiliaryPanel::FieldLibrary);
    const auto items = list->findItems(QStringLiteral("人物描写"), Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    // setChecked emits no clicked signal, so the mode is chosen here without pressing the button
    // as captionModeAndItsButton does.
    f.child<QRadioButton>(u"段选框")->setChecked(true);
    f.window.editor()->setFocus();
    f.type(QStringLiteral("笑"));
    // Makes sure there is something to clear, or the empty box at the end would prove nothing.
    QVERIFY(!f.boxText().isEmpty());
    // Removing the only character is a change as well, so a pass runs with nothing before the
    // caret.
    QTest::keyClick(f.window.editor(), Qt::Key_Backspace);
    QCOMPARE(editorops::text(f.window.editor()), Gbk());
    QCOMPARE(f.label(), QString());
    QCOMPARE(f.boxText(), Gbk());
}

void TestMonitorWindow::backupAndAutomaticSaveOncePerChange()
{
    Fixture f;
    QVERIFY(f.child<QCheckBox>(u"自动备份激活框")->isChecked());
    f.child<QAbstractButton>(u"自动保存按钮")->setChecked(true);
    // The rotation is at folder 1 after the start: one backup per change.
    // Each is awaited before the next key, or the writer may skip the
    // older text for the newer one.
    f.type(QStringLiteral("天"));
    QTRY_COMPARE(f.dir.get("\\db\\bei\\1\\0.txt"), g(u"天"));
    f.type(QStringLiteral("下"));
    QTRY_COMPARE(f.dir.get("\\db\\bei\\1\\1.txt"), g(u"天下"));
    // After two backups in folder 1 the label reads 1-2, although the files are numbered from 0
    // and the newest is 1.txt.
    QCOMPARE(f.child<QLabel>(u"最近备份标签")->text(), QStringLiteral("1-2"));
    QTRY_COMPARE(f.dir.get(g(u"\\临时文件存储位\\临时文本.txt")), g(u"天下"));
    // The automatic save goes to the temporary file and does not count as saving the document: the
    // save button stays visible and the document still counts as changed.
    QVERIFY(f.child<QAbstractButton>(u"文本保存按钮")->isVisible());
    QVERIFY(f.window.service<CurrentDocument>()->changedSinceLoad());
    QVERIFY(!QFile::exists(f.dir.path("\\db\\bei\\1\\2.txt")));
}

QTEST_MAIN(TestMonitorWindow)
#include "tst_monitorwindow.moc"
