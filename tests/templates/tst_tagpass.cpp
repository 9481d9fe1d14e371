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
#include <limits>
#include <map>
#include <random>

using namespace wensi;
using namespace wensi::templates;
using wensi::test::TestRunDir;

namespace {

using test::g;

// A list file in the field list folder: section tag, count n, values 1..n.
Gbk listFile(const Gbk &tag, const QList<Gbk> &values, bool withCount = true)
{
    Gbk content = "[" + tag + "]\r\n";
    // Without the count line the file still holds its numbered values, but nothing says how many
    // there are; listWithoutCountIsRandomOneZero relies on that form.
    if (withCount)
        content += "s=" + Gbk::number(values.size()) + "\r\n";
    for (qsizetype i = 0; i < values.size(); ++i)
        content += Gbk::number(i + 1) + "=" + values[i] + "\r\n";
    return content;
}

// A failing QVERIFY in here marks the test as failed but returns only from this helper, so the
// calling test runs on.
void putList(const TestRunDir &dir, const Gbk &tag, const QList<Gbk> &values, bool withCount = true)
{
    QVERIFY(dir.put(kFieldListFolder + tag + ".m", listFile(tag, values, withCount)));
}

// The list folder is the same for the whole test class. maxSize and listTags keep their defaults
// unless a test sets them afterwards.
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
    // The tags come from the original text, not from w, so a tag brought in by a value gets no
    // draw of its own. A tag that stands twice is drawn twice even under Same, where the first
    // step has already replaced both copies; the second value then goes only into copies brought
    // in meanwhile.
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
    // QTest calls init before each test function and each data row, so each starts from the same
    // seed. The bounds on random counts below therefore give the same outcome on each run.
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
    void listFileNamedInGbkBytesIsRead();
    void pathEscapingNamesGiveEmpty_data();
    void pathEscapingNamesGiveEmpty();
    void editedListTakesEffectAtNextPick();
    void workingListGetsTheTags();
    void passesFeedEachOther();
    void matchesStepByStep_data();
    void matchesStepByStep();
    void matchesStepByStepOnRandomTexts_data();
    void matchesStepByStepOnRandomTexts();
    void countsAreBounded_data();
    void countsAreBounded();
    void passesAreBounded();
    void growthIsBounded_data();
    void growthIsBounded();
    void growthBoundKeepsTheTextOfThePass();
    void categoryLevelsAreBounded();
    void eventsRunEveryPassAndLevel();
    void longValueIsCut();
    void categoryExpansion_data();
    void categoryExpansion();
};

void TestTagPass::findTags_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("tags");
    QTest::newRow("nominal: two tags") << QByteArray("x&a-&y&b-&z") << QList<QByteArray>{"&a-&", "&b-&"};
    // The tag begins at the first & that has a closer after it, here at offset 1, and runs to that
    // closer. The second & is simply part of the name.
    QTest::newRow("leftmost opener with a closer after it") << QByteArray("a&b&c-&") << QList<QByteArray>{"&b&c-&"};
    QTest::newRow("adjacent tags") << QByteArray("&a-&&b-&") << QList<QByteArray>{"&a-&", "&b-&"};
    QTest::newRow("unterminated & opens nothing") << QByteArray("a&b c") << QList<QByteArray>{};
    QTest::newRow("& after the last closer") << QByteArray("&a-& &b") << QList<QByteArray>{"&a-&"};
    QTest::newRow("tag spans a line break") << QByteArray("&a\r\nb-&") << QList<QByteArray>{"&a\r\nb-&"};
    QTest::newRow("shortest tag") << QByteArray("&-&") << QList<QByteArray>{"&-&"};
    // The -& at offset 0 has no opener before it. The & at offset 1 opens, and the closer after it
    // may start at once at offset 2, which gives the three-byte tag.
    QTest::newRow("closer needs a byte after the opener") << QByteArray("-&-&") << QList<QByteArray>{"&-&"};
    QTest::newRow("gbk: tag around Chinese") << g(u"天&天气-&下") << QList<QByteArray>{g(u"&天气-&")};
    QTest::newRow("category markers are not tags") << QByteArray("#a-#") << QList<QByteArray>{};
}

