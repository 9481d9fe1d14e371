// What reaches the chapter when the author pastes or drags something into
// the editor 超级编辑框 of the main window.
#include "common/ui/seams/picturedroptarget.h"
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <functional>

using namespace wensi;

namespace {

using MakeMime = std::function<QMimeData *()>;

QMimeData *mimeOf(const QString &text, const QString &html)
{
    auto *mime = new QMimeData;
    if (!text.isNull())
        mime->setText(text);
    if (!html.isNull())
        mime->setHtml(html);
    return mime;
}

QMimeData *urlsOf(const QList<QUrl> &urls)
{
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    // File browsers offer the address as text as well.
    QStringList addresses;
    for (const QUrl &url : urls)
        addresses.append(url.toString());
    mime->setText(addresses.join(u'\n'));
    return mime;
}

// A table, an image, a no-break space and formatting, as a web page or a
// word processor puts them on the clipboard.
const QString kRichHtml = QStringLiteral(
    "<p><b>前</b>&nbsp;<span style=\"color:#ff0000\">言</span></p>"
    "<table border=\"1\"><tr><td>甲</td><td>乙</td></tr></table>"
    "<p><img src=\"picture.png\" width=\"8\" height=\"8\"/>尾</p>");

struct Fixture
{
    Fixture()
        : dir(test::TestRunDir::BundledData)
        , window(dir.runDir(), dialogs)
    {
        window.show();
    }
    QTextEdit *editor() const { return window.editor(); }
    QWidget *viewport() const { return window.editor()->viewport(); }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The editor's own text with every character it holds, paragraph ends as "\n".
    QString rawText() const
    {
        QString raw = editor()->document()->toRawText();
        raw.replace(QChar::ParagraphSeparator, u'\n');
        return raw;
    }
    QByteArray temporaryText() const { return dir.get(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt"))); }

    // A whole drag over the editor: enter, move, drop. Returns whether the
    // editor took the drag.
    bool dragOnto(QObject *target, QPoint at, QMimeData *mime)
    {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), move.dropAction(), mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

} // namespace

class TestEditorInput : public QObject
{
    Q_OBJECT
private slots:
    void pasteTakesPlainText_data() { offeredTexts(); }
    void pasteTakesPlainText();
    void dragOfTextTakesPlainText_data() { offeredTexts(); }
    void dragOfTextTakesPlainText();
    void droppedFilesAreOpenedNotTyped_data();
    void droppedFilesAreOpenedNotTyped();
    void fileDraggedOverAnyControlOfTheWindow();
    void inputMethodCompositionReachesTheChapter();

private:
    void offeredTexts();
};

void TestEditorInput::offeredTexts()
{
    QTest::addColumn<MakeMime>("mime");
    QTest::addColumn<QString>("expected");
    QTest::newRow("web page: HTML with its text")
        << MakeMime([] { return mimeOf(QStringLiteral("前\u00a0言\r\n甲\t乙\r\n\ufffc尾"), kRichHtml); })
        << QStringLiteral("始前 言\n甲\t乙\n尾");
    QTest::newRow("word processor: HTML alone")
        << MakeMime([] { return mimeOf(QString(), kRichHtml); }) << QStringLiteral("始前 言\n甲\n乙\n\n尾");
    QTest::newRow("plain text: lone CR, separators, object and frame characters") << MakeMime([] {
        return mimeOf(QStringLiteral("一\r二\u2028三\u2029四\ufdd0\ufdd1\ufffc\u00a0五"), QString());
    }) << QStringLiteral("始一\n二\n三\n四 五");
}

void TestEditorInput::pasteTakesPlainText()
{
    QFETCH(MakeMime, mime);
    QFETCH(QString, expected);
    Fixture f;
    f.type(QStringLiteral("始"));
    const QTextCharFormat typed = f.editor()->textCursor().charFormat();
    QApplication::clipboard()->setMimeData(mime());
    QTest::mouseClick(f.window.findChild<QWidget *>(QStringLiteral("粘贴按钮")), Qt::LeftButton);

    QCOMPARE(f.rawText(), expected);
    // The pasted text takes the editor's formatting, not the page's.
    for (QTextBlock b = f.editor()->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat(), typed);
    }
    QCOMPARE(f.editor()->document()->rootFrame()->childFrames().size(), 0);
}

void TestEditorInput::dragOfTextTakesPlainText()
{
    QFETCH(MakeMime, mime);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.type(QStringLiteral("始"));
    const std::unique_ptr<QMimeData> dragged(mime());
    // Dropped after the typed character, at the end of the first line.
    const QPoint end = f.editor()->cursorRect().center() + QPoint(20, 0);
    QVERIFY(f.dragOnto(f.viewport(), end, dragged.get()));
    QCOMPARE(f.rawText(), expected);
}

void TestEditorInput::droppedFilesAreOpenedNotTyped_data()
{
    QTest::addColumn<QByteArray>("file"); // below the run directory; empty: an address on the web
    QTest::addColumn<QString>("chapter"); // the editor's text after the drop
    QTest::addColumn<bool>("picture");    // whether the picture drop handler got the file
    QTest::addColumn<bool>("taken");      // whether the editor accepted the drag
    QTest::newRow("a text file is loaded as the document")
        << QByteArray("/drop.txt") << QStringLiteral("dropped") << false << true;
    QTest::newRow("a picture goes to the picture handler")
        << QByteArray("/pic.jpg") << QStringLiteral("原文") << true << true;
    QTest::newRow("any other file is ignored") << QByteArray("/pic.png") << QStringLiteral("原文") << false << true;
    QTest::newRow("an address on the web is refused") << QByteArray() << QStringLiteral("原文") << false << false;
}

void TestEditorInput::droppedFilesAreOpenedNotTyped()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, chapter);
    QFETCH(bool, picture);
    QFETCH(bool, taken);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(f.dir.put(QByteArray("/drop.txt"), QByteArray("dropped")));
    QVERIFY(f.dir.put(QByteArray("/pic.jpg"), QByteArray("jpeg")));
    QVERIFY(f.dir.put(QByteArray("/pic.png"), QByteArray("png")));
    // Where the field annotation takes dropped pictures.
    struct Pictures : PictureDropTarget
    {
        void dropPicture(const QString &path) override { dropped = path; }
        QString dropped;
    } pictures;
    const QString &pictureDropped = pictures.dropped;
    f.window.provide<PictureDropTarget>(&pictures);
    // With automatic saving on, whatever the drop typed would also be saved.
    QTest::mouseClick(f.window.findChild<QWidget *>(QStringLiteral("自动保存按钮")), Qt::LeftButton);
    f.type(QStringLiteral("原文"));
    // The automatic save is written behind the keystrokes.
    f.window.document()->settleAutoSaves();
    QCOMPARE(f.temporaryText(), encode(QStringLiteral("原文")));

