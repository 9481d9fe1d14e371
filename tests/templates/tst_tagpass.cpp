#include "templates/tagpass.h"
#include "templates/tagscan.h"
#include "templates/tagsources.h"

#include "common/gbktext.h"
#include "common/random.h"
#include "testrundir.h"

#include "gbkliteral.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <functional>
#include <map>

using namespace wensi;
using namespace wensi::templates;
using wensi::test::TestRunDir;

namespace {

using test::g;

// A list file in the field list folder: section tag, count n, values 1..n.
Gbk listFile(const Gbk &tag, const QList<Gbk> &values, bool withCount = true)
{
    Gbk content = "[" + tag + "]\r\n";
    if (withCount)
        content += "s=" + Gbk::number(values.size()) + "\r\n";
    for (qsizetype i = 0; i < values.size(); ++i)
        content += Gbk::number(i + 1) + "=" + values[i] + "\r\n";
    return content;
}

void putList(const TestRunDir &dir, const Gbk &tag, const QList<Gbk> &values, bool withCount = true)
{
    QVERIFY(dir.put(kFieldListFolder + tag + ".m", listFile(tag, values, withCount)));
}

TagPassOptions options(OrderMode mode, bool keeps = false)
{
    TagPassOptions o;
    o.listFolder = kFieldListFolder;
    o.mode = mode;
    o.keepsUsedValues = keeps;
    return o;
}

// The pass done literally, step by step on the whole text, as the reference
// for the one-sweep replacer: same values in the same order.
Gbk stepByStep(const RunDir &runDir, const Gbk &text, OrderMode mode)
{
    Gbk w = text;
    for (const Gbk &tag : findTags(text)) {
        const Gbk v = tagValue(runDir, tag, kFieldListFolder);
        w = mode == OrderMode::Same ? text::replaceAll(w, tag, v) : text::replaceFirst(w, tag, v);
    }
    return w;
}

} // namespace

Q_DECLARE_METATYPE(OrderMode)

class TestTagPass : public QObject
{
    Q_OBJECT
private slots:
    void init() { Random::instance().seed(20261213); }

    void findTags_data();
    void findTags();
    void kinds_data();
    void kinds();
    void digitRanges_data();
    void digitRanges();
    void lineBreakAndSpaceInEveryMode_data();
    void lineBreakAndSpaceInEveryMode();
    void dataFileFolderAndLines();
    void dataFileFolderOfChineseTag();
    void dataFileMissingOrEmptyGivesEmpty();
    void sameOrderGivesEqualValues();
    void freeOrderDrawsEachPlace();
    void distinctNeverRepeatsInThePass();
    void distinctSharesTheSetAcrossTags();
    void distinctRunsOutThenRepeats();
    void distinctActsAsFreeWithoutUsedSet();
    void distinctRemovesUsedValuesFile();
    void listWithoutCountIsRandomOneZero();
    void listPicksEachValueWithEqualChance();
    void valuesAreLiteral_data();
    void valuesAreLiteral();
    void tagBroughtInWaitsForNextPass();
    void missingListRemovesTag();
    void pathEscapingNamesGiveEmpty_data();
    void pathEscapingNamesGiveEmpty();
    void editedListTakesEffectAtNextPick();
    void workingListGetsTheTags();
    void passesFeedEachOther();
    void matchesStepByStep_data();
    void matchesStepByStep();
    void longValueIsCut();
    void categoryExpansion_data();
    void categoryExpansion();
};

void TestTagPass::findTags_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("tags");
    QTest::newRow("nominal: two tags") << QByteArray("x&a-&y&b-&z") << QList<QByteArray>{"&a-&", "&b-&"};
    QTest::newRow("leftmost opener with a closer after it") << QByteArray("a&b&c-&") << QList<QByteArray>{"&b&c-&"};
    QTest::newRow("adjacent tags") << QByteArray("&a-&&b-&") << QList<QByteArray>{"&a-&", "&b-&"};
    QTest::newRow("unterminated & opens nothing") << QByteArray("a&b c") << QList<QByteArray>{};
    QTest::newRow("& after the last closer") << QByteArray("&a-& &b") << QList<QByteArray>{"&a-&"};
    QTest::newRow("tag spans a line break") << QByteArray("&a\r\nb-&") << QList<QByteArray>{"&a\r\nb-&"};
    QTest::newRow("shortest tag") << QByteArray("&-&") << QList<QByteArray>{"&-&"};
    QTest::newRow("closer needs a byte after the opener") << QByteArray("-&-&") << QList<QByteArray>{"&-&"};
    QTest::newRow("gbk: tag around Chinese") << g(u"天&天气-&下") << QList<QByteArray>{g(u"&天气-&")};
    QTest::newRow("category markers are not tags") << QByteArray("#a-#") << QList<QByteArray>{};
}

