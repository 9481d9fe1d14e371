// wensibao-cli corpus grep, run as a script would.

#include "clirun.h"
#include "gbkliteral.h"
#include "testrundir.h"

#include <QTest>

using namespace wensi;
using test::g;

class TestCorpusVerbs : public QObject
{
    Q_OBJECT
private slots:
    void grep_data();
    void grep();
};

// Each row gives the words after the run folder, the exit status and the exact output. A search
// that finds nothing still exits 0; a category without a folder gives 1 and a missing key 2.
void TestCorpusVerbs::grep_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    const auto s = [](const char16_t *t) { return QString::fromUtf16(t); };
    // Lines keep the line end that follows them in the joined files; b.txt has none after its last
    // line, so neither has the output.
    QTest::newRow("every matching line of every file, in order")
        << QStringList{s(u"山水"), s(u"天空")} << 0 << g(u"天空一\r\n海天空\r\n天空一");
    // 暗 is b0 b5 in GBK and 蛋担 is b5 b0 b5 a3, so a plain byte search would list 蛋担 too.
    QTest::newRow("whole characters") << QStringList{s(u"山水"), s(u"暗")} << 0 << g(u"暗处\r\n");
    QTest::newRow("nothing found") << QStringList{s(u"山水"), s(u"无")} << 0 << QByteArray();
    QTest::newRow("no such category") << QStringList{s(u"人物"), s(u"天")} << 1 << QByteArray();
    QTest::newRow("a key is missing") << QStringList{s(u"山水")} << 2 << QByteArray();
}

void TestCorpusVerbs::grep()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    test::TestRunDir dir;
    QVERIFY(dir.put(g(u"\\db\\caiji\\山水\\a.txt"), g(u"天空一\r\n蛋担\r\n暗处\r\n海天空")));
    QVERIFY(dir.put(g(u"\\db\\caiji\\山水\\b.txt"), g(u"天空一")));
    const test::CliResult r =
        test::runCli(QStringLiteral(WENSI_CLI), QStringList{QStringLiteral("corpus"), QStringLiteral("grep"),
                                                             QStringLiteral("--run-dir"), dir.root()} + args);
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, out);
}

QTEST_GUILESS_MAIN(TestCorpusVerbs)
#include "tst_corpusverbs.moc"
