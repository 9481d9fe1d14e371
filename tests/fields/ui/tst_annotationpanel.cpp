/*
 * Drives the annotation panel through its own controls and checks both what they show and what
 * ends up on disk. A note is a text file in the zhushi folder of its class, and its pictures are
 * jpg files in the matching zhutu folder, named after the field with the slot number behind it.
 * Page builds the folders, scripted dialogs, workbench and panel afresh for a test; the test then
 * sets name and class, presses buttons, and reads back widgets, messages and files. File names and
 * contents are bytes, often made with g(), while the widgets hold QString.
 */
#include "fields/ui/annotationpanel.h"
#include "fields/ui/picturebox.h"

#include "common/ui/editorops.h"
#include "common/ui/seams/cloudaccount.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "testworkbench.h"

#include "gbkliteral.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

using namespace wensi;
using namespace wensi::fields;
using wensi::test::g;
using wensi::test::ScriptedDialogs;
using wensi::test::TestRunDir;

namespace {

// A small JPEG of one colour.
QByteArray jpeg(Qt::GlobalColor colour)
{
    // The encoded bytes are what tests compare, so the loss in JPEG coding plays no part. Unlike
    // the short texts other tests store as pictures, these bytes also decode into a pixmap.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

struct Workbench : test::TestWorkbench
{
    using TestWorkbench::TestWorkbench;
    // Being a member, the menu exists as soon as the workbench does, and so before Page builds the
    // panel that puts its item there.
    QMenu *editorMenu = addMenu(QStringLiteral("编辑框右键"));
};

struct Page
{
    // Members are built in this order, and each needs earlier ones: the workbench takes the run
    // folder and the dialogs, the panel takes the workbench. Destruction runs backwards, so the
    // panel goes first. Keep the order when adding members.
    TestRunDir dir;
    ScriptedDialogs dialogs;
    Workbench wb{dir.runDir(), dialogs};
    AnnotationPanel panel{wb};

    Page()
    {
        // Class 3 gets no folders on purpose, although the class box offers it. The tests for
        // missing folders depend on that gap.
        for (const char *folder : {"\\db\\zhushi1", "\\db\\zhushi2", "\\db\\zhutu1", "\\db\\zhutu2"})
            dir.makeFolder(folder);
        // The window has to be shown, because isVisible() on the enlarged frame is false inside a
        // hidden window.
        wb.window().show();
        wb.showPage(2);
    }
    QLineEdit *name() { return wb.control<QLineEdit>(QStringLiteral("当前字段编辑框")); }
    QComboBox *groupClass() { return wb.control<QComboBox>(QStringLiteral("组类组合框")); }
    QTextEdit *text() { return wb.control<QTextEdit>(QStringLiteral("字段解释编辑框")); }
    PictureBox *picture() { return wb.control<PictureBox>(QStringLiteral("注释画框")); }
    PictureBox *enlarged() { return wb.control<PictureBox>(QStringLiteral("放大画框")); }
    QLabel *slot() { return wb.control<QLabel>(QStringLiteral("注图标签")); }
    void press(const QString &button)
    {
        // A mouse event instead of a direct call also covers the button's own handling and its
        // connection to the panel.
        QTest::mouseClick(wb.control<QPushButton>(button), Qt::LeftButton);
    }
    QAction *item(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

} // namespace

class TestAnnotationPanel : public QObject
{
    Q_OBJECT
private slots:
    void startsWithItsControls();
    void loadAndShowPictures();
    void saveRightAfterALoad();
    void saveClassTwoSlotThree();
    void saveWithoutNameOrFolder_data();
    void saveWithoutNameOrFolder();
    void savingWithoutPictureFolderKeepsTheNote();
    void clearChangesNoFile();
    void droppedPicture();
    void enlargedFrameAndDisplayModes();
    void copyAndOpenFromTheEditor();
    void pasteFromItsMenu();
    void onlineLookupNeedsAnAccount();
};

void TestAnnotationPanel::startsWithItsControls()
{
    Page p;
    QCOMPARE(p.groupClass()->count(), 3);
    QCOMPARE(p.groupClass()->currentText(), QStringLiteral("1"));
    // An empty label means that no slot is on display yet. Loading a note or dropping a picture in
    // this state brings up slot 1.
    QCOMPARE(p.slot()->text(), QString());
    QVERIFY(!p.picture()->hasPicture());
    QVERIFY(p.enlarged()->isHidden());
    for (int k = 1; k <= 6; ++k)
        QCOMPARE(p.wb.control<QPushButton>(QStringLiteral("序号按钮") + QString::number(k))->text(), QString::number(k));
    QCOMPARE(p.wb.control<QPushButton>(QStringLiteral("注释保存按钮"))->text(), QStringLiteral("本地保存"));
    QCOMPARE(p.wb.control<QPushButton>(QStringLiteral("字段解释载入按钮"))->text(), QStringLiteral("本地载入"));
    QCOMPARE(p.wb.control<QPushButton>(QStringLiteral("字段解释清空按钮"))->text(), QStringLiteral("清"));
    QCOMPARE(p.wb.control<QPushButton>(QStringLiteral("注释网络查询按钮"))->text(),
             QStringLiteral("在线查询（慢）\n共享字段注解"));
    QCOMPARE(p.wb.control<QProgressBar>(QStringLiteral("字段转换进度条"))->maximum(), 10);
}

void TestAnnotationPanel::loadAndShowPictures()
{
    Page p;
    const QByteArray two = jpeg(Qt::red);
    QVERIFY(p.dir.put(g(u"\\db\\zhushi1\\李四.txt"), g(u"第一行\r\n第二行")));
    QVERIFY(p.dir.put(g(u"\\db\\zhutu1\\李四_2.jpg"), two));
    p.name()->setText(QStringLiteral("李四"));
    p.press(QStringLiteral("字段解释载入按钮"));
    // The raw text of a document separates paragraphs with U+2029 instead of line feeds, so it
    // must be converted back before it can equal the \r\n of the file.
    QCOMPARE(editorops::fromEditorText(p.text()->document()->toRawText()), g(u"第一行\r\n第二行"));
    // No picture 1: an empty picture, slot 1 all the same.
    QVERIFY(!p.picture()->hasPicture());
    QCOMPARE(p.slot()->text(), QStringLiteral("1"));
    p.press(QStringLiteral("序号按钮2"));
    QCOMPARE(p.slot()->text(), QStringLiteral("2"));
    QCOMPARE(p.picture()->bytes(), two);
    QVERIFY(!p.picture()->pixmap().isNull());
    // Slot 6 has no file. The box must become empty instead of keeping picture 2.
    p.press(QStringLiteral("序号按钮6"));
    QCOMPARE(p.slot()->text(), QStringLiteral("6"));
    QVERIFY(!p.picture()->hasPicture());
    // Another class, another collection.
    p.groupClass()->setCurrentText(QStringLiteral("2"));
    // Class 2 has its folders but no note for this name, so loading must empty the text left from
    // class 1.
    p.press(QStringLiteral("字段解释载入按钮"));
    QCOMPARE(p.text()->toPlainText(), QString());
}

void TestAnnotationPanel::saveRightAfterALoad()
{
    Page p;
    QVERIFY(p.dir.put(g(u"\\db\\zhutu1\\甲_1.jpg"), "one"));
    QVERIFY(p.dir.put(g(u"\\db\\zhutu1\\甲_2.jpg"), "two"));
    p.panel.showAnnotationFor(g(u"甲"));
    QCOMPARE(p.name()->text(), QStringLiteral("甲"));
    QCOMPARE(p.picture()->bytes(), QByteArray("one"));
    // No slot button was pressed. Saving writes the picture on display back to slot 1 and must
    // leave the file of slot 2 as it was.
    p.press(QStringLiteral("注释保存按钮"));
    // A message is compared as title, bar and text. Comparing the whole list also shows that no
    // other dialog appeared.
    QCOMPARE(p.dialogs.messages(), QStringList{QStringLiteral("信息：|该注释被保存在 1组下，已经保存完了！")});
    QCOMPARE(p.dir.get(g(u"\\db\\zhutu1\\甲_1.jpg")), QByteArray("one"));
    QCOMPARE(p.dir.get(g(u"\\db\\zhutu1\\甲_2.jpg")), QByteArray("two"));
    QCOMPARE(p.dir.get(g(u"\\db\\zhushi1\\甲.txt")), QByteArray());
}

void TestAnnotationPanel::saveClassTwoSlotThree()
{
    Page p;
    QVERIFY(p.dir.put(g(u"\\db\\zhutu2\\张三_3.jpg"), "three"));
    p.groupClass()->setCurrentText(QStringLiteral("2"));
    p.name()->setText(QStringLiteral("张三"));
    // Name and class are set first because the slot button reads the picture for both: here it
    // brings 张三_3.jpg from the folder of class 2, without the load button.
    p.press(QStringLiteral("序号按钮3"));
    p.text()->setPlainText(QStringLiteral("张三是\n一个人"));
    p.press(QStringLiteral("注释保存按钮"));
    QCOMPARE(p.dialogs.lastText(), QStringLiteral("该注释被保存在 2组下，已经保存完了！"));
    // The line feed of the editor is written as \r\n.
    QCOMPARE(p.dir.get(g(u"\\db\\zhushi2\\张三.txt")), g(u"张三是\r\n一个人"));
    QCOMPARE(p.dir.get(g(u"\\db\\zhutu2\\张三_3.jpg")), QByteArray("three"));
    // The picture belongs to the slot on display, 3, so saving must not create one for slot 1.
    QVERIFY(!QFile::exists(p.dir.path(g(u"\\db\\zhutu2\\张三_1.jpg"))));
}

void TestAnnotationPanel::saveWithoutNameOrFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("groupClass");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("no name: that alone") << QString() << QStringLiteral("1")
                                         << QStringList{QStringLiteral("信息：|无指定字段名")};
    QTest::newRow("class folder missing: said, not the success")
        << QStringLiteral("乙") << QStringLiteral("3")
        << QStringList{QStringLiteral("错误|找不到3组的注释目录，注释没有保存！")};
    // Taken literally, this name would place the note one folder up, in \db. That is why the test
    // also looks for stray files there.
    QTest::newRow("a name that leaves its folder")
        << QStringLiteral("../乙") << QStringLiteral("1")
        << QStringList{QStringLiteral("错误|字段名含有不能用于文件名的字符，注释没有保存！")};
}

void TestAnnotationPanel::saveWithoutNameOrFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, groupClass);
    QFETCH(QStringList, messages);
    Page p;
    p.groupClass()->setCurrentText(groupClass);
    p.name()->setText(name);
    p.text()->setPlainText(QStringLiteral("注"));
    p.panel.dropPicture(QString()); // unreadable: nothing
    p.press(QStringLiteral("注释保存按钮"));
    // One message and nothing else: the drop of an empty path stayed silent, and no success
    // follows the refusal.
    QCOMPARE(p.dialogs.messages(), messages);
    QCOMPARE(QDir(p.dir.path("\\db\\zhushi1")).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(p.dir.path("\\db")).entryList(QDir::Files), QStringList());
}

