// Chapters in UTF-8 and UTF-16 as the author meets them in the main window:
// opened from the menu or dropped on the window, named in the status bar,
// and saved back in the encoding they came in.
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"

#include "gbkliteral.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "unicodeliteral.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

using namespace wensi;

namespace {

// Members are built in the order declared: the window takes the run directory and the dialogs, so
// it comes last and is destroyed first.
struct Fixture
{
    Fixture()
        : window(dir.runDir(), dialogs)
    {
        window.show();
    }
    void type(const QString &text)
    {
        QTextCursor cursor = window.editor()->textCursor();
        // Going to the end first makes the typed text land after the loaded text, as the expected
        // bytes assume. Every QChar is sent as its own event, so a character outside the basic
        // plane would arrive as two halves.
        cursor.movePosition(QTextCursor::End);
        window.editor()->setTextCursor(cursor);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window.editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void open(const QString &path)
    {
        // The path is queued before the action runs, because the file dialog is answered during
        // trigger().
        dialogs.paths.enqueue(path);
        for (QAction *a : window.menu(QStringLiteral("文件"))->actions()) {
            if (a->text() == QStringLiteral("&O.打开"))
                a->trigger();
        }
    }
    void drop(const QString &path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        // The drag enter goes ahead of the drop, as in a real drag. sendEvent() returns after the
        // event is handled, so the mime data on the stack outlives both events.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }
    void save() { window.toolbarAction(QStringLiteral("保存"))->trigger(); }
    QString status() const { return window.statusField(StatusField::Description); }
    QString editorText() const { return window.editor()->toPlainText(); }

    test::TestRunDir dir{test::TestRunDir::BundledData};
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

enum class Way { Open, Drop };

} // namespace

// Lets QVariant hold a Way, which addColumn and QFETCH need for the column.
Q_DECLARE_METATYPE(Way)

class TestChapterEncodings : public QObject
{
    Q_OBJECT
private slots:
    void openedChapterIsSavedInItsEncoding_data();
    void openedChapterIsSavedInItsEncoding();
};

void TestChapterEncodings::openedChapterIsSavedInItsEncoding_data()
{
    using namespace test;
    QTest::addColumn<Way>("way");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QByteArray>("saved"); // after "完" is typed at the end

    // The emoji takes four bytes in UTF-8 and two QChars in the editor, so this row also shows
    // that such a pair survives loading and saving.
    QTest::newRow("open UTF-8") << Way::Open << utf8(u"第一章\r\n乗风😀") << QStringLiteral("已按 UTF-8 读入")
                                << utf8(u"第一章\r\n乗风😀完");
    // The byte order mark must come back on saving, and must not appear in the text, where it
    // would shift the first three characters compared below.
    QTest::newRow("open UTF-8 with BOM") << Way::Open << kUtf8Bom + utf8(u"第一章\r\n乗风") << QStringLiteral("已按 UTF-8（带BOM）读入")
                                         << kUtf8Bom + utf8(u"第一章\r\n乗风完");
    QTest::newRow("open UTF-16LE") << Way::Open << kUtf16LeBom + utf16le(u"第一章\r\n乗风") << QStringLiteral("已按 UTF-16LE 读入")
                                   << kUtf16LeBom + utf16le(u"第一章\r\n乗风完");
    // The rows differ in line endings as well: "\r\n" and a bare "\n" both have to be saved as
    // they were read.
    QTest::newRow("drop UTF-16BE") << Way::Drop << kUtf16BeBom + utf16be(u"第一章\n乗风") << QStringLiteral("已按 UTF-16BE 读入")
                                   << kUtf16BeBom + utf16be(u"第一章\n乗风完");
    QTest::newRow("drop UTF-8") << Way::Drop << utf8(u"第一章\n乗风") << QStringLiteral("已按 UTF-8 读入") << utf8(u"第一章\n乗风完");
    // GBK is the case without a message, so the status field has to stay empty.
    QTest::newRow("open GBK") << Way::Open << g(u"第一章\r\n乗风") << QString() << g(u"第一章\r\n乗风完");
}

void TestChapterEncodings::openedChapterIsSavedInItsEncoding()
{
    QFETCH(Way, way);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, status);
    QFETCH(QByteArray, saved);
    Fixture f;
    // The path as encoded bytes, used alike to write the file, to locate it and to read it back.
    const QByteArray file = encode(QStringLiteral("/书/第一章.txt"));
    QVERIFY(f.dir.put(file, bytes));
    if (way == Way::Open)
        f.open(f.dir.path(file));
    else
        f.drop(f.dir.path(file));
    QVERIFY(f.dialogs.shown.size() <= 1); // the file dialog
    QCOMPARE(f.editorText().left(3), QStringLiteral("第一章"));
    QCOMPARE(f.status(), status);
    f.type(QStringLiteral("完"));
    f.save();
    // Compares raw bytes, so encoding, byte order mark and line endings are all checked at once.
    QCOMPARE(f.dir.get(file), saved);
    QVERIFY(!f.window.editor()->document()->isModified());
}

QTEST_MAIN(TestChapterEncodings)
#include "tst_chapterencodings.moc"
