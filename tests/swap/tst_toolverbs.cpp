// The command-line verbs transform, layout and swap, run as a user would.

#include "common/gbk.h"

#include "testrundir.h"

#include "clirun.h"

#include "gbkliteral.h"

#include <QTest>

using namespace wensi;

namespace {

using test::g;

// WENSI_CLI must be a macro that expands to a string literal, because QStringLiteral is built at
// compile time.
test::CliResult cli(const QStringList &args)
{
    return test::runCli(QStringLiteral(WENSI_CLI), args);
}

} // namespace

class TestToolVerbs : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void outputFile();
};

// The rows also fix the exit statuses: 0 for success, 1 for a file that cannot be read, 2 for a
// wrong mode, option or number of files.
void TestToolVerbs::run_data()
{
    QTest::addColumn<QStringList>("args"); // "A" and "B" stand for the two files
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    // The line is cut at every space, so no argument in a row may contain one. UTF-8 decoding is
    // needed for the separator ， in a layout row.
    auto args = [](const char *line) { return QString::fromUtf8(line).split(u' '); };
    QTest::newRow("transform half") << args("transform half A") << g(u"ＡＢ　☆") << QByteArray() << 0 << QByteArray("AB *");
    QTest::newRow("transform clean-lines") << args("transform clean-lines A") << QByteArray("a\r\n\r\nb\r\n") << QByteArray() << 0 << QByteArray("a\r\nb");
    QTest::newRow("transform unknown mode") << args("transform sideways A") << QByteArray("x") << QByteArray() << 2 << QByteArray();
    QTest::newRow("transform missing file") << args("transform upper /nonexistent/x") << QByteArray() << QByteArray() << 1 << QByteArray();
    // The text is cut after the separator, which stays with 甲. Each piece gets two spaces, with
    // two line breaks before the first piece and one before the second.
    QTest::newRow("layout indent and separator") << args("layout --indent 2 --separator ， A") << g(u"甲，乙") << QByteArray() << 0
                                                 << g(u"\r\n\r\n  甲，\r\n  乙");
    QTest::newRow("layout breaks") << args("layout --breaks 2 A") << g(u"甲\r\n乙") << QByteArray() << 0 << g(u"\r\n甲\r\n\r\n乙");
    QTest::newRow("layout unknown option") << args("layout --wide A") << QByteArray("x") << QByteArray() << 2 << QByteArray();
    // A is the table and B the chapter. 甲乙丁 becomes 乙乙丁 after the first line and 丙丙丁 after the
    // second.
    QTest::newRow("swap") << args("swap A B") << g(u"甲|乙\r\n乙|丙") << g(u"甲乙丁") << 0 << g(u"丙丙丁");
    QTest::newRow("swap missing chapter") << args("swap A") << g(u"甲|乙") << QByteArray() << 2 << QByteArray();
}

void TestToolVerbs::run()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    test::TestRunDir dir;
    QVERIFY(dir.put("\\a.txt", a));
    QVERIFY(dir.put("\\b.txt", b));
    // The anchors limit the replacement to an argument that is exactly A, so a letter A inside
    // another argument stays. Paths go in after the split, so a space in the folder's name does no
    // harm.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^A$")), dir.path("\\a.txt"));
    args.replaceInStrings(QRegularExpression(QStringLiteral("^B$")), dir.path("\\b.txt"));
    const test::CliResult r = cli(args);
    QCOMPARE(r.status, status);
    // Output is compared only on success; the empty out value in the failure rows is not checked.
    if (status == 0)
        QCOMPARE(r.out, out);
}

void TestToolVerbs::outputFile()
{
    test::TestRunDir dir;
    QVERIFY(dir.put("\\t.txt", g(u"a|b")));
    QVERIFY(dir.put("\\c.txt", g(u"abc")));
    const test::CliResult r = cli({QStringLiteral("swap"), dir.path("\\t.txt"), dir.path("\\c.txt"), QStringLiteral("-o"),
                          dir.path("\\out.txt")});
    QCOMPARE(r.status, 0);
    // With -o the result goes to the file alone, so a caller reading standard output gets nothing.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(dir.get("\\out.txt"), QByteArray("bbc"));
}

QTEST_GUILESS_MAIN(TestToolVerbs)
#include "tst_toolverbs.moc"
