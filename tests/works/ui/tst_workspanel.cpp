/*
 * Runs the works panel together with a document controller on a test workbench, from the list of
 * works through the chapter tree to the editor and back into the files. Activating a work fills
 * the tree and opens nothing; a click on a chapter opens it, and saving writes to the file it came
 * from. The Fixture prepares two works on disk and builds the controller and the panel on one
 * bench, where they share the editor and the services. Answers to dialogs are queued before the
 * click that raises them. Files are compared as raw bytes, both name and content, because chapters
 * may be named and written in GBK or UTF-8.
 */
#include "works/ui/workspanel.h"

#include "common/ui/seams/activework.h"
#include "common/ui/seams/documentchrome.h"
#include "document/ui/documentcontroller.h"
#include "fields/treemodel.h"
#include "fields/treemove.h"
#include "fields/ui/fieldtree.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "clirun.h"
#include "gbkliteral.h"
#include "testworkbench.h"
#include "unicodeliteral.h"

#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

using namespace wensi;
using test::ScriptedDialogs;
using test::TestRunDir;

namespace {

// The code point that stands for a byte that is no character.
QString escaped(char32_t c)
{
    // The code points used here lie above U+FFFF and take two UTF-16 units, so a single QChar
    // could not hold one.
    return QString::fromUcs4(&c, 1);
}

// Takes the place of the window parts around the editor and remembers what it was told. Auto save
// starts switched on, so a test can see that opening a chapter switches it off.
struct Chrome : DocumentChrome
{
    void setNameLabel(const QString &text) override { label = text; }
    void setSaveButtonShown(bool) override {}
    bool autoSave() const override { return autoSaving; }
    void setAutoSave(bool on) override { autoSaving = on; }
    bool autoSaving = true;
    QString label;
};

// Adds the frame 目录外形框 in the constructor, so that it is there before a panel is built on the
// bench.
class WorksBench : public test::TestWorkbench
{
public:
    WorksBench(RunDir runDir, Dialogs &dialogs)
        : TestWorkbench(std::move(runDir), dialogs)
    {
        addFrame(QStringLiteral("目录外形框"), QRect(10, 60, 250, 470));
    }
};

// A run directory with two works over two folders: "长夜" (1.txt, 2.txt) and
// "短歌" (a.txt).
struct Fixture
{
    // The order matters. The files come first, because fillWorksList reads them; the chrome is
    // provided before the controller and the panel are created on the bench; and the window is
    // shown at the end, so that clicks and focus reach real, laid-out widgets.
    Fixture()
        : bench(dir.runDir(), dialogs)
    {
        dir.makeFolder("\\db\\mulu");
        dir.makeFolder("\\db\\caiji");
        dir.put("\\books\\night\\1.txt", encode(u"第一章"_qs));
        dir.put("\\books\\night\\2.txt", encode(u"第二章"_qs));
        dir.put("\\books\\song\\a.txt", "a");
        // These work files are written directly and not through the panel, with the folder stored
        // without a separator at the end.
        dir.put(QByteArray("\\db\\mulu\\") + encode(u"长夜"_qs) + ".txt", gbkPath(folder("night")));
        dir.put(QByteArray("\\db\\mulu\\") + encode(u"短歌"_qs) + ".txt", gbkPath(folder("song")));
        bench.provide<DocumentChrome>(&chrome);
        doc = new document::DocumentController(bench, bench.mainWindow());
        panel = new works::WorksPanel(bench, bench.mainWindow());
        panel->fillWorksList();
        bench.mainWindow()->show();
    }
    QString folder(const char *name) const { return dir.root() + QStringLiteral("/books/") + QString::fromUtf8(name); }
    template<typename T>
    T *control(const char16_t *name) const { return bench.control<T>(QString::fromUtf16(name)); }
    QListWidget *worksList() const { return control<QListWidget>(u"目录列表框"); }
    fields::FieldTree *tree() const { return control<fields::FieldTree>(u"目录树型框"); }
    // Makes the work current in the list, which activates it. Choosing the work that is current
    // already is no change, so the tests that need a fresh listing go to another work and back.
    void activate(const QString &name) const
    {
        const QList<QListWidgetItem *> found = worksList()->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        worksList()->setCurrentItem(found.first());
    }
    // A click on the chapter with item index i.
    void clickChapter(int item) const
    {
        const QModelIndex index = tree()->treeModel()->modelIndex(item);
        // A chapter outside the visible part has its rectangle outside the viewport, and a click
        // there would miss it.
        tree()->scrollTo(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(index).center());
    }
    // A third work, 奇, over books/odd holding files named exactly by these
    // bytes (".txt" added) with their contents.
    void addOddWork(const QList<std::pair<QByteArray, QByteArray>> &files)
    {
        // The folder and files are made from raw bytes, so that a name in GBK, or one that is no
        // valid text, reaches the disk unchanged.
        QVERIFY(dir.makeFolderBytes("books/odd"));
        for (const auto &[name, content] : files)
            QVERIFY(dir.putBytes("books/odd/" + name + ".txt", content));
        QVERIFY(dir.put(encode(u"\\db\\mulu\\奇.txt"_qs), gbkPath(folder("odd"))));
        // The list was filled before this work existed, so it has to be read again before the work
        // can be found and activated.
        panel->fillWorksList();
        activate(u"奇"_qs);
    }
    // The chapter items as the tree shows them.
    QStringList shownChapters() const
    {
        QStringList result;
        const fields::TreeModel *model = tree()->treeModel();
        for (int i = 0; i < model->count(); ++i)
            result.append(model->data(model->modelIndex(i), Qt::DisplayRole).toString());
        return result;
    }
    // Reads the stored records and not the display text: depth and decoded caption, as in "2:2"
    // for chapter 2 nested below chapter 1.
    QStringList chapters() const
    {
        QStringList result;
        const fields::TreeModel *model = tree()->treeModel();
        for (int i = 0; i < model->count(); ++i)
            result.append(QString::number(model->record(i).depth) + u':' + decode(model->caption(i)));
        return result;
    }
    void click(const char16_t *button) const { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    QString editorText() const { return bench.editor()->toPlainText(); }
    // Sends the characters straight to the editor, so the editor needs no focus. Chinese
    // characters have no key of their own, hence the unknown key with the text attached.
    void type(const QString &text) const
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, bench.editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // The bench is built from the directory and the dialogs and holds a pointer to the chrome.
    // Those three are declared before it, so they exist earlier and are destroyed later.
    TestRunDir dir;
    ScriptedDialogs dialogs;
    Chrome chrome;
    WorksBench bench;
    document::DocumentController *doc;
    works::WorksPanel *panel;
};

} // namespace

class TstWorksPanel : public QObject
{
    Q_OBJECT

private slots:
    void saveWork_data();
    void saveWork();
    void activationShowsTheFolderAndOpensNothing();
    void treeTakingTheFocusOpensNothing();
    void pickedChapterOpensInWorksModeAndSavesBack();
    void chapterInUtf8IsSavedBackInUtf8();
    void changedChapterAsksBeforeAnotherOpens();
    void arrangedTreeIsKeptByTheFormatFile();
    void moveAtTheEdgeIsRefused();
    void captionThatLeavesTheFolderOpensNothing();
    void pickingAFolderFillsNameAndPath();
    void openFolderButtons();
    void chapterNamedInOtherBytesKeepsItsName_data();
    void chapterNamedInOtherBytesKeepsItsName();
    void bothSpellingsOfANameAreListedAndEachSavesToItself();
    void chaptersInNaturalOrderAsTheCommandLinePrints();
    void newChapterPassesOverANameTakenInGbkBytes();
    void newChapterFollowsTheLastAndOpens_data();
    void newChapterFollowsTheLastAndOpens();
    void newChapterNeedsAnActiveWork();
    void newWorkFromAFolder();
};

void TstWorksPanel::saveWork_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("works");
    QTest::newRow("nominal: a new work joins the list")
        << u"新书"_qs << u"/home/a/新书/"_qs << u"信息：|保存完了！"_qs << QStringList{u"新书"_qs, u"短歌"_qs, u"长夜"_qs};
    // The empty name is a valid one: its file is just ".txt" and its entry in the list is blank.
    QTest::newRow("edge: the empty name makes an empty entry")
        << QString() << u"/x"_qs << u"信息：|保存完了！"_qs << QStringList{QString(), u"短歌"_qs, u"长夜"_qs};
    QTest::newRow("mend: a name that leaves the works folder is refused")
        << u"../坏"_qs << u"/x"_qs << u"错误|作品名称不能含有“/”或“\\”，目录没有保存。"_qs
        << QStringList{u"短歌"_qs, u"长夜"_qs};
}

