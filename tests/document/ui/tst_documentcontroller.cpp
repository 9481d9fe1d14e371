// The document as the editor holds it: line ends that survive a load and a
// save, files that are refused unread, saves that fail aloud, and the
// automatic save that never holds up a keystroke.
#include "fakeworkbench.h"

#include "common/files.h"
#include "common/ui/seams/documentchrome.h"
#include "common/ui/editorops.h"
#include "document/ui/documentcontroller.h"
#include "scripteddialogs.h"
#include "testrundir.h"

#include "gbkliteral.h"
#include "unicodeliteral.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <sys/stat.h>

using namespace wensi;

namespace {

using test::g;

// The editor frame's controls as the shell offers them.
struct Chrome : DocumentChrome
{
    // The setters just record what the controller asked for, so that a test can compare it.
    void setNameLabel(const QString &text) override { nameLabel = text; }
    void setSaveButtonShown(bool shown) override { saveButtonShown = shown; }
    bool autoSave() const override { return autoSaving; }
    void setAutoSave(bool on) override { autoSaving = on; }
    QString nameLabel;
    bool saveButtonShown = false;
    // Tests set this field directly to switch automatic saving on; the controller sees it through
    // autoSave().
    bool autoSaving = false;
};

// The base part, with directory, dialogs and workbench, is built before the members below and
// outlives them.
struct Fixture : test::DocumentFixture
{
    Fixture()
    {
        // The chrome is provided first so that it is there from the controller's constructor on.
        // The window is shown last, with the focus in the editor.
        bench.provide<DocumentChrome>(&chrome);
        doc = new document::DocumentController(bench, bench.mainWindow());
        show();
    }
    // The chrome goes before the workbench and the controller with it.
    ~Fixture() { bench.provide<DocumentChrome>(nullptr); }
    QString path(const char *name) const { return dir.root() + u'/' + QString::fromUtf8(name); }
    QByteArray file(const char *name) const { return dir.get(QByteArray("/") + name); }
    void type(const QString &text) const
    {
        // A line feed is sent as the Return key without text, so the editor starts a new paragraph
        // as it does for a user. Other characters travel as the text of the event.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, bench.editor(), c == u'\n' ? Qt::Key_Return : Qt::Key_unknown,
                                c == u'\n' ? QString() : QString(c), Qt::NoModifier);
    }
    // Loading leaves the caret at the start, so a test that wants to append has to call this
    // first.
    void caretToEnd() const
    {
        QTextCursor cursor = bench.editor()->textCursor();
        cursor.movePosition(QTextCursor::End);
        bench.editor()->setTextCursor(cursor);
    }
    bool modified() const { return bench.editor()->document()->isModified(); }

    Chrome chrome;
    // Belongs to the main window, which is its parent and deletes it.
    document::DocumentController *doc;
};

} // namespace

class TestDocumentController : public QObject
{
    Q_OBJECT
private slots:
    void lineEndsSurviveLoadAndSave_data();
    void lineEndsSurviveLoadAndSave();
    void newParagraphTakesTheLineEndOfTheFile_data();
    void newParagraphTakesTheLineEndOfTheFile();
    void specialFilesAreRefusedUnread_data();
    void specialFilesAreRefusedUnread();
    void failedSaveSaysSo();
    void saveQuestionWhoseSaveFailsKeepsTheText();
    void automaticSaveIsWrittenBehindTheKeystrokes();
    void failingAutomaticSaveSaysSoOnce();
    void chapterIsSavedBackInItsEncoding_data();
    void chapterIsSavedBackInItsEncoding();
    void automaticSaveKeepsTheEncoding();
    void gbkAfterAnotherEncoding();
};

