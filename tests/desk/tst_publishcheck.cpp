// The pre-publish check: its findings with line and column on whole
// characters, and the mechanical fixes.

#include "desk/checksettings.h"
#include "desk/publishcheck.h"

#include "common/gbk.h"

#include "gbkliteral.h"
#include "testrundir.h"

#include <QTest>

using namespace wensi;
using namespace wensi::desk;
using test::g;

namespace {

// Short names for the expected strings below. The switch has no default, so a compiler that warns
// about unhandled enumerators points here when a kind is added; until then the new kind renders as
// "?".
const char *kindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::HalfWidthPunctuation: return "half";
    case FindingKind::Indent: return "indent";
    case FindingKind::BlankLines: return "blank";
    case FindingKind::DoubledPunctuation: return "double";
    case FindingKind::UnpairedMark: return "unpaired";
    case FindingKind::LongParagraph: return "long";
    case FindingKind::SensitiveWord: return "word";
    }
    return "?";
}

// "kind line:column covered text", the covered text decoded with line ends
// shown as \n.
QStringList render(const QList<Finding> &findings, const Gbk &text)
{
    QStringList lines;
    for (const Finding &f : findings) {
        // Offset and length count GBK bytes, so the cut is made on the bytes before decoding. A
        // finding that began or ended inside a character would show up here as garbled text.
        QString covered = decode(text.mid(f.offset, f.length));
        // Only CR LF pairs are made visible. A lone line feed stays a real line feed, which the
        // row with line feeds alone expects.
        covered.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        // The covered text is filled in last, so a percent sign with a digit in it cannot be taken
        // for a placeholder.
        lines << QStringLiteral("%1 %2:%3 %4").arg(QLatin1StringView(kindName(f.kind))).arg(f.line).arg(f.column).arg(covered);
    }
    return lines;
}

QStringList renderedCheck(const Gbk &text, const CheckOptions &options)
{
    return render(check(text, options), text);
}

// The indent is left at the default of CheckOptions. With 1000 as the paragraph limit and no
// words, a row sees findings of those two kinds only when it asks for them.
CheckOptions options(qsizetype longParagraph = 1000, QList<Gbk> words = {})
{
    CheckOptions o;
    o.longParagraph = longParagraph;
    o.words = std::move(words);
    return o;
}

// One case of each kind. 乗 (81 5c) and characters whose second byte is a
// letter or "[" (丄 81 41, 癮 b0 61, 腫 c4 5b, 亅 81 7c, 誘 d5 54) stand
// before the findings, so a byte-wise column or search would be off.
Gbk fixtureChapter()
{
    // Each line but the fifth gives at least one finding: the fifth is the one blank line that is
    // allowed, the sixth the extra one. 蛋担 is b5 b0 b5 a3, which holds the bytes of 暗 (b0 b5)
    // across the two characters, so a byte search would report the word there as well.
    return g(u"　　乗丄癮腫说,亅誘笑。\r\n"
             u"他没有缩进。\r\n"
             u"　　“蛋担”他说。。\r\n"
             u"　　「乗说：“好」\r\n"
             u"\r\n"
             u"\r\n"
             u"　　乗暗丄都是字数很多的一段话啊啊啊啊啊啊啊啊\r\n");
}

CheckOptions fixtureOptions()
{
    // The backslash is 5c, the second byte of 乗. As a word it must never be found in the fixture,
    // which has 乗 but no backslash.
    return options(20, {g(u"暗"), Gbk("\\")});
}

} // namespace

// Test columns are stored in a QVariant, which needs the type known to the meta-type system. The
// macro has to stand at global scope, before addColumn or QFETCH uses the type.
Q_DECLARE_METATYPE(wensi::desk::CheckOptions)

class TestPublishCheck : public QObject
{
    Q_OBJECT
private slots:
    void fixtureFindings();
    void findings_data();
    void findings();
    void fixes_data();
    void fixes();
    void fixLeavesTheRestAlone();
    void settings();
};

