/*
 * Exercises the template panel through its widgets on a test workbench and checks what a user
 * would see and what lands on disk. The usual path is to open a pack through the TemplatePacks
 * service, choose a template or a setting in a list, click a button found by its object name, and
 * then read the output box, the progress bar, the recorded dialogs or the pack's files. A Fixture
 * built inside the test gives it its own run directory, so a saved setting does not leak into the
 * next test. The random generator is the one state shared between tests, and it is seeded again
 * before each of them. Widgets that are checked for visibility need the window shown first.
 */
#include "templates/ui/tagoptions.h"
#include "templates/ui/templatepanel.h"

#include "common/random.h"
#include "common/ui/seams/templatepacks.h"
#include "gbkliteral.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "testworkbench.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QTextEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

using namespace wensi;
using namespace wensi::templates;
using test::g;

namespace {

// Kept as GBK bytes because it serves both as the argument of openPack and as a piece of the file
// paths that are put together byte by byte below.
const Gbk kSample = g(u"示例武侠");

// The members are built from top to bottom: the bench takes the run directory and the dialogs, and
// the options and the panel take the bench. Destruction runs the other way, so the panel is gone
// before the bench it refers to. Keep this order when adding a member.
struct Fixture
{
    test::TestRunDir dir{test::TestRunDir::BundledData};
    test::ScriptedDialogs dialogs;
    test::TestWorkbench bench{dir.runDir(), dialogs};
    TagOptions options{bench};
    TemplatePanel panel{bench};