void TestDocumentController::lineEndsSurviveLoadAndSave_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<QByteArray>("readOut"); // what the tools read out of the editor
    QTest::newRow("LF") << QByteArray("a\nb") << 2 << QByteArray("a\r\nb");
    QTest::newRow("lone CR") << QByteArray("a\rb") << 2 << QByteArray("a\r\nb");
    QTest::newRow("CRLF") << QByteArray("a\r\nb") << 2 << QByteArray("a\r\nb");
    // The line end is the "\r\n"; the first CR is part of the text of paragraph one, so there is
    // one break and both CR come back.
    QTest::newRow("CR CR LF keeps both CR") << QByteArray("a\r\r\nb") << 2 << QByteArray("a\r\r\nb");
    // LF occurs most, so the text is split at its three LF into four paragraphs and the CR stay as
    // text. The first paragraph is "a\r", which is why the tools read "a\r\r\nb": its own CR, then
    // the "\r\n" of the break.
    QTest::newRow("mixed, LF most") << QByteArray("a\r\nb\nc\rd\ne") << 4 << QByteArray("a\r\r\nb\r\nc\rd\r\ne");
    // Two "\r\n" outweigh one LF, so the LF stays inside the second paragraph, "b\nc".
    QTest::newRow("mixed, CRLF most") << QByteArray("a\r\nb\nc\r\nd") << 3 << QByteArray("a\r\nb\nc\r\nd");
    QTest::newRow("no line end") << QByteArray("abc") << 1 << QByteArray("abc");
    // Each trailing line end opens another empty paragraph: "a" and two empty ones.
    QTest::newRow("trailing line ends, LF") << QByteArray("a\n\n") << 3 << QByteArray("a\r\n\r\n");
    QTest::newRow("only line ends, CRLF") << QByteArray("\r\n\r\n") << 3 << QByteArray("\r\n\r\n");
    QTest::newRow("empty") << QByteArray() << 1 << QByteArray();
    // 81 5C is one character whose trail byte is an ASCII backslash, and FF cannot start a
    // character. Both have to come out of the editor as they went in.
    QTest::newRow("Chinese, trail byte 0x5C, stray byte") << QByteArray("\xcc\xec\n\x81\x5c\xff\n") << 3
                                                           << QByteArray("\xcc\xec\r\n\x81\x5c\xff\r\n");
    // Qt uses U+2028 as a line break inside a paragraph and turns it into "\n" in toPlainText().
    // As file content it has to stay a character, in one paragraph.
    QTest::newRow("the bytes of U+2028 are no line end") << (QByteArray("a") + encode(QStringLiteral("\u2028")) + "b") << 1
                                                         << (QByteArray("a") + encode(QStringLiteral("\u2028")) + "b");
}

void TestDocumentController::lineEndsSurviveLoadAndSave()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, paragraphs);
    QFETCH(QByteArray, readOut);
    Fixture f;
    QVERIFY(f.dir.put("/chapter.txt", bytes));
    QVERIFY(f.doc->load(f.path("chapter.txt")));
    QCOMPARE(f.bench.editor()->document()->blockCount(), paragraphs);
    // Tools get "\r\n" whatever the file uses; its own line end comes back on saving. The LF file
    // "a\nb" is read out as "a\r\nb" and saved as "a\nb".
    QCOMPARE(editorops::text(f.bench.editor()), readOut);
    QVERIFY(f.doc->save());
    QCOMPARE(f.file("chapter.txt"), bytes);
    // A tool that reads the text and puts it back unchanged changes no byte.
    editorops::replaceText(f.bench.editor(), editorops::text(f.bench.editor()));
    QVERIFY(f.doc->save());
    QCOMPARE(f.file("chapter.txt"), bytes);
}

void TestDocumentController::newParagraphTakesTheLineEndOfTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("LF file") << QByteArray("a\nb") << QByteArray("a\nb\nc");
    QTest::newRow("CR file") << QByteArray("a\rb") << QByteArray("a\rb\rc");
    QTest::newRow("CRLF file") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\nc");
    // With no line end to copy, "\r\n" is the default.
    QTest::newRow("file without line end") << QByteArray("ab") << QByteArray("ab\r\nc");
}

