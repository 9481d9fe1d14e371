#include "works/ui/workspanel.h"

#include "common/ui/seams/activework.h"
#include "common/ui/seams/documentchrome.h"
#include "document/ui/documentcontroller.h"
#include "fields/treemodel.h"
#include "fields/treemove.h"
#include "fields/ui/fieldtree.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "testworkbench.h"
#include "unicodeliteral.h"

#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

using namespace wensi;
using test::ScriptedDialogs;
using test::TestRunDir;

namespace {

struct Chrome : DocumentChrome
{
    void setNameLabel(const QString &) override {}
    void setSaveButtonShown(bool) override {}
    bool autoSave() const override { return autoSaving; }
    void setAutoSave(bool on) override { autoSaving = on; }
    bool autoSaving = true;
};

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
    Fixture()
        : bench(dir.runDir(), dialogs)
    {
        dir.makeFolder("\\db\\mulu");
        dir.makeFolder("\\db\\caiji");
        dir.put("\\books\\night\\1.txt", encode(u"第一章"_qs));
        dir.put("\\books\\night\\2.txt", encode(u"第二章"_qs));
        dir.put("\\books\\song\\a.txt", "a");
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
        tree()->scrollTo(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(index).center());
    }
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
    void type(const QString &text) const
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, bench.editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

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
    void pickedChapterOpensInWorksModeAndSavesBack();
    void chapterInUtf8IsSavedBackInUtf8();
    void changedChapterAsksBeforeAnotherOpens();
    void arrangedTreeIsKeptByTheFormatFile();
    void moveAtTheEdgeIsRefused();
    void captionThatLeavesTheFolderOpensNothing();
    void pickingAFolderFillsNameAndPath();
    void openFolderButtons();
};

void TstWorksPanel::saveWork_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("works");
    QTest::newRow("nominal: a new work joins the list")
        << u"新书"_qs << u"/home/a/新书/"_qs << u"信息：|保存完了！"_qs << QStringList{u"新书"_qs, u"短歌"_qs, u"长夜"_qs};
    QTest::newRow("edge: the empty name makes an empty entry")
        << QString() << u"/x"_qs << u"信息：|保存完了！"_qs << QStringList{QString(), u"短歌"_qs, u"长夜"_qs};
    QTest::newRow("mend: a name that leaves the works folder is refused")
        << u"../坏"_qs << u"/x"_qs << u"错误|作品名称不能含有“/”或“\\”，目录没有保存。"_qs
        << QStringList{u"短歌"_qs, u"长夜"_qs};
}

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
    listed.sort();
    works.sort();
    QCOMPARE(listed, works);
    if (works.contains(name))
        QCOMPARE(f.dir.get(QByteArray("\\db\\mulu\\") + encode(name) + ".txt"), encode(folder));
}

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

void TstWorksPanel::pickedChapterOpensInWorksModeAndSavesBack()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.clickChapter(1);
    QCOMPARE(f.editorText(), u"第二章"_qs);
    QCOMPARE(f.doc->state().name, u"2.txt"_qs);
    QVERIFY(!f.chrome.autoSaving);
    // Saving writes the chapter back into the activated folder.
    f.bench.editor()->moveCursor(QTextCursor::End);
    f.type(u"完"_qs);
    QVERIFY(f.doc->save());
    QCOMPARE(f.dir.get("\\books\\night\\2.txt"), encode(u"第二章完"_qs));
}

void TstWorksPanel::chapterInUtf8IsSavedBackInUtf8()
{
    Fixture f;
    f.dir.put("\\books\\night\\2.txt", test::kUtf8Bom + test::utf8(u"第二章"));
    f.activate(u"长夜"_qs);
    f.clickChapter(1);
    QCOMPARE(f.editorText(), u"第二章"_qs);
    QCOMPARE(f.bench.description, u"已按 UTF-8（带BOM）读入"_qs);
    f.bench.editor()->moveCursor(QTextCursor::End);
    f.type(u"完"_qs);
    QVERIFY(f.doc->save());
    QCOMPARE(f.dir.get("\\books\\night\\2.txt"), test::kUtf8Bom + test::utf8(u"第二章完"));
}

void TstWorksPanel::changedChapterAsksBeforeAnotherOpens()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.clickChapter(0);
    f.type(u"改"_qs);
    const QString changed = f.editorText();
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
    QCOMPARE(f.dir.get("\\books\\night\\1.txt"), encode(u"第一章"_qs));
}

void TstWorksPanel::arrangedTreeIsKeptByTheFormatFile()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.clickChapter(1);
    f.click(u"右按钮");
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"2:2"_qs}));
    // The move opened the moved chapter: depth 2 still reads the folder's file.
    QCOMPARE(f.editorText(), u"第二章"_qs);
    f.click(u"目录格式保存按钮");
    QVERIFY(f.dialogs.shown.isEmpty());
    f.dir.put("\\books\\night\\3.txt", "3");

    f.activate(u"短歌"_qs);
    f.activate(u"长夜"_qs);
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"2:2"_qs}));

    f.click(u"目录格式删除按钮");
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"2:2"_qs})); // the tree on screen stays
    f.activate(u"短歌"_qs);
    f.activate(u"长夜"_qs);
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"1:2"_qs, u"1:3"_qs}));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TstWorksPanel::moveAtTheEdgeIsRefused()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.clickChapter(0);
    f.click(u"上按钮");
    QCOMPARE(f.dialogs.messages(), QStringList{u"提示|"_qs + fields::moveRefusalText(fields::MoveDirection::Up)});
    QCOMPARE(f.chapters(), (QStringList{u"1:1"_qs, u"1:2"_qs}));
}

void TstWorksPanel::captionThatLeavesTheFolderOpensNothing()
{
    Fixture f;
    // A format file (from elsewhere) whose caption climbs out of the folder.
    fields::TreeRecord outside;
    outside.caption = "../song/a";
    f.dir.put(QByteArray("\\db\\mulu\\") + encode(u"长夜"_qs) + "_g.p", fields::writeTreeContent({outside}));
    f.activate(u"长夜"_qs);
    f.clickChapter(0);
    QCOMPARE(f.editorText(), QString());
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.doc->state().name != u"../song/a.txt"_qs);
}

void TstWorksPanel::pickingAFolderFillsNameAndPath()
{
    Fixture f;
    auto *folders = f.control<QTreeView>(u"目录框1");
    auto *model = qobject_cast<QFileSystemModel *>(folders->model());
    QVERIFY(model);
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

void TstWorksPanel::openFolderButtons()
{
    Fixture f;
    f.activate(u"长夜"_qs);
    f.click(u"打开目录按钮");
    f.click(u"打开素材文件夹按钮");
    QCOMPARE(f.dialogs.openedFolders.size(), 2);
    QCOMPARE(f.dialogs.openedFolders.at(0), f.folder("night") + u'/');
    QCOMPARE(QDir::cleanPath(f.dialogs.openedFolders.at(1)), f.dir.root() + QStringLiteral("/db/caiji"));
}

QTEST_MAIN(TstWorksPanel)
#include "tst_workspanel.moc"