void TestTagPass::findTags()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, tags);
    QCOMPARE(templates::findTags(text), tags);
}

void TestTagPass::kinds_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("kind");
    QTest::newRow("data file") << QByteArray("&zab-&") << int(TagKind::DataFile);
    QTest::newRow("data file beats digits") << QByteArray("&z1-&") << int(TagKind::DataFile);
    QTest::newRow("line break") << g(u"&换行-&") << int(TagKind::LineBreak);
    QTest::newRow("space") << g(u"&空格-&") << int(TagKind::Space);
    QTest::newRow("digit range") << QByteArray("&19-&") << int(TagKind::DigitRange);
    QTest::newRow("5 bytes, 2nd not a digit") << QByteArray("&x9-&") << int(TagKind::List);
    QTest::newRow("5 bytes, 3rd not a digit") << QByteArray("&1x-&") << int(TagKind::List);
    QTest::newRow("6 bytes with three digits") << QByteArray("&123-&") << int(TagKind::List);
    QTest::newRow("Chinese name") << g(u"&天气-&") << int(TagKind::List);
}

void TestTagPass::kinds()
{
    QFETCH(QByteArray, tag);
    QFETCH(int, kind);
    QCOMPARE(int(kindOf(tag)), kind);
}

void TestTagPass::digitRanges_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QList<QByteArray>>("values");
    QTest::newRow("1 to 9") << QByteArray("&19-&") << QList<QByteArray>{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    QTest::newRow("9 to 1 is the same range")
        << QByteArray("&91-&") << QList<QByteArray>{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    QTest::newRow("equal digits") << QByteArray("&55-&") << QList<QByteArray>{"5"};
    QTest::newRow("0 to 9") << QByteArray("&09-&")
                            << QList<QByteArray>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    QTest::newRow("non-digit is a list tag without list") << QByteArray("&1x-&") << QList<QByteArray>{""};
    QTest::newRow("6 bytes is a list tag without list") << QByteArray("&123-&") << QList<QByteArray>{""};
}

void TestTagPass::digitRanges()
{
    QFETCH(QByteArray, tag);
    QFETCH(QList<QByteArray>, values);
    TestRunDir dir;
    std::map<QByteArray, int> seen;
    const int draws = 2000;
    for (int i = 0; i < draws; ++i)
        ++seen[tagPass(dir.runDir(), "<" + tag + ">", options(OrderMode::Free)).chopped(1).mid(1)];
    QCOMPARE(int(seen.size()), int(values.size()));
    for (const QByteArray &v : values) {
        QVERIFY2(seen.count(v), v.constData());
        // Each value of the range with equal chance.
        QVERIFY(qAbs(seen[v] - draws / int(values.size())) < draws / int(values.size()) / 4 + 10);
    }
}

void TestTagPass::lineBreakAndSpaceInEveryMode_data()
{
    QTest::addColumn<OrderMode>("mode");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("同序") << OrderMode::Same << false;
    QTest::newRow("无序") << OrderMode::Free << false;
    QTest::newRow("乱序 in the generator") << OrderMode::Distinct << true;
    QTest::newRow("乱序 elsewhere") << OrderMode::Distinct << false;
}

void TestTagPass::lineBreakAndSpaceInEveryMode()
{
    QFETCH(OrderMode, mode);
    QFETCH(bool, keeps);
    TestRunDir dir;
    const Gbk text = g(u"a&换行-&b&空格-&c&换行-&d&空格-&");
    QCOMPARE(tagPass(dir.runDir(), text, options(mode, keeps)), QByteArray("a\r\nb c\r\nd "));
}

void TestTagPass::dataFileFolderAndLines()
{
    TestRunDir dir;
    QVERIFY(dir.put("\\moban\\data\\a\\b\\&zab-&.bd", "A\r\n\r\nB\r\n"));
    QCOMPARE(dataLines("A\r\n\r\nB\r\n"), (QList<QByteArray>{"A", "", "B"}));
    std::map<QByteArray, int> seen;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i)
        ++seen[tagPass(dir.runDir(), "[&zab-&]", options(OrderMode::Free))];
    QCOMPARE(seen.size(), size_t(3));
    for (const QByteArray &v : {QByteArray("[A]"), QByteArray("[]"), QByteArray("[B]")})
        QVERIFY2(qAbs(seen[v] - draws / 3) < draws / 12, v.constData());
}

