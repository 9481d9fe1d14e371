// The command-line verbs convert and check, run as a user would.

#include "common/gbk.h"

#include "clirun.h"
#include "gbkliteral.h"
#include "testrundir.h"

#include <QRegularExpression>
#include <QTest>

using namespace wensi;
using test::g;

namespace {

// Runs the built program at the path in WENSI_CLI, so the rows below see what a shell user sees:
// exit status and standard output.
test::CliResult cli(const QStringList &args)
{
    return test::runCli(QStringLiteral(WENSI_CLI), args);
}

} // namespace

class TestDeskVerbs : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void convertToFile();
};

void TestDeskVerbs::run_data()
{
    // Arguments are later split at single spaces, so no argument in a row may itself contain one.
    QTest::addColumn<QString>("args"); // "A" stands for the chapter file
    QTest::addColumn<QByteArray>("chapter");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("convert s2tw") << QStringLiteral("convert s2tw A") << g(u"后发台\r\n") << 0 << g(u"後發臺\r\n");
    QTest::newRow("convert hk2s") << QStringLiteral("convert hk2s A") << g(u"後發台") << 0 << g(u"后发台");
    QTest::newRow("convert unknown profile") << QStringLiteral("convert s2jp A") << g(u"后") << 2 << QByteArray();
    QTest::newRow("convert missing file") << QStringLiteral("convert s2t /nonexistent/x.txt") << QByteArray() << 1
                                          << QByteArray();
    QTest::newRow("convert without a file") << QStringLiteral("convert s2t") << QByteArray() << 2 << QByteArray();
    QTest::newRow("check a clean chapter") << QStringLiteral("check A") << g(u"　　乗说，好。\r\n\r\n　　走。") << 0
                                           << QByteArray();
    // Columns count characters, not bytes. Two full-width spaces, 乗 and 说 take columns 1 to 4,
    // which puts the comma at 1:5. Findings alone give status 3, apart from 1 for a missing file
    // and 2 for wrong arguments.
    QTest::newRow("check with findings: UTF-8 lines, status 3")
        << QStringLiteral("check A") << g(u"　　乗说,好。\r\n走。。") << 3
        << QStringLiteral("1:5: 半角标点“,”夹在汉字之间\n2:1: 段首缩进不合设定\n2:2: 重复标点“。。”\n").toUtf8();
    QTest::newRow("convert a UTF-8 chapter: UTF-8 back")
        << QStringLiteral("convert s2t A") << QStringLiteral("后发台\r\n").toUtf8() << 0
        << QStringLiteral("後發臺\r\n").toUtf8();
    QTest::newRow("convert a UTF-8 chapter with its mark") << QStringLiteral("convert s2t A")
                                                           << QByteArray("\xEF\xBB\xBF") + QStringLiteral("后").toUtf8() << 0
                                                           << QByteArray("\xEF\xBB\xBF") + QStringLiteral("後").toUtf8();
    QTest::newRow("check a UTF-8 chapter as its characters")
        << QStringLiteral("check A") << QStringLiteral("　　乗说,好。\r\n走。。").toUtf8() << 3
        << QStringLiteral("1:5: 半角标点“,”夹在汉字之间\n2:1: 段首缩进不合设定\n2:2: 重复标点“。。”\n").toUtf8();
    QTest::newRow("check missing file") << QStringLiteral("check /nonexistent/x.txt") << QByteArray() << 1 << QByteArray();
}

void TestDeskVerbs::run()
{
    QFETCH(QString, args);
    QFETCH(QByteArray, chapter);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    test::TestRunDir dir;
    QVERIFY(dir.put("\\a.txt", chapter));
    QStringList list = args.split(u' ');
    // Only an argument that is exactly A is replaced, and only after the split, so a folder path
    // with spaces still reaches the program as one argument.
    list.replaceInStrings(QRegularExpression(QStringLiteral("^A$")), dir.path("\\a.txt"));
    const test::CliResult r = cli(list);
    QCOMPARE(r.status, status);
    // Where the program is expected to fail only the status is compared; the empty out column in
    // those rows is a placeholder, not a demand for silence.
    if (status != 2 && status != 1)
        QCOMPARE(r.out, out);
}

void TestDeskVerbs::convertToFile()
{
    test::TestRunDir dir;
    // A lone 80 byte and a four-byte character have to come through a conversion of the text
    // around them byte for byte; only 后 may change.
    QVERIFY(dir.put("\\a.txt", Gbk("\x80") + g(u"后😀")));
    const test::CliResult r =
        cli({QStringLiteral("convert"), QStringLiteral("s2t"), dir.path("\\a.txt"), QStringLiteral("-o"), dir.path("\\b.txt")});
    QCOMPARE(r.status, 0);
    // With -o the result goes to the file, and standard output must stay empty.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(dir.get("\\b.txt"), Gbk("\x80") + g(u"後😀"));
}

QTEST_GUILESS_MAIN(TestDeskVerbs)
#include "tst_deskverbs.moc"
