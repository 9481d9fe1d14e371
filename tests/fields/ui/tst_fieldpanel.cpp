/*
 * Works the field panel the way a user does, with clicks, menu items and keys, and compares the
 * tree, the dialogs and the group files. A group is a .z file in the library folder \ziduan;
 * choosing its name in the list loads it into the model, and saving writes the model back. The
 * tests share a Fixture, apart from enterAnswersNo, which needs real message boxes, and
 * withoutFrames, which needs a barer workbench. Adding and deleting set a changed flag that makes
 * the next choice of a group warn once instead of loading, while moving and importing leave it
 * alone.
 */
#include "fields/fieldlibrary.h"
#include "fields/ui/fieldimport.h"
#include "fields/ui/fieldpanel.h"

#include "common/ini.h"
#include "common/ui/qtdialogs.h"
#include "fieldtestbench.h"
#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace wensi;
using namespace wensi::fields;

class TestFieldPanel : public QObject
{
    Q_OBJECT
private slots:
    void controlsExist();
    void groupSelectionWarnsOnceAfterDelete();
    void saveAndReload();
    void saveRefusesNamesOutsideTheLibrary();
    void changeFolder();
    void addNumbering_data();
    void addNumbering();
    void addTakesTheBoxes();
    void inPlaceEditing();
    void deleteAndClear();
    void enterAnswersNo_data();
    void enterAnswersNo();
    void movesThroughButtons();
    void locks();
    void lookToggles();
    void importAndExport();
    void icons();
    void deepGroup();
    void withoutFrames();
};

namespace {

struct Fixture
{
    explicit Fixture(test::TestRunDir::Content content = test::TestRunDir::Empty)
        : dir(content)
        , bench(dir.runDir(), dialogs)
        , panel(bench)
    {
        // Keyboard focus takes effect in an active window, so the constructor waits for activation
        // before a test sets focus on the tree or the list.
        bench.window().show();
        bench.window().activateWindow();
        active = QTest::qWaitForWindowActive(&bench.window());
    }

    // The in-place editor of the current item.
    QWidget *captionEditor() { return panel.tree()->indexWidget(panel.tree()->currentIndex()); }

    template<typename T = QWidget>
    T *find(const char16_t *name)
    {
        T *w = bench.window().findChild<T *>(QString::fromUtf16(name));
        // findChild() already searches the window at all levels, so the second search matters when
        // the tree is not placed inside the window. Null means that neither has the widget.
        if (!w)
            w = panel.tree()->findChild<T *>(QString::fromUtf16(name));
        return w;
    }

    void click(const char16_t *name)
    {
        auto *b = find<QAbstractButton>(name);
        // A failed check here leaves this helper alone: the test is marked as failed, but the
        // caller runs on.
        QVERIFY2(b, qPrintable(QString::fromUtf16(name)));
        QTest::mouseClick(b, Qt::LeftButton);
    }

    QAction *menuItem(const char16_t *text)
    {
        // The first action with this text wins across the menus of the window, so a text used in
        // two menus would be ambiguous.
        for (QMenu *m : bench.window().findChildren<QMenu *>()) {
            for (QAction *a : m->actions())
                if (a->text() == QString::fromUtf16(text))
                    return a;
        }
        return nullptr;
    }

    void trigger(const char16_t *text)
    {
        QAction *a = menuItem(text);
        QVERIFY2(a, qPrintable(QString::fromUtf16(text)));
        a->trigger();
    }

    // Goes straight to the model and does not set the panel's changed flag, so a test can prepare
    // a tree without causing a warning later.
    void setRecords(const QList<TreeRecord> &records) { panel.model()->setRecords(records); }

    QStringList captions() const
    {
        // The list is flat and leaves out depth. Two trees with different nesting can give the
        // same captions, so tests of nesting also ask parentOf().
        QStringList out;
        for (int i = 0; i < panel.model()->count(); ++i)
            out << decode(panel.model()->caption(i));
        return out;
    }

