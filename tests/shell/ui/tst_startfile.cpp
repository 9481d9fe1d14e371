// A chapter named when the program starts (the command line, the desktop's
// "open with") opens in the main window once it is up.
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QTest>
#include <QTextEdit>

using namespace wensi;

namespace {

struct Fixture
{
    Fixture()
        : dir(test::TestRunDir::BundledData)
        , window(dir.runDir(), dialogs)
    {
        window.show();
    }
    QString editorText() const { return window.editor()->toPlainText(); }

    test::TestRunDir dir;
    test::TestRunDir elsewhere; // the author's own folder, outside the run directory
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

const QString kPrefix = QStringLiteral(" 澄川文思宝_专业版： ");

} // namespace

class TestStartFile : public QObject
{
    Q_OBJECT
private slots:
    void opensOnceStartedAndSavesBack_data();
    void opensOnceStartedAndSavesBack();
    void missingFileSaysSo();
    void modifiedTextIsAskedAboutFirst();
};

void TestStartFile::opensOnceStartedAndSavesBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::newRow("GBK chapter") << QStringLiteral("第一章.txt") << encode(QStringLiteral("天下\r\n无双"))
                                 << QStringLiteral("天下\n无双");
    // 乗 ends in the byte of "\"; the name is no data path, but must survive
    // the way to the label and back to the disk.
    QTest::newRow("trail byte 0x5C in the name") << QStringLiteral("乗风.txt") << encode(QStringLiteral("破浪"))
                                                 << QStringLiteral("破浪");
    QTest::newRow("any suffix opens") << QStringLiteral("notes.md") << QByteArray("plain") << QStringLiteral("plain");
}

void TestStartFile::opensOnceStartedAndSavesBack()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    Fixture f;
    const QString path = f.elsewhere.root() + u'/' + name;
    QVERIFY(f.elsewhere.put(encode(u'/' + name), content));

    f.window.openWhenStarted(path);
    // Not while the window is still being set up: once the event loop runs.
    QCOMPARE(f.editorText(), QString());
    QTRY_COMPARE(f.editorText(), text);
    QCOMPARE(f.window.windowTitle(), kPrefix + path);
    QCOMPARE(f.window.document()->state().mode, document::SaveMode::File);
    QCOMPARE(f.window.document()->state().name, name);
    QVERIFY(f.dialogs.shown.isEmpty());

    // It is the document now: saving writes the file it came from.
    QTest::keyClicks(f.window.editor(), QStringLiteral("x"));
    QVERIFY(f.window.document()->save());
    QCOMPARE(f.elsewhere.get(encode(u'/' + name)), QByteArray("x") + content);
}

void TestStartFile::missingFileSaysSo()
{
    Fixture f;
    f.window.openWhenStarted(f.elsewhere.root() + QStringLiteral("/没有.txt"));
    QTRY_COMPARE(f.dialogs.messages(), QStringList{QStringLiteral("错误|打开文件失败！")});
    QCOMPARE(f.editorText(), QString());
    // The editor holds a new text.
    QCOMPARE(f.window.windowTitle(), document::titleAfterNew());
}

void TestStartFile::modifiedTextIsAskedAboutFirst()
{
    Fixture f;
    QVERIFY(f.elsewhere.put(QByteArray("/a.txt"), QByteArray("a")));
    QTest::keyClicks(f.window.editor(), QStringLiteral("mine"));

    // 取消 keeps the text that is there.
    f.dialogs.answers.enqueue(Answer::Cancel);
    f.window.openWhenStarted(f.elsewhere.root() + QStringLiteral("/a.txt"));
    QTRY_COMPARE(f.dialogs.messages(), QStringList{QStringLiteral("询问|文件已经被修改，是否保存？")});
    QCOMPARE(f.editorText(), QStringLiteral("mine"));

    // 否 lets the named file in.
    f.dialogs.answers.enqueue(Answer::No);
    f.window.openWhenStarted(f.elsewhere.root() + QStringLiteral("/a.txt"));
    QTRY_COMPARE(f.editorText(), QStringLiteral("a"));
    QCOMPARE(f.dialogs.shown.size(), 2);
}

QTEST_MAIN(TestStartFile)
#include "tst_startfile.moc"