void TestTagPass::findTags()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, tags);
    // Qualified because the slot of the same name hides the function within the class.
    QCOMPARE(templates::findTags(text), tags);
}

void TestTagPass::kinds_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("kind");
    QTest::newRow("data file") << QByteArray("&zab-&") << int(TagKind::DataFile);
    // The z directly after the opener is tested first, so a digit behind it does not matter.
    QTest::newRow("data file beats digits") << QByteArray("&z1-&") << int(TagKind::DataFile);
    QTest::newRow("line break") << g(u"&换行-&") << int(TagKind::LineBreak);
    QTest::newRow("space") << g(u"&空格-&") << int(TagKind::Space);
    // A digit range is exactly five bytes: the opener, two digits and the two-byte closer. The
    // next three rows each break one part of that and become list tags.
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
    // The angle brackets show that the text around the tag stays in place. chopped(1).mid(1) takes
    // them off again and leaves the bare value, which may be empty.
    for (int i = 0; i < draws; ++i)
        ++seen[tagPass(dir.runDir(), "<" + tag + ">", options(OrderMode::Free)).chopped(1).mid(1)];
    QCOMPARE(int(seen.size()), int(values.size()));
    for (const QByteArray &v : values) {
        // count comes first because seen[v] would add a missing value with 0. For nine values the
        // expected count is 2000 / 9 = 222, and the tolerance 222 / 4 + 10 = 65 in whole numbers.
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
    // Both tags have a fixed value, so the result is the same in each mode. Under Distinct with a
    // used set this also shows that such values may repeat within a pass.
    const Gbk text = g(u"a&换行-&b&空格-&c&换行-&d&空格-&");
    QCOMPARE(tagPass(dir.runDir(), text, options(mode, keeps)), QByteArray("a\r\nb c\r\nd "));
}

void TestTagPass::dataFileFolderAndLines()
{
    TestRunDir dir;
    QVERIFY(dir.put("\\moban\\data\\a\\b\\&zab-&.bd", "A\r\n\r\nB\r\n"));
    // An empty line between others is a value like the rest, while the line end after B does not
    // start a fourth one. Hence three values, each expected about 1000 times in 3000 draws, give
    // or take 250.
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
    // The two bytes after z name two nested folders, and the file carries the whole tag. Here both
    // bytes belong to the first character, so the second one plays no part in the path.
    QCOMPARE(dataFilePath(tag), std::optional<Gbk>("\\moban\\data\\_cc\\_ec\\" + tag + ".bd"));
    QVERIFY(dir.put(*dataFilePath(tag), g(u"晴")));
    QCOMPARE(tagPass(dir.runDir(), tag, options(OrderMode::Free)), g(u"晴"));
    // A letter stands for itself, while a dot and a backslash become an underscore and two hex
    // digits. Neither can then act as a part of the path.
    QCOMPARE(dataFolderName('.'), QByteArray("_2e"));
    QCOMPARE(dataFolderName('\\'), QByteArray("_5c"));
    QCOMPARE(dataFolderName('m'), QByteArray("m"));
}

void TestTagPass::dataFileMissingOrEmptyGivesEmpty()
{
    TestRunDir dir;
    QVERIFY(dir.put("\\moban\\data\\e\\m\\&zem-&.bd", ""));
    // The first tag has an empty file and the second has none. Both vanish and the text around
    // them closes up.
    QCOMPARE(tagPass(dir.runDir(), "a&zem-&b&zno-&c", options(OrderMode::Free)), QByteArray("abc"));
}

void TestTagPass::sameOrderGivesEqualValues()
{
    TestRunDir dir;
    QList<Gbk> values;
    // With fifty values, two separate draws would rarely agree. Fifty rounds of equal parts can
    // thus not come from chance.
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
        // Six values make two free draws differ in five of six rounds, about 42 of 50. The bound
        // of 30 leaves room for chance but fails if both places share one draw.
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
        // Three places and three possible numbers: the set matches only if none repeats. &31-& is
        // the same range as &13-& written backwards, so the used values have to be shared between
        // tags of different names.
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
        // Upper and lower case count as the same value, so the parts are folded before they are
        // compared. Three places then use up x, y and z exactly once, whichever list each came
        // from.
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
    // Only the first two places can be required to differ, as two numbers are all there is.
    QCOMPARE(QSet<Gbk>(parts.begin(), parts.begin() + 2), (QSet<Gbk>{"1", "2"}));
    QVERIFY(parts[2] == "1" || parts[2] == "2");
}