    void clickGroup(const QString &name)
    {
        auto *list = find<QListWidget>(u"字段库列表框");
        const auto items = list->findItems(name, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        // Item rectangles are in viewport coordinates, and the viewport is the widget that
        // receives the mouse events, so the click goes there and not to the list itself.
        const QRect rect = list->visualItemRect(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Members are built in this order whatever the initialiser list says: the workbench needs the
    // folder and the dialogs, and the panel needs the workbench. On destruction the panel goes
    // before all three.
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    test::FieldTestBench bench;
    FieldPanel panel;
    bool active = false;
};

// The default depth makes a root. A child comes right after its parent or an earlier sibling's
// subtree, with a depth one greater than the parent's.
TreeRecord rec(const char *caption, int depth = 1)
{
    TreeRecord r;
    r.caption = caption;
    r.depth = depth;
    return r;
}

} // namespace

void TestFieldPanel::controlsExist()
{
    Fixture f;
    for (const char16_t *name :
         {u"字段树型框", u"字段组名标签", u"字段内容标签", u"字段上按钮", u"字段下按钮", u"字段左按钮", u"字段右按钮",
          u"展开锁定选择框", u"收缩锁定选择框", u"根部框", u"折点框", u"连线框", u"字段库列表框", u"字段组名框",
          u"字段库路径框", u"字段组保存按钮", u"字段库路径更改", u"载入图片组按钮", u"图片组图片后续框",
          u"图片组大小框", u"图片组列表框", u"图标超级列表框", u"图片索引选择按钮", u"热点索引选择按钮",
          u"加粗选择框", u"重名选择框", u"图片索引编辑框", u"热点索引编辑框", u"项目数值编辑框",
          u"背景颜色选择器", u"文本颜色选择器", u"导入用编辑框", u"导出字段按钮", u"导入字段按钮", u"单选组框",
          u"单选子框"})
        QVERIFY2(f.find(name), qPrintable(QString::fromUtf16(name)));
    QCOMPARE(f.find<QLabel>(u"字段组名标签")->text(), QStringLiteral("字段组名"));
    QVERIFY(f.find<QCheckBox>(u"重名选择框")->isChecked());
    QVERIFY(!f.find<QCheckBox>(u"加粗选择框")->isChecked());
    QVERIFY(f.find<QRadioButton>(u"单选组框")->isChecked());
    QCOMPARE(f.find<QLineEdit>(u"图片组大小框")->text(), QStringLiteral("16"));
    // Ancestor checks pin down where the panel puts its parts: the import box on cloud page 1, the
    // library list on auxiliary page 0 and the tree in its named frame.
    QVERIFY(f.bench.cloudPage(1)->isAncestorOf(f.find(u"导入用编辑框")));
    QVERIFY(f.bench.auxiliaryPage(0)->isAncestorOf(f.find(u"字段库列表框")));
    QVERIFY(f.bench.frame(QStringLiteral("字段插入外形框"))->isAncestorOf(f.panel.tree()));
    // Separators become dashes, so one string fixes the entries of the menu, their order and their
    // grouping.
    QStringList items;
    for (QAction *a : f.bench.window().findChild<QMenu *>(QStringLiteral("字段编辑"))->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items.join(u' '), QStringLiteral("字段组保存 载入面板 - 加内容 加子内容 字体设置面板 - 删除 清空"));
    QAbstractItemModelTester tester(f.panel.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestFieldPanel::groupSelectionWarnsOnceAfterDelete()
{
    Fixture f;
    // The files are written before openLibrary(), which reads the folder to fill the list.
    f.dir.put("\\ziduan\\a.z", writeTreeContent({rec("A1"), rec("A2")}));
    f.dir.put("\\ziduan\\b.z", writeTreeContent({rec("B1")}));
    f.panel.openLibrary();
    QVERIFY(f.captions().isEmpty()); // nothing selected: the group ".z", absent
    f.clickGroup(QStringLiteral("a"));
    QCOMPARE(f.captions(), QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
    QCOMPARE(f.find<QLabel>(u"字段组名标签")->text(), QStringLiteral("a"));
    QCOMPARE(f.find<QLineEdit>(u"字段组名框")->text(), QStringLiteral("a"));

    // "删除" answered No still makes the next selection warn, once.
    f.panel.tree()->setCurrentItem(0);
    f.dialogs.answers.enqueue(Answer::No);
    f.trigger(u"删除");
    QCOMPARE(f.captions().size(), 2);
    f.clickGroup(QStringLiteral("b"));
    QCOMPARE(f.dialogs.messages().last(),
             QStringLiteral("信息：|字段内容可能有变化，谨慎提示一次！若不保存请忽略本信息，重新点击即可。"));
    QCOMPARE(f.captions().size(), 2);
    QCOMPARE(f.find<QLabel>(u"字段组名标签")->text(), QStringLiteral("a"));
    // The warning has used up the flag and left the tree alone, so the same click now loads b.
    f.clickGroup(QStringLiteral("b"));
    QCOMPARE(f.captions(), QStringList({QStringLiteral("B1")}));
    QCOMPARE(f.dialogs.shown.size(), 2); // the question and the warning

    // Saving does not clear the flag; moving does not set it.
    f.trigger(u"加内容");
    // The name box still holds b, so this writes B1 and the new item to b.z, where the last click
    // on b reads them back.
    f.click(u"字段组保存按钮");
    f.clickGroup(QStringLiteral("a"));
    QCOMPARE(f.captions().size(), 2); // warned, not loaded
    // The tree on display and group a both have two items, so the message is what tells a warning
    // from a load.
    QVERIFY(f.dialogs.lastText().startsWith(QStringLiteral("字段内容可能有变化")));
    f.clickGroup(QStringLiteral("a"));
    f.panel.tree()->setCurrentItem(0);
    f.click(u"字段下按钮");
    f.clickGroup(QStringLiteral("b"));
    // The move of A1 set no flag, so b loads at the first click, with the item saved above.
    QCOMPARE(f.captions(), QStringList({QStringLiteral("B1"), QStringLiteral("新分组")}));

    // Moving the selection with the keyboard selects too.
    auto *list = f.find<QListWidget>(u"字段库列表框");
    // The list holds two groups. The key is chosen from the current one, so the step leads to the
    // other in either case.
    const bool onA = list->currentItem()->text() == u"a";
    list->setFocus();
    QTest::keyClick(list, onA ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(f.find<QLabel>(u"字段组名标签")->text(), onA ? QStringLiteral("b") : QStringLiteral("a"));
}

void TestFieldPanel::saveAndReload()
{
    Fixture f;
    f.dir.makeFolder("\\ziduan");
    QList<TreeRecord> records{rec("A"), rec("B", 2)};
    records[0].expanded = true;
    records[1].image = 3;
    f.setRecords(records);
    // The view follows the flag in the record: A opens on loading, without a call to expand().
    QVERIFY(f.panel.tree()->isExpanded(f.panel.model()->modelIndex(0)));
    f.find<QLineEdit>(u"字段组名框")->setText(QStringLiteral("人物"));
    f.click(u"字段组保存按钮");
    // The expected bytes come from the same writer the library uses, so this checks the path, the
    // file name and that the panel passes on the model's records.
    QCOMPARE(f.dir.get(encode(QStringLiteral("\\ziduan\\人物.z"))), writeTreeContent(records));
    // Saving refreshes the list by itself; openLibrary() was not called in this test.
    QCOMPARE(f.find<QListWidget>(u"字段库列表框")->count(), 1);

    // The empty name writes ".z"; the list then shows an empty entry.
    f.find<QLineEdit>(u"字段组名框")->clear();
    f.trigger(u"字段组保存");
    QVERIFY(QFile::exists(f.dir.path("\\ziduan\\.z")));
    QVERIFY(!f.find<QListWidget>(u"字段库列表框")->findItems(QString(), Qt::MatchExactly).isEmpty());

    // Emptying the tree first means that the records compared below can only have come from the
    // file.
    f.setRecords({});
    f.clickGroup(QStringLiteral("人物"));
    QCOMPARE(f.panel.model()->records(), records);
    QVERIFY(f.panel.tree()->isExpanded(f.panel.model()->modelIndex(0)));
    // Loading a group selects no item.
    QCOMPARE(f.panel.currentItem(), -1);
    // No dialog at all: neither setting records directly nor saving raises the changed flag.
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestFieldPanel::saveRefusesNamesOutsideTheLibrary()
{
    Fixture f;
    f.dir.makeFolder("\\ziduan");
    f.setRecords({rec("A")});
    // A step up through a parent folder, a backslash as separator and a bare parent name. The
    // dialogs are cleared for each, so one name's message cannot stand in for another's.
    for (const QString &name : {QStringLiteral("../escape"), QStringLiteral("a\\b"), QStringLiteral("..")}) {
        f.dialogs.shown.clear();
        f.find<QLineEdit>(u"字段组名框")->setText(name);
        f.click(u"字段组保存按钮");
        QCOMPARE(f.dialogs.messages(), QStringList({QStringLiteral("错误|") + invalidGroupNameText()}));
    }
    // Beside the library folder is where "../escape" would have put its file.
    QVERIFY(!QFile::exists(f.dir.path("\\escape.z")));
    QCOMPARE(QDir(f.dir.path("\\ziduan")).entryList(QDir::Files), QStringList());
}

void TestFieldPanel::changeFolder()
{
    Fixture f;
    const QString folder = f.dir.root() + QStringLiteral("/别处/库");
    f.find<QLineEdit>(u"字段库路径框")->setText(folder);
    f.click(u"字段库路径更改");
    QCOMPARE(f.dialogs.messages(), QStringList({QStringLiteral("信息：|更改完成！")}));
    // Neither level of this path existed. The change creates them together with a ziliao folder
    // inside.
    QVERIFY(QDir(folder + QStringLiteral("/ziliao")).exists());
    // The path is shown again with a closing backslash, so a group name can follow it directly.
    QCOMPARE(f.find<QLineEdit>(u"字段库路径框")->text(), folder + u'\\');

    // Saving and listing now use that folder.
    f.setRecords({rec("A")});
    f.find<QLineEdit>(u"字段组名框")->setText(QStringLiteral("g"));
    f.click(u"字段组保存按钮");
    QVERIFY(QFile::exists(folder + QStringLiteral("/g.z")));
    QCOMPARE(f.find<QListWidget>(u"字段库列表框")->count(), 1);

    // Back to the built-in folder.
    f.find<QLineEdit>(u"字段库路径框")->clear();
    f.click(u"字段库路径更改");
    // An empty path is stored as the word 内置, not as empty text, under the key 资料路径 in section 界面.
    QCOMPARE(ini::read(f.dir.path(encode(QStringLiteral("\\配置.ini"))), encode(QStringLiteral("界面")),
                       encode(QStringLiteral("资料路径"))),
             encode(QStringLiteral("内置")));
    // The list is read again at once: the built-in library has no groups in this test, so g is
    // gone.
    QCOMPARE(f.find<QListWidget>(u"字段库列表框")->count(), 0);

    f.dialogs.shown.clear();
    // A relative path is refused with a message of its own.
    f.find<QLineEdit>(u"字段库路径框")->setText(QStringLiteral("relative/lib"));
    f.click(u"字段库路径更改");
    QCOMPARE(f.dialogs.messages(), QStringList({QStringLiteral("错误|") + invalidLibraryFolderText()}));
}

void TestFieldPanel::addNumbering_data()
{
    QTest::addColumn<bool>("sameName");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("同组可重名 on") << true
                                   << QStringList{QStringLiteral("新分组"), QStringLiteral("新分组"),
                                                  QStringLiteral("新分组"), QStringLiteral("新分组")};
    // Without equal names, the number is one more than the count of siblings still named this way:
    // 0, 1 and 2 of them give 1, 2 and 3. The fourth item is the first child of the third, so its
    // count starts again at 1.
    QTest::newRow("同组可重名 off") << false
                                    << QStringList{QStringLiteral("新分组1"), QStringLiteral("新分组2"),
                                                   QStringLiteral("新分组3"), QStringLiteral("新分组1")};
}

void TestFieldPanel::addNumbering()
{
    QFETCH(bool, sameName);
    QFETCH(QStringList, expected);
    Fixture f;
    f.find<QCheckBox>(u"重名选择框")->setChecked(sameName);
    for (int i = 0; i < 3; ++i) {
        f.trigger(u"加内容");
        // Adding opens an in-place editor on the new item. Return accepts the proposed caption and
        // closes it before the next item is added.
        QTest::keyClick(f.captionEditor(), Qt::Key_Return); // leave the proposed caption
    }
    QCOMPARE(f.panel.model()->childCount(-1), 3);
    QCOMPARE(f.panel.currentItem(), 2);
    f.trigger(u"加子内容");
    QCOMPARE(f.captions(), expected);
    // The child goes under the current item, the third root at position 2.
    QCOMPARE(f.panel.model()->parentOf(3), 2);
    QVERIFY(f.panel.fieldsChanged());

    if (!sameName) {
        // The count is no maximum: with the first renamed, the next number
        // is 3 again, beside the existing 新分组3.
        f.panel.model()->setCaption(0, "x");
        f.panel.tree()->setCurrentItem(0);
        f.trigger(u"加内容");
        // The new root is at 4, behind the three roots and the child at 3. After the renaming two
        // siblings still carry the name, and 2 + 1 gives 3.
        QCOMPARE(decode(f.panel.model()->caption(4)), QStringLiteral("新分组3"));
        QCOMPARE(decode(f.panel.model()->caption(2)), QStringLiteral("新分组3"));
    }
}

void TestFieldPanel::addTakesTheBoxes()
{
    Fixture f;
    f.find<QCheckBox>(u"加粗选择框")->setChecked(true);
    f.find<QLineEdit>(u"图片索引编辑框")->setText(QStringLiteral("4"));
    // Text that is no number counts as 0, as the check of selectedImage shows.
    f.find<QLineEdit>(u"热点索引编辑框")->setText(QStringLiteral("abc"));
    f.find<QLineEdit>(u"项目数值编辑框")->setText(QStringLiteral("-7"));
    f.trigger(u"加内容");
    const TreeRecord r = f.panel.model()->record(0);
    QVERIFY(r.bold);
    QCOMPARE(r.image, 4);
    QCOMPARE(r.selectedImage, 0);
    QCOMPARE(r.value, -7);
}

void TestFieldPanel::inPlaceEditing()
{
    Fixture f;
    f.trigger(u"加内容");
    QWidget *editor = f.captionEditor();
    QVERIFY(qobject_cast<QLineEdit *>(editor));
    // Selects the proposed caption, so that the typed characters replace it instead of joining it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // Chinese characters have no key code of their own, so the event carries them as text with an
    // unknown key.
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("天"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("乗"), Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    // The edit may reach the model only when further events are processed, so the comparison is
    // repeated until it holds or times out.
    QTRY_COMPARE(f.panel.model()->caption(0), encode(QStringLiteral("天乗")));
    QVERIFY(f.panel.fieldsChanged()); // by the adding, not the edit
}

void TestFieldPanel::deleteAndClear()
{
    Fixture f;
    f.setRecords({rec("A"), rec("A1", 2), rec("B")});
    // Nothing is selected yet: a hint appears instead of the question and the tree stays whole,
    // but the changed flag is set all the same.
    f.trigger(u"删除");
    QCOMPARE(f.dialogs.messages(), QStringList({QStringLiteral("提示|请确定欲删除的组...")}));
    QVERIFY(f.panel.fieldsChanged());

    f.dialogs.shown.clear();
    f.panel.tree()->setCurrentItem(0);
    f.dialogs.answers.enqueue(Answer::Yes);
    f.trigger(u"删除");
    QCOMPARE(f.dialogs.messages(), QStringList({QStringLiteral("删除分组？|确定要删除当前组及其所有子分组吗？")}));
    QCOMPARE(f.dialogs.shown.last().buttons, (QList<Answer>{Answer::Yes, Answer::No}));
    QCOMPARE(f.dialogs.shown.last().defaultButton, std::optional<Answer>(Answer::No));
    // One confirmed delete takes A together with its child A1.
    QCOMPARE(f.captions(), QStringList({QStringLiteral("B")}));

    f.dialogs.shown.clear();
    f.dialogs.answers.enqueue(Answer::No);
    f.trigger(u"清空");
    QCOMPARE(f.dialogs.messages(), QStringList({QStringLiteral("清空？|您确定要清空所有内容吗？")}));
    QCOMPARE(f.dialogs.shown.last().buttons, (QList<Answer>{Answer::Yes, Answer::No}));
    QCOMPARE(f.dialogs.shown.last().defaultButton, std::optional<Answer>(Answer::No));
    QCOMPARE(f.captions().size(), 1);
    f.dialogs.answers.enqueue(Answer::Yes);
    f.trigger(u"清空");
    QVERIFY(f.captions().isEmpty());
}

void TestFieldPanel::enterAnswersNo_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::newRow("删除") << QStringLiteral("删除") << QStringLiteral("删除分组？");
    QTest::newRow("清空") << QStringLiteral("清空") << QStringLiteral("清空？");
}

void TestFieldPanel::enterAnswersNo()
{
    // The real message boxes: Enter on the question keeps the tree.
    QFETCH(QString, item);
    QFETCH(QString, title);
    test::TestRunDir dir;
    QtDialogs dialogs;
    test::FieldTestBench bench(dir.runDir(), dialogs);
    FieldPanel panel(bench);
    // The dialogs are built before the workbench, which takes them by constructor, so the window
    // can become their parent only at this point.
    dialogs.setParent(&bench.window());
    bench.window().show();
    panel.model()->setRecords({rec("A"), rec("A1", 2), rec("B")});
    panel.tree()->setCurrentItem(0);

    QString defaultText;
    QString shownTitle;
    // trigger() does not return while the message box is open. The timer, set beforehand, fires
    // inside the box's own event loop, notes title and default button and then presses Return;
    // without it the test would wait for good.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownTitle = box->windowTitle();
        // The text is copied while the box is still there, since Return closes it.
        if (box->defaultButton())
            defaultText = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QAction *action = nullptr;
    for (QAction *a : bench.window().findChild<QMenu *>(QStringLiteral("字段编辑"))->actions())
        if (a->text() == item)
            action = a;
    QVERIFY(action);
    action->trigger();
    QCOMPARE(shownTitle, title);
    QCOMPARE(defaultText, QStringLiteral("否"));
    QCOMPARE(panel.model()->count(), 3);
}

void TestFieldPanel::movesThroughButtons()
{
    Fixture f;
    f.setRecords({rec("A"), rec("A1", 2), rec("A2", 2), rec("B"), rec("B1", 2)});
    f.panel.tree()->setCurrentItem(0);
    f.click(u"字段下按钮");
    // A's block of three swaps with B's block of two, so A moves from position 0 to 2 and stays
    // the current item.
    QCOMPARE(f.captions().join(u' '), QStringLiteral("B B1 A A1 A2"));
    QCOMPARE(f.panel.currentItem(), 2);
    // Both swapped positions are open now, although none of the loaded records had the expanded
    // flag.
    QVERIFY(f.panel.tree()->isExpanded(f.panel.model()->modelIndex(0)));
    QVERIFY(f.panel.tree()->isExpanded(f.panel.model()->modelIndex(2)));
    QVERIFY(!f.panel.fieldsChanged());

    f.click(u"字段下按钮");
    QCOMPARE(f.dialogs.messages(), QStringList({QStringLiteral("提示|已到本级最底层，无法移动...")}));
    f.click(u"字段左按钮");
    QCOMPARE(f.dialogs.messages().last(), QStringLiteral("提示|已到本级最左边，无法移动..."));
    f.click(u"字段右按钮"); // under B
    QCOMPARE(f.captions().join(u' '), QStringLiteral("B B1 A A1 A2"));
    // The captions read the same before and after, because A already followed B's subtree. Its new
    // parent is the proof of the move.
    QCOMPARE(f.panel.model()->parentOf(2), 0);
    QCOMPARE(f.panel.currentItem(), 2);
    // A now has B1 as previous sibling and swaps with it, which gives B(A(A1,A2),B1).
    f.click(u"字段上按钮");
    QCOMPARE(f.captions().join(u' '), QStringLiteral("B A A1 A2 B1"));
    QCOMPARE(f.panel.currentItem(), 1);
    f.click(u"字段上按钮");
    QCOMPARE(f.dialogs.messages().last(), QStringLiteral("提示|已到本级最顶层，无法移动..."));
    // Without a current item a move is refused with the usual text for its direction.
    f.panel.tree()->setCurrentItem(-1);
    f.click(u"字段右按钮");
    QCOMPARE(f.dialogs.messages().last(), QStringLiteral("提示|已到本级最右边，无法移动..."));
}

void TestFieldPanel::locks()
{
    Fixture f;
    f.setRecords({rec("A"), rec("A1", 2), rec("B"), rec("B1", 2)});
    FieldTree *tree = f.panel.tree();
    const QModelIndex a = f.panel.model()->modelIndex(0);
    tree->expand(a);
    // Opening an item in the view is written to its record, so saving a group would keep it.
    QVERIFY(f.panel.model()->record(0).expanded);

    f.click(u"收缩锁定选择框");
    tree->setCurrentIndex(a);
    tree->setFocus();
    // In a tree view the Left key closes an open item. The lock must hold against the view's own
    // handling of keys, not just against the panel's buttons.
    QTest::keyClick(tree, Qt::Key_Left); // collapse by the keyboard
    QVERIFY(tree->isExpanded(a));
    QVERIFY(f.panel.model()->record(0).expanded);
    f.click(u"收缩锁定选择框");
    // The same key works once the lock is off, which shows that the lock was what stopped it
    // before.
    QTest::keyClick(tree, Qt::Key_Left);
    QVERIFY(!tree->isExpanded(a));
    QVERIFY(!f.panel.model()->record(0).expanded);

    f.click(u"展开锁定选择框");
    QTest::keyClick(tree, Qt::Key_Right);
    QVERIFY(!tree->isExpanded(a));
    // A move's own expansion is refused as well and not recorded.
    f.click(u"字段下按钮");
    QVERIFY(!f.panel.model()->record(0).expanded);
    // Position 0 now holds B, since A has moved down past it.
    QVERIFY(!tree->isExpanded(f.panel.model()->modelIndex(0)));

    // Releases the locks from code and must also take the tick off the button, so that the two
    // agree.
    f.panel.allowExpandAndCollapse();
    QVERIFY(!f.find<QPushButton>(u"展开锁定选择框")->isChecked());

    // The expand button of a group, with root lines on.
    f.click(u"根部框");
    // Position 2 holds A since the move above.
    const QModelIndex b = f.panel.model()->modelIndex(2);
    tree->expand(b);
    // The expand button of a root sits in the first indentation step, left of the item's own
    // rectangle. Hence half the indentation across and the middle of the row down. Root lines must
    // be on, or a root has no button there.
    const QPoint button(tree->indentation() / 2, tree->visualRect(b).center().y());
    f.click(u"收缩锁定选择框");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button);
    QVERIFY(tree->isExpanded(b));
    f.click(u"收缩锁定选择框");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button);
    QVERIFY(!tree->isExpanded(b)); // the same click collapses without the lock
    tree->setCurrentIndex(f.panel.model()->modelIndex(0));
    QTest::keyClick(tree, Qt::Key_Right);
    // With both locks off, the Right key opens B as well.
    QVERIFY(tree->isExpanded(tree->currentIndex()));
}

void TestFieldPanel::lookToggles()
{
    Fixture f;
    FieldTree *tree = f.panel.tree();
    // Root lines start off, buttons and lines on, so one click on each box turns all three round.
    QVERIFY(!tree->rootLines());
    QVERIFY(tree->buttons());
    QVERIFY(tree->lines());
    QCOMPARE(tree->border(), FieldTree::Border::SingleLine);
    QCOMPARE(tree->textColor(), QColor(Qt::black));
    QCOMPARE(tree->backgroundColor(), QColor(Qt::white));
    f.click(u"根部框");
    f.click(u"折点框");
    f.click(u"连线框");
    QVERIFY(tree->rootLines());
    QVERIFY(!tree->buttons());
    QVERIFY(!tree->lines());

    f.trigger(u"镜框式");
    QCOMPARE(tree->border(), FieldTree::Border::Frame);
    // The border entries exclude one another: ticking one takes the tick off the one before.
    QVERIFY(f.menuItem(u"镜框式")->isChecked());
    QVERIFY(!f.menuItem(u"单线边框式")->isChecked());
    f.trigger(u"无边框");
    QCOMPARE(tree->frameShape(), QFrame::NoFrame);
    QVERIFY(!f.menuItem(u"镜框式")->isChecked());

    f.dialogs.colors.enqueue(QColor(10, 20, 30));
    f.click(u"背景颜色选择器");
    QCOMPARE(tree->backgroundColor(), QColor(10, 20, 30));
    // An empty entry stands for a colour dialog that was cancelled; the text colour must then stay
    // as it was.
    f.dialogs.colors.enqueue(std::nullopt);
    f.click(u"文本颜色选择器");
    QCOMPARE(tree->textColor(), QColor(Qt::black));
    QFont font(QStringLiteral("宋体"), 15);
    f.dialogs.fonts.enqueue(font);
    f.trigger(u"字体设置面板");
    QCOMPARE(tree->font().pointSize(), 15);
    // Changes of look do not count as changes to the fields.
    QVERIFY(!f.panel.fieldsChanged());
}

void TestFieldPanel::importAndExport()
{
    Fixture f;
    f.setRecords({rec("G"), rec("G1", 2), rec("G2", 2)});
    f.click(u"导出字段按钮");
    auto *box = f.find<QPlainTextEdit>(u"导入用编辑框");
    // Export writes one caption to a line and leaves out the nesting.
    QCOMPARE(box->toPlainText(), QStringLiteral("G\nG1\nG2"));

    // Three lines give three items: the bar is part of a caption, and the empty line in the middle
    // becomes an item with an empty caption.
    box->setPlainText(QStringLiteral("甲|乙\n\n乗"));
    f.panel.tree()->setCurrentItem(0);
    f.click(u"单选子框");
    f.click(u"导入字段按钮");
    QCOMPARE(f.dialogs.messages(), QStringList({QStringLiteral("信息：|导入结束！")}));
    QCOMPARE(f.captions().join(u','), QStringLiteral("G,G1,G2,甲|乙,,乗"));
    QCOMPARE(f.panel.model()->parentOf(5), 0);
    // Import leaves the selection on G, so a second import would go to the same place.
    QCOMPARE(f.panel.currentItem(), 0);
    QVERIFY(!f.panel.fieldsChanged());

    f.click(u"单选组框");
    box->setPlainText(QStringLiteral("x\n"));
    f.click(u"导入字段按钮");
    // G and x are the roots. The line feed at the end of the text adds no further empty item.
    QCOMPARE(f.panel.model()->childCount(-1), 2);

    box->clear();
    f.click(u"导入字段按钮");
    // Importing an empty box adds nothing, yet it still reports the end, which makes three
    // messages. The seven items are the six from before and x.
    QCOMPARE(f.dialogs.messages().size(), 3);
    QCOMPARE(f.panel.model()->count(), 7);
}

void TestFieldPanel::icons()
{
    // The bundled data supplies the icon files; the default run folder is empty and would give
    // nothing to load.
    Fixture f(test::TestRunDir::BundledData);
    f.click(u"载入图片组按钮");
    auto *chooser = f.find<QListWidget>(u"图标超级列表框");
    QCOMPARE(chooser->count(), 16);
    QCOMPARE(chooser->item(5)->text(), QStringLiteral("5"));
    QCOMPARE(f.panel.tree()->icons().size(), 16);
    QVERIFY(!f.panel.tree()->iconFor(2, 3).isNull());
    // Indexes beyond the loaded icons give a null icon.
    QVERIFY(f.panel.tree()->iconFor(99, 99).isNull());

    // At the start a chosen picture goes to the image index alone, so the other index stays at 0.
    QTest::mouseClick(chooser->viewport(), Qt::LeftButton, {}, chooser->visualItemRect(chooser->item(3)).center());
    QCOMPARE(f.find<QLineEdit>(u"图片索引编辑框")->text(), QStringLiteral("3"));
    QCOMPARE(f.find<QLineEdit>(u"热点索引编辑框")->text(), QStringLiteral("0"));
    // This adds the second target instead of replacing the first: the next choice, 7, goes into
    // both boxes.
    f.click(u"热点索引选择按钮");
    QTest::mouseClick(chooser->viewport(), Qt::LeftButton, {}, chooser->visualItemRect(chooser->item(7)).center());
    QCOMPARE(f.find<QLineEdit>(u"图片索引编辑框")->text(), QStringLiteral("7"));
    QCOMPARE(f.find<QLineEdit>(u"热点索引编辑框")->text(), QStringLiteral("7"));

    // A size of 24 scales the pictures; an unknown extension lists nothing.
    f.find<QLineEdit>(u"图片组大小框")->setText(QStringLiteral("24"));
    // A new size takes effect when the set is loaded again, not while it is typed.
    f.click(u"载入图片组按钮");
    QCOMPARE(f.panel.tree()->iconSize(), QSize(24, 24));
    f.find<QComboBox>(u"图片组图片后续框")->setCurrentText(QStringLiteral("png"));
    f.click(u"载入图片组按钮");
    QCOMPARE(chooser->count(), 0);

    // A picture whose name is GBK bytes (copied from Windows) is read under
    // that name and keeps it: the strip has one more icon.
    QVERIFY(f.dir.putBytes("img/ziduan/" + encode(u"图"_qs) + ".ico", f.dir.getBytes("img/ziduan/06.ico")));
    f.find<QComboBox>(u"图片组图片后续框")->setCurrentText(QStringLiteral("ico"));
    f.click(u"载入图片组按钮");
    // The 16 pictures from before and the added one.
    QCOMPARE(chooser->count(), 17);
    QCOMPARE(f.panel.tree()->icons().size(), 17);
    // The file keeps its name on disk byte for byte; loading must not rename it.
    QVERIFY(f.dir.namesOnDisk("img/ziduan").contains(encode(u"图"_qs) + ".ico"));
}

void TestFieldPanel::deepGroup()
{
    // A broken or hostile group nested 40,000 deep, every item flagged
    // expanded, in under 1 MB.
    Fixture f;
    const int depth = 40000;
    QList<TreeRecord> records;
    for (int d = 1; d <= depth; ++d) {
        TreeRecord r = rec("x", d);
        r.expanded = true;
        records.append(r);
    }
    const Gbk bytes = writeTreeContent(records);
    QVERIFY(bytes.size() < 1024 * 1024);
    QVERIFY(f.dir.put("\\ziduan\\deep.z", bytes));
    // Loading goes through the library list, so reading the file, filling the model and opening
    // the view all meet the full depth.
    f.panel.openLibrary();
    f.clickGroup(QStringLiteral("deep"));
    TreeModel *model = f.panel.model();
    QCOMPARE(model->count(), depth);
    FieldTree *tree = f.panel.tree();
    tree->grab(); // lays the view out and paints it

    // Open down to the bound; below it the items stay closed.
    QModelIndex at = model->modelIndex(0);
    // Walks down through the first children. After the loop, at is the item one level below the
    // bound, the first that must stay closed.
    for (int d = 1; d <= FieldTree::kMaxExpandedDepth; ++d) {
        QVERIFY2(tree->isExpanded(at), qPrintable(QString::number(d)));
        at = model->index(0, 0, at);
    }
    QVERIFY(!tree->isExpanded(at));

    // Asked to open everything below the root, or to show the deepest item,
    // the view still stops at the bound.
    tree->setCurrentIndex(model->modelIndex(0));
    tree->setFocus();
    // In a tree view the asterisk key opens everything below the current item, which would be
    // 40,000 levels here.
    QTest::keyClick(tree, Qt::Key_Asterisk);
    tree->grab();
    QVERIFY(!tree->isExpanded(at));
    // Making an item current normally opens its ancestors to show it, a second way in which the
    // view could pass the bound.
    tree->setCurrentItem(depth - 1);
    QTest::keyClick(tree, Qt::Key_Right);
    tree->grab();
    QVERIFY(!tree->isExpanded(at));

    // Every record and flag is kept: saved back byte for byte.
    f.find<QLineEdit>(u"字段组名框")->setText(QStringLiteral("copy"));
    f.click(u"字段组保存按钮");
    // The bound limits the view alone: items kept closed there still have their expanded flag in
    // the model, or these bytes would differ.
    QCOMPARE(f.dir.get("\\ziduan\\copy.z"), bytes);

    // Moving the deepest item out by one level works on the deep tree.
    f.click(u"字段左按钮");
    QCOMPARE(model->count(), depth);
    // From depth 40,000 the item moves to 39,999 and becomes a sibling of its former parent.
    QCOMPARE(model->record(f.panel.currentItem()).depth, depth - 1);
    tree->grab();
}

void TestFieldPanel::withoutFrames()
{
    // A workbench without the frames and pages: the panel still works.
    struct Bare : test::FieldTestBench
    {
        using FieldTestBench::FieldTestBench;
        // These calls give the panel the places for its controls. With null for all three, the
        // panel must not depend on having a parent for them.
        QWidget *frame(const QString &) const override { return nullptr; }
        QWidget *auxiliaryPage(int) const override { return nullptr; }
        QWidget *cloudPage(int) const override { return nullptr; }
    };
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    Bare bench(dir.runDir(), dialogs);
    FieldPanel panel(bench);
    panel.openLibrary();
    panel.addField(false);
    QCOMPARE(panel.model()->count(), 1);
    // The import page is reached through the panel itself, because without frames its box cannot
    // be looked up by its place in the window.
    panel.importPage()->importBox()->setPlainText(QStringLiteral("a"));
    panel.importPage()->importFields();
    QCOMPARE(panel.model()->count(), 2);
}

// Creates the QApplication that widgets, modal boxes and painting need.
QTEST_MAIN(TestFieldPanel)
#include "tst_fieldpanel.moc"
