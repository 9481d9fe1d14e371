/*
 * Checks how a swap table in GBK bytes is read and applied: a line is split into a source and a
 * target, the lines run over the text in order, and a line that would make the text too long ends
 * the run. Slots with a _data partner are table driven: Qt Test calls the _data slot first, then
 * the test slot once per row, which fetches the columns by name, so names and types must agree on
 * both sides. The other slots call the conversion directly to watch its progress callback and the
 * line at which it stopped.
 */
#include "swap/swaptable.h"

#include "gbkliteral.h"

#include <QTest>

using namespace wensi;
using namespace wensi::swap;

namespace {
using test::g;
} // namespace

class TestSwapTable : public QObject
{
    Q_OBJECT
private slots:
    void pairOf_data();
    void pairOf();
    void convert_data();
    void convert();
    void progressOncePerLine();
    void emptyTableReportsNoLines();
    void pairWithinLimit_data();
    void pairWithinLimit();
    void doublingTableStopsAtTheGrowthLimit();
};

// The two ends of a line are not treated alike: an empty source still makes a pair, but an empty
// target does not, so no line can be used to delete text.
void TestSwapTable::pairOf_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isPair");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("nominal") << g(u"甲|乙") << true << g(u"甲") << g(u"乙");
    QTest::newRow("two bars: not a pair") << g(u"甲|乙|丙") << false << QByteArray() << QByteArray();
    QTest::newRow("ending in its bar: one part") << g(u"甲|") << false << QByteArray() << QByteArray();
    QTest::newRow("beginning with its bar: empty source") << g(u"|乙") << true << QByteArray() << g(u"乙");
    QTest::newRow("no bar") << g(u"甲乙") << false << QByteArray() << QByteArray();
    // 0x81 0x7C is one GBK character whose second byte equals the bar. The byte at index 1 belongs
    // to that character, and the one at index 2 separates.
    QTest::newRow("gbk: bar as trail byte is no separator") << QByteArray("\x81\x7c|b") << true << QByteArray("\x81\x7c") << QByteArray("b");
    // The literal is split in two because a hex escape takes every hex digit that follows, so
    // "\x7cb" would be read as one escape.
    QTest::newRow("gbk: only a trail-byte bar") << QByteArray("\x81\x7c" "b") << false << QByteArray() << QByteArray();
}

void TestSwapTable::pairOf()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, isPair);
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, target);
    // The swap:: prefix is needed here and for convert: inside the class the bare name finds the
    // slot, which hides the function under test.
    const auto pair = swap::pairOf(line);
    QCOMPARE(bool(pair), isPair);
    // The source and target columns count only when there is a pair. The outer parentheses keep
    // the comma inside the braces from splitting the macro's arguments.
    if (pair)
        QCOMPARE(*pair, (Pair{source, target}));
}

void TestSwapTable::convert_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("nominal: every occurrence") << g(u"甲|乙") << g(u"甲丙甲") << g(u"乙丙乙");
    // Each line works on the result of the line before: 甲乙丙 becomes 乙乙丙, then 甲甲丙. Two lines alone
    // therefore cannot exchange two words.
    QTest::newRow("order: 甲|乙 then 乙|甲 turns all into 甲") << g(u"甲|乙\r\n乙|甲") << g(u"甲乙丙") << g(u"甲甲丙");
    QTest::newRow("order: A|B then B|C makes A into C") << QByteArray("A|B\r\nB|C") << QByteArray("AxB") << QByteArray("CxC");
    QTest::newRow("skip: a line with two bars") << g(u"甲|乙|丙") << g(u"甲") << g(u"甲");
    QTest::newRow("skip: empty source") << g(u"|乙") << g(u"甲") << g(u"甲");
    QTest::newRow("skip: empty lines and notes") << g(u"\r\n说明\r\n甲|乙\r\n") << g(u"甲") << g(u"乙");
    QTest::newRow("case: lowercase pair leaves capitals") << QByteArray("cat|dog") << QByteArray("cat Cat CAT") << QByteArray("dog Cat CAT");
    // 蛋担 is B5 B0 B5 A3 and 暗 is B0 B5, so a plain byte search would hit at offset 1 and tear both
    // characters apart.
    QTest::newRow("gbk: no match across two characters") << g(u"暗|明") << g(u"蛋担暗") << g(u"蛋担明");
    // Replaced text is not searched again by the same line. If it were, a target holding its own
    // source would never come to an end.
    QTest::newRow("loop: target containing its source") << g(u"甲|甲甲") << g(u"甲乙甲") << g(u"甲甲乙甲甲");
    QTest::newRow("overlap: non-overlapping from the left") << g(u"乙乙|丙") << g(u"乙乙乙") << g(u"丙乙");
    QTest::newRow("skip: a line ending in its bar deletes nothing") << g(u"的|") << g(u"我的书") << g(u"我的书");
    QTest::newRow("line feeds alone end lines too") << QByteArray("a|b\nc|d") << QByteArray("ac") << QByteArray("bd");
    QTest::newRow("empty table") << QByteArray() << g(u"甲") << g(u"甲");
    // 0xFF before 甲 and 0x80 at the end form no character with their neighbours. They must neither
    // hide the match nor be lost.
    QTest::newRow("gbk: a stray byte keeps its place") << g(u"甲|乙") << QByteArray("\xff") + g(u"甲") + "\x80"
                                                        << QByteArray("\xff") + g(u"乙") + "\x80";
    // A 64 KB line without line feeds, every character a hit, 暗 only across
    // characters: once seconds of work (bench_swap measures it).
    QTest::newRow("long line: four pairs") << g(u"蛋|旦\r\n担|单\r\n暗|黯\r\n旦单|担蛋") << g(u"蛋担").repeated(16 * 1024)
                                           << g(u"担蛋").repeated(16 * 1024);
}