void TestTagPass::distinctActsAsFreeWithoutUsedSet()
{
    TestRunDir dir;
    int repeats = 0;
    for (int i = 0; i < 100; ++i) {
        const QList<Gbk> parts = tagPass(dir.runDir(), "&12-&|&12-&", options(OrderMode::Distinct, false)).split('|');
        // Two free draws from two numbers agree in about half of the 100 rounds. With a used set
        // in force there would be no repeat at all.
        repeats += parts[0] == parts[1];
    }
    QVERIFY(repeats > 20);
}

void TestTagPass::distinctRemovesUsedValuesFile()
{
    TestRunDir dir;
    QVERIFY(dir.put(kUsedValuesFile, "[luan]\r\nx=真\r\n"));
    // The pass runs in Free mode here: keepsUsedValues alone is enough to have the file removed,
    // without a Distinct draw.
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
    // A list without a count gives its first value or an empty text, each in about half of the
    // 1000 draws. The set of two results also shows that "two" is not reached.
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

// Tags and values go into the text byte by byte: nothing in them is read as a pattern, as a
// reference to a group or as an escape.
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
    // The list has a single value, so the draw is settled beforehand. The tag in front has no list
    // and becomes empty, which leaves the leading space in the expected text.
    putList(dir, tag, {value});
    // The name with "." must not match "a" + any byte.
    QCOMPARE(tagPass(dir.runDir(), "&abc+-& " + tag + " " + tag, options(OrderMode::Same)), " " + value + " " + value);
}

void TestTagPass::tagBroughtInWaitsForNextPass()
{
    TestRunDir dir;
    putList(dir, "&outer-&", {"[&inner-&]"});
    putList(dir, "&inner-&", {"in"});
    // The inner tag was not in the text when the pass looked for tags, so it stays as it is. The
    // second call finds it and draws for it.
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
    // Here & has no closer after it, so there is no tag and the text comes back unchanged.
    QCOMPARE(tagPass(dir.runDir(), "a & b", options(OrderMode::Free)), QByteArray("a & b"));
}

void TestTagPass::listFileNamedInGbkBytesIsRead()
{
    // Copied from Windows: the file's name on disk is the GBK bytes of 人名.
    TestRunDir dir;
    QVERIFY(dir.makeFolder(kFieldListFolder));
    const Gbk tag = g(u"&人名-&");
    QVERIFY(dir.putBytes("tihuan/m/" + tag + ".m", listFile(tag, {g(u"张三")})));
    QCOMPARE(tagPass(dir.runDir(), g(u"他是&人名-&。"), options(OrderMode::Free)), g(u"他是张三。"));
    // Reading must not rename the file or put a second one beside it under another form of the
    // name.
    QCOMPARE(dir.namesOnDisk("tihuan/m"), QList<QByteArray>{tag + ".m"});
}