void TestDocumentController::newParagraphTakesTheLineEndOfTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    Fixture f;
    QVERIFY(f.dir.put("/chapter.txt", bytes));
    QVERIFY(f.doc->load(f.path("chapter.txt")));
    f.caretToEnd();
    f.type(QStringLiteral("\nc"));
    QVERIFY(f.doc->save());
    QCOMPARE(f.file("chapter.txt"), saved);

    // A new document ends its paragraphs in "\r\n" whatever was open before.
    QVERIFY(f.dir.makeFolder(encode(QStringLiteral("\\临时文件存储位"))));
    f.doc->newDocument();
    // The text was saved just before, so starting a new document has no reason to ask.
    QCOMPARE(f.dialogs.shown.size(), 0);
    f.type(QStringLiteral("x\ny"));
    QVERIFY(f.doc->save());
    // A new document has no name of its own yet; save() puts it into the temporary text file,
    // whose folder has to exist.
    QCOMPARE(f.dir.get(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt"))), QByteArray("x\r\ny"));
}

void TestDocumentController::specialFilesAreRefusedUnread_data()
{
    // Each row brings a function that makes the special file at the given path and tells whether
    // that worked.
    QTest::addColumn<std::function<bool(const QString &)>>("make");
    QTest::addColumn<QString>("message");
    const QString notRegular = QStringLiteral("错误|打开文件失败！\n它不是普通文件（可能是文件夹、设备或管道），不能作为文本打开。");
    // The device delivers zero bytes without end, so a read to the end of the file would not
    // return. Its reported size is 0, so a size limit alone would let it through.
    QTest::newRow("link to /dev/zero") << std::function([](const QString &at) { return QFile::link(QStringLiteral("/dev/zero"), at); })
                                       << notRegular;
    // Opening a pipe for reading blocks until something opens it for writing, so the kind of file
    // has to be checked before it is opened.
    QTest::newRow("named pipe") << std::function([](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; })
                                << notRegular;
    QTest::newRow("larger than any chapter") << std::function([](const QString &at) {
        QFile file(at);
        // One byte over the limit. resize() sets the length without the test having to write that
        // much data.
        return file.open(QIODevice::WriteOnly) && file.resize(kMaxReadSize + 1);
    }) << QStringLiteral("错误|打开文件失败！\n文件大于 256 MB，不是章节文本，没有打开。");
    QTest::newRow("missing") << std::function([](const QString &) { return true; }) << QStringLiteral("错误|打开文件失败！");
}

void TestDocumentController::specialFilesAreRefusedUnread()
{
    QFETCH(std::function<bool(const QString &)>, make);
    QFETCH(QString, message);
    Fixture f;
    f.type(QStringLiteral("旧"));
    const QString before = f.doc->state().path;
    QVERIFY(make(f.path("special.txt")));
    QVERIFY(!f.doc->load(f.path("special.txt")));
    // The whole list is compared: the error is the one message, and load() does not ask about the
    // unsaved character typed above.
    QCOMPARE(f.dialogs.messages(), QStringList{message});
    // After a refused load the editor is empty, but the document keeps its earlier path.
    QCOMPARE(f.bench.editor()->toPlainText(), QString());
    QCOMPARE(f.doc->state().path, before);
}

void TestDocumentController::failedSaveSaysSo()
{
    Fixture f;
    QVERIFY(f.dir.put("/chapter.txt", "a"));
    QVERIFY(f.doc->load(f.path("chapter.txt")));
    f.type(QStringLiteral("天"));
    // A folder now stands where the file was.
    QVERIFY(QFile::remove(f.path("chapter.txt")));
    // A folder cannot be opened for writing whatever the user's rights are, so the failure does
    // not depend on who runs the test.
    QVERIFY(f.dir.makeFolder("/chapter.txt"));
    QVERIFY(!f.doc->save());
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("错误|保存文件失败！文本没有写入：\n") + f.path("chapter.txt")});
    QCOMPARE(f.bench.description, QStringLiteral("保存失败，文本没有写入：") + f.path("chapter.txt"));
    // After a failed save the text still counts as modified and the save button stays, so the user
    // can try again.
    QVERIFY(f.modified());
    QVERIFY(f.chrome.saveButtonShown);

    // Save As onto a device: refused, and the device is left as it was.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), f.path("full.txt")));
    f.dialogs.paths.enqueue(f.path("full.txt"));
    f.doc->saveAs();
    QCOMPARE(f.dialogs.messages().last(), QStringLiteral("错误|保存文件失败！"));
    struct stat st;
    QCOMPARE(::stat("/dev/full", &st), 0);
    // Still a character device: the save has not put a regular file in its place.
    QVERIFY(S_ISCHR(st.st_mode));
    QVERIFY(!f.doc->save());
    // The document goes by the new name although Save As failed, so the plain save aims at
    // full.txt as well.
    QCOMPARE(f.dialogs.messages().last(), QStringLiteral("错误|保存文件失败！文本没有写入：\n") + f.path("full.txt"));
    QVERIFY(f.modified());
    QCOMPARE(f.bench.editor()->toPlainText(), QStringLiteral("天a"));
}

