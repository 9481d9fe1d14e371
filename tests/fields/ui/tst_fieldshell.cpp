// The field panel inside the real main window: filled at start-up, driven
// through the shell's menus.

#include "fields/fieldlibrary.h"
#include "fields/ui/fieldpanel.h"
#include "fields/ui/picturebox.h"
#include "shell/ui/mainwindow.h"

#include "common/ini.h"
#include "common/ui/editorops.h"
#include "gbkliteral.h"
#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>

using namespace wensi;
using namespace wensi::fields;

// Runs the whole main window against a private copy of the bundled data and checks the field panel
// from the outside. Each test builds its own Fixture, so no records, settings or queued answers
// pass from one test to the next. Input arrives as menu triggers, button clicks and mouse events,
// and results are read from the panel's model and from widgets found by object name, so renaming a
// widget breaks these lookups. Message boxes go through scripted dialogs, which record what was
// shown and hand out answers queued beforehand.
class TestFieldShell : public QObject
{
    Q_OBJECT
private slots:
    void startUpOpensTheLibrary();
    void startUpWithAWindowsFolderIsQuiet();
    void samplesLoad();
    void shellMenusDriveTheTree();
    void selectingAFieldFillsTheSearchBoxes();
    void annotationsInTheWindow();
};

namespace {

struct Fixture
{
    // prepare: changes to the run directory before the program starts.
    using Prepare = std::function<void(test::TestRunDir &)>;

    // The prepare hook runs inside the initializer of window, because the window's constructor
    // already works on the run directory; a change made in the constructor body would come too
    // late for start-up.
    explicit Fixture(const Prepare &prepare = {})
        : dir(test::TestRunDir::BundledData)
        , window(prepared(dir, prepare).runDir(), dialogs)
    {
        window.show();
    }

    // Hands back the same directory it was given, so that the hook and the runDir() call fit into
    // one initializer expression.
    static test::TestRunDir &prepared(test::TestRunDir &dir, const Prepare &prepare)
    {
        // Calling an empty std::function throws, and most tests pass no hook.
        if (prepare)
            prepare(dir);
        return dir;
    }

    FieldPanel *panel() { return window.findChild<FieldPanel *>(); }

    // Matches the displayed text exactly and looks only at the menu's direct entries, not inside
    // submenus. Gives nullptr when the menu or the entry is missing.
    QAction *item(const char16_t *menu, const char16_t *text)
    {
        QMenu *m = window.menu(QString::fromUtf16(menu));
        if (!m)
            return nullptr;
        for (QAction *a : m->actions())
            if (a->text() == QString::fromUtf16(text))
                return a;
        return nullptr;
    }

