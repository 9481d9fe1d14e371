/*
 * Checks searching, splitting, replacing, position conversion, counting and line filtering on raw
 * GBK bytes, where a byte match counts only if it starts on a character's first byte. The table
 * tests pair a function that adds rows with one that fetches and compares them, run once per row.
 * Two more tests draw random texts and compare against an independent reference, a walk by
 * unitLength() or the length of decode(). The last kind is one long line full of false matches.
 */
#include "common/gbk.h"
#include "common/gbktext.h"

#include "gbkliteral.h"

#include <QTest>

#include <random>

using namespace wensi;

namespace {
using test::g;
} // namespace

// Qt Test takes a slot ending in _data as the row source of the slot named before the suffix.
// Rename both together, or QFETCH finds no columns.
class TestGbkText : public QObject
{
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void findLast_data();
    void findLast();
    void split_data();
    void split();
    void replace_data();
    void replace();
    void positions_data();
    void positions();
    void characterCount_data();
    void characterCount();
    void filterLines_data();
    void filterLines();
    void searchesAgreeWithAWalkFromTheStart();
    void longParagraphWithMisalignedCandidates();
    void positionsCountUtf16Units();
};

// Offsets count bytes, not characters: in 天下无双 each character takes two bytes, so 无 is at 4. -1
// means no match.
void TestGbkText::find_data()
{
    QTest::addColumn<QByteArray>("hay");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("at");
    QTest::newRow("nominal: found") << g(u"天下无双") << g(u"无") << 0 << 4;
    QTest::newRow("nominal: from after the first") << g(u"无无") << g(u"无") << 2 << 2;
    // Read bytewise, 蛋担 is b5 b0 b5 a3, so 暗 (b0 b5) occurs at offset 1, across the border of two
    // characters. The search has to step over it and, in the next row, go on to the real one at 4.
    QTest::newRow("gbk: 暗 is not inside 蛋担") << g(u"蛋担") << g(u"暗") << 0 << -1;
    QTest::newRow("gbk: 暗 after 蛋担") << g(u"蛋担暗") << g(u"暗") << 0 << 4;
    QTest::newRow("gbk: backslash is not the trail of 乗") << g(u"乗") << QByteArray("\\") << 0 << -1;
    QTest::newRow("gbk: backslash after 乗") << g(u"乗\\") << QByteArray("\\") << 0 << 2;
    QTest::newRow("gbk: | as trail byte") << QByteArray("\x81\x7c|") << QByteArray("|") << 0 << 2;
    QTest::newRow("gbk: @ as trail byte") << QByteArray("\x81\x40@") << QByteArray("@") << 0 << 2;
    // The literal is split because a hex escape takes every hex digit that follows; unsplit, the
    // last a would join \x61.
    QTest::newRow("gbk: letter as trail byte") << QByteArray("\x81\x61" "a") << QByteArray("a") << 0 << 2;
    // 39 is also the second byte of the four-byte unit at 0 to 3, so the hit is at 4 and not at 1.
    QTest::newRow("gbk: four-byte unit walks as one") << QByteArray("\x94\x39\xfc\x36\x39") << QByteArray("\x39") << 0 << 4;
    QTest::newRow("gbk: misaligned match in a later line") << QByteArray("x\n\xb5\xb0\xb5\xa3") << g(u"暗") << 0 << -1;
    QTest::newRow("edge: empty needle") << QByteArray("abc") << QByteArray() << 0 << -1;
    QTest::newRow("edge: nothing") << QByteArray("abc") << QByteArray("d") << 0 << -1;
}

void TestGbkText::find()
{
    QFETCH(QByteArray, hay);
    QFETCH(QByteArray, needle);
    QFETCH(int, from);
    QFETCH(int, at);
    QCOMPARE(text::find(hay, needle, from), at);
}