void TestDocumentController::saveQuestionWhoseSaveFailsKeepsTheText()
{
    Fixture f;
    // No "\临时文件存储位\" folder: the temporary text file cannot be written.
    f.type(QStringLiteral("留"));
    // Scripted answers are queued before the call that opens the dialog.
    f.dialogs.answers.enqueue(Answer::Yes);
    // True is also what Cancel returns further down: a Yes whose save failed must not let the
    // caller go on and drop the text.
    QVERIFY(f.doc->askToSave());
    const QString target = f.dir.path(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt")));
    QCOMPARE(f.dialogs.messages(), (QStringList{QStringLiteral("询问|文件已经被修改，是否保存？"),
                                                QStringLiteral("错误|保存文件失败！文本没有写入：\n") + target}));
    QCOMPARE(f.bench.editor()->toPlainText(), QStringLiteral("留"));
    QVERIFY(f.modified());
    // Asked again, the question still protects the text.
    f.dialogs.answers.enqueue(Answer::Cancel);
    QVERIFY(f.doc->askToSave());
    // Two questions and one error.
    QCOMPARE(f.dialogs.shown.size(), 3);
}

void TestDocumentController::automaticSaveIsWrittenBehindTheKeystrokes()
{
    Fixture f;
    QVERIFY(f.dir.put("/chapter.txt", "a\nb"));
    QVERIFY(f.doc->load(f.path("chapter.txt")));
    f.chrome.autoSaving = true;
    f.caretToEnd();
    f.type(QStringLiteral("\n天下无双"));
    // The last text reaches the disk, in the file's own line ends, and then
    // the text counts as saved.
    QTRY_COMPARE(f.file("chapter.txt"), QByteArray("a\nb\n") + g(u"天下无双"));
    // The modified mark goes after the write has been reported back, which takes another turn of
    // the event loop, so this waits too.
    QTRY_VERIFY(!f.modified());
    QCOMPARE(f.bench.mainWindow()->windowTitle(), document::titleAfterLoadOrSave(f.path("chapter.txt")));
    // A keystroke after the last automatic save keeps the text modified
    // until its own save is written.
    f.type(QStringLiteral("！"));
    // Still modified right after the key event, which shows that the keystroke did not wait for
    // its save.
    QVERIFY(f.modified());
    // Waits for the pending writes and takes in their results, so the checks that follow need no
    // waiting of their own.
    f.doc->settleAutoSaves();
    QVERIFY(!f.modified());
    QCOMPARE(f.file("chapter.txt"), QByteArray("a\nb\n") + g(u"天下无双！"));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestDocumentController::failingAutomaticSaveSaysSoOnce()
{
    Fixture f;
    // The temporary text file's folder is missing.
    f.chrome.autoSaving = true;
    f.type(QStringLiteral("一二三"));
    f.doc->settleAutoSaves();
    // Three keystrokes could not be saved, but the user is told once and not for each character.
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY(f.dialogs.lastText().startsWith(QStringLiteral("保存文件失败！")));
    QVERIFY(f.bench.description.startsWith(QStringLiteral("保存失败，文本没有写入：")));
    QVERIFY(f.modified());
    // Once the folder is there, saving works again, and a later failure
    // says so again.
    QVERIFY(f.dir.makeFolder(encode(QStringLiteral("\\临时文件存储位"))));
    f.type(QStringLiteral("四"));
    f.doc->settleAutoSaves();
    // A save that succeeds clears the mark and also makes the next failure worth a message again.
    QVERIFY(!f.modified());
    QVERIFY(QDir(f.dir.path(encode(QStringLiteral("\\临时文件存储位")))).removeRecursively());
    f.type(QStringLiteral("五"));
    f.type(QStringLiteral("六"));
    f.doc->settleAutoSaves();
    // Two more keystrokes fail and add one message: one for each run of failures.
    QCOMPARE(f.dialogs.shown.size(), 2);
}

void TestDocumentController::chapterIsSavedBackInItsEncoding_data()
{
    using namespace test;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QByteArray>("saved"); // after "！" is typed at the end
    QTest::newRow("UTF-8") << utf8(u"第一章\n天下") << QStringLiteral("第一章\n天下") << QStringLiteral("已按 UTF-8 读入")
                           << utf8(u"第一章\n天下！");
    // The BOM is not shown as text, but it has to be written back in front.
    QTest::newRow("UTF-8 with BOM") << kUtf8Bom + utf8(u"天下\r\n无双") << QStringLiteral("天下\n无双")
                                    << QStringLiteral("已按 UTF-8（带BOM）读入") << kUtf8Bom + utf8(u"天下\r\n无双！");
    // The emoji lies outside the 16-bit range and takes two UTF-16 units, which have to stay
    // together. The file ends in a line end, so the typed character lands in the empty last
    // paragraph.
    QTest::newRow("UTF-16LE") << kUtf16LeBom + utf16le(u"好😀\r\n") << QStringLiteral("好😀\n") << QStringLiteral("已按 UTF-16LE 读入")
                              << kUtf16LeBom + utf16le(u"好😀\r\n！");
    QTest::newRow("UTF-16BE") << kUtf16BeBom + utf16be(u"天下\r无双") << QStringLiteral("天下\n无双") << QStringLiteral("已按 UTF-16BE 读入")
                              << kUtf16BeBom + utf16be(u"天下\r无双！");
    // The encoding has to be recognised from the bytes alone, and saving must not add a BOM.
    QTest::newRow("UTF-16LE without BOM") << utf16le(u"Chapter 1\n天") << QStringLiteral("Chapter 1\n天")
                                          << QStringLiteral("已按 UTF-16LE（无BOM）读入") << utf16le(u"Chapter 1\n天！");
    // The bytes are C3 A9 C2 AE, which would also be valid UTF-8 for two Latin signs. GBK has to
    // win, and the status stays empty.
    QTest::newRow("GBK that is valid UTF-8") << g(u"茅庐") << QStringLiteral("茅庐") << QString() << g(u"茅庐！");
    // Not UTF-8 after all: GBK, every byte kept.
    const QByteArray gbkAfterBom = kUtf8Bom + g(u"天");
    // The three BOM bytes shift the pairs: EF BB, BF CC, and EC left alone. The text looks
    // garbled, yet the bytes have to survive the save.
    QTest::newRow("UTF-8 BOM, then GBK") << gbkAfterBom << decode(gbkAfterBom) << QString() << gbkAfterBom + g(u"！");
}

void TestDocumentController::chapterIsSavedBackInItsEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, status);
    QFETCH(QByteArray, saved);
    Fixture f;
    QVERIFY(f.dir.put("/chapter.txt", bytes));
    QVERIFY(f.doc->load(f.path("chapter.txt")));
    QCOMPARE(f.bench.editor()->toPlainText(), shown);
    QCOMPARE(f.bench.description, status);
    // Unchanged, the file is written back as it came.
    QVERIFY(f.doc->save());
    QCOMPARE(f.file("chapter.txt"), bytes);
    f.caretToEnd();
    f.type(QStringLiteral("！"));
    QVERIFY(f.doc->save());
    QCOMPARE(f.file("chapter.txt"), saved);
    // Save As keeps the encoding under the new name.
    f.dialogs.paths.enqueue(f.path("copy.txt"));
    f.doc->saveAs();
    QCOMPARE(f.file("copy.txt"), saved);
    // The one dialog is the question for the file name; keeping the encoding needs no word to the
    // user.
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("请输入欲另存到的文本文件名：|")});
}