void TestPublishCheck::fixtureFindings()
{
    const Gbk text = fixtureChapter();
    // Order is part of the test: findings come by place in the text, so the long paragraph at 7:1
    // stands before the word inside it at 7:4.
    const QStringList expected = {
        QStringLiteral("half 1:8 ,"),
        QStringLiteral("indent 2:1 他"),
        QStringLiteral("double 3:9 。。"),
        QStringLiteral("unpaired 4:7 “"),
        QStringLiteral("blank 6:1 \\n"),
        QStringLiteral("long 7:1 　　乗暗丄都是字数很多的一段话啊啊啊啊啊啊啊啊"),
        QStringLiteral("word 7:4 暗"),
    };
    QCOMPARE(renderedCheck(text, fixtureOptions()), expected);
}

void TestPublishCheck::findings_data()
{
    QTest::addColumn<Gbk>("text");
    QTest::addColumn<CheckOptions>("options");
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char *name, const char16_t *text, CheckOptions o, QStringList expected) {
        QTest::newRow(name) << g(text) << o << expected;
    };
    const auto s = [](const char16_t *line) { return QString::fromUtf16(line); };

    // Two full-width spaces fill columns 1 and 2, then characters and marks alternate from 3, so
    // the six marks fall on the even columns 4 to 14.
    row("punctuation: each mark between hanzi", u"　　甲,乙.丙;丁:戊?己!庚", options(),
        {s(u"half 1:4 ,"), s(u"half 1:6 ."), s(u"half 1:8 ;"), s(u"half 1:10 :"), s(u"half 1:12 ?"), s(u"half 1:14 !")});
    // The colon and the quote after it are one finding of two characters at column 5; the closing
    // quote at column 8 touches 。 and is a finding of its own.
    row("punctuation: a run of marks and quotes is one", u"　　他说:\"好\"。", options(),
        {s(u"half 1:5 :\""), s(u"half 1:8 \"")});
    row("punctuation: at the paragraph end", u"　　他说:\"好!\"", options(), {s(u"half 1:5 :\""), s(u"half 1:8 !\"")});
    row("punctuation: at the paragraph start", u"　　\"谁?\"他问。", options(), {s(u"half 1:3 \""), s(u"half 1:5 ?\"")});
    // The indent is cleared because the line has none; otherwise an indent finding would hide what
    // the row is about.
    row("punctuation: a paragraph of marks alone is left", u"?!", [] { auto o = options(); o.indent.clear(); return o; }(), {});
    // Of all the marks only the last comma counts: it follows a Chinese character and ends the
    // paragraph. The others have ASCII or a blank on at least one side.
    row("punctuation: beside ASCII or a blank is left", u"　　a,b 甲,b 甲, 乙 3.5 甲,", options(), {s(u"half 1:21 ,")});
    row("punctuation: full stops in a row are an ellipsis", u"　　甲...乙..", options(), {});
    row("punctuation: after a full-width space inside the paragraph is left", u"　　甲　,乙", options(), {});
    row("punctuation: beside a four-byte character", u"　　😀,甲", options(), {s(u"half 1:4 ,")});
    row("indent: half-width spaces", u"  甲", options(), {s(u"indent 1:1   ")});
    row("indent: three full-width spaces", u"　　　甲", options(), {s(u"indent 1:1 　　　")});
    // With no indent wanted, the bare second line passes and the first is reported for the space
    // it does have.
    row("indent: none chosen, one given", u"　甲\n乙", [] { auto o = options(); o.indent.clear(); return o; }(),
        {s(u"indent 1:1 　")});
    // A title may stand alone, as 第12章 and 楔子 do, or go on after a blank. In 第三章乙 the text runs
    // straight on, so the line counts as a paragraph and lacks its indent.
    row("indent: a chapter's title line takes none", u"第一章 风起青萍\r\n　　甲\r\n第12章\r\n楔子\r\n第三章乙", options(),
        {s(u"indent 5:1 第")});
    row("indent: a long line beginning like a title is a paragraph", u"第一章的故事讲的是他们在山中相遇之后发生的种种事情，一直讲到天明也没讲完啊啊",
        options(), {s(u"indent 1:1 第")});
    row("double: a run is one finding", u"　　甲，，，乙、、", options(), {s(u"double 1:4 ，，，"), s(u"double 1:8 、、")});
    row("double: ？？ ！！ …… —— are the author's", u"　　甲？？乙！！……——", options(), {});
    row("unpaired: nested pairs", u"　　“甲「乙」（丙）《丁》【戊】『己』‘庚’”", options(), {});
    row("unpaired: closing before opening", u"　　”甲“", options(), {s(u"unpaired 1:3 ”"), s(u"unpaired 1:5 “")});
    // The closing bracket reaches back past 《 to its own opening one, so only the mark left in
    // between is reported.
    row("unpaired: crossed marks", u"　　（甲《乙）", options(), {s(u"unpaired 1:5 《")});
    row("unpaired: a pair never spans paragraphs", u"　　“甲\r\n　　乙”", options(),
        {s(u"unpaired 1:3 “"), s(u"unpaired 2:4 ”")});
    // An opening mark may stay open when the next paragraph, blank lines aside, begins with the
    // same mark again.
    row("unpaired: a quotation over paragraphs opens each, closes in the last",
        u"　　“甲说了很久。\r\n\r\n　　“又说。\r\n　　“最后说完。”\r\n　　「乙\r\n　　「丙」", options(), {});
    // The first “ is carried on by the second paragraph; the second is followed by 丙 without a
    // mark, so only that one is unpaired.
    row("unpaired: a quotation the next paragraph does not go on with",
        u"　　“甲\r\n　　“乙\r\n　　丙", options(), {s(u"unpaired 2:3 “")});
    row("blank: one blank line is fine", u"　　甲\r\n\r\n　　乙", options(), {});
    row("blank: a run of three, blanks inside", u"　　甲\r\n\r\n　\r\n \r\n　　乙", options(), {s(u"blank 3:1 　\\n \\n")});
    row("blank: line feeds alone, at the end", u"　　甲\n\n\n", options(), {s(u"blank 3:1 \n")});
    // Three characters at a limit of 3 pass, since neither the indent nor the blank is counted;
    // the limit itself is still allowed, and the next row is one over it.
    row("long: blanks do not count", u"　　甲乙 丙", options(3), {});
    row("long: one over", u"　　甲乙丙丁", options(3), {s(u"long 1:1 　　甲乙丙丁")});
    row("word: not inside other characters", u"　　蛋担乗", options(1000, {g(u"暗"), Gbk("\\")}), {});
    // At column 3 both words match and the longer wins, hiding the shorter. The search goes on
    // after it and finds 天下 by itself at column 7.
    row("word: the longest at a place", u"　　天下无双天下", options(1000, {g(u"天下"), g(u"天下无双")}),
        {s(u"word 1:3 天下无双"), s(u"word 1:7 天下")});
    row("word: after trail bytes that are letters", u"　　丄癮a暗", options(1000, {g(u"a暗")}), {s(u"word 1:5 a暗")});
    row("word: a letter that is a trail byte too", u"　　癮a", options(1000, {Gbk("a")}), {s(u"word 1:4 a")});
}