void TestAnnotationPanel::savingWithoutPictureFolderKeepsTheNote()
{
    Page p;
    // Class 3 now has a folder for notes but still none for pictures, so the two halves of a save
    // meet different conditions.
    QVERIFY(p.dir.makeFolder("\\db\\zhushi3"));
    QVERIFY(p.dir.put("/a.jpg", jpeg(Qt::red)));
    p.groupClass()->setCurrentText(QStringLiteral("3"));
    p.name()->setText(QStringLiteral("丁"));
    p.text()->setPlainText(QStringLiteral("注"));
    p.panel.dropPicture(p.dir.path("/a.jpg"));
    p.press(QStringLiteral("注释保存按钮"));
    QCOMPARE(p.dir.get(g(u"\\db\\zhushi3\\丁.txt")), g(u"注"));
    // The missing picture folder is reported, not created.
    QVERIFY(!QFile::exists(p.dir.path("\\db\\zhutu3")));
    // The warning takes the place of the success message instead of following it.
    QCOMPARE(p.dialogs.messages(),
             QStringList{QStringLiteral("警告|注释文字已保存在 3组下，但找不到注图目录，图片没有保存！")});
}

void TestAnnotationPanel::clearChangesNoFile()
{
    Page p;
    QVERIFY(p.dir.put(g(u"\\db\\zhushi1\\甲.txt"), "note"));
    QVERIFY(p.dir.put(g(u"\\db\\zhutu1\\甲_1.jpg"), "one"));
    p.panel.showAnnotationFor(g(u"甲"));
    p.press(QStringLiteral("字段解释清空按钮"));
    QCOMPARE(p.text()->toPlainText(), QString());
    QVERIFY(!p.picture()->hasPicture());
    // Clearing empties the note and the picture but leaves the name, so the same field can be
    // loaded again.
    QCOMPARE(p.name()->text(), QStringLiteral("甲"));
    QCOMPARE(p.dir.get(g(u"\\db\\zhushi1\\甲.txt")), QByteArray("note"));
    QCOMPARE(p.dir.get(g(u"\\db\\zhutu1\\甲_1.jpg")), QByteArray("one"));
}