// Names that hold a separator and parent steps. They must give an empty value, for list tags as
// well as for data file tags.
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
    // An empty value also results from a list that does not exist, so the refusal of the name is
    // checked on its own as well.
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
    // After a change that keeps the size comes one that alters it, and after that the removal of
    // the file. None of them may leave an older value in use at the next pick.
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
    // The callback receives the tags of the pass in text order, a repeated tag once for each place
    // and digit ranges along with lists. The lambda writes to a local by reference, so o must not
    // be used after listed is gone.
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
    // The text after each pass is collected with its pass number, which counts from 1. The chain
    // needs three passes: &a-& becomes &b-&, then &c-&, then "end".
    const Expansion out = tagPasses(dir.runDir(), "&a-&", options(OrderMode::Free), 5,
                                    [&](int j, const Gbk &t) { seen.append(Gbk::number(j) + ":" + t); });
    QCOMPARE(out.text, QByteArray("end"));
    QCOMPARE(out.passes, 5);
    QVERIFY(!out.stoppedAt);
    // The passes after the text has no tag left are still reported.
    QCOMPARE(seen, (QList<Gbk>{"1:&b-&", "2:&c-&", "3:end", "4:end", "5:end"}));
    // No pass at all returns the text as given, tags included.
    QCOMPARE(tagPasses(dir.runDir(), "&a-&", options(OrderMode::Free), 0).text, QByteArray("&a-&"));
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
    QTest::newRow("无序, own tag six times, many steps at one place")
        << OrderMode::Free << QByteArray("&s-&").repeated(60);
    QTest::newRow("同序, values with a stray marker") << OrderMode::Same << QByteArray("&m-&x&-&").repeated(40);
    QTest::newRow("无序, values with a stray marker") << OrderMode::Free << QByteArray("&m-&y").repeated(60);
    QTest::newRow("同序, closers sharing a marker") << OrderMode::Same << QByteArray("&-&-&-&-&x&-&-&");
    // The first tag occurs once more, from the closer of the second to a
    // stray closing pair behind it.
    QTest::newRow("同序, a stray closing pair behind the last tag") << OrderMode::Same << QByteArray("& x-& &x-& x-&");
    QTest::newRow("同序, a value ending with the - of a closing pair")
        << OrderMode::Same << QByteArray("&p-&&x-&&p-&x-&&p-& &x-&");
}

void TestTagPass::matchesStepByStep()
{
    QFETCH(OrderMode, mode);
    QFETCH(QByteArray, text);
    TestRunDir dir;
    // Some values are whole tags and others only halves of markers. "P&" or "-" can complete a tag
    // with the text beside it or break one up, so later steps may match across the border of a
    // value.
    putList(dir, "&p-&", {"P1", "&q-&", "P&", "-"});
    putList(dir, "&q-&", {"Q1", "&p-&", "&t-&"});
    putList(dir, "&t-&", {"&p-&&q-&", "T", "&"});
    putList(dir, "&x-&", {"X"});
    putList(dir, "&q&p-&", {"QP", "&p-&"});
    putList(dir, "&s-&", {"&s-&&s-&&s-&&s-&&s-&&s-&", "s"});
    putList(dir, "&m-&", {"&", "&m", "m-", "&m-&&"});
    putList(dir, "&-&", {"-", "&", "&-&-", ""});
    // Seeding before each of the two calls makes both draw the same numbers. The texts then agree
    // only if tagPass draws once for each tag, in text order, and puts the values where the
    // literal steps would.
    for (int seed = 0; seed < 200; ++seed) {
        Random::instance().seed(seed);
        const Gbk expected = stepByStep(dir.runDir(), text, mode);
        Random::instance().seed(seed);
        QCOMPARE(tagPass(dir.runDir(), text, options(mode)), expected);
    }
}

void TestTagPass::matchesStepByStepOnRandomTexts_data()
{
    QTest::addColumn<OrderMode>("mode");
    QTest::addColumn<int>("valueTokens"); // the most tokens a value holds
    QTest::addColumn<bool>("markerFree"); // values without "&"
    QTest::newRow("无序") << OrderMode::Free << 4 << false;
    QTest::newRow("同序") << OrderMode::Same << 4 << false;
    // Long values hold many whole tags, which go in as blocks.
    QTest::newRow("无序, long values") << OrderMode::Free << 12 << false;
    QTest::newRow("同序, long values") << OrderMode::Same << 12 << false;
    // Values that bring no tag in, but may end with the "-" of a closing
    // pair or be empty, so that the text around them closes tags.
    QTest::newRow("无序, values without a marker") << OrderMode::Free << 3 << true;
    QTest::newRow("同序, values without a marker") << OrderMode::Same << 3 << true;
}