// One click on the save button is followed to all its effects: the message, the list of works and
// the file.
void TstWorksPanel::saveWork()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(QStringList, works);
    Fixture f;
    f.control<QLineEdit>(u"作品名称框")->setText(name);
    f.control<QLineEdit>(u"作品路径框")->setText(folder);
    f.click(u"目录保存按钮");
    QCOMPARE(f.dialogs.messages(), QStringList{message});
    QStringList listed;
    for (int i = 0; i < f.worksList()->count(); ++i)
        listed.append(f.worksList()->item(i)->text());
    // Only the set of names matters, not the order of the list. The expected names are sorted in
    // the same way, which is why they are fetched as a variable that can change.
    listed.sort();
    works.sort();
    QCOMPARE(listed, works);
    // A refused name is not in the expected list, and for it there is no file to read.
    if (works.contains(name))
        QCOMPARE(f.dir.get(QByteArray("\\db\\mulu\\") + encode(name) + ".txt"), encode(folder));
}

// Activation shows the name and the folder, with its separator added, and offers the same folder
// to others through the ActiveWork service. No chapter becomes current, so the editor stays empty.
void TstWorksPanel::activationShowsTheFolderAndOpensNothing()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    QCOMPARE(f.control<QLabel>(u"激活名称标签")->text(), u"长夜"_qs);
    QCOMPARE(f.control<QLabel>(u"激活路径标签")->text(), f.folder("night") + u'/');
    QCOMPARE(f.bench.service<ActiveWork>()->folder(), gbkPath(f.folder("night") + u'/'));
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"1:2"_qs}));
    QCOMPARE(f.tree()->currentItem(), -1);
    QCOMPARE(f.editorText(), QString());
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TstWorksPanel::treeTakingTheFocusOpensNothing()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.clickChapter(0);
    QCOMPARE(f.editorText(), u"第一章"_qs);
    // Another work is activated: its tree has no current chapter. The tree
    // taking the focus (Tab, a click elsewhere) leaves the open chapter open.
    f.activate(u"短歌"_qs);
    // The focus is moved away first, so that the next line is a real change of focus for the tree.
    f.bench.editor()->setFocus(Qt::OtherFocusReason);
    f.tree()->setFocus(Qt::TabFocusReason);
    // The focus arrives once the window is active, which may take a turn of
    // the event loop; the tree is then left with no current chapter.
    QTRY_VERIFY(f.tree()->hasFocus());
    QTRY_COMPARE(f.tree()->currentItem(), -1);
    QCOMPARE(f.editorText(), u"第一章"_qs);
    QCOMPARE(f.doc->state().name, u"1.txt"_qs);
    QVERIFY(f.dialogs.shown.isEmpty());
    // A click on a chapter still opens it.
    f.clickChapter(0);
    // The same index now means the first chapter of the other work, so the text changes from that
    // of 1.txt to that of a.txt.
    QCOMPARE(f.editorText(), u"a"_qs);
}

