/*
 * Runs FirstOccurrences beside a plain search-and-replace and requires the same outcome from both.
 * The same text, needle, values, rounds and size limit go through two helpers: one calls
 * text::find on the whole text for each replacement, the other feeds the values to a single
 * FirstOccurrences object. The resulting text and the too-long flag must agree. Hand-picked rows
 * cover joins where an occurrence may form or vanish, and a seeded random test mixes such pieces.
 * Rows carry no expected text, because the searching helper supplies it.
 */
#include "templates/firstoccurrences.h"

#include "common/gbktext.h"
#include "gbkliteral.h"

#include <QTest>

#include <random>

using namespace wensi;
using namespace wensi::templates;
using test::g;

namespace {

// Each value replaces the first occurrence rounds times, every time a search
// of the whole text, stopping at the first search that finds nothing; a
// replacement beyond maxSize is left out and ends the round, as the
// substitution step does.
Gbk searchedEachTime(Gbk w, const Gbk &needle, const QList<Gbk> &values, int rounds, qsizetype maxSize,
                     bool *tooLong)
{
    for (const Gbk &value : values) {
        for (int r = 0; r < rounds; ++r) {
            const qsizetype at = text::find(w, needle);
            if (at < 0)
                return w;
            // The new size is worked out before anything is replaced, and a result of exactly
            // maxSize passes. "a a a" with "bbbb" and limit 9 grows from 5 to 8 bytes; the next
            // step would give 11, so the text stays "bbbb a a".
            if (w.size() - needle.size() + value.size() > maxSize) {
                *tooLong = true;
                return w;
            }
            w.replace(at, needle.size(), value);
        }
    }
    return w;
}

Gbk inOnePass(const Gbk &w, const Gbk &needle, const QList<Gbk> &values, int rounds, qsizetype maxSize,
              bool *tooLong)
{
    // One object lives through the values and rounds, because a value already written can form the
    // needle with its neighbours and the next call has to see that.
    FirstOccurrences text(w, needle);
    for (const Gbk &value : values) {
        for (int r = 0; r < rounds; ++r) {
            const FirstOccurrences::Outcome outcome = text.replaceFirst(value, maxSize);
            if (outcome == FirstOccurrences::Outcome::Missing)
                return text.result();
            if (outcome == FirstOccurrences::Outcome::TooLong) {
                *tooLong = true;
                return text.result();
            }
        }
    }
    return text.result();
}

} // namespace

class TestFirstOccurrences : public QObject
{
    Q_OBJECT
private slots:
    void matchesASearchEachTime_data();
    void matchesASearchEachTime();
    void randomTextsMatchASearchEachTime();
};