void TestTagPass::matchesStepByStepOnRandomTexts()
{
    // Texts and values made of tags, stray markers and closing pairs, so
    // that values bring in tags, complete tags across the places they are
    // put, and take markers from tags around them.
    QFETCH(OrderMode, mode);
    QFETCH(int, valueTokens);
    QFETCH(bool, markerFree);
    TestRunDir dir;
    const QList<Gbk> tokens{"&a-&", "&b-&", "&-&", "&a&b-&", "&ab-&", "&", "-", "-&", "a", "b", "x", g(u"乗")};
    const QList<Gbk> plainTokens{"-", "a", "b", "x", g(u"乗")};
    std::mt19937 pick(7);
    const auto piece = [&](int most, const QList<Gbk> &from) {
        Gbk out;
        const int n = int(pick() % unsigned(most + 1));
        for (int i = 0; i < n; ++i)
            out += from[qsizetype(pick() % unsigned(from.size()))];
        return out;
    };
    for (const Gbk &tag : {Gbk("&a-&"), Gbk("&b-&"), Gbk("&-&"), Gbk("&a&b-&"), Gbk("&ab-&")}) {
        QList<Gbk> values;
        for (int v = 0; v < 4; ++v)
            values.append(piece(valueTokens, markerFree ? plainTokens : tokens));
        putList(dir, tag, values);
    }
    for (int round = 0; round < 1500; ++round) {
        const Gbk text = piece(24, tokens);
        Random::instance().seed(round);
        const Gbk expected = stepByStep(dir.runDir(), text, mode);
        Random::instance().seed(round);
        const Gbk actual = tagPass(dir.runDir(), text, options(mode));
        QVERIFY2(actual == expected, text.constData());
    }
}

void TestTagPass::countsAreBounded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("clamped");
    QTest::newRow("nominal") << QStringLiteral("9") << 9 << false;
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << 12 << false;
    QTest::newRow("the bound") << QStringLiteral("99") << 99 << false;
    QTest::newRow("one past the bound") << QStringLiteral("100") << 99 << true;
    QTest::newRow("largest int") << QStringLiteral("2147483647") << 99 << true;
    // More digits than an int can hold must still count as too large and give the bound. A plain
    // conversion would fail here and look like text that is no number, which gives 0 without
    // clamping.
    QTest::newRow("beyond any int") << QStringLiteral("99999999999999999999999") << 99 << true;
    QTest::newRow("negative") << QStringLiteral("-5") << 0 << true;
    QTest::newRow("not a number") << QStringLiteral("abc") << 0 << false;
    QTest::newRow("empty") << QString() << 0 << false;
    QTest::newRow("digits then letters") << QStringLiteral("12a") << 0 << false;
}

void TestTagPass::countsAreBounded()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(bool, clamped);
    // Starts as the opposite of the expected answer, so the check holds only if boundedCount
    // writes the flag in both cases.
    bool wasClamped = !clamped;
    QCOMPARE(boundedCount(text, 99, &wasClamped), count);
    QCOMPARE(wasClamped, clamped);
}

void TestTagPass::passesAreBounded()
{
    // Each pass adds one "x": the text counts the passes that ran.
    TestRunDir dir;
    putList(dir, "&g-&", {"x&g-&"});
    int reported = 0;
    // The request is the largest int, so the limit must come from tagPasses itself. The callback
    // is counted too, as it has to stop at the same pass.
    const Expansion out = tagPasses(dir.runDir(), "&g-&", options(OrderMode::Free),
                                    std::numeric_limits<int>::max(), [&](int, const Gbk &) { ++reported; });
    QCOMPARE(out.passes, kMaxPasses);
    QCOMPARE(reported, kMaxPasses);
    QCOMPARE(out.text, QByteArray("x").repeated(kMaxPasses) + "&g-&");
    // A negative number of passes acts like 0 and leaves the text alone.
    QCOMPARE(tagPasses(dir.runDir(), "&g-&", options(OrderMode::Free), -4).text, QByteArray("&g-&"));
}

void TestTagPass::growthIsBounded_data()
{
    QTest::addColumn<OrderMode>("mode");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qsizetype>("maxSize"); // 0: the default limit
    QTest::addColumn<int>("passes");        // passes run before the one that stops
    // In the last row each pass turns a tag into ten tags and 10000 other bytes. After four passes
    // there are 10000 tags of 4 bytes and 1000 * (10 + 100 + 1000 + 10000) bytes of y, together
    // 40000 + 11110000 = 11150000.
    QTest::addColumn<int>("size");          // the text they made
    // Ten times its own tag: 4 bytes, 40, 400 ... 400 KB after five passes;
    // the sixth would pass 1 MB (a lower limit keeps the test quick).
    QTest::newRow("无序, own tag ten times")
        << OrderMode::Free << QByteArray("&t-&").repeated(10) << qsizetype(1024 * 1024) << 5 << 400000;
    // Under 同序 every step of a pass replaces the copies the steps before
    // it brought in: the second pass would multiply the text by ten for
    // each of its ten steps.
    QTest::newRow("同序, own tag ten times")
        << OrderMode::Same << QByteArray("&t-&").repeated(10) << qsizetype(1024 * 1024) << 1 << 40;
    // With text between the tags, under the default limit: about 10 KB,
    // 100 KB, 1 MB, 11 MB; the fifth pass would pass 16 MB.
    QTest::newRow("无序, own tag ten times among text")
        << OrderMode::Free << (QByteArray("&t-&") + QByteArray(1000, 'y')).repeated(10) << qsizetype(0) << 4
        << 11150000;
}