void TestTagPass::dataFileFolderOfChineseTag()
{
    // 天 is cc ec: neither byte is a name on its own.
    TestRunDir dir;
    const Gbk tag = g(u"&z天气-&");
    QCOMPARE(dataFilePath(tag), std::optional<Gbk>("\\moban\\data\\_cc\\_ec\\" + tag + ".bd"));
    QVERIFY(dir.put(*dataFilePath(tag), g(u"晴")));
    QCOMPARE(tagPass(dir.runDir(), tag, options(OrderMode::Free)), g(u"晴"));
    QCOMPARE(dataFolderName('.'), QByteArray("_2e"));
    QCOMPARE(dataFolderName('\\'), QByteArray("_5c"));
    QCOMPARE(dataFolderName('m'), QByteArray("m"));
}

void TestTagPass::dataFileMissingOrEmptyGivesEmpty()
{
    TestRunDir dir;
    QVERIFY(dir.put("\\moban\\data\\e\\m\\&zem-&.bd", ""));
    QCOMPARE(tagPass(dir.runDir(), "a&zem-&b&zno-&c", options(OrderMode::Free)), QByteArray("abc"));
}

void TestTagPass::sameOrderGivesEqualValues()
{
    TestRunDir dir;
    QList<Gbk> values;
    for (int i = 0; i < 50; ++i)
        values.append("v" + Gbk::number(i));
    putList(dir, "&x-&", values);
    for (int i = 0; i < 50; ++i) {
        const QList<Gbk> parts = tagPass(dir.runDir(), "&x-&|&x-&|&19-&|&19-&", options(OrderMode::Same)).split('|');
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0], parts[1]);
        QCOMPARE(parts[2], parts[3]);
        QVERIFY(parts[0].startsWith('v'));
    }
}

void TestTagPass::freeOrderDrawsEachPlace()
{
    TestRunDir dir;
    putList(dir, "&x-&", {"a", "b", "c", "d", "e", "f"});
    int differ = 0;
    for (int i = 0; i < 50; ++i) {
        const QList<Gbk> parts = tagPass(dir.runDir(), "&x-&|&x-&", options(OrderMode::Free)).split('|');
        QCOMPARE(parts.size(), 2);
        differ += parts[0] != parts[1];
    }
    QVERIFY(differ > 30);
}

void TestTagPass::distinctNeverRepeatsInThePass()
{
    TestRunDir dir;
    for (int i = 0; i < 100; ++i) {
        const QList<Gbk> parts =
            tagPass(dir.runDir(), "&13-&|&13-&|&31-&", options(OrderMode::Distinct, true)).split('|');
        QCOMPARE(QSet<Gbk>(parts.begin(), parts.end()), (QSet<Gbk>{"1", "2", "3"}));
    }
}

void TestTagPass::distinctSharesTheSetAcrossTags()
{
    TestRunDir dir;
    putList(dir, "&a-&", {"x", "y", "z"});
    putList(dir, "&b-&", {"Z", "Y", "X"}); // equal to a's values without regard to case
    for (int i = 0; i < 100; ++i) {
        const QList<Gbk> parts = tagPass(dir.runDir(), "&a-&|&b-&|&a-&", options(OrderMode::Distinct, true)).split('|');
        QSet<Gbk> folded;
        for (const Gbk &p : parts)
            folded.insert(p.toLower());
        QCOMPARE(folded, (QSet<Gbk>{"x", "y", "z"}));
    }
}