void TestPublishCheck::findings()
{
    QFETCH(Gbk, text);
    QFETCH(CheckOptions, options);
    QFETCH(QStringList, expected);
    QCOMPARE(renderedCheck(text, options), expected);
}

void TestPublishCheck::fixes_data()
{
    QTest::addColumn<Gbk>("text");
    QTest::addColumn<Gbk>("fixed");
    QTest::newRow("punctuation made full-width") << g(u"　　甲,乙.丙;丁:戊?己!庚") << g(u"　　甲，乙。丙；丁：戊？己！庚");
    // Straight quotes have no direction, so it comes from counting within the paragraph: the first
    // and third open, the second and fourth close.
    QTest::newRow("quotes open and close in turn") << g(u"　　他说\"好\"，又说\"走\"。") << g(u"　　他说“好”，又说“走”。");
    QTest::newRow("runs of marks, at the paragraph end") << g(u"　　他说:\"好!\"\r\n") << g(u"　　他说：“好！”\r\n");
    QTest::newRow("a quotation mark opening the paragraph") << g(u"  \"谁?\"他问。") << g(u"　　“谁？”他问。");
    QTest::newRow("an ellipsis stays") << g(u"　　甲...乙") << g(u"　　甲...乙");
    QTest::newRow("a quote not mended still counts") << g(u"　　a\"b\"说\"好\"。") << g(u"　　a\"b\"说“好”。");
    QTest::newRow("indent set, each line keeps its end") << g(u"甲\r\n  乙\n　　　丙") << g(u"　　甲\r\n　　乙\n　　丙");
    // A title line is skipped as it stands, even when it begins with blanks, as 第二章 does here.
    QTest::newRow("a title line keeps its place") << g(u"第一章 风起青萍\r\n甲\r\n  第二章\r\n") << g(u"第一章 风起青萍\r\n　　甲\r\n  第二章\r\n");
    QTest::newRow("blank runs cut to the first line") << g(u"　　甲\r\n\r\n　\r\n\r\n　　乙\r\n\r\n\r\n") << g(u"　　甲\r\n\r\n　　乙\r\n\r\n");
    // The literal is split because a hexadecimal escape takes every hex digit that follows, and
    // the letter a is one. A1 A1 is the full-width space, so the two half-width spaces became two
    // full-width ones.
    QTest::newRow("ASCII text and stray bytes stay") << Gbk("  a,b\x80,\xFF\r\n") << Gbk("\xA1\xA1\xA1\xA1" "a,b\x80,\xFF\r\n");
    QTest::newRow("four-byte characters stay") << g(u"　　😀,甲") << g(u"　　😀，甲");
}