void TstWorksPanel::pickedChapterOpensInWorksModeAndSavesBack()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.clickChapter(1);
    QCOMPARE(f.editorText(), u"第二章"_qs);
    QCOMPARE(f.doc->state().name, u"2.txt"_qs);
    // The chrome started with auto save on, so this shows that opening the chapter turned it off.
    QVERIFY(!f.chrome.autoSaving);
    // Saving writes the chapter back into the activated folder.
    f.bench.editor()->moveCursor(QTextCursor::End);
    f.type(u"完"_qs);
    QVERIFY(f.doc->save());
    // The new character is stored in GBK like the rest of the file, and in the folder of the work.
    QCOMPARE(f.dir.get("\\books\\night\\2.txt"), encode(u"第二章完"_qs));
}

void TstWorksPanel::chapterInUtf8IsSavedBackInUtf8()
{
    Fixture f;
    // Replaces the GBK file of the fixture with one in UTF-8 that starts with a byte order mark.
    f.dir.put("\\books\\night\\2.txt", test::kUtf8Bom + test::utf8(u"第二章"));
    f.activate(u"长夜"_qs);
    f.clickChapter(1);
    QCOMPARE(f.editorText(), u"第二章"_qs);
    QCOMPARE(f.bench.description, u"已按 UTF-8（带BOM）读入"_qs);
    f.bench.editor()->moveCursor(QTextCursor::End);
    f.type(u"完"_qs);
    QVERIFY(f.doc->save());
    // The encoding found on reading is used again for writing, mark included. GBK bytes here would
    // mean it was forgotten after loading.
    QCOMPARE(f.dir.get("\\books\\night\\2.txt"), test::kUtf8Bom + test::utf8(u"第二章完"));
}