void TestTagPass::distinctRunsOutThenRepeats()
{
    // Two numbers for three places: the third draw gives up after its bound
    // and uses a value again rather than leaving a hole.
    TestRunDir dir;
    const QList<Gbk> parts = tagPass(dir.runDir(), "&12-&|&12-&|&12-&", options(OrderMode::Distinct, true)).split('|');
    QCOMPARE(QSet<Gbk>(parts.begin(), parts.begin() + 2), (QSet<Gbk>{"1", "2"}));
    QVERIFY(parts[2] == "1" || parts[2] == "2");
}

void TestTagPass::distinctActsAsFreeWithoutUsedSet()
{
    TestRunDir dir;
    int repeats = 0;
    for (int i = 0; i < 100; ++i) {
        const QList<Gbk> parts = tagPass(dir.runDir(), "&12-&|&12-&", options(OrderMode::Distinct, false)).split('|');
        repeats += parts[0] == parts[1];
    }
    QVERIFY(repeats > 20);
}

void TestTagPass::distinctRemovesUsedValuesFile()
{
    TestRunDir dir;
    QVERIFY(dir.put(kUsedValuesFile, "[luan]\r\nx=真\r\n"));
    tagPass(dir.runDir(), "&12-&", options(OrderMode::Free, true));
    QVERIFY(!QFile::exists(dir.path(kUsedValuesFile)));
}

void TestTagPass::listWithoutCountIsRandomOneZero()
{
    TestRunDir dir;
    putList(dir, "&n-&", {"one", "two"}, false);
    std::map<QByteArray, int> seen;
    for (int i = 0; i < 1000; ++i)
        ++seen[tagPass(dir.runDir(), "&n-&", options(OrderMode::Free))];
    QCOMPARE(seen.size(), size_t(2));
    QVERIFY(qAbs(seen["one"] - 500) < 80);
    QVERIFY(qAbs(seen[""] - 500) < 80);
}

void TestTagPass::listPicksEachValueWithEqualChance()
{
    TestRunDir dir;
    putList(dir, g(u"&天气-&"), {g(u"晴"), g(u"雨"), g(u"雪"), g(u"阴")});
    std::map<QByteArray, int> seen;
    for (int i = 0; i < 4000; ++i)
        ++seen[listPick(dir.runDir(), kFieldListFolder, g(u"&天气-&"))];
    QCOMPARE(seen.size(), size_t(4));
    for (const auto &[value, count] : seen)
        QVERIFY(qAbs(count - 1000) < 130);
}

void TestTagPass::valuesAreLiteral_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("regex characters in the value") << QByteArray("&r-&") << QByteArray("($1\\?)");
    QTest::newRow("regex characters in the name") << QByteArray("&a.+*-&") << QByteArray("ok");
    QTest::newRow("gbk: value with a backslash trail byte") << QByteArray("&k-&") << g(u"乗");
}

void TestTagPass::valuesAreLiteral()
{
    QFETCH(QByteArray, tag);
    QFETCH(QByteArray, value);
    TestRunDir dir;
    putList(dir, tag, {value});
    // The name with "." must not match "a" + any byte.
    QCOMPARE(tagPass(dir.runDir(), "&abc+-& " + tag + " " + tag, options(OrderMode::Same)), " " + value + " " + value);
}

void TestTagPass::tagBroughtInWaitsForNextPass()
{
    TestRunDir dir;
    putList(dir, "&outer-&", {"[&inner-&]"});
    putList(dir, "&inner-&", {"in"});
    const Gbk once = tagPass(dir.runDir(), "&outer-&", options(OrderMode::Free));
    QCOMPARE(once, QByteArray("[&inner-&]"));
    QCOMPARE(tagPass(dir.runDir(), once, options(OrderMode::Free)), QByteArray("[in]"));
    // A value that brings in the next tag's text ahead of it: the next
    // replacement hits that copy, the original waits for the next pass.
    QCOMPARE(tagPass(dir.runDir(), "&outer-&&inner-&", options(OrderMode::Free)), QByteArray("[in]&inner-&"));
}