// end bounds the whole match, not its start, and -1 stands for the end of the text. In 无下无 with
// end 4, the match at 4 would reach 6, so the one at 0 is expected.
void TestGbkText::findLast_data()
{
    QTest::addColumn<QByteArray>("hay");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("at");
    QTest::newRow("nominal: last") << g(u"无下无") << g(u"无") << -1 << 4;
    QTest::newRow("nominal: before an end") << g(u"无下无") << g(u"无") << 4 << 0;
    QTest::newRow("gbk: misaligned skipped") << g(u"暗蛋担") << g(u"暗") << -1 << 0;
    QTest::newRow("edge: none") << g(u"蛋担") << g(u"暗") << -1 << -1;
    // The last line holds b0 b5 at offsets 5 and 9, both misaligned. The backward search must
    // carry on to the line before instead of returning -1.
    QTest::newRow("gbk: only misaligned on the last line, found on the one before")
        << g(u"暗\r\n蛋担蛋担") << g(u"暗") << -1 << 0;
    QTest::newRow("gbk: aligned before misaligned on one line") << g(u"暗蛋担蛋担") << g(u"暗") << -1 << 0;
    QTest::newRow("nominal: needle across a line end") << QByteArray("a\r\nb a\r\nb") << QByteArray("a\r\nb") << -1 << 5;
    QTest::newRow("nominal: needle across a line end, before an end") << QByteArray("a\r\nb a\r\nb") << QByteArray("a\r\nb") << 8 << 0;
    // 80 is a unit of one byte, which makes b0 a unit start. Pairing 80 with b0 would lose the
    // match.
    QTest::newRow("gbk: stray byte shifts the walk") << QByteArray("\x80\xb0\xb5") << g(u"暗") << -1 << 1;
    // These bytes have the shape of a four-byte unit but are not walked as one, so 31 is a start
    // of its own and "1" is a real hit.
    QTest::newRow("gbk: group outside the ranges walks bytewise") << QByteArray("\x84\x31\xa5\x30") << QByteArray("1") << -1 << 1;
}

void TestGbkText::findLast()
{
    QFETCH(QByteArray, hay);
    QFETCH(QByteArray, needle);
    QFETCH(int, end);
    QFETCH(int, at);
    QCOMPARE(text::findLast(hay, needle, end), at);
}

// Each separator closes a part, and the rest after the last one is added only if it is not empty.
// So "|a" gives two parts, "a|b|" also two, and an empty text none.
void TestGbkText::split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("sep");
    QTest::addColumn<QList<QByteArray>>("parts");
    QTest::newRow("nominal: lines") << QByteArray("a\r\nb\r\nc") << QByteArray("\r\n") << QList<QByteArray>{"a", "b", "c"};
    QTest::newRow("edge: empty text gives no parts") << QByteArray() << QByteArray("|") << QList<QByteArray>{};
    QTest::newRow("edge: two separators give an empty part") << QByteArray("a||b") << QByteArray("|") << QList<QByteArray>{"a", "", "b"};
    QTest::newRow("edge: separator at the end gives no empty part") << QByteArray("a|b|") << QByteArray("|") << QList<QByteArray>{"a", "b"};
    QTest::newRow("edge: separator at the start gives an empty part") << QByteArray("|a") << QByteArray("|") << QList<QByteArray>{"", "a"};
    QTest::newRow("edge: only a separator") << QByteArray("|") << QByteArray("|") << QList<QByteArray>{""};
    QTest::newRow("gbk: | as trail byte is no separator") << QByteArray("\x81\x7c|x") << QByteArray("|") << QList<QByteArray>{"\x81\x7c", "x"};
    QTest::newRow("nominal: fields at ::") << QByteArray("k::v::w") << QByteArray("::") << QList<QByteArray>{"k", "v", "w"};
}

void TestGbkText::split()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sep);
    QFETCH(QList<QByteArray>, parts);
    QCOMPARE(text::split(text, sep), parts);
}

void TestGbkText::replace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("all");
    QTest::newRow("nominal") << g(u"甲乙甲") << g(u"甲") << g(u"丙") << g(u"丙乙甲") << g(u"丙乙丙");
    // The search resumes behind the replaced bytes: aa at 0 is used up, and the single a left over
    // is no match.
    QTest::newRow("no overlap") << QByteArray("aaa") << QByteArray("aa") << QByteArray("b") << QByteArray("ba") << QByteArray("ba");
    // Inserted text is not searched again; otherwise replacing a with aa would never end.
    QTest::newRow("value holds the needle") << QByteArray("ab") << QByteArray("a") << QByteArray("aa") << QByteArray("aab") << QByteArray("aab");
    QTest::newRow("regex characters are literal") << QByteArray("a.*b") << QByteArray(".*") << QByteArray("$1") << QByteArray("a$1b") << QByteArray("a$1b");
    QTest::newRow("gbk: 暗 not replaced inside 蛋担") << g(u"蛋担暗") << g(u"暗") << QByteArray("x") << g(u"蛋担x") << g(u"蛋担x");
    QTest::newRow("edge: missing") << QByteArray("abc") << QByteArray("z") << QByteArray("y") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("edge: empty needle") << QByteArray("abc") << QByteArray() << QByteArray("y") << QByteArray("abc") << QByteArray("abc");
}