void TestSwapTable::convert()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(swap::convert(text, table), expected);
}

void TestSwapTable::progressOncePerLine()
{
    QList<QPair<qsizetype, qsizetype>> calls;
    // The middle line has no bar and changes nothing, yet it is reported like the others. The
    // callback gets a line number counted from 1 and the total, so a progress display reaches its
    // end whatever the lines hold.
    swap::convert(g(u"甲|乙"), g(u"甲|乙\r\n坏行\r\n乙|丙"),
                  [&](qsizetype i, qsizetype n) { calls.append({i, n}); });
    QCOMPARE(calls, (QList<QPair<qsizetype, qsizetype>>{{1, 3}, {2, 3}, {3, 3}}));
}

void TestSwapTable::emptyTableReportsNoLines()
{
    int calls = 0;
    // An empty table has no lines at all, not one empty line, so the callback is never called and
    // the text comes back unchanged.
    QCOMPARE(swap::convert(g(u"甲"), QByteArray(), [&](qsizetype, qsizetype) { ++calls; }), g(u"甲"));
    QCOMPARE(calls, 0);
    QVERIFY(swap::lines(QByteArray()).isEmpty());
}

void TestSwapTable::pairWithinLimit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qsizetype>("maxSize");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QByteArray>("expected");
    // The limit is in bytes and inclusive: abab has 4 bytes and each of the two hits adds one,
    // giving 6.
    QTest::newRow("limit: result exactly as long as allowed") << QByteArray("abab") << QByteArray("a|xx") << qsizetype(6) << true << QByteArray("xxbxxb");
    // The same pair needs 6 bytes and may use 5. The answer is no value at all, not a partly
    // replaced text.
    QTest::newRow("limit: one byte over leaves the text") << QByteArray("abab") << QByteArray("a|xx") << qsizetype(5) << false << QByteArray();
    // The result has 3 bytes against a limit of 0: the limit holds back only pairs that make the
    // text longer.
    QTest::newRow("limit: a shrinking pair always applies") << QByteArray("aaaaaa") << QByteArray("aa|b") << qsizetype(0) << true << QByteArray("bbb");
    QTest::newRow("limit: no match, nothing to build") << QByteArray("bbbb") << QByteArray("a|xxxxxxxx") << qsizetype(4) << true << QByteArray("bbbb");
    // The bytes of 暗 occur only across 蛋 and 担. Counted as a hit they would add 6 bytes to 4 and
    // break the limit, so counting has to respect character borders too.
    QTest::newRow("gbk: a trail byte is no match and costs nothing") << g(u"蛋担") << g(u"暗|长长长长") << qsizetype(4) << true << g(u"蛋担");
}

void TestSwapTable::pairWithinLimit()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, line);
    QFETCH(qsizetype, maxSize);
    QFETCH(bool, applied);
    QFETCH(QByteArray, expected);
    // The result of pairOf is dereferenced unchecked, so the line in each row must be a valid
    // pair.
    const std::optional<Gbk> result = applyPair(text, *swap::pairOf(line), maxSize);
    QCOMPARE(result.has_value(), applied);
    if (applied)
        QCOMPARE(*result, expected);
}

// A downloaded table whose lines each make the text thousands of times
// longer: unbounded, a few lines would ask for more memory than any machine
// has. The conversion stops at the first line that would pass the limit and
// keeps the text of the lines before.
void TestSwapTable::doublingTableStopsAtTheGrowthLimit()
{
    const Gbk line = "a|" + QByteArray(4096, 'a');
    const Gbk table = (line + "\r\n").repeated(40) + "aa|b\r\n";
    qsizetype stoppedAt = -1;
    const Gbk result = swap::convert("a", table, {}, &stoppedAt);
    // 4096 * 4096 bytes is 1 + kMaxGrowth at most; 4096 times more is not.
    QCOMPARE(result.size(), qsizetype(4096) * 4096);
    // The number counts from 1, as in the progress callback and in the message below.
    QCOMPARE(stoppedAt, qsizetype(3));
    // The table's last line, aa|b, shortens the text and would fit the limit. That no b appears
    // shows that the run ends at the refused line instead of skipping it.
    QVERIFY(!result.contains('b'));
    QCOMPARE(tooLongText(stoppedAt, "a|aa"),
             QStringLiteral("对换已停止：第 3 行“a|aa”会使文字比对换前长出 16 MB 以上，此行及其后各行未执行。"));

    // Reset to -1 so that the 0 below proves a completed run writes the value as well. The text
    // doubles three times: 1, 2, 4, 8.
    stoppedAt = -1;
    QCOMPARE(swap::convert("a", QByteArray("a|aa\r\n").repeated(3), {}, &stoppedAt), QByteArray("aaaaaaaa"));
    QCOMPARE(stoppedAt, qsizetype(0));
}

QTEST_GUILESS_MAIN(TestSwapTable)
#include "tst_swaptable.moc"