void TestTagPass::missingListRemovesTag()
{
    TestRunDir dir;
    QCOMPARE(tagPass(dir.runDir(), g(u"他&无此-&走了"), options(OrderMode::Free)), g(u"他走了"));
    QCOMPARE(tagPass(dir.runDir(), "a & b", options(OrderMode::Free)), QByteArray("a & b"));
}

void TestTagPass::pathEscapingNamesGiveEmpty_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QByteArray>("outside"); // where a file naming it would be
    QTest::newRow("backslash up") << QByteArray("&..\\..\\secret-&") << QByteArray("\\secret-&.m");
    QTest::newRow("slash up") << QByteArray("&/../../secret-&") << QByteArray("\\secret-&.m");
    QTest::newRow("data file with slash") << QByteArray("&zx/../../../../secret-&") << QByteArray("\\secret-&.bd");
}

void TestTagPass::pathEscapingNamesGiveEmpty()
{
    QFETCH(QByteArray, tag);
    QFETCH(QByteArray, outside);
    TestRunDir dir;
    const Gbk section = tag;
    QVERIFY(dir.put(outside, listFile(section, {"leaked"}) + "leaked\r\n"));
    QCOMPARE(tagPass(dir.runDir(), "<" + tag + ">", options(OrderMode::Free)), QByteArray("<>"));
    QVERIFY(!isSafeName(tag));
    // A trail byte 0x5C is part of a character, not a separator.
    QVERIFY(isSafeName(g(u"&乗-&")));
}

void TestTagPass::editedListTakesEffectAtNextPick()
{
    TestRunDir dir;
    putList(dir, "&e-&", {"old"});
    QCOMPARE(tagPass(dir.runDir(), "&e-&", options(OrderMode::Free)), QByteArray("old"));
    putList(dir, "&e-&", {"new"}); // same size, new time
    QCOMPARE(tagPass(dir.runDir(), "&e-&", options(OrderMode::Free)), QByteArray("new"));
    putList(dir, "&e-&", {"longer"});
    QCOMPARE(tagPass(dir.runDir(), "&e-&", options(OrderMode::Free)), QByteArray("longer"));
    QVERIFY(QFile::remove(dir.path(kFieldListFolder + "&e-&.m")));
    QCOMPARE(tagPass(dir.runDir(), "&e-&", options(OrderMode::Free)), QByteArray());
}

void TestTagPass::workingListGetsTheTags()
{
    TestRunDir dir;
    QList<Gbk> listed;
    TagPassOptions o = options(OrderMode::Free);
    o.listTags = [&](const QList<Gbk> &tags) { listed = tags; };
    tagPass(dir.runDir(), "&a-&&19-&&a-&", o);
    QCOMPARE(listed, (QList<Gbk>{"&a-&", "&19-&", "&a-&"}));
}

void TestTagPass::passesFeedEachOther()
{
    TestRunDir dir;
    putList(dir, "&a-&", {"&b-&"});
    putList(dir, "&b-&", {"&c-&"});
    putList(dir, "&c-&", {"end"});
    QList<Gbk> seen;
    const Gbk out = tagPasses(dir.runDir(), "&a-&", options(OrderMode::Free), 3,
                              [&](int j, const Gbk &t) { seen.append(Gbk::number(j) + ":" + t); });
    QCOMPARE(out, QByteArray("end"));
    QCOMPARE(seen, (QList<Gbk>{"1:&b-&", "2:&c-&", "3:end"}));
    QCOMPARE(tagPasses(dir.runDir(), "&a-&", options(OrderMode::Free), 0), QByteArray("&a-&"));
}

