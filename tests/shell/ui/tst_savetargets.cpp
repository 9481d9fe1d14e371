// Where a Save writes, as the author meets it in the main window: a chapter
// goes back to the file it came from whichever work is activated since, a
// failed open leaves a new text behind, one new text never replaces another,
// and the daily figures count the writing of the work the chapter belongs to.
#include "common/ui/seams/statusfields.h"
#include "document/document.h"
#include "document/ui/documentcontroller.h"
#include "fields/treemodel.h"
#include "fields/ui/fieldtree.h"
#include "shell/ui/mainwindow.h"
#include "stats/ui/statspanel.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

using namespace wensi;

namespace {

// Two works whose chapters both lie in a folder called 正文, each with a
// 第1章 and a 第2章.
struct Fixture
{
    Fixture()
        : dir(test::TestRunDir::BundledData)
        , window((makeWorks(dir), dir.runDir()), dialogs)
    {
        window.show();
        // The works panel with the chapter tree.
        tool(u"目录")->trigger();
    }
    static void makeWorks(const test::TestRunDir &dir)
    {
        for (const char16_t *work : {u"甲", u"乙"}) {
            const QString name = QString::fromUtf16(work);
            const Gbk folder = encode(QStringLiteral("/books/") + name + QStringLiteral("/正文/"));
            dir.put(folder + encode(QStringLiteral("第1章.txt")), encode(name + QStringLiteral("一")));
            dir.put(folder + encode(QStringLiteral("第2章.txt")), encode(name + QStringLiteral("二")));
            dir.put("\\db\\mulu\\" + encode(name) + ".txt", gbkPath(dir.path(folder)));
        }
    }
    QString chapterPath(const QString &work, const QString &file) const
    {
        return dir.path(encode(QStringLiteral("/books/") + work + QStringLiteral("/正文/") + file));
    }
    QByteArray chapter(const QString &work, const QString &file) const
    {
        return dir.get(encode(QStringLiteral("/books/") + work + QStringLiteral("/正文/") + file));
    }
    // The files of a folder whose names begin with a prefix.
    QStringList files(const QString &folder, const QString &prefix) const
    {
        return QDir(folder).entryList({prefix + u'*'}, QDir::Files, QDir::Name);
    }
    void activate(const QString &work)
    {
        auto *list = window.findChild<QListWidget *>(QStringLiteral("目录列表框"));
        const QList<QListWidgetItem *> found = list->findItems(work, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // The list lies on a page of the auxiliary panel that may be hidden:
        // picked as a click picks it.
        list->setCurrentItem(found.first());
    }
    fields::FieldTree *tree() const { return window.findChild<fields::FieldTree *>(QStringLiteral("目录树型框")); }
    void clickChapter(int item)
    {
        const QModelIndex index = tree()->treeModel()->modelIndex(item);
        QVERIFY(tree()->isVisible());
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(index).center());
    }
    QAction *tool(const char16_t *text) { return window.toolbarAction(QString::fromUtf16(text)); }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window.editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QString editorText() const { return window.editor()->toPlainText(); }
    QString description() const { return window.statusField(StatusField::Description); }
    stats::StatsPanel *stats() const { return window.findChild<stats::StatsPanel *>(); }
    stats::Figures today() const { return stats()->diary().dayTotal(stats()->now().date()); }
    QString temporaryFolder() const { return dir.path(encode(QStringLiteral("\\临时文件存储位"))); }
    QByteArray temporaryText() const { return dir.get(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt"))); }

    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

} // namespace

class TestSaveTargets : public QObject
{
    Q_OBJECT
private slots:
    void chapterIsSavedBackIntoItsOwnWork();
    void newTextInWorksModeGoesToTheActivatedWork();
    void failedOpenLeavesANewText_data();
    void failedOpenLeavesANewText();
    void newTextsNeverReplaceEachOther();
    void textOfAnEarlierSessionIsKept();
    void yesToTheQuestionSavesAndSaysWhyNothingElseHappened();
    void wholeTextToolsAddNothingToToday();
};

void TestSaveTargets::chapterIsSavedBackIntoItsOwnWork()
{
    Fixture f;
    f.activate(QStringLiteral("甲"));
    f.clickChapter(0);
    QCOMPARE(f.editorText(), QStringLiteral("甲一"));
    f.type(QStringLiteral("续"));
    // Another work is activated while the chapter is open.
    f.activate(QStringLiteral("乙"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.chapter(QStringLiteral("甲"), QStringLiteral("第1章.txt")), encode(QStringLiteral("续甲一")));
    QCOMPARE(f.chapter(QStringLiteral("乙"), QStringLiteral("第1章.txt")), encode(QStringLiteral("乙一")));
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(f.window.windowTitle(), document::titleAfterLoadOrSave(QStringLiteral("第1章.txt")));

    // The other work's chapter of the same name opens and saves on its own.
    f.clickChapter(0);
    QCOMPARE(f.editorText(), QStringLiteral("乙一"));
    f.type(QStringLiteral("新"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.chapter(QStringLiteral("乙"), QStringLiteral("第1章.txt")), encode(QStringLiteral("新乙一")));
    QCOMPARE(f.chapter(QStringLiteral("甲"), QStringLiteral("第1章.txt")), encode(QStringLiteral("续甲一")));
    // Each work's writing is filed under its own name, though both folders
    // are called 正文.
    const QDate day = f.stats()->now().date();
    QCOMPARE(f.stats()->diary().works(), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    QCOMPARE(f.stats()->diary().figures(day, QStringLiteral("甲")).added, 1);
    QCOMPARE(f.stats()->diary().figures(day, QStringLiteral("乙")).added, 1);
}

void TestSaveTargets::newTextInWorksModeGoesToTheActivatedWork()
{
    Fixture f;
    f.activate(QStringLiteral("甲"));
    f.clickChapter(0);
    f.activate(QStringLiteral("乙"));
    f.tool(u"新建")->trigger();
    f.type(QStringLiteral("一"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.chapter(QStringLiteral("乙"), QStringLiteral("未命名文本.txt")), encode(QStringLiteral("一")));
    QVERIFY(f.files(f.chapterPath(QStringLiteral("甲"), QString()), QStringLiteral("未命名文本")).isEmpty());
    QCOMPARE(f.stats()->diary().works(), QStringList{QStringLiteral("乙")});
    // A second new text does not replace the first.
    f.tool(u"新建")->trigger();
    f.type(QStringLiteral("二"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.chapter(QStringLiteral("乙"), QStringLiteral("未命名文本.txt")), encode(QStringLiteral("二")));
    const QStringList files = f.files(f.chapterPath(QStringLiteral("乙"), QString()), QStringLiteral("未命名文本_"));
    QCOMPARE(files.size(), 1);
    QCOMPARE(f.chapter(QStringLiteral("乙"), files.first()), encode(QStringLiteral("一")));
}

void TestSaveTargets::failedOpenLeavesANewText_data()
{
    QTest::addColumn<bool>("worksMode");
    QTest::newRow("a chapter of a work") << true;
    QTest::newRow("a file opened with the dialog") << false;
}

void TestSaveTargets::failedOpenLeavesANewText()
{
    QFETCH(bool, worksMode);
    Fixture f;
    const QString first = f.chapterPath(QStringLiteral("甲"), QStringLiteral("第1章.txt"));
    const QString second = f.chapterPath(QStringLiteral("甲"), QStringLiteral("第2章.txt"));
    if (worksMode) {
        f.activate(QStringLiteral("甲"));
        f.clickChapter(0);
    } else {
        f.dialogs.paths.enqueue(first);
        f.tool(u"打开")->trigger();
    }
    QCOMPARE(f.editorText(), QStringLiteral("甲一"));
    // The other chapter disappears behind the program's back.
    QVERIFY(QFile::remove(second));
    if (worksMode) {
        f.clickChapter(1);
    } else {
        f.dialogs.paths.enqueue(second);
        f.tool(u"打开")->trigger();
    }
    QCOMPARE(f.dialogs.messages().last(), QStringLiteral("错误|打开文件失败！"));
    QCOMPARE(f.editorText(), QString());
    QCOMPARE(f.window.findChild<QLabel *>(QStringLiteral("当前文本名标签"))->text(), QStringLiteral("未命名文本"));
    QCOMPARE(f.window.windowTitle(), document::titleAfterNew());

    f.type(QStringLiteral("贴"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.chapter(QStringLiteral("甲"), QStringLiteral("第1章.txt")), encode(QStringLiteral("甲一")));
    QVERIFY(!QFile::exists(second));
    if (worksMode)
        QCOMPARE(f.chapter(QStringLiteral("甲"), QStringLiteral("未命名文本.txt")), encode(QStringLiteral("贴")));
    else
        QCOMPARE(f.temporaryText(), encode(QStringLiteral("贴")));
}

void TestSaveTargets::newTextsNeverReplaceEachOther()
{
    Fixture f;
    f.type(QStringLiteral("甲"));
    f.tool(u"保存")->trigger();
    // Saving the same text again after more typing just updates it.
    f.type(QStringLiteral("乙"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.temporaryText(), encode(QStringLiteral("甲乙")));
    QCOMPARE(f.files(f.temporaryFolder(), QStringLiteral("临时文本_")), QStringList());

    f.tool(u"新建")->trigger();
    f.type(QStringLiteral("丙"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.temporaryText(), encode(QStringLiteral("丙")));
    const QStringList kept = f.files(f.temporaryFolder(), QStringLiteral("临时文本_"));
    QCOMPARE(kept.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^临时文本_\\d{8}-\\d{6}\\.txt$")).match(kept.first()).hasMatch(),
             qPrintable(kept.first()));
    QCOMPARE(f.dir.get(encode(QStringLiteral("\\临时文件存储位\\") + kept.first())), encode(QStringLiteral("甲乙")));
    QCOMPARE(f.description(), QStringLiteral("原有文本已另存为：") + f.temporaryFolder() + u'/' + kept.first());

    // A third, saved within the same second, keeps the second beside the first.
    f.tool(u"新建")->trigger();
    f.type(QStringLiteral("丁"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.temporaryText(), encode(QStringLiteral("丁")));
    QStringList texts;
    for (const QString &name : f.files(f.temporaryFolder(), QStringLiteral("临时文本_")))
        texts.append(decode(f.dir.get(encode(QStringLiteral("\\临时文件存储位\\") + name))));
    texts.sort();
    QCOMPARE(texts, (QStringList{QStringLiteral("丙"), QStringLiteral("甲乙")}));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestSaveTargets::textOfAnEarlierSessionIsKept()
{
    Fixture f;
    // The temporary text of the last session, and an empty one is no text.
    f.dir.put(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt")), encode(QStringLiteral("昨天")));
    f.type(QStringLiteral("今天"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.temporaryText(), encode(QStringLiteral("今天")));
    const QStringList kept = f.files(f.temporaryFolder(), QStringLiteral("临时文本_"));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(f.dir.get(encode(QStringLiteral("\\临时文件存储位\\") + kept.first())), encode(QStringLiteral("昨天")));
}

void TestSaveTargets::yesToTheQuestionSavesAndSaysWhyNothingElseHappened()
{
    Fixture f;
    f.activate(QStringLiteral("甲"));
    f.clickChapter(0);
    f.type(QStringLiteral("改"));
    f.dialogs.answers.enqueue(Answer::Yes);
    f.clickChapter(1);
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("询问|文件已经被修改，是否保存？")});
    QCOMPARE(f.chapter(QStringLiteral("甲"), QStringLiteral("第1章.txt")), encode(QStringLiteral("改甲一")));
    QCOMPARE(f.editorText(), QStringLiteral("改甲一"));
    QCOMPARE(f.description(), document::savedByQuestionMessage());
    QVERIFY(f.description().startsWith(QStringLiteral("已保存，请再次")));
    // The pointer over the editor does not wipe the word out at once.
    QTest::mouseMove(f.window.editor()->viewport(), QPoint(50, 50));
    QTest::mouseMove(f.window.editor()->viewport(), QPoint(60, 60));
    QCOMPARE(f.description(), document::savedByQuestionMessage());
    // The tree shows the chapter still open, and asking again opens the other.
    QTRY_COMPARE(f.tree()->currentItem(), 0);
    QCOMPARE(f.tree()->selectionModel()->selectedIndexes(), QModelIndexList{f.tree()->treeModel()->modelIndex(0)});
    f.clickChapter(1);
    QCOMPARE(f.editorText(), QStringLiteral("甲二"));
    QCOMPARE(f.dialogs.shown.size(), 1);
}

void TestSaveTargets::wholeTextToolsAddNothingToToday()
{
    Fixture f;
    f.type(QStringLiteral("天下"));
    QTest::keyClick(f.window.editor(), Qt::Key_Return);
    f.type(QStringLiteral("无双"));
    QCOMPARE(f.today().added, 4);
    const QString typed = f.editorText();

    // One-click layout with an indent of four spaces.
    auto *indent = f.window.findChild<QCheckBox *>(QStringLiteral("空格选择框"));
    indent->setChecked(true);
    f.window.findChild<QLineEdit *>(QStringLiteral("自动排版_空格框"))->setText(QStringLiteral("4"));
    // The layout panel may be folded away: the button is pressed as a click presses it.
    f.window.findChild<QPushButton *>(QStringLiteral("一键排版按钮"))->click();
    QVERIFY(f.editorText() != typed);
    const QString laidOut = f.editorText();
    QCOMPARE(f.today().added, 4);
    QCOMPARE(f.today().removed, 0);

    // Its undo and redo neither.
    f.window.findChild<QAbstractButton *>(QStringLiteral("撤销按钮"))->click();
    QCOMPARE(f.editorText(), typed);
    f.window.editor()->redo();
    QCOMPARE(f.editorText(), laidOut);
    f.window.editor()->undo();
    QCOMPARE(f.editorText(), typed);
    QCOMPARE(f.today().added, 4);
    QCOMPARE(f.today().removed, 0);

    // What the author types after it counts again, and so does undoing it.
    f.window.editor()->moveCursor(QTextCursor::End);
    f.type(QStringLiteral("好"));
    QCOMPARE(f.today().added, 5);
    f.window.editor()->undo();
    QCOMPARE(f.today().removed, 1);
    QTRY_COMPARE(f.window.findChild<QLabel *>(QStringLiteral("日更进度标签"))->text(), QStringLiteral("今日 4/3000 字"));
}

QTEST_MAIN(TestSaveTargets)
#include "tst_savetargets.moc"
