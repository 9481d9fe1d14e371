/*
 * Runs the command-line program named by WENSI_CLI once per table row and checks its exit status
 * and what it prints. run_data supplies arguments, optional file content and the expected result;
 * run stores the content in a test run directory and puts its path where "FILE" stands. Status 1
 * is expected for a file that cannot be read and 2 for bad usage.
 */
#include "common/gbk.h"

#include "testrundir.h"

#include "clirun.h"

#include <QTest>

using namespace wensi;

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
};

namespace {

test::CliResult cli(const QStringList &args)
{
    return test::runCli(QStringLiteral(WENSI_CLI), args);
}

} // namespace

void TestCli::run_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("file"); // written to FILE, which replaces "FILE" in args
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("pinyin") << QStringList{QStringLiteral("pinyin"), QStringLiteral("天下无双")} << QByteArray() << 0 << QByteArray("tianxiawushuang\n");
    QTest::newRow("count of a GBK file") << QStringList{QStringLiteral("count"), QStringLiteral("FILE")}
                                         << encode(QStringLiteral("天下 无双\r\nab")) << 0 << QByteArray("7\n");
    QTest::newRow("count of a missing file") << QStringList{QStringLiteral("count"), QStringLiteral("/nonexistent/x.txt")} << QByteArray() << 1 << QByteArray();
    // The empty output column is not compared for this row; run looks for the verb names in the
    // help text instead.
    QTest::newRow("help lists the verbs") << QStringList{QStringLiteral("--help")} << QByteArray() << 0 << QByteArray();
    QTest::newRow("no verb is bad usage") << QStringList{} << QByteArray() << 2 << QByteArray();
    QTest::newRow("unknown verb is bad usage") << QStringList{QStringLiteral("frobnicate")} << QByteArray() << 2 << QByteArray();
    QTest::newRow("missing argument is bad usage") << QStringList{QStringLiteral("pinyin")} << QByteArray() << 2 << QByteArray();
}

void TestCli::run()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    test::TestRunDir dir;
    // A row with content must have "FILE" as a whole argument, since the index found goes straight
    // into replace.
    if (!file.isEmpty()) {
        QVERIFY(dir.put("\\in.txt", file));
        args.replace(args.indexOf(QStringLiteral("FILE")), dir.path("\\in.txt"));
    }
    const test::CliResult r = cli(args);
    QCOMPARE(r.status, status);
    // value(0) gives an empty string for the row without arguments, where at(0) would be out of
    // range. Failing rows only need some message on the error output.
    if (args.value(0) == u"--help")
        QVERIFY(r.out.contains("pinyin") && r.out.contains("count"));
    else if (status == 0)
        QCOMPARE(r.out, out);
    else
        QVERIFY(!r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