void TestPublishCheck::fixes()
{
    QFETCH(Gbk, text);
    QFETCH(Gbk, fixed);
    // The decoded comparison comes first so that a failure prints readable text; the one after it
    // is stricter, since different stray bytes may decode alike.
    QCOMPARE(decode(fixMechanical(text, options())), decode(fixed));
    QCOMPARE(fixMechanical(text, options()), fixed);
}

void TestPublishCheck::fixLeavesTheRestAlone()
{
    const Gbk text = fixtureChapter();
    const CheckOptions o = fixtureOptions();
    const Gbk fixed = fixMechanical(text, o);
    // What the author has to decide is found again, on the same text; the
    // mechanical findings are gone.
    const auto leftToAuthor = [&](const Gbk &t) {
        QStringList kept;
        for (const Finding &f : check(t, o)) {
            if (isMechanical(f.kind))
                kept << QStringLiteral("mechanical");
            else
                kept << QString::fromLatin1(kindName(f.kind)) + u' ' + decode(t.mid(f.offset, f.length));
        }
        return kept;
    };
    QStringList before = leftToAuthor(text);
    // The marker is taken out of the first list only. Any mechanical finding still present after
    // the fix therefore makes the two lists differ. Line and column are not compared, because the
    // fix moves them.
    before.removeAll(QStringLiteral("mechanical"));
    QCOMPARE(leftToAuthor(fixed), before);
    // Fixing a second time must change nothing.
    QCOMPARE(fixMechanical(fixed, o), fixed);
}

void TestPublishCheck::settings()
{
    test::TestRunDir dir;
    // Nothing on disk: the defaults, and no words.
    CheckOptions o = loadCheckOptions(dir.runDir());
    QCOMPARE(o.indent, g(u"　　"));
    QCOMPARE(o.longParagraph, qsizetype(1000));
    QVERIFY(o.words.isEmpty());

    // Covers how the word list is read: blank lines are dropped, blanks around a word are trimmed,
    // and the second 暗 is ignored while the order of first appearance is kept.
    QVERIFY(dir.put("\\db\\mingan.txt", g(u"暗\r\n  \r\n 天下 \r\n暗\r\n乗")));
    // The false in the indent setting means half-width: four of them come back as four ASCII
    // spaces.
    QVERIFY(writeCheckSettings(dir.runDir(), CheckSettings{IndentSetting{4, false}, 300}));
    o = loadCheckOptions(dir.runDir());
    QCOMPARE(o.indent, Gbk("    "));
    QCOMPARE(o.longParagraph, qsizetype(300));
    QCOMPARE(o.words, (QList<Gbk>{g(u"暗"), g(u"天下"), g(u"乗")}));

    // A value that is no number reads as the default; one below 0 as 0.
    QVERIFY(dir.put(kCheckSettingsFile, g(u"[发布前检查]\r\n缩进字数=两\r\n段落字数上限=-5\r\n")));
    const CheckSettings read = readCheckSettings(dir.runDir());
    QCOMPARE(read.indent.count, 2);
    QCOMPARE(read.longParagraph, qsizetype(0));
}

QTEST_GUILESS_MAIN(TestPublishCheck)
#include "tst_publishcheck.moc"
