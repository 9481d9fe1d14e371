/*
 * Checks searching, counting, replacing and colouring in GBK text. The functions take bytes but
 * report a Stretch that starts at a position, where a Chinese character counts one and so does
 * "\r\n". The two find functions and the Chinese colouring match on whole characters, while
 * countBytewise compares raw bytes, so their hits can differ on the same text. findDown and findUp
 * get the caret as selectionStart, so walking from hit to hit is up to the caller.
 */
#include "document/search.h"

#include "gbkliteral.h"

#include <QTest>

using namespace wensi;
using namespace wensi::document;
using search::Stretch;

namespace {
using test::g;
} // namespace

// Lets QTest keep this type in a column. It has to stand at global scope and before the first
// addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(std::optional<wensi::document::search::Stretch>)

class TestSearch : public QObject
{
    Q_OBJECT
private slots:
    void findDown_data();
    void findDown();
    void findUp_data();
    void findUp();
    void findUpTwiceWalksBack();
    void count_data();
    void count();
    void countMessage();
    void replaceRegex_data();
    void replaceRegex();
    void invalidRegexChangesNothing();
    void colourStretches_data();
    void colourStretches();
};

void TestSearch::findDown_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<std::optional<Stretch>>("found");
    // The search begins after selectionStart, so the hit at 0 is passed over and a call made from
    // a hit moves on to the next.
    QTest::newRow("nominal: from the start skips position 0") << g(u"甲乙甲乙") << g(u"甲乙") << 0 << std::optional(Stretch{2, 2});
    QTest::newRow("nominal: found after the caret") << g(u"甲乙丙") << g(u"丙") << 0 << std::optional(Stretch{2, 1});
    // 乙 starts at byte 4 but at position 2, because both bytes of the line end count as one.
    QTest::newRow("positions: a line end counts one") << g(u"甲\r\n乙") << g(u"乙") << 0 << std::optional(Stretch{2, 1});
    QTest::newRow("case: letter case is significant") << QByteArray("xaA") << QByteArray("A") << 0 << std::optional(Stretch{2, 1});
    // 蛋担 is B5 B0 B5 A3 and 暗 is B0 B5, so the bytes do occur, but only across two characters.
    QTest::newRow("gbk: 暗 not in 蛋担") << g(u"x蛋担") << g(u"暗") << 0 << std::optional<Stretch>();
    QTest::newRow("edge: nothing after the caret") << g(u"甲乙") << g(u"甲") << 0 << std::optional<Stretch>();
    QTest::newRow("edge: empty search text") << g(u"甲乙") << QByteArray() << 0 << std::optional<Stretch>();
}

void TestSearch::findDown()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, needle);
    QFETCH(int, selectionStart);
    QFETCH(std::optional<Stretch>, found);
    QCOMPARE(search::findDown(text, needle, selectionStart), found);
}

void TestSearch::findUp_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<std::optional<Stretch>>("found");
    QTest::newRow("nominal: last before the caret") << g(u"甲乙甲乙丙") << g(u"甲") << 5 << std::optional(Stretch{2, 1});
    // The caret at 4 is byte 8. The 乙 at position 3 ends right there and is too late; the one at 1
    // ends at byte 4 and is taken.
    QTest::newRow("nominal: the match must end two bytes before") << g(u"甲乙甲乙") << g(u"乙") << 4 << std::optional(Stretch{1, 1});
    QTest::newRow("positions: line ends count one") << g(u"甲\r\n乙\r\n丙") << g(u"乙") << 5 << std::optional(Stretch{2, 1});
    QTest::newRow("gbk: no match from a second byte") << g(u"蛋担丙丙") << g(u"暗") << 4 << std::optional<Stretch>();
    QTest::newRow("edge: nothing found") << g(u"甲乙丙") << g(u"丁") << 3 << std::optional<Stretch>();
    QTest::newRow("edge: caret at the start") << g(u"甲乙") << g(u"甲") << 0 << std::optional<Stretch>();
    // A paragraph of 128 KB holding 暗 only across 蛋担: once seconds of
    // work, now one walk (bench_textcore measures it).
    QTest::newRow("gbk: long paragraph, only misaligned") << g(u"蛋担").repeated(32 * 1024) << g(u"暗") << 64 * 1024
                                                            << std::optional<Stretch>();
    // The caret is at the very end, 64 * 1024 + 1 characters in, so the walk has to cross all the
    // misaligned pairs before it finds the match at 0.
    QTest::newRow("gbk: long paragraph, the one 暗 at its start")
        << g(u"暗") + g(u"蛋担").repeated(32 * 1024) << g(u"暗") << 64 * 1024 + 1 << std::optional(Stretch{0, 1});
    // The stray byte takes positions 0 and 1, which puts 甲 at 2 and the end of the text at 4.
    QTest::newRow("positions: a stray byte counts two") << QByteArray("\xff") + g(u"甲乙") << g(u"甲") << 4
                                                          << std::optional(Stretch{2, 1});
}

void TestSearch::findUp()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, needle);
    QFETCH(int, selectionStart);
    QFETCH(std::optional<Stretch>, found);
    QCOMPARE(search::findUp(text, needle, selectionStart), found);
}

void TestSearch::findUpTwiceWalksBack()
{
    const Gbk text = g(u"甲一甲二甲三");
    const auto first = search::findUp(text, g(u"甲"), 6);
    QCOMPARE(first, std::optional(Stretch{4, 1}));
    // Passing the last hit's start as the new caret steps back through the text: 6 gives 4, then
    // 2, then 0, then nothing.
    const auto second = search::findUp(text, g(u"甲"), first->start);
    QCOMPARE(second, std::optional(Stretch{2, 1}));
    const auto third = search::findUp(text, g(u"甲"), second->start);
    QCOMPARE(third, std::optional(Stretch{0, 1}));
    QCOMPARE(search::findUp(text, g(u"甲"), third->start), std::optional<Stretch>());
}