// An unsaved change stands between the click and the next chapter. Cancel keeps the text and the
// open file, and No drops the change and lets the other chapter open.
void TstWorksPanel::changedChapterAsksBeforeAnotherOpens()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.clickChapter(0);
    f.type(u"改"_qs);
    const QString changed = f.editorText();
    // The question appears while the click is being handled, so its answer must be waiting
    // already.
    f.dialogs.answers.enqueue(Answer::Cancel);
    f.clickChapter(1);
    QCOMPARE(f.dialogs.messages(), QStringList{u"询问|文件已经被修改，是否保存？"_qs});
    QCOMPARE(f.editorText(), changed);
    QCOMPARE(f.doc->state().name, u"1.txt"_qs);
    // The tree shows the chapter still open; asked again, No lets the
    // other open and drops the change.
    QTRY_COMPARE(f.tree()->currentItem(), 0);
    f.dialogs.answers.enqueue(Answer::No);
    f.clickChapter(1);
    QCOMPARE(f.dialogs.shown.size(), 2);
    QCOMPARE(f.editorText(), u"第二章"_qs);
    // The dropped change must not have reached the disk.
    QCOMPARE(f.dir.get("\\books\\night\\1.txt"), encode(u"第一章"_qs));
}

// Moving a chapter changes the tree on screen only. The save button makes the arrangement last,
// and the delete button takes that back for the next activation.
void TstWorksPanel::arrangedTreeIsKeptByTheFormatFile()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.clickChapter(1);
    // Moves the chapter one level deeper, from depth 1 to depth 2 below chapter 1.
    f.click(u"右按钮");
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"2:2"_qs}));
    // The move opened the moved chapter: depth 2 still reads the folder's file.
    QCOMPARE(f.editorText(), u"第二章"_qs);
    f.click(u"目录格式保存按钮");
    QVERIFY(f.dialogs.shown.isEmpty());
    f.dir.put("\\books\\night\\3.txt", "3");

    // Leaving and coming back activates the work anew. The file 3.txt does not appear, because the
    // saved tree is used and not the folder.
    f.activate(u"短歌"_qs);
    f.activate(u"长夜"_qs);
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"2:2"_qs}));

    f.click(u"目录格式删除按钮");
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"2:2"_qs})); // the tree on screen stays
    f.activate(u"短歌"_qs);
    f.activate(u"长夜"_qs);
    // With the saved tree gone the folder is listed again: 3 is there and chapter 2 is back at the
    // top level.
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"1:2"_qs, u"1:3"_qs}));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TstWorksPanel::moveAtTheEdgeIsRefused()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.clickChapter(0);
    f.click(u"上按钮");
    // The text comes from the same function that words the refusals, so the test checks which
    // refusal is shown and not its wording.
    QCOMPARE(f.dialogs.messages(), QStringList{u"提示|"_qs + fields::moveRefusalText(fields::MoveDirection::Up)});
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"1:2"_qs}));
}

