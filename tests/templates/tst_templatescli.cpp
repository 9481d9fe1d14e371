/*
 * Runs the command-line program as a separate process and checks its exit status and output for
 * the subcommands expand, quick convert and generate. Each test builds an argument list, passes it
 * through one helper and examines the captured result, so no program code is called for the
 * feature itself. The expected statuses are 0 for success, 1 when a named group file, pack or
 * template can't be used, and 2 for a malformed command line. Output of expand is read as UTF-8,
 * while quick convert and generate are checked as GBK bytes.
 */
#include "common/gbk.h"

#include "testrundir.h"

#include "clirun.h"

#include <QTemporaryDir>
#include <QTest>

using namespace wensi;

namespace {

// WENSI_CLI must expand to a string literal, because QStringLiteral accepts nothing else; the
// build has to define it as the program's path.
test::CliResult cli(const QStringList &args)
{
    return test::runCli(QStringLiteral(WENSI_CLI), args);
}

// One tree content record of a root item.
QByteArray record(const QString &caption)
{
    // Adding the char '\0' appends a real zero byte that ends the caption. Five 32-bit integers
    // follow in the host's byte order, so "ab|cd" becomes 5 + 1 + 20 = 26 bytes.
    QByteArray r = encode(caption) + '\0';
    for (qint32 v : {0, 0, 0, 0, 1})
        r.append(reinterpret_cast<const char *>(&v), 4);
    return r;
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data isn't a test: it
// fills the table for the slot of the same name, which then runs once per row.
class TestTemplatesCli : public QObject
{
    Q_OBJECT
private slots:
    void expand_data();
    void expand();
    void expandWithBundledLists();
    void quickConvert();
    void generate_data();
    void generate();
    void generateIsRepeatableUnderSeed();
};

void TestTemplatesCli::expand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    // The expected text can be exact because &55-& yields 5 whatever is drawn. The tags 换行 and 空格
    // become CR LF and one space, and the program adds the final "\n" itself.
    QTest::newRow("digits and breaks") << QStringList{QStringLiteral("--seed"), QStringLiteral("1"),
                                                      QStringLiteral("&55-&和&换行-&x&空格-&y")}
                                       << 0 << QStringLiteral("5和\r\nx y\n");
    // With no pass made, the tag comes out as typed, which shows that 0 is a legal count and not
    // an error.
    QTest::newRow("0 passes") << QStringList{QStringLiteral("--passes"), QStringLiteral("0"), QStringLiteral("&55-&")}
                              << 0 << QStringLiteral("&55-&\n");
    // Each tag has one possible digit, so distinct mode still has a single right answer, 12.
    QTest::newRow("distinct digits") << QStringList{QStringLiteral("--mode"), QStringLiteral("distinct"),
                                                    QStringLiteral("&11-&&22-&")}
                                     << 0 << QStringLiteral("12\n");
    QTest::newRow("bad mode") << QStringList{QStringLiteral("--mode"), QStringLiteral("x"), QStringLiteral("a")} << 2
                              << QString();
    QTest::newRow("bad passes") << QStringList{QStringLiteral("--passes"), QStringLiteral("-1"), QStringLiteral("a")}
                                << 2 << QString();
    QTest::newRow("no text") << QStringList{} << 2 << QString();
    // This row and the next pin the upper bound from both sides: 99 is accepted, 100 ends with
    // status 2.
    QTest::newRow("the largest pass count")
        << QStringList{QStringLiteral("--passes"), QStringLiteral("99"), QStringLiteral("&55-&")} << 0
        << QStringLiteral("5\n");
    QTest::newRow("pass count past the bound")
        << QStringList{QStringLiteral("--passes"), QStringLiteral("100"), QStringLiteral("a")} << 2 << QString();
    QTest::newRow("pass count of the largest int")
        << QStringList{QStringLiteral("--passes"), QStringLiteral("2147483647"), QStringLiteral("a")} << 2
        << QString();
}

void TestTemplatesCli::expand()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    // The rows hold just what follows the subcommand, so its name is put in front here.
    const test::CliResult r = cli(QStringList{QStringLiteral("expand")} + args);
    QCOMPARE(r.status, status);
    // Rows that expect a failure carry an empty placeholder for the output, which is not compared.
    if (status == 0)
        QCOMPARE(QString::fromUtf8(r.out), out);
    // A pass count past the bound is refused, not cut, and says why.
    if (args.contains(QStringLiteral("2147483647")))
        QVERIFY2(r.err.startsWith("wensibao-cli: --passes takes a number from 0 to 99\n"), r.err.constData());
}

void TestTemplatesCli::expandWithBundledLists()
{
    // No seed is given, so any of these six entries is a right answer. The list has to be kept in
    // step with the bundled one, or the test fails on some runs and passes on others.
    const QStringList weather = {QStringLiteral("晴朗"),     QStringLiteral("阴沉"),     QStringLiteral("细雨蒙蒙"),
                                 QStringLiteral("大雪纷飞"), QStringLiteral("狂风大作"), QStringLiteral("烈日当空")};
    const test::CliResult r = cli({QStringLiteral("expand"), QStringLiteral("&天气-&")});
    QCOMPARE(r.status, 0);
    QVERIFY2(weather.contains(QString::fromUtf8(r.out).trimmed()), r.out.constData());
    // Not a single '&' may be left, so a tag brought in by a chosen entry must have been expanded
    // as well.
    const test::CliResult nested = cli({QStringLiteral("expand"), QStringLiteral("&开场-&")});
    QVERIFY(!nested.out.contains('&'));
}