void TestSearch::count_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("count");
    // The scan goes on after the whole match, so the second 乙乙, at position 1, is not counted.
    QTest::newRow("nominal: 乙乙 in 乙乙乙 counts 1") << g(u"乙乙乙") << g(u"乙乙") << 1;
    QTest::newRow("nominal: two apart") << g(u"甲乙甲") << g(u"甲") << 2;
    QTest::newRow("bytes: a match from a second byte counts") << g(u"蛋担") << g(u"暗") << 1;
    QTest::newRow("case: significant") << QByteArray("aAa") << QByteArray("a") << 2;
    QTest::newRow("edge: empty search text counts 0") << g(u"甲") << QByteArray() << 0;
    QTest::newRow("edge: none") << g(u"甲") << g(u"乙") << 0;
}

void TestSearch::count()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, needle);
    QFETCH(int, count);
    QCOMPARE(search::countBytewise(text, needle), count);
}

void TestSearch::countMessage()
{
    QCOMPARE(search::countMessage(g(u"乙乙"), 1), QStringLiteral("【乙乙】出现1次"));
}

void TestSearch::replaceRegex_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("regex: . is any character") << g(u"a.b甲c") << QByteArray(".") << QByteArray("x") << QByteArray("xxxxx");
    QTest::newRow("regex: escaped dot is literal") << g(u"a.b") << QByteArray("\\.") << g(u"。") << g(u"a。b");
    // The dot stops before "\r" as well as "\n", or the first match would eat half of the line
    // end.
    QTest::newRow("regex: . stops at a line end") << g(u"甲乙\r\n丙") << QByteArray(".+") << QByteArray("x") << QByteArray("x\r\nx");
    QTest::newRow("regex: lazy quantifier") << g(u"「甲」「乙」") << g(u"「.*?」") << g(u"□") << g(u"□□");
    QTest::newRow("regex: group reference") << g(u"张三李四") << g(u"(张三)(李四)") << QByteArray("\\2\\1") << g(u"李四张三");
    QTest::newRow("regex: Chinese words") << g(u"他说，他笑") << g(u"他") << g(u"她") << g(u"她说，她笑");
    QTest::newRow("regex: line ends are in the text") << g(u"甲\r\n乙") << QByteArray("\\r\\n") << QByteArray("|") << g(u"甲|乙");
    QTest::newRow("regex: empty lines removed") << g(u"甲\r\n\r\n\r\n乙\r\n") << QByteArray("(\\r\\n)+") << QByteArray("\r\n") << g(u"甲\r\n乙\r\n");
    QTest::newRow("regex: $ before the line end") << g(u"甲乙\r\n") << g(u"乙$") << g(u"丙") << g(u"甲丙\r\n");
    // CC EC is 天. The stray FF must not pair with the first byte of 他, and it comes out unchanged.
    QTest::newRow("gbk: a stray byte leaves the rest matchable") << QByteArray("\xcc\xec\xff") + g(u"他说") << g(u"他") << g(u"她") << QByteArray("\xcc\xec\xff") + g(u"她说");
    // The literal is split because "\x80b" would be read as one longer hex escape.
    QTest::newRow("gbk: . takes a stray byte as one character") << QByteArray("a\x80" "b") << QByteArray("a.b") << QByteArray("x") << QByteArray("x");
    QTest::newRow("edge: empty expression changes nothing") << g(u"甲乙") << QByteArray() << QByteArray("x") << g(u"甲乙");
    QTest::newRow("edge: no match") << g(u"甲乙") << g(u"丙") << QByteArray("x") << g(u"甲乙");
}

void TestSearch::replaceRegex()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, replacement);
    QFETCH(QByteArray, expected);
    const auto result = search::replaceAllRegex(text, pattern, replacement);
    // A search with no match still returns the text; the empty optional is left for an expression
    // that is not valid.
    QVERIFY(result);
    QCOMPARE(*result, expected);
}

void TestSearch::invalidRegexChangesNothing()
{
    QString error;
    QCOMPARE(search::replaceAllRegex(g(u"甲(乙"), QByteArray("("), QByteArray("x"), &error), std::nullopt);
    QVERIFY(!error.isEmpty());
}

void TestSearch::colourStretches_data()
{
    using Stretches = QList<Stretch>;
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<Stretches>("stretches");
    QTest::newRow("chinese: every occurrence") << g(u"甲乙甲\r\n甲") << g(u"甲") << true << Stretches{{0, 1}, {2, 1}, {4, 1}};
    // Overlapping hits are each coloured, here at 0 and 1, where countBytewise gives 1 for the
    // same text.
    QTest::newRow("chinese: overlapping ones included") << g(u"乙乙乙") << g(u"乙乙") << true << Stretches{{0, 2}, {1, 2}};
    // Starts are positions, so 甲 counts one and the second ab is at 3, but the length is the
    // word's byte count.
    QTest::newRow("english: length in bytes") << g(u"ab甲ab") << QByteArray("ab") << false << Stretches{{0, 2}, {3, 2}};
    QTest::newRow("gbk: no stretch from a second byte") << g(u"蛋担") << g(u"暗") << true << Stretches{};
    QTest::newRow("edge: empty word") << g(u"甲") << QByteArray() << true << Stretches{};
}

void TestSearch::colourStretches()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, word);
    QFETCH(bool, chinese);
    // The alias Stretches is local to the data function, so the column's type is spelled out here.
    QFETCH(QList<Stretch>, stretches);
    QCOMPARE(search::occurrencesToColour(text, word, chinese ? search::ColourMode::Chinese : search::ColourMode::English),
             stretches);
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