    // Finds a widget by object name and type. The names are UTF-16 literals, so they are converted
    // to QString here once instead of in each test.
    template<typename T>
    T *control(const char16_t *name) { return bench.control<T>(QString::fromUtf16(name)); }
    void click(const char16_t *name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    QString output() { return control<QPlainTextEdit>(u"集合模版生成")->toPlainText(); }
    // Makes the setting current in the list, which is what starts the editing of it. The match is
    // exact, so a longer name that contains this one is not taken. A failed QVERIFY leaves only
    // this helper: the test is marked as failed, but its next lines still run.
    void chooseSetting(const char16_t *name)
    {
        auto *settings = control<QListWidget>(u"设定框");
        const auto found = settings->findItems(QString::fromUtf16(name), Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        settings->setCurrentItem(found.first());
    }
};

} // namespace

class TestTemplatePanel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function. Seeding here gives a test the same draws
    // whether it runs alone or after the others.
    void init() { Random::instance().seed(3); }
    void openSamplePackAndGenerate();
    void progressPositions();
    void noTemplate();
    void categoriesKeptWithoutReload();
    void settingAsText();
    void settingAsChoice();
    void tickingAnEntryPicksIt();
    void saveBeforeChoosing();
    void settingsOfAnotherPack();
    void insertIntoTheChapter();
};

// Follows a whole run on the bundled pack: the lists fill, the first template is selected and
// loaded, and one click replaces the tags and spreads the result to the output box, the second box
// and the progress bar.
void TestTemplatePanel::openSamplePackAndGenerate()
{
    Fixture f;
    f.bench.window().show();
    auto *packs = f.bench.service<TemplatePacks>();
    QVERIFY(packs);
    packs->openPack(kSample);
    auto *list = f.control<QListWidget>(u"标签模板列表框");
    QCOMPARE(list->count(), 2);
    // Opening the pack selects a template by itself. The template box checked next is filled by
    // that selection, without a click.
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(!f.control<QPlainTextEdit>(u"拼凑标签模板框1")->toPlainText().isEmpty());
    QCOMPARE(f.control<QListWidget>(u"设定框")->count(), 2);
    // The row is looked up by name, so the test does not depend on the order in which the
    // templates are listed.
    list->setCurrentRow(list->row(list->findItems(QStringLiteral("客栈相遇"), Qt::MatchExactly).first()));

    f.click(u"生成内容按钮");
    const QString out = f.output();
    QVERIFY2(out.contains(QStringLiteral("走进了")), qPrintable(out));
    // These characters mark tags in a template. One of them left in the output would mean that a
    // tag was not replaced.
    for (const QChar c : {u'&', u'#', u'@', u'%', u'《', u'》'})
        QVERIFY2(!out.contains(c), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("角落里，说书人")));
    // The counter: 3, 7 or 12 for the day, the two guests one and two more.
    QRegularExpression counter(QStringLiteral("第(\\d+)天，已有客人(\\d+)位，加上客官正好(\\d+)位"));
    // The three captured numbers belong to one counter, so only their distance is fixed. If the
    // day drawn is 7, the guests must be 8 and 9.
    const auto m = counter.match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    QCOMPARE(m.captured(2).toInt(), m.captured(1).toInt() + 1);
    QCOMPARE(m.captured(3).toInt(), m.captured(1).toInt() + 2);
    QCOMPARE(f.control<QProgressBar>(u"集合模版进度条")->value(), 100);
    QCOMPARE(f.bench.shownPage(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());
    // The second box must hold exactly the text of this run, compared with the string read before
    // and not with a fresh draw.
    QCOMPARE(f.control<QPlainTextEdit>(u"拼凑临时框2")->toPlainText(), out);
}

// Records the steps of the progress bar during one run. Comparing the whole list checks the order
// as well as the end value, so a step that is left out or goes backwards fails the test.
void TestTemplatePanel::progressPositions()
{
    Fixture f;
    f.bench.service<TemplatePacks>()->openPack(kSample);
    QList<int> positions;
    // Connected after the pack is open, so that only the run itself is recorded. QProgressBar
    // emits valueChanged only when the value differs from the last one, so setting the same
    // position twice adds one entry.
    connect(f.control<QProgressBar>(u"集合模版进度条"), &QProgressBar::valueChanged, this,
            [&positions](int v) { positions.append(v); });
    f.click(u"生成内容按钮");
    QCOMPARE(positions, (QList<int>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

// Without a template the run stops at its first step: the bar has already moved to 1, the message
// appears and the text of the last run stays in the output box.
void TestTemplatePanel::noTemplate()
{
    Fixture f;
    f.control<QPlainTextEdit>(u"集合模版生成")->setPlainText(QStringLiteral("上次"));
    f.click(u"生成内容按钮");
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("提示信息|请选择模板！")});
    QCOMPARE(f.control<QProgressBar>(u"集合模版进度条")->value(), 1);
    QCOMPARE(f.output(), QStringLiteral("上次"));
    // A pack without templates gives the same message.
    QVERIFY(f.dir.makeFolder("\\moban\\m\\empty"));
    // The folder exists but holds no template file, so the pack opens and still leaves nothing to
    // generate from.
    f.bench.service<TemplatePacks>()->openPack("empty");
    f.click(u"生成内容按钮");
    // The dialogs keep what they have shown, so the count is one from the first click and one from
    // this one.
    QCOMPARE(f.dialogs.shown.size(), 2);
}

// Tells the two kinds of draw apart. With 随机框1 off, the category drawn once is kept from run to
// run while the tag is drawn again; with it on, the category varies too.
void TestTemplatePanel::categoriesKeptWithoutReload()
{
    Fixture f;
    // One category followed by one tag. The values are single digits, so the output has the
    // category at position 0 and the tag at position 1, for example "47".
    QVERIFY(f.dir.put("\\moban\\m\\p\\t.txt", "#c-#&a-&"));
    // The s line gives the number of values and the numbered lines are the values themselves, here
    // 1 to 9.
    QVERIFY(f.dir.put("\\moban\\m\\p\\fen\\#c-#.m", "[#c-#]\r\ns=9\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n5=5\r\n6=6\r\n7=7\r\n8=8\r\n9=9\r\n"));
    QVERIFY(f.dir.put("\\moban\\m\\p\\and\\&a-&.m", "[&a-&]\r\ns=9\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n5=5\r\n6=6\r\n7=7\r\n8=8\r\n9=9\r\n"));
    f.bench.service<TemplatePacks>()->openPack("p");
    // The box starts ticked, so one click switches it off. The next line guards that starting
    // state, without which the two halves of the test would change places.
    QTest::mouseClick(f.control<QCheckBox>(u"随机框1"), Qt::LeftButton);
    QVERIFY(!f.control<QCheckBox>(u"随机框1")->isChecked());
    QSet<QChar> categories;
    QSet<QChar> tags;
    // With nine values, thirty free draws that all agree are practically impossible, so a set of
    // size one shows that the category was held and not drawn.
    for (int i = 0; i < 30; ++i) {
        f.click(u"生成内容按钮");
        categories.insert(f.output().at(0));
        tags.insert(f.output().at(1));
    }
    QCOMPARE(categories.size(), 1);
    QVERIFY(tags.size() > 1);
    QTest::mouseClick(f.control<QCheckBox>(u"随机框1"), Qt::LeftButton);
    // The set still holds the category from the first half. One different draw is therefore enough
    // to bring its size above one.
    for (int i = 0; i < 30; ++i) {
        f.click(u"生成内容按钮");
        categories.insert(f.output().at(0));
    }
    QVERIFY(categories.size() > 1);
}

// A setting edited as text goes through a fixed cycle: choosing it opens the text box and locks
// the list of settings, and saving or restoring the defaults writes the file and unlocks the list
// again.
void TestTemplatePanel::settingAsText()
{
    Fixture f;
    f.bench.service<TemplatePacks>()->openPack(kSample);
    // isVisible is true only when the parents are shown as well, so both the window and the right
    // page have to be up before the checks.
    f.bench.window().show();
    f.bench.showPage(1);
    f.chooseSetting(u"主角");
    auto *text = f.control<QPlainTextEdit>(u"设定表内容框");
    QVERIFY(text->isVisible());
    QVERIFY(!f.control<QListWidget>(u"选择列表框")->isVisible());
    QCOMPARE(text->toPlainText(), QStringLiteral("萧峰\n令狐冲"));
    QCOMPARE(text->geometry(), QRect(119, 16, 108, 116));
    // The list is locked while a setting is open, which keeps the text in the box tied to the
    // setting it came from.
    QVERIFY(!f.control<QListWidget>(u"设定框")->isEnabled());

    // The line end after the name must not count as a second, empty value. The file is expected to
    // say s=1, not s=2.
    text->setPlainText(QStringLiteral("郭靖\n"));
    f.click(u"保存钮");
    QVERIFY(f.control<QListWidget>(u"设定框")->isEnabled());
    QVERIFY(!text->isEnabled());
    // The name of the setting file contains Chinese characters, so the path is joined from GBK
    // pieces. A QString in the middle would not fit the byte path.
    const Gbk saved = f.dir.get("\\moban\\m\\" + kSample + g(u"\\cause\\@01主角-@.m"));
    QVERIFY(saved.contains("s=1\r\n"));
    QVERIFY(saved.contains(g(u"1=郭靖")));
    // The next run draws the saved value.
    f.click(u"生成内容按钮");
    QVERIFY2(f.output().contains(QStringLiteral("郭靖")), qPrintable(f.output()));

    // Restore defaults: the five defaults, saved at once.
    f.control<QListWidget>(u"设定框")->setCurrentRow(-1);
    // The current row was cleared just before, because making the same item current again would be
    // no change and the list would send no signal.
    f.chooseSetting(u"主角");
    f.click(u"初始钮");
    QCOMPARE(text->toPlainText(), QStringLiteral("萧峰\n令狐冲\n郭靖\n杨过\n张无忌"));
    // The count in the file rises from 1 to 5 without a click on the save button, which shows that
    // restoring also saves.
    QVERIFY(f.dir.get("\\moban\\m\\" + kSample + g(u"\\cause\\@01主角-@.m")).contains(g(u"s=5\r\n")));
    QVERIFY(f.control<QListWidget>(u"设定框")->isEnabled());
    QVERIFY(f.dialogs.shown.isEmpty());
}

// A setting edited by choice shows a list with check boxes instead of the text box. Ticking an
// entry copies it to the edit line, and the save button of the choices makes it the value that
// later runs use.
void TestTemplatePanel::settingAsChoice()
{
    Fixture f;
    f.bench.service<TemplatePacks>()->openPack(kSample);
    f.bench.window().show();
    f.bench.showPage(1);
    f.chooseSetting(u"地点");
    auto *choices = f.control<QListWidget>(u"选择列表框");
    QVERIFY(choices->isVisible());
    QVERIFY(!f.control<QPlainTextEdit>(u"设定表内容框")->isVisible());
    QVERIFY(!f.control<QPushButton>(u"保存钮")->isVisible());
    QCOMPARE(choices->count(), 5);
    QCOMPARE(choices->geometry(), QRect(116, 40, 108, 105));
    QCOMPARE(f.control<QPushButton>(u"选择保存钮")->geometry(), QRect(116, 150, 80, 20));
    QListWidgetItem *inn = choices->item(4);
    QCOMPARE(inn->text(), QStringLiteral("醉仙居"));
    choices->setCurrentItem(inn);
    QVERIFY(f.control<QLineEdit>(u"被选中编辑框")->text() != QStringLiteral("醉仙居")); // not ticked yet
    // Making an entry current does not pick it; the tick does. That is why the edit line is
    // compared before and after this step.
    inn->setCheckState(Qt::Checked);
    QCOMPARE(f.control<QLineEdit>(u"被选中编辑框")->text(), QStringLiteral("醉仙居"));
    f.click(u"选择保存钮");
    QVERIFY(!choices->isEnabled());
    QVERIFY(f.control<QListWidget>(u"设定框")->isEnabled());
    auto *list = f.control<QListWidget>(u"标签模板列表框");
    list->setCurrentItem(list->findItems(QStringLiteral("客栈相遇"), Qt::MatchExactly).first());
    // One run could name the inn by chance, since it is one of five places. Five runs in a row
    // make it clear that the draw is fixed to the choice.
    for (int i = 0; i < 5; ++i) {
        f.click(u"生成内容按钮");
        QVERIFY2(f.output().contains(QStringLiteral("走进了醉仙居")), qPrintable(f.output()));
    }
}

// The same choice made with a real mouse click on the check box. The click has to tick the entry
// and pick it in one go, although another entry was current before.
void TestTemplatePanel::tickingAnEntryPicksIt()
{
    Fixture f;
    f.bench.service<TemplatePacks>()->openPack(kSample);
    f.bench.window().show();
    f.bench.showPage(1);
    f.chooseSetting(u"地点");
    auto *choices = f.control<QListWidget>(u"选择列表框");
    choices->setCurrentItem(choices->item(0));
    // A click on the box of another entry, then at once "保存".
    QListWidgetItem *inn = choices->item(4);
    // The list does not tell where its check box is drawn, so the style is asked with an option
    // like the one used for painting. Without HasCheckIndicator in the features the style would
    // have no check box to place.
    QStyleOptionViewItem option;
    option.initFrom(choices->viewport());
    option.rect = choices->visualItemRect(inn);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect box = choices->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, choices);
    // The rectangle comes from visualItemRect and so is in viewport coordinates. The click must go
    // to the viewport and not to the list widget around it.
    QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(inn->checkState(), Qt::Checked);
    QCOMPARE(f.control<QLineEdit>(u"被选中编辑框")->text(), QStringLiteral("醉仙居"));
    f.click(u"选择保存钮");
    auto *list = f.control<QListWidget>(u"标签模板列表框");
    list->setCurrentItem(list->findItems(QStringLiteral("客栈相遇"), Qt::MatchExactly).first());
    f.click(u"生成内容按钮");
    QVERIFY2(f.output().contains(QStringLiteral("走进了醉仙居")), qPrintable(f.output()));
}

// Saving with no setting chosen must end in a message. The file of a setting is read before and
// after, so that a write with empty content would be noticed.
void TestTemplatePanel::saveBeforeChoosing()
{
    Fixture f;
    f.bench.service<TemplatePacks>()->openPack(kSample);
    const Gbk before = f.dir.get("\\moban\\m\\" + kSample + g(u"\\cause\\@01主角-@.m"));
    f.click(u"保存钮");
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("信息：|请确定设定名！")});
    QVERIFY(f.control<QListWidget>(u"设定框")->isEnabled());
    QCOMPARE(f.dir.get("\\moban\\m\\" + kSample + g(u"\\cause\\@01主角-@.m")), before);
}