void TestTemplatesCli::quickConvert()
{
    test::TestRunDir dir;
    // Two records are joined to form the group file, each caption holding the text to find and its
    // replacement around a '|'. With the input ab【走】, the first pair turns "ab" into "cd" and the
    // second has to remove 【走】.
    QVERIFY(dir.put("\\g.z", record(QStringLiteral("ab|cd")) + record(QStringLiteral("【走】|[走]"))));
    QVERIFY(dir.put("\\c.txt", encode(QStringLiteral("ab【走】"))));
    const test::CliResult r = cli({QStringLiteral("quick"), QStringLiteral("convert"), QStringLiteral("--group"),
                          dir.path("\\g.z"), QStringLiteral("--seed"), QStringLiteral("2"), dir.path("\\c.txt")});
    QCOMPARE(r.status, 0);
    // The output is GBK, so the text searched for is encoded first; a UTF-8 literal would never
    // match and the check would pass for nothing.
    QVERIFY2(r.out.startsWith("cd") && !r.out.contains(encode(QStringLiteral("【走】"))), r.out.constData());
    // Leaving out --group is a usage error, status 2, whereas naming a group file that doesn't
    // exist is a failure at run time, status 1.
    QCOMPARE(cli({QStringLiteral("quick"), QStringLiteral("convert"), dir.path("\\c.txt")}).status, 2);
    QCOMPARE(cli({QStringLiteral("quick"), QStringLiteral("convert"), QStringLiteral("--group"), dir.path("\\none.z"),
                  dir.path("\\c.txt")})
                 .status,
             1);
}

void TestTemplatesCli::generate_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("texts");
    // The rows depend on this bundled pack and on its template 客栈相遇; renaming either one breaks
    // them.
    const QString sample = QStringLiteral("示例武侠");
    QTest::newRow("nominal: one text of the first template")
        << QStringList{QStringLiteral("--pack"), sample} << 0 << 1;
    QTest::newRow("nominal: three texts of a named template")
        << QStringList{QStringLiteral("--pack"), sample, QStringLiteral("--template"), QStringLiteral("客栈相遇"),
                       QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--mode"),
                       QStringLiteral("distinct")}
        << 0 << 3;
    QTest::newRow("error: no such pack") << QStringList{QStringLiteral("--pack"), QStringLiteral("无此包")} << 1 << 0;
    QTest::newRow("error: no such template")
        << QStringList{QStringLiteral("--pack"), sample, QStringLiteral("--template"), QStringLiteral("无")} << 1 << 0;
    // A name that would step out of the packs directory must fail with the same status as an
    // unknown pack.
    QTest::newRow("error: pack name leaves the packs")
        << QStringList{QStringLiteral("--pack"), QStringLiteral("..")} << 1 << 0;
    QTest::newRow("usage: no pack") << QStringList{} << 2 << 0;
    QTest::newRow("usage: count 0") << QStringList{QStringLiteral("--pack"), sample, QStringLiteral("--count"),
                                                   QStringLiteral("0")}
                                    << 2 << 0;
    QTest::newRow("usage: bad mode") << QStringList{QStringLiteral("--pack"), sample, QStringLiteral("--mode"),
                                                    QStringLiteral("x")}
                                     << 2 << 0;
}

void TestTemplatesCli::generate()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(int, texts);
    const test::CliResult r = cli(QStringList{QStringLiteral("generate")} + args);
    QCOMPARE(r.status, status);
    // Failing rows have no texts to count, so their 0 in the third column is never used.
    if (status != 0)
        return;
    // GBK out, the texts between separator lines.
    const QString out = decode(r.out);
    // Separators stand between texts and not after the last, so three texts give two of them and
    // one text gives none.
    QCOMPARE(out.count(QStringLiteral("\r\n----------\r\n")), texts - 1);
    // None of these three marks may survive in the finished text; a pack whose prose uses one
    // literally would fail here.
    QVERIFY2(!out.contains(u'@') && !out.contains(u'&') && !out.contains(u'%'), r.out.constData());
    QVERIFY(out.endsWith(QStringLiteral("\r\n")));
}

void TestTemplatesCli::generateIsRepeatableUnderSeed()
{
    // The seed is the only argument containing "42", which the replacement at the end of this test
    // relies on.
    const QStringList args = {QStringLiteral("generate"), QStringLiteral("--pack"), QStringLiteral("示例武侠"),
                              QStringLiteral("--template"), QStringLiteral("客栈相遇"), QStringLiteral("--count"),
                              QStringLiteral("4"), QStringLiteral("--seed"), QStringLiteral("42")};
    const test::CliResult a = cli(args);
    const test::CliResult b = cli(args);
    QCOMPARE(a.status, 0);
    QCOMPARE(a.out, b.out);
    const QList<QByteArray> texts = a.out.split('-');
    QVERIFY(QSet<QByteArray>(texts.begin(), texts.end()).size() > 1);
    // The replacement works on a temporary copy of the list, turning the seed into 43. A different
    // seed must change the output, which guards against a seed that is accepted but ignored.
    QVERIFY(cli(QStringList(args).replaceInStrings(QStringLiteral("42"), QStringLiteral("43"))).out != a.out);
}

// The tests only start processes and compare bytes, so a core application without a GUI is enough.
// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTemplatesCli)
#include "tst_templatescli.moc"