void TestGbkText::replace()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, needle);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, all);
    QCOMPARE(text::replaceFirst(text, needle, value), first);
    QCOMPARE(text::replaceAll(text, needle, value), all);
}

// editorPos counts UTF-16 units with "\r\n" as one; byteOffset counts bytes. In 天\r\n下 the hanzi
// and the line end take one position and two bytes each, so position 2 is byte 4.
void TestGbkText::positions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("editorPos");
    QTest::addColumn<int>("byteOffset");
    QTest::newRow("start") << g(u"天下") << 0 << 0;
    QTest::newRow("after one hanzi") << g(u"天下") << 1 << 2;
    QTest::newRow("line end counts one") << g(u"天\r\n下") << 2 << 4;
    QTest::newRow("after the line end's next char") << g(u"天\r\n下") << 3 << 6;
    QTest::newRow("mixed") << g(u"a天b") << 2 << 3;
    QTest::newRow("emoji counts two positions") << g(u"😀a") << 2 << 4;
    QTest::newRow("past the end") << g(u"ab") << 9 << 2;
    QTest::newRow("stray byte counts two positions") << QByteArray("\xff" "a") << 2 << 1;
    // 84 and a5 are stray and count two positions each, 31 and 30 are digits and count one: 2 + 1
    // + 2 + 1 = 6 for four bytes.
    QTest::newRow("group outside the ranges counts per byte") << QByteArray("\x84\x31\xa5\x30" "a") << 6 << 4;
}

void TestGbkText::positions()
{
    QFETCH(QByteArray, text);
    QFETCH(int, editorPos);
    QFETCH(int, byteOffset);
    QCOMPARE(text::byteOffsetOf(text, editorPos), byteOffset);
    // A position past the end is clamped, 9 to byte 2 in "ab", and cannot convert back. decode()
    // counts "\r\n" as two, so with line ends in the text this bound is wider than the editor's
    // last position.
    if (editorPos <= decode(text).size())
        QCOMPARE(text::editorPosOf(text, byteOffset), editorPos);
}

void TestGbkText::characterCount_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("hanzi count once") << g(u"天下无双") << 4;
    QTest::newRow("spaces, CR and backspace skipped") << QByteArray("a b\r\x08") << 2;
    // Of the line end only the CR is skipped: a, line feed and b make 3.
    QTest::newRow("line feed counts") << QByteArray("a\r\nb") << 3;
    QTest::newRow("mixed") << g(u"天a 下") << 3;
}

void TestGbkText::characterCount()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QCOMPARE(text::characterCount(text), count);
}

// A kept line brings its own line end along, and a last line without one gets none added.
void TestGbkText::filterLines_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("lines");
    QTest::newRow("nominal") << g(u"天下\r\n无双\r\n天子") << g(u"天") << g(u"天下\r\n天子");
    QTest::newRow("key twice in a line gives it once") << g(u"天天\r\nx\r\n") << g(u"天") << g(u"天天\r\n");
    QTest::newRow("gbk: 暗 not inside 蛋担") << g(u"蛋担\r\n暗处\r\n") << g(u"暗") << g(u"暗处\r\n");
    QTest::newRow("case sensitive") << QByteArray("Ab\r\nab\r\n") << QByteArray("a") << QByteArray("ab\r\n");
    QTest::newRow("key across a line end matches nothing") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb") << QByteArray();
    QTest::newRow("no match") << QByteArray("abc") << QByteArray("z") << QByteArray();
}

void TestGbkText::filterLines()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, lines);
    // The prefix shows that filterLines() appends to out and leaves what was there.
    QByteArray out("kept:");
    text::filterLines(source, key, out);
    QCOMPARE(out, "kept:" + lines);
}