void TestTemplatePanel::settingsOfAnotherPack()
{
    // A setting chosen in one pack is saved there even after another pack
    // was opened meanwhile.
    Fixture f;
    // One template and no settings, so opening this pack empties the list of settings while the
    // text box still belongs to the sample pack.
    QVERIFY(f.dir.put("\\moban\\m\\other\\t.txt", "x"));
    f.bench.service<TemplatePacks>()->openPack(kSample);
    f.chooseSetting(u"主角");
    f.bench.service<TemplatePacks>()->openPack("other");
    QCOMPARE(f.control<QListWidget>(u"设定框")->count(), 0);
    f.control<QPlainTextEdit>(u"设定表内容框")->setPlainText(QStringLiteral("段誉"));
    f.click(u"保存钮");
    // The value is looked for in the file of the first pack. Saving by the pack that is open now
    // would leave this file as it was.
    QVERIFY(f.dir.get("\\moban\\m\\" + kSample + g(u"\\cause\\@01主角-@.m")).contains(g(u"1=段誉")));
}

// The generated text goes in at the caret of the chapter, as one step for undo and without using
// the clipboard on the way.
void TestTemplatePanel::insertIntoTheChapter()
{
    Fixture f;
    f.bench.window().show();
    QTextEdit *editor = f.bench.editor();
    editor->setPlainText(QStringLiteral("甲乙"));
    QTextCursor caret = editor->textCursor();
    // Position 1 lies between the two characters, so an insertion at the start or the end would
    // give a different text.
    caret.setPosition(1);
    editor->setTextCursor(caret);
    // Nothing generated yet: nothing goes in.
    f.click(u"插入正文按钮");
    QCOMPARE(editor->toPlainText(), QStringLiteral("甲乙"));
    QCOMPARE(f.bench.description, QStringLiteral("没有生成的内容可以插入"));

    f.control<QPlainTextEdit>(u"集合模版生成")->setPlainText(QStringLiteral("一段\n两行"));
    QApplication::clipboard()->setText(QStringLiteral("剪贴板"));
    f.click(u"插入正文按钮");
    QCOMPARE(editor->toPlainText(), QStringLiteral("甲一段\n两行乙"));
    // The caret ends behind the inserted text: it stood at 1 and the text has five characters, the
    // line break included, which gives 6.
    QCOMPARE(editor->textCursor().position(), 6);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("剪贴板"));
    // A single undo takes the whole insertion back, both lines together.
    editor->undo();
    QCOMPARE(editor->toPlainText(), QStringLiteral("甲乙"));
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestTemplatePanel)
#include "tst_templatepanel.moc"