    const QUrl url = file.isEmpty() ? QUrl(QStringLiteral("https://example.org/chapter.txt"))
                                    : QUrl::fromLocalFile(f.dir.path(file));
    const std::unique_ptr<QMimeData> mime(urlsOf({url}));
    QCOMPARE(f.dragOnto(f.viewport(), f.viewport()->rect().center(), mime.get()), taken);

    QCOMPARE(f.rawText(), chapter);
    f.window.document()->settleAutoSaves();
    QCOMPARE(f.temporaryText(), encode(QStringLiteral("原文")));
    QCOMPARE(pictureDropped, picture ? f.dir.path(file) : QString());
    if (file == QByteArray("/drop.txt"))
        QCOMPARE(f.window.document()->state().name, QStringLiteral("drop.txt"));
}

void TestEditorInput::fileDraggedOverAnyControlOfTheWindow()
{
    // A drag from the file browser arrives at the platform window; the
    // control under the mouse (the editor here) never sees it as text.
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(f.dir.put(QByteArray("/drop.txt"), QByteArray("dropped")));
    f.type(QStringLiteral("原文"));
    f.dialogs.answers.enqueue(Answer::No);
    const std::unique_ptr<QMimeData> mime(urlsOf({QUrl::fromLocalFile(f.dir.path(QByteArray("/drop.txt")))}));
    const QPoint overEditor = f.viewport()->mapTo(&f.window, f.viewport()->rect().center());
    QVERIFY(f.dragOnto(f.window.windowHandle(), overEditor, mime.get()));
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("询问|文件已经被修改，是否保存？")});
    QCOMPARE(f.rawText(), QStringLiteral("dropped"));

    // A drag of text still reaches the control under the mouse.
    const std::unique_ptr<QMimeData> text(mimeOf(QStringLiteral("字"), QString()));
    QVERIFY(f.dragOnto(f.window.windowHandle(), overEditor, text.get()));
    QVERIFY(f.rawText().contains(u'字'));
}

void TestEditorInput::inputMethodCompositionReachesTheChapter()
{
    // What an input method (fcitx5 through its Qt module) sends: the
    // spelling while it is composed, then the chosen characters.
    Fixture f;
    f.editor()->setFocus();
    QVERIFY(f.editor()->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(f.editor()->inputMethodQuery(Qt::ImEnabled).toBool());
    QWidget *saveButton = f.window.findChild<QWidget *>(QStringLiteral("文本保存按钮"));

    QInputMethodEvent composing(QStringLiteral("tianxia"), {});
    QApplication::sendEvent(f.editor(), &composing);
    QCOMPARE(f.editor()->toPlainText(), QString());

    QInputMethodEvent chosen;
    chosen.setCommitString(QStringLiteral("天下"));
    QApplication::sendEvent(f.editor(), &chosen);
    QCOMPARE(f.rawText(), QStringLiteral("天下"));
    QVERIFY(saveButton->isVisible());
    QVERIFY(f.window.document()->save());
    QCOMPARE(f.temporaryText(), encode(QStringLiteral("天下")));
}

QTEST_MAIN(TestEditorInput)
#include "tst_editorinput.moc"
