/*
 * Tests the rule-driven conversion of a chapter. Each rule line has the form left|right: a word
 * rule replaces literal text, and a code rule, whose right side is a reference such as [x], treats
 * the left side as a regular expression and draws a line from \tihuan\[x].h for each match.
 * convertText applies the rules in order, runs the tag passes after a code rule, and returns the
 * text with the errors it met. Progress callbacks report the same steps as they happen. Draws
 * depend on the shared Random instance, which is seeded before each test.
 */
#include "fields/quickconvert.h"
#include "fields/quicklibrary.h"

#include "common/random.h"
#include "testrundir.h"

#include "gbkliteral.h"

#include <QSet>
#include <QTest>

using namespace wensi;
using namespace wensi::fields;
using wensi::test::TestRunDir;

namespace {

using test::g;

// The default of 9 passes applies to the tests that are not about passes; their texts contain no
// tags, so the number makes no difference there.
ConvertOptions opts(int passes = 9)
{
    ConvertOptions o;
    o.passes = passes;
    return o;
}

} // namespace

class TestQuickConvert : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls init before each test function and each data row, so a run draws the same lines
    // whatever ran before it.
    void init() { Random::instance().seed(5); }
    void parseRule_data();
    void parseRule();
    void wordRules_data();
    void wordRules();
    void codeRuleDrawsEachOccurrence();
    void codeIsARegularExpression();
    void codeMatchesBesideStrayBytes();
    void drawnLineThatMatchesIsHitNext();
    void drawnLineIsLiteral();
    void badCodeReplacesNothing_data();
    void badCodeReplacesNothing();
    void missingLibraryReportsEveryDrawAndRemoves();
    void passesRunAfterEveryCodeRule_data();
    void passesRunAfterEveryCodeRule();
    void progressIsReported();
};

void TestQuickConvert::parseRule_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("draws");
    QTest::newRow("word rule") << QByteArray("ab|cd") << true << false;
    QTest::newRow("code rule") << g(u"【x】|[x]") << true << true;
    QTest::newRow("no bar") << QByteArray("abc") << false << false;
    QTest::newRow("two bars") << QByteArray("a|b|c") << false << false;
    // An empty part after the bar does not count, so "a|" is no rule. An empty part before it
    // does: "|[x]" parses and is reported later as a bad code.
    QTest::newRow("bar at the end gives one part") << QByteArray("a|") << false << false;
    // 0x81 is a lead byte and takes the following 0x7C with it as one character, so the line holds
    // no bar to split at.
    QTest::newRow("gbk: | as a trail byte is no bar") << QByteArray("\x81|x") << false << false;
}

void TestQuickConvert::parseRule()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(bool, draws);
    const auto rule = fields::parseRule(line);
    QCOMPARE(rule.has_value(), valid);
    if (rule)
        QCOMPARE(rule->drawsFromLibrary(), draws);
}

void TestQuickConvert::wordRules_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QByteArray>("chapter");
    QTest::addColumn<QByteArray>("converted");
    QTest::newRow("every occurrence") << QByteArray("ab|cd") << QByteArray("ab xab ab") << QByteArray("cd xcd cd");
    QTest::newRow("case respected") << QByteArray("ab|cd") << QByteArray("AB ab") << QByteArray("AB cd");
    QTest::newRow("literal, no pattern") << QByteArray("a.c|X") << QByteArray("abc a.c") << QByteArray("abc X");
    // 蛋担 is B5 B0 B5 A3 and 暗 is B0 B5. A plain byte search would find 暗 across the border of the
    // two characters and destroy both.
    QTest::newRow("gbk: 暗 not inside 蛋担") << g(u"暗|明") << g(u"蛋担暗") << g(u"蛋担明");
    // The second rule sees the result of the first: "a" becomes "b" and then "c".
    QTest::newRow("rules apply in order") << QByteArray("a|b\r\nb|c") << QByteArray("a") << QByteArray("c");
    // "x" has no bar and "a|b|c" has two, so both are passed over and just q|r applies. Skipped
    // lines are not reported as errors, as the check of r.errors shows.
    QTest::newRow("bad lines skipped") << QByteArray("x\r\na|b|c\r\nq|r") << QByteArray("xaq") << QByteArray("xar");
}