void TestTagPass::matchesStepByStep_data()
{
    QTest::addColumn<OrderMode>("mode");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("无序, plain values") << OrderMode::Free << QByteArray("a&p-&b&p-&c&q-&d");
    QTest::newRow("无序, value brings tags") << OrderMode::Free << QByteArray("&t-&x&p-&&t-&y&q-&&p-&");
    QTest::newRow("同序, value brings tags") << OrderMode::Same << QByteArray("&t-&x&p-&&t-&y&q-&&p-&");
    QTest::newRow("同序, name inside another tag") << OrderMode::Same << QByteArray("&q&p-& &p-& &q&p-&");
    QTest::newRow("无序, stray markers") << OrderMode::Free << QByteArray("& &t- &p-& -&&t-&&");
    QTest::newRow("同序, straddling closer and opener") << OrderMode::Same << QByteArray("&x-& &p-&x-&q-&");
    QTest::newRow("无序, gbk around") << OrderMode::Free << g(u"天&t-&下&p-&无&t-&双");
}

void TestTagPass::matchesStepByStep()
{
    QFETCH(OrderMode, mode);
    QFETCH(QByteArray, text);
    TestRunDir dir;
    putList(dir, "&p-&", {"P1", "&q-&", "P&", "-"});
    putList(dir, "&q-&", {"Q1", "&p-&", "&t-&"});
    putList(dir, "&t-&", {"&p-&&q-&", "T", "&"});
    putList(dir, "&x-&", {"X"});
    putList(dir, "&q&p-&", {"QP", "&p-&"});
    for (int seed = 0; seed < 200; ++seed) {
        Random::instance().seed(seed);
        const Gbk expected = stepByStep(dir.runDir(), text, mode);
        Random::instance().seed(seed);
        QCOMPARE(tagPass(dir.runDir(), text, options(mode)), expected);
    }
}

void TestTagPass::longValueIsCut()
{
    TestRunDir dir;
    const Gbk value = "xx" + g(u"天").repeated(6000); // 12002 bytes
    putList(dir, "&long-&", {value});
    const Gbk out = listPick(dir.runDir(), kFieldListFolder, "&long-&");
    QCOMPARE(out, value.left(10239 - 1)); // not cut inside a character
}

void TestTagPass::categoryExpansion_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("same");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("allowed");
    QTest::newRow("depth 0 leaves the template") << 0 << false << QByteArray("a#c-#b") << QList<QByteArray>{"a#c-#b"};
    QTest::newRow("depth 1 keeps a nested tag") << 1 << false << QByteArray("#n-#") << QList<QByteArray>{"<#c-#>"};
    QTest::newRow("depth 2 follows nesting") << 2 << false << QByteArray("#n-#") << QList<QByteArray>{"<1>", "<2>"};
    QTest::newRow("同 gives equal values") << 1 << true << QByteArray("#c-#,#c-#") << QList<QByteArray>{"1,1", "2,2"};
    QTest::newRow("无 draws each place") << 1 << false << QByteArray("#c-#,#c-#")
                                         << QList<QByteArray>{"1,1", "1,2", "2,1", "2,2"};
    QTest::newRow("negative depth runs no level") << -3 << false << QByteArray("#c-#") << QList<QByteArray>{"#c-#"};
    QTest::newRow("escaping name gives empty") << 1 << false << QByteArray("#../c-#") << QList<QByteArray>{""};
}

void TestTagPass::categoryExpansion()
{
    QFETCH(int, depth);
    QFETCH(bool, same);
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, allowed);
    TestRunDir dir;
    const Gbk folder = categoryFolderOf(g(u"包"));
    QVERIFY(dir.put(folder + "#n-#.m", "[#n-#]\r\ns=1\r\n1=<#c-#>\r\n"));
    QVERIFY(dir.put(folder + "#c-#.m", "[#c-#]\r\ns=2\r\n1=1\r\n2=2\r\n"));
    QVERIFY(dir.put("\\moban\\m\\" + g(u"包") + "\\c-#.m", "[#../c-#]\r\ns=1\r\n1=leaked\r\n"));
    QSet<QByteArray> seen;
    for (int i = 0; i < 60; ++i) {
        const Gbk out = templates::categoryExpansion(dir.runDir(), text, {folder, same, depth});
        QVERIFY2(allowed.contains(out), out.constData());
        seen.insert(out);
    }
    QCOMPARE(seen.size(), allowed.size());
}

QTEST_GUILESS_MAIN(TestTagPass)
#include "tst_tagpass.moc"
