/*
 * Runs the tree verbs of the command-line program on files in a test run directory.
 * exportDumpImport writes a tree with writeTreeContent for export and dump to read, then imports a
 * list of lines and reads the result with readTreeContent, so program and library are checked
 * against each other. The failures rows expect an exit status and a message.
 */
#include "common/gbk.h"
#include "fields/treecontent.h"

#include "testrundir.h"

#include "clirun.h"

#include <QTest>

using namespace wensi;
using namespace wensi::fields;

class TestTreeCli : public QObject
{
    Q_OBJECT
private slots:
    void exportDumpImport();
    void failures_data();
    void failures();
};

namespace {

test::CliResult cli(const QStringList &args)
{
    return test::runCli(QStringLiteral(WENSI_CLI), args);
}

} // namespace

void TestTreeCli::exportDumpImport()
{
    test::TestRunDir dir;
    QList<TreeRecord> records(3);
    records[0].caption = encode(QStringLiteral("天下"));
    records[0].image = 2;
    records[0].selectedImage = 3;
    records[0].expanded = true;
    records[1].caption = "B";
    records[1].depth = 2;
    records[1].value = -1;
    // The caption holds a "|" and a character whose trail byte is a backslash; both must come
    // through as plain text.
    records[2].caption = encode(QStringLiteral("乗|x"));
    QVERIFY(dir.put("\\g.z", writeTreeContent(records)));

    test::CliResult r = cli({QStringLiteral("tree"), QStringLiteral("export"), dir.path("\\g.z")});
    QCOMPARE(r.status, 0);
    // Export gives captions only, in GBK: B is at depth 2 but gets no mark of it.
    QCOMPARE(r.out, encode(QStringLiteral("天下\r\nB\r\n乗|x\r\n")));

    r = cli({QStringLiteral("tree"), QStringLiteral("dump"), dir.path("\\g.z")});
    QCOMPARE(r.status, 0);
    // The columns are depth, caption, image, selected image, value and a flag word. Only the first
    // record is expanded, which shows as 0x00000002. Unlike the export, this output is UTF-8.
    QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("1\t天下\t2\t3\t0\t0x00000002\n2\tB\t0\t0\t-1\t0x00000000\n"
                                                      "1\t乗|x\t0\t0\t0\t0x00000000\n"));

    // The blank line must become a record with an empty caption, while the line end after 乙 must
    // not start a fourth record.
    QVERIFY(dir.put("\\lines.txt", encode(QStringLiteral("甲\r\n\r\n乙\r\n"))));
    r = cli({QStringLiteral("tree"), QStringLiteral("import"), dir.path("\\lines.txt"), dir.path("\\out.z")});
    QCOMPARE(r.status, 0);
    const QList<TreeRecord> flat = readTreeContent(dir.get("\\out.z"));
    QCOMPARE(flat.size(), 3);
    QCOMPARE(flat[0].caption, encode(QStringLiteral("甲")));
    QCOMPARE(flat[1].caption, QByteArray());
    QCOMPARE(flat[2].depth, 1);
}

void TestTreeCli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("export of a missing file") << QStringList{QStringLiteral("tree"), QStringLiteral("export"),
                                                             QStringLiteral("/nonexistent/g.z")} << 1;
    // The program's own binary serves as an input that is sure to exist, so the failure comes from
    // the output path.
    QTest::newRow("import into a missing folder")
        << QStringList{QStringLiteral("tree"), QStringLiteral("import"), QStringLiteral(WENSI_CLI),
                       QStringLiteral("/nonexistent/out.z")} << 1;
    QTest::newRow("dump without a file") << QStringList{QStringLiteral("tree"), QStringLiteral("dump")} << 2;
}

void TestTreeCli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    const test::CliResult r = cli(args);
    QCOMPARE(r.status, status);
    QVERIFY(!r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestTreeCli)
#include "tst_treecli.moc"