void TstWorksPanel::captionThatLeavesTheFolderOpensNothing()
{
    Fixture f;
    // A format file (from elsewhere) whose caption climbs out of the folder.
    fields::TreeRecord outside;
    outside.caption = "../song/a";
    // The target of this caption does exist: from books/night it leads to a.txt of the other work.
    // An empty editor therefore means the caption was refused, not that the file was missing.
    f.dir.put(QByteArray("\\db\\mulu\\") + encode(u"长夜"_qs) + "_g.p", fields::writeTreeContent({outside}));
    f.activate(u"长夜"_qs);
    f.clickChapter(0);
    QCOMPARE(f.editorText(), QString());
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.doc->state().name != u"../song/a.txt"_qs);
}

// Picking a folder only fills the boxes and lists its chapters. The work comes into being when it
// is saved, with whatever name stands in the box by then.
void TstWorksPanel::pickingAFolderFillsNameAndPath()
{
    Fixture f;
    auto *folders = f.control<QTreeView>(u"目录框1");
    auto *model = qobject_cast<QFileSystemModel *>(folders->model());
    QVERIFY(model);
    // Making the folder current in the view is enough; no click is needed.
    folders->setCurrentIndex(model->index(f.folder("night")));
    QCOMPARE(f.control<QLineEdit>(u"作品路径框")->text(), f.folder("night") + u'/');
    QCOMPARE(f.control<QLineEdit>(u"作品名称框")->text(), u"night"_qs);
    auto *listed = f.control<QListWidget>(u"目录内容列表框");
    QCOMPARE(listed->count(), 2);
    QCOMPARE(listed->item(1)->text(), u"2"_qs);
    // Corrected and saved, the work is there to activate.
    f.control<QLineEdit>(u"作品名称框")->setText(u"夜"_qs);
    f.click(u"目录保存按钮");
    f.activate(u"夜"_qs);
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"1:2"_qs}));
}

// Both buttons hand a folder to the dialogs, where it is recorded in the order of the clicks.
void TstWorksPanel::openFolderButtons()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.click(u"打开目录按钮");
    f.click(u"打开素材文件夹按钮");
    QCOMPARE(f.dialogs.openedFolders.size(), 2);
    QCOMPARE(f.dialogs.openedFolders.at(0), f.folder("night") + u'/');
    // Cleaned before the comparison, so a separator at the end or a doubled one makes no
    // difference.
    QCOMPARE(QDir::cleanPath(f.dialogs.openedFolders.at(1)), f.dir.root() + QStringLiteral("/db/caiji"));
}

void TstWorksPanel::chapterNamedInOtherBytesKeepsItsName_data()
{
    QTest::addColumn<QByteArray>("name"); // on disk, without ".txt"
    QTest::addColumn<QString>("shown");
    QTest::newRow("GBK name") << test::g(u"第3章") << u"第3章"_qs;
    // The second byte of this name is 0x5c. Taken for a separator, it would split the file name.
    QTest::newRow("GBK name whose trail byte is a backslash") << test::g(u"乗") << u"乗"_qs;
    // The byte 0xff cannot be decoded, so it is shown as the code point 0xF00FF. The mapping has
    // to work backwards too, or the file could not be found again.
    QTest::newRow("a byte that is no character")
        << test::g(u"第4章") + "\xff" << u"第4章"_qs + escaped(0xF00FF);
}