void TestQuickConvert::wordRules()
{
    QFETCH(QByteArray, rules);
    QFETCH(QByteArray, chapter);
    QFETCH(QByteArray, converted);
    TestRunDir dir;
    const ConvertResult r = convertText(dir.runDir(), rules, chapter, opts());
    QCOMPARE(r.text, converted);
    QVERIFY(r.errors.isEmpty());
}

void TestQuickConvert::codeRuleDrawsEachOccurrence()
{
    TestRunDir dir;
    QVERIFY(dir.put("\\tihuan\\[x].h", "1\r\n2\r\n3\r\n"));
    int differ = 0;
    // Three draws from three lines are all equal with a chance of 1 in 9, so about 35 of the 40
    // seeds should give differing parts. One draw shared by the three matches would give 0, which
    // the limit of 30 separates clearly.
    for (int seed = 0; seed < 40; ++seed) {
        Random::instance().seed(seed);
        const ConvertResult r = convertText(dir.runDir(), "kk|[x]", "kk,kk,kk", opts());
        const QList<Gbk> parts = r.text.split(',');
        QCOMPARE(parts.size(), 3);
        for (const Gbk &p : parts)
            QVERIFY(p == "1" || p == "2" || p == "3");
        differ += QSet<Gbk>(parts.begin(), parts.end()).size() > 1;
        // The result also carries the content of the library as stored, line breaks included.
        QCOMPARE(r.libraryText, QByteArray("1\r\n2\r\n3\r\n"));
    }
    QVERIFY(differ > 30);
}

void TestQuickConvert::codeIsARegularExpression()
{
    TestRunDir dir;
    QVERIFY(dir.put("\\tihuan\\[x].h", "Z\r\n"));
    QCOMPARE(convertText(dir.runDir(), "a.c|[x]", "abc a.c", opts()).text, QByteArray("Z Z"));
    // The dot stands for one whole character, not one byte: 天下 is replaced together and 无双 stays
    // intact.
    QCOMPARE(convertText(dir.runDir(), g(u"天.|[x]"), g(u"天下无双"), opts()).text, g(u"Z无双"));
}

void TestQuickConvert::codeMatchesBesideStrayBytes()
{
    // A byte that is no character, in the chapter and in the drawn line:
    // the code still matches, and every other byte stays as it was.
    TestRunDir dir;
    QVERIFY(dir.put("\\tihuan\\[x].h", "Z\x80\r\n"));
    const ConvertResult r = convertText(dir.runDir(), g(u"天.|[x]"), "\xff" + g(u"天下无双") + "\x84\x31\xa5\x30", opts());
    QVERIFY(r.errors.isEmpty());
    // The drawn Z\x80 is inserted byte for byte, and the bytes around the match come back
    // unchanged. Converting the chapter to Unicode and back would not guarantee this.
    QCOMPARE(r.text, "\xff" "Z\x80" + g(u"无双") + "\x84\x31\xa5\x30");
}

void TestQuickConvert::drawnLineThatMatchesIsHitNext()
{
    // Two matches counted; the first line drawn holds the code again, so the
    // second replacement hits it, as rewriting the whole text step by step
    // does.
    TestRunDir dir;
    QVERIFY(dir.put("\\tihuan\\[x].h", "xk\r\n"));
    // "k-k" has two matches. The first draw gives "xk-k"; the second replaces the k just inserted
    // and gives "xxk-k". The last k stays, because the number of replacements was fixed at two
    // beforehand.
    QCOMPARE(convertText(dir.runDir(), "k|[x]", "k-k", opts()).text, QByteArray("xxk-k"));
}

void TestQuickConvert::drawnLineIsLiteral()
{
    TestRunDir dir;
    QVERIFY(dir.put("\\tihuan\\[x].h", "$1\\0(a)\r\n"));
    // The code has a group, so $1 or \0 in the drawn line could be taken for a back reference.
    // Both must arrive in the text as they are.
    QCOMPARE(convertText(dir.runDir(), "(c)|[x]", "c", opts()).text, QByteArray("$1\\0(a)"));
}