void TestTagPass::growthIsBounded()
{
    QFETCH(OrderMode, mode);
    QFETCH(QByteArray, value);
    QFETCH(qsizetype, maxSize);
    QFETCH(int, passes);
    QFETCH(int, size);
    TestRunDir dir;
    putList(dir, "&t-&", {value});
    TagPassOptions o = options(mode);
    o.maxSize = maxSize;
    // Nine passes are asked for, more than any row reaches, so it is the size limit that ends the
    // run. The pass that would exceed it is not counted and its partial work is dropped.
    const Expansion out = tagPasses(dir.runDir(), "&t-&", o, 9);
    QCOMPARE(out.stoppedAt, std::optional<Gbk>("&t-&"));
    QCOMPARE(out.passes, passes);
    QCOMPARE(out.text.size(), size);
    QVERIFY(tooLongText("&t-&").contains(QStringLiteral("“&t-&”")));
}

void TestTagPass::growthBoundKeepsTheTextOfThePass()
{
    TestRunDir dir;
    putList(dir, "&w-&", {QByteArray(600, 'w')});
    putList(dir, "&n-&", {"n"});
    const Gbk text = "&n-&&w-&&w-&";
    TagPassOptions o = options(OrderMode::Free);
    // The steps would give 9 bytes after &n-&, then 605 after the first long value and 1201 after
    // the second.
    o.maxSize = 1000; // one long value fits, the second does not
    std::optional<Gbk> stopped;
    // The stop undoes the whole pass: even &n-&, which had fitted, is back in the result. The tag
    // whose value was too long is reported apart from the text.
    QCOMPARE(tagPass(dir.runDir(), text, o, &stopped), text);
    QCOMPARE(stopped, std::optional<Gbk>("&w-&"));
    o.mode = OrderMode::Same; // both at once do not fit
    // Cleared so that the next check cannot pass on the tag left over from the call before.
    stopped.reset();
    QCOMPARE(tagPass(dir.runDir(), text, o, &stopped), text);
    QCOMPARE(stopped, std::optional<Gbk>("&w-&"));
    o.maxSize = 2000;
    stopped.reset();
    // 1 + 600 + 600 = 1201 bytes fit under 2000, and no tag is reported.
    QCOMPARE(tagPass(dir.runDir(), text, o, &stopped), "n" + QByteArray(1200, 'w'));
    QVERIFY(!stopped);
    // A long tag is named by its start.
    const Gbk longTag = "&" + g(u"天").repeated(100) + "-&";
    // The quoted name is cut after 40 characters, the & and 39 of the 100 that follow, and ends in
    // an ellipsis. The count is in characters, not in GBK bytes.
    QVERIFY(tooLongText(longTag).startsWith(QStringLiteral("标签展开已停止：“&") + QString(39, u'天') + u'…'));
}