void TestAnnotationPanel::droppedPicture()
{
    Page p;
    const QByteArray picture = jpeg(Qt::blue);
    // The upper-case extension checks that a drop does not depend on the case of the file name.
    QVERIFY(p.dir.put("/a.JPG", picture));
    // Page does not provide this service itself. The drop reaches the panel through the workbench,
    // without a direct call to the panel.
    auto *target = p.wb.service<PictureDropTarget>();
    QVERIFY(target);
    target->dropPicture(p.dir.path("/a.JPG"));
    QCOMPARE(p.picture()->bytes(), picture);
    QCOMPARE(p.slot()->text(), QStringLiteral("1"));
    // A slot on display stays; the dropped picture goes there on saving.
    p.name()->setText(QStringLiteral("丙"));
    p.press(QStringLiteral("序号按钮4"));
    target->dropPicture(p.dir.path("/a.JPG"));
    QCOMPARE(p.slot()->text(), QStringLiteral("4"));
    // A drop changes the display alone; the file appears with the save below.
    QVERIFY(!QFile::exists(p.dir.path(g(u"\\db\\zhutu1\\丙_4.jpg"))));
    p.press(QStringLiteral("注释保存按钮"));
    QCOMPARE(p.dir.get(g(u"\\db\\zhutu1\\丙_4.jpg")), picture);
}