// A chapter keeps the exact bytes of its file name through listing, opening, saving and a second
// activation, while the tree, the window title and the label show readable text.
void TstWorksPanel::chapterNamedInOtherBytesKeepsItsName()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    Fixture f;
    // The first file gives the listing a neighbour with a plain UTF-8 name, so the chapter under
    // test is item 1 and a save into the wrong file can be noticed.
    f.addOddWork({{"一", encode(u"甲"_qs)}, {name, encode(u"旧文"_qs)}});
    const QList<QByteArray> onDisk = f.dir.namesOnDisk("books/odd");
    QCOMPARE(f.shownChapters(), (QStringList{u"一"_qs, shown}));

    f.clickChapter(1);
    QCOMPARE(f.editorText(), u"旧文"_qs);
    QVERIFY(f.bench.mainWindow()->windowTitle().endsWith(u"/books/odd/"_qs + shown + u".txt"_qs));
    QCOMPARE(f.chrome.label, shown);
    f.bench.editor()->moveCursor(QTextCursor::End);
    f.type(u"新"_qs);
    QVERIFY(f.doc->save());
    QVERIFY(f.dialogs.shown.isEmpty());

    // Listing, opening and saving renamed nothing; the text went into the
    // file it came from.
    QCOMPARE(f.dir.namesOnDisk("books/odd"), onDisk);
    // Read by raw bytes, so a file saved under another spelling of the same name would not pass
    // for this one.
    QCOMPARE(f.dir.getBytes("books/odd/" + name + ".txt"), encode(u"旧文新"_qs));
    QCOMPARE(f.dir.getBytes("books/odd/一.txt"), encode(u"甲"_qs));
    // Activated again, it is the same chapter.
    f.activate(u"长夜"_qs);
    f.activate(u"奇"_qs);
    f.clickChapter(1);
    QCOMPARE(f.editorText(), u"旧文新"_qs);
}

void TstWorksPanel::bothSpellingsOfANameAreListedAndEachSavesToItself()
{
    Fixture f;
    f.addOddWork({{"第1章", encode(u"统一码"_qs)}, {test::g(u"第1章"), encode(u"国标码"_qs)}});
    // The two entries look the same on screen. Item 0 is the file named in UTF-8 and item 1 the
    // one named in GBK.
    QCOMPARE(f.shownChapters(), (QStringList{u"第1章"_qs, u"第1章"_qs}));
    f.clickChapter(1);
    QCOMPARE(f.editorText(), u"国标码"_qs);
    // The caret is not moved after opening, so the character goes in at the start of the text.
    f.type(u"改"_qs);
    // Saved before the next click, which would otherwise bring up the question about unsaved
    // changes.
    QVERIFY(f.doc->save());
    f.clickChapter(0);
    QCOMPARE(f.editorText(), u"统一码"_qs);
    f.type(u"动"_qs);
    QVERIFY(f.doc->save());
    QCOMPARE(f.dir.getBytes("books/odd/" + test::g(u"第1章") + ".txt"), encode(u"改国标码"_qs));
    QCOMPARE(f.dir.getBytes("books/odd/第1章.txt"), encode(u"动统一码"_qs));
    QCOMPARE(f.dir.namesOnDisk("books/odd"), (QList<QByteArray>{test::g(u"第1章") + ".txt", "第1章.txt"}));
}