void TestTagPass::categoryLevelsAreBounded()
{
    TestRunDir dir;
    const Gbk folder = categoryFolderOf("p");
    QVERIFY(dir.put(folder + "#g-#.m", "[#g-#]\r\ns=1\r\n1=x#g-#\r\n"));
    QVERIFY(dir.put(folder + "#t-#.m", "[#t-#]\r\ns=1\r\n1=" + QByteArray("#t-#").repeated(10) + "\r\n"));
    // Each level puts one x in front of the tag, so the number of x shows how many levels ran. The
    // depth asked for is the largest int, and kMaxCategoryDepth takes its place.
    QCOMPARE(templates::categoryExpansion(dir.runDir(), "#g-#", {folder, false, std::numeric_limits<int>::max()}),
             QByteArray("x").repeated(kMaxCategoryDepth) + "#g-#");
    // Ten times its own tag: five levels run (400 KB) below a limit of 1 MB;
    // under 同 the second level would multiply the text by ten at each of
    // its ten steps.
    for (const auto &[same, size] : {std::pair(false, 400000), std::pair(true, 40)}) {
        // A new optional for each of the two runs, so neither sees the tag reported by the other.
        std::optional<Gbk> stopped;
        const Gbk out =
            templates::categoryExpansion(dir.runDir(), "#t-#", {folder, same, 10, 1024 * 1024}, &stopped);
        QCOMPARE(stopped, std::optional<Gbk>("#t-#"));
        // The tag has 4 bytes: five levels make 4 * 100000 = 400000, and a sixth would make
        // 4000000, above the limit of 1048576. Under same only the first level, with 40 bytes,
        // gets through.
        QCOMPARE(out.size(), size);
    }
}

namespace {

// Counts how often pending events run: each run delivers the one event it
// posted during the run before.
class EventCounter : public QObject
{
public:
    // The first event is posted here, so that one is waiting before the code under test begins.
    EventCounter() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    int runs = 0;

protected:
    // Handles only its own event type and leaves the rest to QObject. Qt owns a posted event and
    // deletes it after delivery, so nothing is freed here.
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++runs;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }
};

} // namespace

void TestTagPass::eventsRunEveryPassAndLevel()
{
    TestRunDir dir;
    // The value is the tag itself, so the text keeps its size and each of the fifty passes has a
    // tag to expand.
    putList(dir, "&s-&", {"&s-&"});
    {
        // The block ends the life of this counter before the next part starts. Qt drops the event
        // still waiting for it, so the two counts stay apart.
        EventCounter counter;
        tagPasses(dir.runDir(), "&s-&", options(OrderMode::Free), 50);
        QVERIFY2(counter.runs >= 50, QByteArray::number(counter.runs).constData());
    }
    {
        // Levels without a single tag let events run as well.
        EventCounter counter;
        templates::categoryExpansion(dir.runDir(), "plain", {categoryFolderOf("p"), false, 40});
        QVERIFY2(counter.runs >= 40, QByteArray::number(counter.runs).constData());
    }
}

void TestTagPass::longValueIsCut()
{
    TestRunDir dir;
    const Gbk value = "xx" + g(u"天").repeated(6000); // 12002 bytes
    putList(dir, "&long-&", {value});
    const Gbk out = listPick(dir.runDir(), kFieldListFolder, "&long-&");
    // After the two x the characters start at even offsets: 10238 bytes hold 5118 whole ones, and
    // byte 10239 would be the first half of the next. The cut therefore falls one byte earlier.
    QCOMPARE(out, value.left(10239 - 1)); // not cut inside a character
}

void TestTagPass::categoryExpansion_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("same");
    QTest::addColumn<QByteArray>("text");
    // The complete set of possible results: the test rejects a text that is not listed and also
    // requires each listed one to turn up.
    QTest::addColumn<QList<QByteArray>>("allowed");
    QTest::newRow("depth 0 leaves the template") << 0 << false << QByteArray("a#c-#b") << QList<QByteArray>{"a#c-#b"};
    QTest::newRow("depth 1 keeps a nested tag") << 1 << false << QByteArray("#n-#") << QList<QByteArray>{"<#c-#>"};
    // The first level turns #n-# into <#c-#>, and the second draws 1 or 2 for the inner tag.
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
    // Sixty rounds make it very unlikely that one of at most four equally likely results is
    // missed, and the seed set in init keeps the outcome the same on each run.
    for (int i = 0; i < 60; ++i) {
        const Gbk out = templates::categoryExpansion(dir.runDir(), text, {folder, same, depth});
        QVERIFY2(allowed.contains(out), out.constData());
        seen.insert(out);
    }
    // Together with the check in the loop this means that seen and allowed hold the same texts.
    QCOMPARE(seen.size(), allowed.size());
}

// A QCoreApplication is enough here, and the event tests need one for posted events to be
// delivered. The moc output comes last because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestTagPass)
#include "tst_tagpass.moc"