    // Saves a picture of the window when WENSI_SCREENSHOTS names a folder.
    void screenshot(const char *name)
    {
        const QByteArray folder = qgetenv("WENSI_SCREENSHOTS");
        const QPixmap picture = window.grab(); // paints the tree in any case
        if (!folder.isEmpty())
            picture.save(QString::fromLocal8Bit(folder) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
    }

    // The order of these three members matters: window is built from dir and dialogs, so it must
    // be constructed last and destroyed first.
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

} // namespace

void TestFieldShell::startUpOpensTheLibrary()
{
    Fixture f;
    QVERIFY(f.panel());
    auto *list = f.window.findChild<QListWidget *>(QStringLiteral("字段库列表框"));
    QVERIFY(list);
    QStringList groups;
    for (int i = 0; i < list->count(); ++i)
        groups << list->item(i)->text();
    // The order in the list box is not under test. Sorting goes by code unit, so 人 (U+4EBA) comes
    // before 场 (U+573A), which is the order expected below.
    groups.sort();
    QCOMPARE(groups, QStringList({QStringLiteral("人物描写"), QStringLiteral("场景描写")}));
    // Nothing selected at start: the group ".z", which does not exist.
    QCOMPARE(f.panel()->model()->count(), 0);
    QCOMPARE(f.panel()->tree()->icons().size(), 16);
    QVERIFY(f.window.frame(QStringLiteral("字段插入外形框"))->isAncestorOf(f.panel()->tree()));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestFieldShell::startUpWithAWindowsFolderIsQuiet()
{
    // A setting carried over from Windows: nothing listed, nothing loaded,
    // and no message in the way of the start.
    const QString stored = QStringLiteral("D:\\写作\\字段库\\");
    // QVERIFY leaves by a plain return, so here it ends the lambda and not the test, and the
    // lambda has to return void.
    Fixture f([&](test::TestRunDir &dir) {
        QVERIFY(ini::write(dir.path(encode(QStringLiteral("\\配置.ini"))), encode(QStringLiteral("界面")),
                           encode(QStringLiteral("资料路径")), encode(stored)));
    });
    QVERIFY(f.panel());
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(f.window.findChild<QListWidget *>(QStringLiteral("字段库列表框"))->count(), 0);
    QCOMPARE(f.panel()->model()->count(), 0);
    auto *pathBox = f.window.findChild<QLineEdit *>(QStringLiteral("字段库路径框"));
    // The unusable path stays in the box exactly as stored, which the click below depends on to
    // provoke the message.
    QCOMPARE(pathBox->text(), stored);

    // The author's own use of the box gets the message.
    f.window.findChild<QPushButton *>(QStringLiteral("字段库路径更改"))->click();
    // messages() covers the time since start-up; as nothing was shown then, exactly one entry must
    // come from the click.
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("错误|") + invalidLibraryFolderText()});
    // Emptied, it goes back to the built-in folder and its groups.
    pathBox->clear();
    f.window.findChild<QPushButton *>(QStringLiteral("字段库路径更改"))->click();
    QCOMPARE(f.window.findChild<QListWidget *>(QStringLiteral("字段库列表框"))->count(), 2);
}

void TestFieldShell::samplesLoad()
{
    Fixture f;
    auto *list = f.window.findChild<QListWidget *>(QStringLiteral("字段库列表框"));
    const auto items = list->findItems(QStringLiteral("人物描写"), Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    // The list has to be on screen before a mouse click can be aimed at one of its items.
    f.window.toolbarAction(QStringLiteral("字段"))->trigger();
    f.window.frame(QStringLiteral("第二辅助外形框"))->show();
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    TreeModel *model = f.panel()->model();
    // A lower bound, so the sample group may grow without breaking the test.
    QVERIFY(model->count() > 20);
    const TreeRecord first = model->record(0);
    QCOMPARE(decode(first.caption), QStringLiteral("人物外貌"));
    QVERIFY(first.bold);
    QVERIFY(f.panel()->tree()->isExpanded(model->modelIndex(0)));
    QCOMPARE(f.window.findChild<QLabel *>(QStringLiteral("字段组名标签"))->text(), QStringLiteral("人物描写"));
    // The two kinds of caption may sit in different records; each flag stays true once one record
    // has matched.
    bool hasTag = false, hasQuick = false;
    for (int i = 0; i < model->count(); ++i) {
        hasTag = hasTag || model->caption(i).contains("-&");
        hasQuick = hasQuick || model->caption(i).startsWith('[');
    }
    QVERIFY(hasTag && hasQuick);
    f.screenshot("fields-loaded");
}

void TestFieldShell::shellMenusDriveTheTree()
{
    Fixture f;
    FieldPanel *panel = f.panel();
    QAction *add = f.item(u"字段编辑", u"加内容");
    QVERIFY(add);
    add->trigger();
    // The tree starts empty, so the added field is the only record.
    QCOMPARE(panel->model()->count(), 1);
    QVERIFY(panel->fieldsChanged());

    QAction *frame = f.item(u"内边框设置", u"镜框式");
    QVERIFY(frame);
    frame->trigger();
    QCOMPARE(panel->tree()->border(), FieldTree::Border::Frame);
    QVERIFY(frame->isChecked());
    QVERIFY(!f.item(u"内边框设置", u"单线边框式")->isChecked());

    // The answer must be queued before the trigger, since the question comes up while trigger() is
    // still running.
    f.dialogs.answers.enqueue(Answer::Yes);
    f.item(u"字段编辑", u"清空")->trigger();
    QCOMPARE(panel->model()->count(), 0);
    f.item(u"字段编辑", u"载入面板")->trigger();
    QVERIFY(f.window.frame(QStringLiteral("第二辅助外形框"))->isVisible());
    f.screenshot("fields-auxiliary");
}

void TestFieldShell::selectingAFieldFillsTheSearchBoxes()
{
    Fixture f;
    f.window.toolbarAction(QStringLiteral("字段"))->trigger();
    // Item rectangles are only dependable once the window is really on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    FieldPanel *panel = f.panel();
    panel->model()->setRecords({{test::g(u"天&55-&")}, {test::g(u"[雨]")}});
    f.window.editor()->setPlainText(QStringLiteral("一[雨]二"));
    auto *find = f.window.findChild<QTextEdit *>(QStringLiteral("查找框"));
    auto *word = f.window.findChild<QLineEdit *>(QStringLiteral("指定查找框"));
    QVERIFY(find && word);

    // The caption as it stands, neither expanded nor drawn; a later
    // selection replaces the earlier one.
    for (const int item : {0, 1}) {
        const QPoint at = panel->tree()->visualRect(panel->model()->modelIndex(item)).center();
        QTest::mouseClick(panel->tree()->viewport(), Qt::LeftButton, {}, at);
        const QString caption = decode(panel->model()->caption(item));
        QCOMPARE(find->toPlainText(), caption);
        QCOMPARE(word->text(), caption);
    }
    // A single click fills the search boxes but must not insert anything into the text.
    QCOMPARE(editorops::text(f.window.editor()), test::g(u"一[雨]二"));

    // The search panel finds what selecting put there.
    QTest::mouseClick(f.window.findChild<QPushButton *>(QStringLiteral("下查找按钮")), Qt::LeftButton);
    // setPlainText() left the cursor at the start, so the search runs into positions 1 to 4. The
    // brackets must count as plain characters: read as a pattern, "[雨]" would select 雨 alone.
    QCOMPARE(f.window.editor()->textCursor().selectedText(), QStringLiteral("[雨]"));
}

// The bundled annotation of the sample field 脸庞 follows the field
// selection, dropped pictures and the editor's pop-up.
void TestFieldShell::annotationsInTheWindow()
{
    Fixture f;
    f.window.toolbarAction(QStringLiteral("字段"))->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    auto *groups = f.window.findChild<QListWidget *>(QStringLiteral("字段库列表框"));
    const auto group = groups->findItems(QStringLiteral("人物描写"), Qt::MatchExactly);
    QVERIFY(!group.isEmpty());
    f.window.showAuxiliary(0);
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(group.first()).center());
    f.window.showAuxiliary(2);
    FieldPanel *panel = f.panel();
    // Stays -1 when no caption matches, which the check after the loop catches.
    int face = -1;
    for (int i = 0; panel->model()->modelIndex(i).isValid(); ++i) {
        if (panel->model()->caption(i) == test::g(u"脸庞"))
            face = i;
    }
    QVERIFY(face >= 0);
    const QModelIndex index = panel->model()->modelIndex(face);
    // The group has more than 20 records, so the field may lie outside the visible part, where a
    // click on its rectangle would miss.
    panel->tree()->scrollTo(index);
    QTest::mouseClick(panel->tree()->viewport(), Qt::LeftButton, {}, panel->tree()->visualRect(index).center());
    auto *name = f.window.findChild<QLineEdit *>(QStringLiteral("当前字段编辑框"));
    auto *note = f.window.findChild<QTextEdit *>(QStringLiteral("字段解释编辑框"));
    auto *picture = f.window.findChild<PictureBox *>(QStringLiteral("注释画框"));
    QVERIFY(name && note && picture);
    QCOMPARE(name->text(), QStringLiteral("脸庞"));
    QVERIFY(note->toPlainText().startsWith(QStringLiteral("脸庞：写人物面部特征的句子。")));
    // The box keeps the bytes of the file itself, so they can be compared directly; the pixmap
    // check then shows that they also decode as a picture.
    QCOMPARE(picture->bytes(), f.dir.get(test::g(u"\\db\\zhutu1\\脸庞_1.jpg")));
    QVERIFY(!picture->pixmap().isNull());
    QTest::mouseClick(f.window.findChild<QPushButton *>(QStringLiteral("序号按钮2")), Qt::LeftButton);
    QCOMPARE(picture->bytes(), f.dir.get(test::g(u"\\db\\zhutu1\\脸庞_2.jpg")));

    // Dropped on the main window: "JPG" and "jpg" endings only.
    const auto drop = [&f](const QString &path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.window, &enter);
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.window, &event);
    };
    // The contents are not pictures; they only tell which file was taken.
    QVERIFY(f.dir.put("/a.Jpg", "mixed"));
    QVERIFY(f.dir.put("/a.JPG", "upper"));
    drop(f.dir.path("/a.Jpg"));
    // The mixed-case ending is refused, so the second bundled picture is still there.
    QCOMPARE(picture->bytes(), f.dir.get(test::g(u"\\db\\zhutu1\\脸庞_2.jpg")));
    drop(f.dir.path("/a.JPG"));
    QCOMPARE(picture->bytes(), QByteArray("upper"));

    // The editor's pop-up opens the page on the selected name.
    f.window.showAuxiliary(4);
    f.window.editor()->setPlainText(QStringLiteral("她的脸庞"));
    QTextCursor cursor = f.window.editor()->textCursor();
    // Positions 2 to 4 of 她的脸庞 cover 脸庞. textCursor() returns a copy, so the selection takes
    // effect only through setTextCursor().
    cursor.setPosition(2);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    f.window.editor()->setTextCursor(cursor);
    // Both boxes still hold 脸庞 from the earlier click; emptying them proves that the pop-up entry
    // fills them again.
    name->clear();
    note->clear();
    f.item(u"编辑框右键", u"复制并打开注释")->trigger();
    // Page 4 was opened just before, so index 2 can only come from the pop-up entry.
    QCOMPARE(f.window.findChild<QTabWidget *>(QStringLiteral("第二辅助选择夹"))->currentIndex(), 2);
    QCOMPARE(name->text(), QStringLiteral("脸庞"));
    QVERIFY(note->toPlainText().startsWith(QStringLiteral("脸庞：")));
}

QTEST_MAIN(TestFieldShell)
#include "tst_fieldshell.moc"