void TstWorksPanel::chaptersInNaturalOrderAsTheCommandLinePrints()
{
    // 2,000 chapters made in a scrambled order, some in Chinese numerals,
    // one in GBK bytes.
    QList<std::pair<QByteArray, QByteArray>> files;
    for (int k = 0; k < 2000; ++k) {
        // 7919 and 2000 have no common factor, so each number from 1 to 2000 comes up exactly
        // once, out of order: k = 0 gives 1 and k = 1 gives 1920.
        const int n = (k * 7919) % 2000 + 1;
        files.emplaceBack("第" + QByteArray::number(n) + "章", QByteArray("x"));
    }
    files.emplaceBack(QByteArray("第十一章"), QByteArray("x"));
    files.emplaceBack(test::g(u"第十二章"), QByteArray("x"));
    Fixture f;
    f.addOddWork(files);
    const QStringList shown = f.shownChapters();
    QCOMPARE(shown.size(), 2002);
    QCOMPARE(shown.mid(0, 3), (QStringList{u"第1章"_qs, u"第2章"_qs, u"第3章"_qs}));
    // Nine chapters stand before index 9, so it holds chapter 10. Where a number occurs in both
    // forms, the one in digits comes first, followed by the one in Chinese numerals.
    QCOMPARE(shown.mid(9, 6), (QStringList{u"第10章"_qs, u"第11章"_qs, u"第十一章"_qs, u"第12章"_qs, u"第十二章"_qs, u"第13章"_qs}));
    QCOMPARE(shown.last(), u"第2000章"_qs);
    // The list in 目录内容列表框 when the folder is picked: the same.
    f.panel->pickFolder(f.folder("odd"));
    auto *listed = f.control<QListWidget>(u"目录内容列表框");
    QCOMPARE(listed->count(), 2002);
    // Index 13 and not 11, because 第十一章 and 第12章 stand in between in this order.
    QCOMPARE(listed->item(13)->text(), u"第十二章"_qs);
    QCOMPARE(listed->item(2001)->text(), u"第2000章"_qs);

    const test::CliResult cli = test::runCli(QStringLiteral(WENSI_CLI), {u"works"_qs, u"chapters"_qs, u"奇"_qs, u"--run-dir"_qs, f.dir.root()});
    QCOMPARE(cli.status, 0);
    // The program reads the same run directory in its own process. The chapters are at the top
    // level, so its lines carry no indent and can be compared with the joined list.
    QCOMPARE(QString::fromUtf8(cli.out), shown.join(u'\n') + u'\n');
}

void TstWorksPanel::newChapterPassesOverANameTakenInGbkBytes()
{
    // The tree (from a chapter format) shows 第1章; the folder also holds
    // 第2章 named in GBK bytes, which the new chapter must not take.
    Fixture f;
    f.addOddWork({{"第1章", "a"}, {test::g(u"第2章"), "kept"}});
    fields::TreeRecord first;
    first.caption = test::g(u"第1章");
    // The work was activated when it was added, so the tree on screen does not know this file yet.
    // Going to the other work and back loads it.
    QVERIFY(f.dir.put(encode(u"\\db\\mulu\\奇_g.p"_qs), fields::writeTreeContent({first})));
    f.activate(u"长夜"_qs);
    f.activate(u"奇"_qs);
    f.click(u"新章节按钮");
    // The name after chapter 1 would be chapter 2. It is taken in the GBK spelling, so the new
    // file becomes chapter 3.
    QCOMPARE(f.dir.namesOnDisk("books/odd"),
             (QList<QByteArray>{test::g(u"第2章") + ".txt", "第1章.txt", "第3章.txt"}));
    QCOMPARE(f.dir.getBytes("books/odd/" + test::g(u"第2章") + ".txt"), QByteArray("kept"));
    // Only the new chapter joins the tree. The file that was passed over stays out of it, as
    // before.
    QCOMPARE(f.shownChapters(), (QStringList{u"第1章"_qs, u"第3章"_qs}));
}

void TstWorksPanel::newChapterFollowsTheLastAndOpens_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("created");
    QTest::newRow("numbers") << QStringList{u"1"_qs, u"2"_qs} << u"3"_qs;
    // The highest number decides, so 12 leads to 13 although chapter 9 is in the folder as well.
    // The title is not carried over.
    QTest::newRow("arabic, the highest, not the last listed")
        << QStringList{u"第12章 风起"_qs, u"第9章"_qs} << u"第13章"_qs;
    QTest::newRow("chinese numerals") << QStringList{u"第十一章"_qs, u"第十二章 青萍"_qs} << u"第十三章"_qs;
    QTest::newRow("empty folder") << QStringList{} << u"第1章"_qs;
}