void TestAnnotationPanel::enlargedFrameAndDisplayModes()
{
    Page p;
    QVERIFY(p.dir.put("/a.jpg", jpeg(Qt::green)));
    p.panel.dropPicture(p.dir.path("/a.jpg"));
    // A right click on the small box steps its own mode.
    QCOMPARE(p.picture()->mode(), 0);
    QTest::mouseClick(p.picture(), Qt::RightButton);
    QCOMPARE(p.picture()->mode(), 1);
    QTest::mouseClick(p.picture(), Qt::LeftButton);
    PictureBox *big = p.enlarged();
    QVERIFY(big->isVisible());
    // The frame is sized from the window: 1000 by 700 would give 960 by 500 at (10, 80), leaving
    // 30 free on the right and 120 below.
    QCOMPARE(big->geometry(), QRect(10, 80, p.wb.window().width() - 40, p.wb.window().height() - 200));
    QCOMPARE(big->bytes(), p.picture()->bytes());
    QList<int> modes;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(big, Qt::LeftButton);
        modes.append(big->mode());
    }
    // The enlarged frame starts at mode 0 although the small box is at 1, and the fourth click
    // wraps round to 0. The two boxes count separately.
    QCOMPARE(modes, (QList<int>{1, 2, 3, 0}));
    QCOMPARE(p.picture()->mode(), 1);
    // The buttons have other roles here: the right one closes the frame, while on the small box it
    // steps the mode.
    QTest::mouseClick(big, Qt::RightButton);
    QVERIFY(big->isHidden());
}

void TestAnnotationPanel::copyAndOpenFromTheEditor()
{
    Page p;
    QVERIFY(p.dir.put(g(u"\\db\\zhushi1\\张三.txt"), g(u"主角")));
    // Starting from another page makes the switch to page 2 visible in the check below.
    p.wb.showPage(4);
    p.wb.editor()->setPlainText(QStringLiteral("他是张三。"));
    QTextCursor c = p.wb.editor()->textCursor();
    // Positions 2 to 4 cover exactly 张三, as 他 and 是 take 0 and 1.
    c.setPosition(2);
    c.setPosition(4, QTextCursor::KeepAnchor);
    p.wb.editor()->setTextCursor(c);
    QAction *item = p.item(p.wb.editorMenu, QStringLiteral("复制并打开注释"));
    QVERIFY(item);
    item->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("张三"));
    QCOMPARE(p.wb.shownPage(), 2);
    QCOMPARE(p.name()->text(), QStringLiteral("张三"));
    QCOMPARE(p.text()->toPlainText(), QStringLiteral("主角"));
}

void TestAnnotationPanel::pasteFromItsMenu()
{
    Page p;
    QApplication::clipboard()->setText(QStringLiteral("贴上"));
    p.text()->setPlainText(QStringLiteral("已有"));
    // setPlainText() leaves the cursor at the start, so without this the pasted text would come
    // first.
    p.text()->moveCursor(QTextCursor::End);
    // The test window has no such menu of its own: the panel brings one.
    QMenu *own = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *m = qobject_cast<QMenu *>(w); m && m->objectName() == QStringLiteral("注释框右键"))
            own = m;
    QVERIFY(own);
    p.item(own, QStringLiteral("粘贴文本"))->trigger();
    QCOMPARE(p.text()->toPlainText(), QStringLiteral("已有贴上"));
}

void TestAnnotationPanel::onlineLookupNeedsAnAccount()
{
    struct Account : CloudAccount
    {
        bool in = false;
        bool signedIn() const override { return in; }
    } account;
    // Page comes after the account, so the workbench that is handed the account's address is
    // destroyed before it.
    Page p;
    p.press(QStringLiteral("注释网络查询按钮"));
    QCOMPARE(p.dialogs.messages(), QStringList{QStringLiteral("信息：|请登陆账户使用")});
    p.wb.provide<CloudAccount>(&account);
    account.in = true;
    p.press(QStringLiteral("注释网络查询按钮"));
    // The count stays at 1: once signed in, the request for a login does not come again.
    QCOMPARE(p.dialogs.messages().size(), 1);
}

// Widgets and the clipboard need a QApplication, which this main creates.
QTEST_MAIN(TestAnnotationPanel)
#include "tst_annotationpanel.moc"