void TestDocumentController::automaticSaveKeepsTheEncoding()
{
    using namespace test;
    Fixture f;
    QVERIFY(f.dir.put("/chapter.txt", kUtf16BeBom + utf16be(u"天")));
    QVERIFY(f.doc->load(f.path("chapter.txt")));
    f.chrome.autoSaving = true;
    f.caretToEnd();
    f.type(QStringLiteral("下"));
    f.doc->settleAutoSaves();
    // The bytes are FE FF 59 29 4E 0B: the write in the background has to use the BOM and byte
    // order of the loaded file, as a plain save does.
    QCOMPARE(f.file("chapter.txt"), kUtf16BeBom + utf16be(u"天下"));
    QVERIFY(!f.modified());
}

void TestDocumentController::gbkAfterAnotherEncoding()
{
    Fixture f;
    QVERIFY(f.dir.put("/utf8.txt", test::utf8(u"天下")));
    QVERIFY(f.dir.put("/gbk.txt", g(u"天下")));
    QVERIFY(f.doc->load(f.path("utf8.txt")));
    QCOMPARE(f.bench.description, QStringLiteral("已按 UTF-8 读入"));
    // The word about the file before does not stay beside a GBK file, which
    // is saved as GBK.
    QVERIFY(f.doc->load(f.path("gbk.txt")));
    // The status bar is cleared because the words in it came from the earlier load.
    QCOMPARE(f.bench.description, QString());
    f.type(QStringLiteral("一"));
    QVERIFY(f.doc->save());
    QCOMPARE(f.file("gbk.txt"), g(u"一天下"));
    // A GBK file leaves other words in the status bar alone.
    f.bench.setDescription(QStringLiteral("保存失败，文本没有写入：x"));
    QVERIFY(f.doc->load(f.path("gbk.txt")));
    // Just the words about an encoding are taken away; a report of a failed save has to stay
    // readable.
    QCOMPARE(f.bench.description, QStringLiteral("保存失败，文本没有写入：x"));
    // New after a UTF-8 chapter is a GBK document.
    QVERIFY(f.doc->load(f.path("utf8.txt")));
    QVERIFY(f.dir.makeFolder(encode(QStringLiteral("\\临时文件存储位"))));
    // The encoding is part of the document's state and has to go back to GBK here, or the new text
    // would be saved as UTF-8.
    f.doc->newDocument();
    f.type(QStringLiteral("新"));
    QVERIFY(f.doc->save());
    QCOMPARE(f.dir.get(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt"))), g(u"新"));
}

QTEST_MAIN(TestDocumentController)
#include "tst_documentcontroller.moc"