// The new chapter exists on disk as an empty file, is the last item of the tree and is open in the
// editor.
void TstWorksPanel::newChapterFollowsTheLastAndOpens()
{
    QFETCH(QStringList, files);
    QFETCH(QString, created);
    Fixture f;
    f.dir.makeFolder("\\books\\new");
    for (const QString &file : files)
        QVERIFY(f.dir.put("\\books\\new\\" + encode(file) + ".txt", encode(file)));
    QVERIFY(f.dir.put(QByteArray("\\db\\mulu\\") + encode(u"新书"_qs) + ".txt", gbkPath(f.folder("new"))));
    f.panel->fillWorksList();
    f.activate(u"新书"_qs);
    f.click(u"新章节按钮");
    const QByteArray path = "\\books\\new\\" + encode(created) + ".txt";
    // Checked separately, because an empty byte array compares equal to a null one and the next
    // line alone could not tell an empty file from a missing one.
    QVERIFY(QFile::exists(f.dir.path(path)));
    QCOMPARE(f.dir.get(path), QByteArray());
    QCOMPARE(f.chapters().constLast(), u"1:"_qs + created);
    QCOMPARE(f.doc->state().name, created + u".txt"_qs);
    QCOMPARE(f.editorText(), QString());
}

void TstWorksPanel::newChapterNeedsAnActiveWork()
{
    Fixture f;
    f.click(u"新章节按钮");
    QCOMPARE(f.dialogs.messages(), QStringList{u"提示|请先在目录表里激活一个作品。"_qs});
    // A file of the suggested name that the tree does not show is kept;
    // the next free name is taken.
    f.activate(u"长夜"_qs);
    QVERIFY(f.dir.put("\\books\\night\\3.txt", "kept"));
    // Called on the panel directly, since the work is already current in the list and choosing it
    // again would change nothing.
    f.panel->activate(encode(u"长夜"_qs)); // the listing now holds 3 as well
    // Written after the listing, so the tree ends at 3 and suggests 4. That name is taken on disk,
    // and the new chapter has to become 5.
    QVERIFY(f.dir.put("\\books\\night\\4.txt", "kept too"));
    f.click(u"新章节按钮");
    QCOMPARE(f.dir.get("\\books\\night\\3.txt"), QByteArray("kept"));
    QCOMPARE(f.dir.get("\\books\\night\\4.txt"), QByteArray("kept too"));
    QVERIFY(QFile::exists(f.dir.path("\\books\\night\\5.txt")));
    QCOMPARE(f.doc->state().name, u"5.txt"_qs);
}

// One button goes from a folder to an activated work: it asks for the folder, takes the name from
// its last component, saves the work and makes it current.
void TstWorksPanel::newWorkFromAFolder()
{
    Fixture f;
    f.dir.makeFolder("\\books\\third");
    QVERIFY(f.dir.put("\\books\\third\\1.txt", "x"));
    // The queued path is the answer to the folder question that the click raises.
    f.dialogs.paths.enqueue(f.folder("third"));
    f.click(u"新作品按钮");
    QCOMPARE(f.dir.get("\\db\\mulu\\third.txt"), gbkPath(f.folder("third")) + '/');
    QCOMPARE(f.worksList()->currentItem()->text(), u"third"_qs);
    QCOMPARE(f.control<QLabel>(u"激活名称标签")->text(), u"third"_qs);
    QCOMPARE(f.chapters(), QStringList{u"1:1"_qs});
    // A work of that name with another folder is not replaced.
    const QByteArray before = f.dir.get(QByteArray("\\db\\mulu\\") + encode(u"长夜"_qs) + ".txt");
    f.dir.makeFolder(QByteArray("\\elsewhere\\") + encode(u"长夜"_qs));
    // The folder has the same last component as an existing work but lies elsewhere, so the name
    // clashes while the path differs.
    f.dialogs.paths.enqueue(f.dir.root() + u"/elsewhere/长夜"_qs);
    f.click(u"新作品按钮");
    QCOMPARE(f.dir.get(QByteArray("\\db\\mulu\\") + encode(u"长夜"_qs) + ".txt"), before);
    QCOMPARE(f.dialogs.messages().constLast(), u"错误|作品“长夜”已经在目录表里，指向另一个文件夹；没有覆盖。"_qs);
    // Cancelled: nothing.
    f.click(u"新作品按钮");
    // No path is queued for the last click, which counts as cancelled. The list holds the two
    // works of the fixture and the one created above.
    QCOMPARE(f.worksList()->count(), 3);
}

QTEST_MAIN(TstWorksPanel)
#include "tst_workspanel.moc"
