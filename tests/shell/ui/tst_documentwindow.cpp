// The document operations as the author meets them in the main window.
#include "common/ui/seams/activework.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/picturedroptarget.h"
#include "document/ui/backuppanel.h"
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QMenu>
#include <QMimeData>
#include <QPrinterInfo>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

using namespace wensi;

namespace {

// Drives a real main window over a temporary run directory and checks what a document operation
// leaves behind: editor text, window title, label, document state and the bytes on disk. Input
// goes in through toolbar actions, buttons, menu entries, key events and drops. A dialog's answer
// or path must be queued in the scripted dialogs before the action that asks for it, because the
// action runs to its end inside the trigger or click. What was shown is read back afterwards, so a
// test can also prove that no dialog appeared.
struct Fixture
{
    // The bundled data is the default; the empty content serves the failing save, which needs the
    // temporary folder to be absent.
    explicit Fixture(test::TestRunDir::Content content = test::TestRunDir::BundledData)
        : dir(content)
        , window(dir.runDir(), dialogs)
    {
        // A child widget reports isVisible() as true only while its window is shown, so the checks
        // on the save button depend on this.
        window.show();
    }
    QAction *tool(const char16_t *text) { return window.toolbarAction(QString::fromUtf16(text)); }
    QWidget *child(const char16_t *name) { return window.findChild<QWidget *>(QString::fromUtf16(name)); }
    QString label() { return window.findChild<QLabel *>(QStringLiteral("当前文本名标签"))->text(); }
    // Sends one key click per UTF-16 unit straight to the editor. A newline goes as the Return key
    // so that the editor starts a new paragraph; other characters travel only in the event's text,
    // under an unknown key code. A character outside the basic plane would arrive as two separate
    // events.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window.editor(), c == u'\n' ? Qt::Key_Return : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
    }
    QString temporaryFile() const { return dir.path(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt"))); }
    // Returns the raw bytes, so comparisons cover the encoding and the line ends as well as the
    // characters.
    QByteArray temporaryText() const { return dir.get(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt"))); }
    QString editorText() const { return window.editor()->toPlainText(); }
    document::DocumentController *doc() const { return window.document(); }
    // Sends the enter and drop events to the window itself, not to the control under the point.
    // Both are delivered synchronously, so the mime data on the stack outlives every use of it.
    void drop(const QString &path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }

    // The order of these members matters: the window is built from the directory and the dialogs,
    // so both must be constructed before it and destroyed after it.
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

// The leading space is part of the expected title. A window that has not yet saved or opened
// anything has the same name without that space.
const QString kPrefix = QStringLiteral(" 澄川文思宝_专业版： ");

} // namespace

// Qt Test runs the private slots in the order they are declared. Each one builds its own Fixture,
// so no test relies on files or state left by an earlier one.
class TestDocumentWindow : public QObject
{
    Q_OBJECT
private slots:
    void saveRightAfterStart();
    void failedSaveStaysVisible();
    void yesToTheQuestionSavesAndStops();
    void openOfAMissingFile();
    void openLoadsByteForByte();
    void newInFileModeAfterOpen();
    void saveAsSucceedsAndFails();
    void droppedFiles();
    void worksModeSavesIntoTheActiveWorkFolder();
    void automaticSave();
    void editingButtonsAndMenu();
    void currentLineOnMouseRelease();
    void shortFileNamesShowAnEmptyLabel();
    void printWithoutAPrinterDoesNothing();
    void backupTabClickedAgainListsAgain();
};

void TestDocumentWindow::saveRightAfterStart()
{
    Fixture f;
    QVERIFY(!f.child(u"文本保存按钮")->isVisible());
    f.type(QStringLiteral("天下\n无双"));
    QVERIFY(f.child(u"文本保存按钮")->isVisible());
    f.tool(u"保存")->trigger();
    // The typed newline is a paragraph end in the editor and is written as "\r\n".
    QCOMPARE(f.temporaryText(), encode(QStringLiteral("天下\r\n无双")));
    QCOMPARE(f.window.windowTitle(), kPrefix + f.temporaryFile());
    QVERIFY(!f.child(u"文本保存按钮")->isVisible());
    QVERIFY(!f.window.editor()->document()->isModified());
    // A text that was never given a file name is saved to the temporary file without asking for a
    // path.
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestDocumentWindow::failedSaveStaysVisible()
{
    // No "\临时文件存储位\" folder: the save cannot be written.
    Fixture f(test::TestRunDir::Empty);
    f.type(QStringLiteral("天"));
    QTest::mouseClick(f.child(u"文本保存按钮"), Qt::LeftButton);
    QVERIFY(f.child(u"文本保存按钮")->isVisible());
    QVERIFY(f.window.statusField(StatusField::Description).startsWith(QStringLiteral("保存失败，文本没有写入：")));
    // The title takes the path only after a successful write, so here it is still the one from the
    // start.
    QCOMPARE(f.window.windowTitle(), QStringLiteral("澄川文思宝_专业版"));
    QVERIFY(f.window.editor()->document()->isModified());
    const QString failed = QStringLiteral("错误|保存文件失败！文本没有写入：\n") + f.temporaryFile();
    QCOMPARE(f.dialogs.messages(), QStringList{failed});
    // The save question still protects the text.
    f.dialogs.answers.enqueue(Answer::Cancel);
    // close() returns false when the window refuses the close event, which is how Cancel shows
    // here.
    QVERIFY(!f.window.close());
    // On exit, 是 tries to save: the failure says so and the window stays
    // open with the text.
    f.dialogs.answers.enqueue(Answer::Yes);
    QVERIFY(!f.window.close());
    // Only the last message is compared, because the save question comes before the error in the
    // list.
    QCOMPARE(f.dialogs.messages().last(), failed);
    QVERIFY(f.window.isVisible());
    QCOMPARE(f.editorText(), QStringLiteral("天"));
}

void TestDocumentWindow::yesToTheQuestionSavesAndStops()
{
    Fixture f;
    QVERIFY(f.dir.put(QByteArray("/other.txt"), QByteArray("other")));
    f.type(QStringLiteral("字"));
    f.dialogs.answers.enqueue(Answer::Yes);
    // This path stays queued through the first Open, and the second one uses it up.
    f.dialogs.paths.enqueue(f.dir.path(QByteArray("/other.txt")));
    f.tool(u"打开")->trigger();
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("询问|文件已经被修改，是否保存？")});
    QCOMPARE(f.temporaryText(), encode(QStringLiteral("字")));
    QCOMPARE(f.editorText(), QStringLiteral("字")); // the same document stays open
    QCOMPARE(f.dialogs.paths.size(), 1);            // no file dialog was shown
    // The text was saved by the first attempt, so this time Open goes to its file dialog without a
    // question.
    f.tool(u"打开")->trigger();
    QCOMPARE(f.dialogs.shown.size(), 2); // the question once, then the open dialog
    QCOMPARE(f.dialogs.shown.last().title, QStringLiteral("请输入欲打开的文本文件名："));
    QCOMPARE(f.editorText(), QStringLiteral("other"));
}

void TestDocumentWindow::openOfAMissingFile()
{
    Fixture f;
    f.type(QStringLiteral("留"));
    // The answer No gives up the typed character, which is why the editor may be empty afterwards
    // even though nothing was loaded.
    f.dialogs.answers.enqueue(Answer::No);
    f.dialogs.paths.enqueue(f.dir.path(QByteArray("/missing.txt")));
    QTest::mouseClick(f.child(u"打开文件按钮"), Qt::LeftButton);
    QCOMPARE(f.dialogs.messages().last(), QStringLiteral("错误|打开文件失败！"));
    QCOMPARE(f.editorText(), QString());
    QCOMPARE(f.doc()->state().mode, document::SaveMode::File);
    // The editor holds a new text now.
    QCOMPARE(f.doc()->state().name, QStringLiteral("未命名文本.txt"));
    // The path falls back to the temporary file, so a following save would not create the missing
    // file.
    QCOMPARE(f.doc()->state().path, f.temporaryFile());
    QCOMPARE(f.window.windowTitle(), document::titleAfterNew());
}

void TestDocumentWindow::openLoadsByteForByte()
{
    Fixture f;
    // The editor keeps paragraphs, so a file saved by it has "\r\n" line ends.
    const QByteArray content = encode(QStringLiteral("乗风\r\n破浪\r\n😀"));
    QVERIFY(f.dir.put(encode(QStringLiteral("/书/第一章.txt")), content));
    const QString path = f.dir.path(encode(QStringLiteral("/书/第一章.txt")));
    f.dialogs.paths.enqueue(path);
    // Runs the menu entry without popping up the menu. If no entry had this text, nothing would be
    // triggered and the title check below would fail.
    for (QAction *a : f.window.menu(QStringLiteral("文件"))->actions()) {
        if (a->text() == QStringLiteral("&O.打开"))
            a->trigger();
    }
    QCOMPARE(f.window.windowTitle(), kPrefix + path);
    QCOMPARE(f.label(), QStringLiteral("第一章"));
    QCOMPARE(f.doc()->state().name, QStringLiteral("第一章.txt"));
    // Loading a file does not count as a modification, so the save button stays hidden too.
    QVERIFY(!f.window.editor()->document()->isModified());
    QVERIFY(!f.child(u"文本保存按钮")->isVisible());
    f.tool(u"保存")->trigger();
    // Saving without an edit must give back the same bytes, including the emoji and the missing
    // line end after the last line.
    QCOMPARE(f.dir.get(encode(QStringLiteral("/书/第一章.txt"))), content);
}

void TestDocumentWindow::newInFileModeAfterOpen()
{
    Fixture f;
    QVERIFY(f.dir.put(QByteArray("/a.txt"), QByteArray("opened")));
    f.dialogs.paths.enqueue(f.dir.path(QByteArray("/a.txt")));
    f.tool(u"打开")->trigger();
    f.tool(u"新建")->trigger();
    QCOMPARE(f.editorText(), QString());
    QCOMPARE(f.label(), QStringLiteral("未命名文本"));
    QCOMPARE(f.window.windowTitle(), QStringLiteral(" 澄川文思宝_专业版"));
    f.type(QStringLiteral("新"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.temporaryText(), encode(QStringLiteral("新")));
    // New lets go of the opened file: the following save goes to the temporary file and leaves
    // this one untouched.
    QCOMPARE(f.dir.get(QByteArray("/a.txt")), QByteArray("opened"));
    QVERIFY(f.dialogs.shown.size() == 1); // only the open dialog
}

void TestDocumentWindow::saveAsSucceedsAndFails()
{
    Fixture f;
    f.type(QStringLiteral("另"));
    const QString target = f.dir.path(encode(QStringLiteral("/另存的.txt")));
    f.dialogs.paths.enqueue(target);
    f.tool(u"另存")->trigger();
    QCOMPARE(f.dialogs.shown.last().title, QStringLiteral("请输入欲另存到的文本文件名："));
    QCOMPARE(f.dir.get(encode(QStringLiteral("/另存的.txt"))), encode(QStringLiteral("另")));
    QCOMPARE(f.window.windowTitle(), kPrefix + target);
    QCOMPARE(f.label(), QStringLiteral("另存的"));
    QVERIFY(!f.window.editor()->document()->isModified());

    f.type(QStringLiteral("再"));
    // The parent folder does not exist, so the write fails.
    const QString bad = f.dir.path(encode(QStringLiteral("/没有的文件夹/坏.txt")));
    f.dialogs.paths.enqueue(bad);
    f.tool(u"另存")->trigger();
    QCOMPARE(f.dialogs.messages().last(), QStringLiteral("错误|保存文件失败！"));
    // After the failure the state and the label already name the new target, while the title keeps
    // the last file that was really written and the text stays modified.
    QCOMPARE(f.doc()->state().path, bad);
    QCOMPARE(f.label(), QStringLiteral("坏"));
    QVERIFY(f.window.editor()->document()->isModified());
    QCOMPARE(f.window.windowTitle(), kPrefix + target);

    // Cancelled: nothing changes.
    f.tool(u"另存")->trigger();
    // No path was queued for this dialog, which stands for cancelling. The state keeps the failed
    // target and does not return to the earlier file.
    QCOMPARE(f.doc()->state().path, bad);
}

void TestDocumentWindow::droppedFiles()
{
    // Where the field annotation takes dropped pictures.
    struct Pictures : PictureDropTarget
    {
        void dropPicture(const QString &path) override { dropped = path; }
        QString dropped;
    } pictures;
    // Built after the picture target, so the window is destroyed before the object whose address
    // it is given.
    Fixture f;
    QVERIFY(f.dir.put(QByteArray("/up.TXT"), QByteArray("capitals")));
    QVERIFY(f.dir.put(QByteArray("/low.txt"), QByteArray("lower")));
    const QString &picture = pictures.dropped;
    f.window.provide<PictureDropTarget>(&pictures);
    // The text file ending is matched with its case: "up.TXT" is ignored without a message, while
    // "low.txt" below is loaded. For pictures the capital ending "JPG" is accepted.
    f.drop(f.dir.path(QByteArray("/up.TXT")));
    QCOMPARE(f.editorText(), QString());
    QVERIFY(f.dialogs.shown.isEmpty());
    f.drop(f.dir.path(QByteArray("/low.txt")));
    QCOMPARE(f.editorText(), QStringLiteral("lower"));
    QCOMPARE(f.doc()->state().name, QStringLiteral("low.txt"));
    f.drop(f.dir.path(QByteArray("/pic.JPG")));
    QCOMPARE(picture, f.dir.path(QByteArray("/pic.JPG")));
    QCOMPARE(f.editorText(), QStringLiteral("lower"));
}

void TestDocumentWindow::worksModeSavesIntoTheActiveWorkFolder()
{
    // The works directory's activated work.
    struct Work : ActiveWork
    {
        Gbk folder() const override { return path; }
        Gbk name() const override { return encode(QStringLiteral("仙途")); }
        Gbk path;
    } work;
    Fixture f;
    QVERIFY(f.dir.makeFolder(encode(QStringLiteral("/作品/仙途"))));
    // The folder is set only now because it depends on the fixture's root, and it carries its own
    // trailing backslash.
    work.path = encode(f.dir.root() + QStringLiteral("/作品/仙途\\"));
    f.window.provide<ActiveWork>(&work);
    f.doc()->setWorksMode(QStringLiteral("第二章.txt"));
    f.type(QStringLiteral("章"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.dir.get(encode(QStringLiteral("/作品/仙途/第二章.txt"))), encode(QStringLiteral("章")));
    // In works mode the title shows the bare file name, not the full path.
    QCOMPARE(f.window.windowTitle(), kPrefix + QStringLiteral("第二章.txt"));

    // New in works mode keeps the folder: the next Save makes 未命名文本.txt.
    f.tool(u"新建")->trigger();
    f.type(QStringLiteral("新"));
    f.tool(u"保存")->trigger();
    QCOMPARE(f.dir.get(encode(QStringLiteral("/作品/仙途/未命名文本.txt"))), encode(QStringLiteral("新")));
}

void TestDocumentWindow::automaticSave()
{
    Fixture f;
    QTest::mouseClick(f.child(u"自动保存按钮"), Qt::LeftButton);
    QVERIFY(f.doc()->autoSave());
    f.type(QStringLiteral("自动"));
    // Written behind the keystrokes.
    QTRY_COMPARE(f.temporaryText(), encode(QStringLiteral("自动")));
    // Open releases it.
    f.tool(u"打开")->trigger();
    // No path was queued for this Open, so automatic saving goes off even though no file was
    // chosen.
    QVERIFY(!f.doc()->autoSave());
}

void TestDocumentWindow::editingButtonsAndMenu()
{
    Fixture f;
    f.type(QStringLiteral("剪贴"));
    QMenu *menu = f.window.menu(QStringLiteral("编辑框右键"));
    for (QAction *a : menu->actions()) {
        if (a->text() == QStringLiteral("全选"))
            a->trigger();
    }
    QCOMPARE(f.window.editor()->textCursor().selectedText(), QStringLiteral("剪贴"));
    QTest::mouseClick(f.child(u"剪切按钮"), Qt::LeftButton);
    QCOMPARE(f.editorText(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("剪贴"));
    QTest::mouseClick(f.child(u"粘贴按钮"), Qt::LeftButton);
    QTest::mouseClick(f.child(u"粘贴按钮"), Qt::LeftButton);
    QCOMPARE(f.editorText(), QStringLiteral("剪贴剪贴"));
    // Each paste is an undo step of its own, so one undo takes 剪贴剪贴 back to 剪贴.
    QTest::mouseClick(f.child(u"撤销按钮"), Qt::LeftButton);
    QCOMPARE(f.editorText(), QStringLiteral("剪贴"));
}

void TestDocumentWindow::currentLineOnMouseRelease()
{
    Fixture f;
    // The click position is computed from the layout, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.type(QStringLiteral("一\n二\n三"));
    QTextCursor c = f.window.editor()->textCursor();
    c.movePosition(QTextCursor::Start);
    // With the cursor back on the first line, the "2" expected below can only come from the click.
    f.window.editor()->setTextCursor(c);
    QWidget *viewport = f.window.editor()->viewport();
    // Block numbers start at 0, so block 1 is the second line, which the status field counts as 2.
    // The rectangle is in viewport coordinates, and the click is sent to the viewport to match.
    const QRect second = f.window.editor()->cursorRect(
        QTextCursor(f.window.editor()->document()->findBlockByNumber(1)));
    // Typing and moving the cursor from code do not count as a click in the editor.
    QVERIFY(!f.doc()->editorClicked());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, second.center());
    QCOMPARE(f.window.statusField(StatusField::CurrentLine), QStringLiteral("2"));
    QVERIFY(f.doc()->editorClicked());
}

void TestDocumentWindow::shortFileNamesShowAnEmptyLabel()
{
    Fixture f;
    // The name has four characters, as many as ".txt". The label for 第一章.txt is 第一章, but here
    // nothing is left to show.
    QVERIFY(f.dir.put(QByteArray("/abcd"), QByteArray("x")));
    f.dialogs.paths.enqueue(f.dir.path(QByteArray("/abcd")));
    f.tool(u"打开")->trigger();
    QCOMPARE(f.editorText(), QStringLiteral("x"));
    QCOMPARE(f.label(), QString());
}

void TestDocumentWindow::printWithoutAPrinterDoesNothing()
{
    Fixture f;
    // With a default printer the trigger below would send a real page, so the test is skipped on
    // such machines.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a printer is set up here; printing would really start");
    f.type(QStringLiteral("印"));
    f.tool(u"打印")->trigger();
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(f.editorText(), QStringLiteral("印"));
    // Printing is not saving: the text still counts as modified.
    QVERIFY(f.window.editor()->document()->isModified());
}

void TestDocumentWindow::backupTabClickedAgainListsAgain()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    auto *backups = f.window.findChild<document::BackupPanel *>();
    auto *files = f.window.findChild<QListWidget *>(QStringLiteral("自动备份列表框"));
    auto *strip = f.window.findChild<QTabBar *>(QStringLiteral("下类选择夹"));
    // Stops here if a widget was not found, since the lines below use all three pointers.
    QVERIFY(backups && files && strip);
    const QPoint backupTab = strip->tabRect(3).center();
    QTest::mouseClick(strip, Qt::LeftButton, {}, backupTab);
    QCOMPARE(f.window.service<AuxiliaryPanel>()->shownPage(), int(AuxiliaryPanel::Backups));
    // Counted after the first click has listed the files, so backups that were there already do
    // not disturb the comparison.
    const int before = files->count();

    f.type(QStringLiteral("天"));
    backups->flush();
    // Writing the backup does not refresh the list that is already on show.
    QCOMPARE(files->count(), before);
    // This tab is already current, so QTabBar reports no change of tab; the new listing has to
    // come from the click itself.
    QTest::mouseClick(strip, Qt::LeftButton, {}, backupTab);
    QCOMPARE(f.window.service<AuxiliaryPanel>()->shownPage(), int(AuxiliaryPanel::Backups));
    QCOMPARE(files->count(), before + 1);
}

QTEST_MAIN(TestDocumentWindow)
#include "tst_documentwindow.moc"