void TestGbkText::searchesAgreeWithAWalkFromTheStart()
{
    // Random texts of pieces that meet at every kind of boundary, searched
    // for random keys; the reference walks the units from the first byte and
    // tries every unit start.
    const QList<QByteArray> pieces = {g(u"蛋"), g(u"担"), g(u"暗"), "\x81\x5c", "\\", "\xff", "\x84\x31\xa5\x30",
                                      "\x94\x39\xfc\x36", "\r\n", "\n", "a", "\xb5", "\xb0"};
    // The fixed seed gives the same texts in each run, so a failing round can be repeated. An
    // rng() call added or moved changes the rounds after it.
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        QByteArray hay;
        const int count = int(rng() % 60);
        for (int k = 0; k < count; ++k)
            hay += pieces[rng() % pieces.size()];
        QByteArray needle = pieces[rng() % pieces.size()];
        if (rng() % 2)
            needle += pieces[rng() % pieces.size()];
        QList<qsizetype> starts;
        for (qsizetype at = 0; at < hay.size(); at += unitLength(hay, at))
            starts.append(at);
        QList<qsizetype> hits;
        for (const qsizetype at : starts) {
            // Only the start of a hit must be a unit start; its end may fall inside a unit, so the
            // key b5 hits the first byte of 蛋. Near the end mid() returns fewer bytes, which
            // cannot equal the needle.
            if (hay.mid(at, needle.size()) == needle)
                hits.append(at);
        }
        const QByteArray where = "round " + QByteArray::number(round);
        for (const qsizetype from : starts) {
            qsizetype expected = -1;
            // hits is in ascending order, so the first one not before from is the answer.
            for (const qsizetype h : hits) {
                if (h >= from) {
                    expected = h;
                    break;
                }
            }
            QVERIFY2(text::find(hay, needle, from) == expected, where.constData());
        }
        // Ends inside a unit are tried too. A later hit that still fits overwrites the earlier
        // one, so this loop has no break.
        for (qsizetype end = 0; end <= hay.size(); ++end) {
            qsizetype expected = -1;
            for (const qsizetype h : hits) {
                if (h + needle.size() <= end)
                    expected = h;
            }
            QVERIFY2(text::findLast(hay, needle, end) == expected, where.constData());
        }
    }
}

void TestGbkText::longParagraphWithMisalignedCandidates()
{
    // One paragraph of 蛋担 (b5 b0 b5 a3) without a line feed: 暗 (b0 b5)
    // is a byte match at every fourth byte and never a character. Searching
    // it once took time growing with the square of its length (seconds for
    // this one; bench_textcore measures it).
    const int size = 128 * 1024;
    const QByteArray an = g(u"暗");
    const QByteArray paragraph = g(u"蛋担").repeated(size / 4);
    QCOMPARE(text::findLast(paragraph, an), -1);
    QCOMPARE(text::find(paragraph, an), -1);
    QCOMPARE(text::findAll(paragraph, an).size(), 0);
    // The one real 暗, at the start or at the end.
    QCOMPARE(text::findLast(an + paragraph, an), 0);
    QCOMPARE(text::findLast(paragraph + an, an), size);
    // False candidates lie on both sides: the backward search passes 32768 of them before it meets
    // the real one.
    QCOMPARE(text::findLast(paragraph + an + paragraph, an), size);
    QCOMPARE(text::find(paragraph + an, an), size);
    // Replace all over the whole line: every 担, none of the misaligned 暗.
    const QByteArray replaced = text::replaceAll(paragraph, g(u"担"), an);
    QCOMPARE(replaced, g(u"蛋暗").repeated(size / 4));
    QCOMPARE(text::replaceAll(paragraph, an, g(u"黯")), paragraph);
}

void TestGbkText::positionsCountUtf16Units()
{
    // The editor's positions are the UTF-16 units of the decoded text: the
    // conversion agrees with decode() at every unit start, whatever the
    // bytes.
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes;
        const int count = int(rng() % 40);
        for (int k = 0; k < count; ++k) {
            switch (rng() % 4) {
            // A random byte may be a lead byte that takes the first byte of the next piece as its
            // trail, so units need not follow the pieces.
            case 0: bytes += char(rng() % 256); break;
            case 1: bytes += g(u"天"); break;
            case 2: bytes += "\x94\x39\xfc\x36"; break;
            default: bytes += "\x84\x31\xa5\x30"; break;
            }
        }
        // Done before the walk, because r (72) can be a trail byte and may change how the bytes
        // group.
        bytes.replace('\r', 'r'); // "\r\n" counts one position; not here
        // The walk includes bytes.size(), to check the whole text as well. The minimum step of 1
        // makes the loop end there, and for empty bytes.
        for (qsizetype at = 0; at <= bytes.size(); at += qMax<qsizetype>(unitLength(bytes, at), 1)) {
            // A cut at a unit start splits no character, so the prefix decodes as it does within
            // the whole text.
            const qsizetype pos = decode(bytes.left(at)).size();
            QCOMPARE(text::editorPosOf(bytes, at), pos);
            QCOMPARE(text::byteOffsetOf(bytes, pos), at);
        }
    }
}

QTEST_GUILESS_MAIN(TestGbkText)
#include "tst_gbktext.moc"