void TestFirstOccurrences::matchesASearchEachTime_data()
{
    QTest::addColumn<Gbk>("text");
    QTest::addColumn<Gbk>("needle");
    QTest::addColumn<QList<Gbk>>("values");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<qsizetype>("maxSize");

    QTest::newRow("nominal: a word in three places takes the first value")
        << g(u"他说，他笑，他走") << g(u"他") << QList<Gbk>{g(u"她"), g(u"那人"), g(u"少年")} << 3 << qsizetype(1000);
    QTest::newRow("nominal: removing markers")
        << g(u"云@数-@雨@数@数") << g(u"@数") << QList<Gbk>{Gbk()} << 3 << qsizetype(1000);
    // "cC" goes in three times at the first C, giving "cccC C C"; then "D" takes the three places
    // left, giving "cccD D D".
    QTest::newRow("edge: a value holding the word is replaced again")
        << Gbk("C C C") << Gbk("C") << QList<Gbk>{"cC", "D"} << 3 << qsizetype(1000);
    // The first "a" joins the spare b to "ab ab", the second gives "a ab", and Q ends the run at
    // "a Q".
    QTest::newRow("edge: a value forms the word with the byte after it")
        << Gbk("abb ab") << Gbk("ab") << QList<Gbk>{"a", "Q"} << 2 << qsizetype(1000);
    QTest::newRow("edge: a value forms the word with the byte before it")
        << Gbk("aab ab") << Gbk("ab") << QList<Gbk>{"b", "Q"} << 2 << qsizetype(1000);
    QTest::newRow("edge: removing joins the neighbours into the word")
        << Gbk("-@-@@ -@") << Gbk("-@") << QList<Gbk>{Gbk()} << 3 << qsizetype(1000);
    QTest::newRow("edge: fewer rounds than places leave the rest")
        << Gbk("a a a a") << Gbk("a") << QList<Gbk>{"b"} << 2 << qsizetype(1000);
    QTest::newRow("edge: a value too long stops the rounds")
        << Gbk("a a a") << Gbk("a") << QList<Gbk>{"bbbb"} << 3 << qsizetype(9);
    // 蛋担 is B5 B0 B5 A3 in GBK and 暗 is B0 B5, so a search by plain bytes would match across the
    // two characters.
    QTest::newRow("gbk: 暗 inside 蛋担 is no occurrence")
        << g(u"蛋担暗蛋担") << g(u"暗") << QList<Gbk>{g(u"明")} << 2 << qsizetype(1000);
    QTest::newRow("gbk: an @ that is the trail byte of a character")
        << Gbk("\x81\x40\x40x\x81\x40") << Gbk("\x40") << QList<Gbk>{"A"} << 3 << qsizetype(1000);
    // After the first round the text is 81 40: the second "@" has become a trail byte, so the
    // second round finds no needle.
    QTest::newRow("gbk: a value ending on a lead byte takes the next byte")
        << Gbk("@@") << Gbk("@") << QList<Gbk>{"\x81"} << 2 << qsizetype(1000);
    QTest::newRow("gbk: a value whose trail byte is the needle")
        << Gbk("@ @ @") << Gbk("@") << QList<Gbk>{"\x81\x40"} << 3 << qsizetype(1000);
}

void TestFirstOccurrences::matchesASearchEachTime()
{
    QFETCH(Gbk, text);
    QFETCH(Gbk, needle);
    QFETCH(QList<Gbk>, values);
    QFETCH(int, rounds);
    QFETCH(qsizetype, maxSize);
    bool expectedTooLong = false;
    bool tooLong = false;
    const Gbk expected = searchedEachTime(text, needle, values, rounds, maxSize, &expectedTooLong);
    QCOMPARE(inOnePass(text, needle, values, rounds, maxSize, &tooLong), expected);
    QCOMPARE(tooLong, expectedTooLong);
}

void TestFirstOccurrences::randomTextsMatchASearchEachTime()
{
    // Texts and values of pieces that make and break occurrences of the
    // needles at every join, and GBK characters whose trail byte is "@".
    const QList<Gbk> pieces{"@", "-", "-@", "a", g(u"数"), g(u"他"), "\x81\x40", "\x81", g(u"乗"), "x"};
    const QList<Gbk> needles{"-@", g(u"@数"), g(u"他"), "@", "a-"};
    // The fixed seed gives the same 4000 cases on each run, so a failure can be repeated.
    std::mt19937 pick(11);
    const auto piece = [&](int most) {
        Gbk out;
        const int n = int(pick() % unsigned(most + 1));
        for (int i = 0; i < n; ++i)
            out += pieces[qsizetype(pick() % unsigned(pieces.size()))];
        return out;
    };
    for (int round = 0; round < 4000; ++round) {
        const Gbk text = piece(20);
        const Gbk needle = needles[qsizetype(pick() % unsigned(needles.size()))];
        QList<Gbk> values;
        for (int v = 0, n = int(pick() % 4u) + 1; v < n; ++v)
            values.append(piece(3));
        const int rounds = int(pick() % 5u) + 1;
        // The limit lies 0 to 11 bytes above the starting size, close enough for growing texts to
        // run into it.
        const qsizetype maxSize = text.size() + qsizetype(pick() % 12u);
        bool expectedTooLong = false;
        bool tooLong = false;
        const Gbk expected = searchedEachTime(text, needle, values, rounds, maxSize, &expectedTooLong);
        // The text is reported in hexadecimal because it can hold a lone lead byte.
        QVERIFY2(inOnePass(text, needle, values, rounds, maxSize, &tooLong) == expected, text.toHex().constData());
        QCOMPARE(tooLong, expectedTooLong);
    }
}

QTEST_GUILESS_MAIN(TestFirstOccurrences)
#include "tst_firstoccurrences.moc"