void TestQuickConvert::badCodeReplacesNothing_data()
{
    QTest::addColumn<QByteArray>("rule");
    QTest::newRow("invalid pattern") << QByteArray("(ab|[x]");
    // A pattern that can match nothing would match at each position without using up text, so it
    // is rejected although its syntax is valid.
    QTest::newRow("matches the empty text") << QByteArray("a*|[x]");
    QTest::newRow("empty code") << QByteArray("|[x]");
}

void TestQuickConvert::badCodeReplacesNothing()
{
    QFETCH(QByteArray, rule);
    TestRunDir dir;
    QVERIFY(dir.put("\\tihuan\\[x].h", "Z\r\n"));
    // The bad rule comes first and a good one second. The good one still runs and turns "ab" into
    // "cd", while "aa", which a* would match, is left alone.
    const ConvertResult r = convertText(dir.runDir(), rule + "\r\nab|cd", "(ab aa", opts());
    QCOMPARE(r.text, QByteArray("(cd aa"));
    // One error is recorded for the rule, not one for each place in the chapter.
    QCOMPARE(r.errors, QStringList{badCodeText(rule)});
    QVERIFY(r.errors.first().endsWith(decode(rule)));
}

void TestQuickConvert::missingLibraryReportsEveryDrawAndRemoves()
{
    TestRunDir dir;
    QStringList told;
    ConvertProgress progress;
    progress.message = [&](const QString &m) { told.append(m); };
    const ConvertResult r = convertText(dir.runDir(), "k|[none]", "akbkc", opts(), progress);
    // Both matches are removed, as a failed draw yields an empty line. Each failure adds its own
    // error, and the message callback receives the same texts in the same order.
    QCOMPARE(r.text, QByteArray("abc"));
    QCOMPARE(r.errors, (QStringList{drawErrorText("[none]"), drawErrorText("[none]")}));
    QCOMPARE(told, r.errors);
}

void TestQuickConvert::passesRunAfterEveryCodeRule_data()
{
    QTest::addColumn<int>("passes");
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("9 passes expand drawn and typed tags") << 9 << QByteArray("k|[x]") << true;
    QTest::newRow("0 passes leave them") << 0 << QByteArray("k|[x]") << false;
    // The word rule also puts a tag into the text, but no pass follows it, so even with 9 passes
    // the tags stay.
    QTest::newRow("word rules run no pass") << 9 << QByteArray("k|&55-&") << false;
}

void TestQuickConvert::passesRunAfterEveryCodeRule()
{
    QFETCH(int, passes);
    QFETCH(QByteArray, rules);
    QFETCH(bool, expanded);
    TestRunDir dir;
    QVERIFY(dir.put("\\tihuan\\[x].h", "&55-&\r\n"));
    // The chapter brings the tag &77-& of its own next to the drawn &55-&. That both are expanded
    // shows that a pass works on the whole text and not just on the inserted line.
    const ConvertResult r = convertText(dir.runDir(), rules, "k &77-&", opts(passes));
    QCOMPARE(r.text, expanded ? QByteArray("5 7") : QByteArray("&55-& &77-&"));
}

void TestQuickConvert::progressIsReported()
{
    TestRunDir dir;
    QVERIFY(dir.put("\\tihuan\\[x].h", "Z\r\n"));
    QStringList events;
    ConvertProgress p;
    p.start = [&](int n) { events << QStringLiteral("start %1").arg(n); };
    p.line = [&](int i) { events << QStringLiteral("line %1").arg(i); };
    p.passRange = [&](int n) { events << QStringLiteral("range %1").arg(n); };
    p.pass = [&](int j) { events << QStringLiteral("pass %1").arg(j); };
    convertText(dir.runDir(), "a|b\r\nk|[x]", "k", opts(2), p);
    QCOMPARE(events, (QStringList{QStringLiteral("start 2"), QStringLiteral("line 0"), QStringLiteral("line 1"),
                                  QStringLiteral("range 2"), QStringLiteral("pass 1"), QStringLiteral("pass 2")}));
}

QTEST_GUILESS_MAIN(TestQuickConvert)
#include "tst_quickconvert.moc"
