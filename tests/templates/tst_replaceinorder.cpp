/*
 * Holds replaceFirstInOrder, countReferences and endsOnWholeCharacter against plain references.
 * oneByOne defines what a run of first replacements means: each one searches the whole text as the
 * one before left it. The replacer either reaches the same text in one pass and returns true, or
 * returns false and leaves the text alone; both outcomes are checked on chosen rows and on random
 * texts. countReferences is compared with a separate search for each reference. Many texts are
 * built from bytes where GBK character borders matter.
 */
#include "templates/replaceinorder.h"

#include "common/gbktext.h"
#include "gbkliteral.h"

#include <QTest>

#include <random>

using namespace wensi;
using namespace wensi::templates;
using test::g;

// QTest stores column values in QVariant, so the element type of the replacements column has to be
// known to the meta-type system.
Q_DECLARE_METATYPE(wensi::templates::FirstReplacement)

namespace {

// The replacements one after another, each a search of the whole text.
Gbk oneByOne(Gbk w, const QList<FirstReplacement> &replacements, qsizetype maxSize, bool *stopped)
{
    for (const FirstReplacement &r : replacements) {
        const qsizetype at = text::find(w, r.needle);
        if (at < 0)
            continue;
        // The size is worked out before the text is touched, and a result of exactly maxSize still
        // fits. In a 12-byte text, a 6-byte needle and a 20-byte value would make 12 - 6 + 20 = 26
        // bytes.
        if (w.size() - r.needle.size() + r.value.size() > maxSize) {
            *stopped = true;
            // Skipping goes on to the next replacement, which searches for its needle from the
            // start again. A shorter value for the same needle can therefore still take the place
            // this one left.
            continue;
        }
        w.replace(at, r.needle.size(), r.value);
    }
    return w;
}

} // namespace

class TestReplaceInOrder : public QObject
{
    Q_OBJECT
private slots:
    void matchesOneByOne_data();
    void matchesOneByOne();
    void randomTextsMatchOneByOne_data();
    void randomTextsMatchOneByOne();
    void referenceCountsMatchASearch();
    void endsOnWholeCharacter_data();
    void endsOnWholeCharacter();
};

void TestReplaceInOrder::matchesOneByOne_data()
{
    QTest::addColumn<Gbk>("text");
    QTest::addColumn<QList<FirstReplacement>>("replacements");
    QTest::addColumn<qsizetype>("maxSize");
    QTest::addColumn<bool>("onePass"); // whether the pass could be made at once

    const Gbk a = g(u"@01人-@");
    const Gbk b = g(u"@01物-@");
    QTest::newRow("nominal: tags in their order")
        << g(u"甲@01人-@乙@01物-@丙@01人-@") << QList<FirstReplacement>{{a, "x"}, {b, g(u"剑")}, {a, ""}}
        << qsizetype(1000) << true;
    // The needle of b is not in the text, so "y" is dropped. The next two values give "1|2", and
    // "3" finds no tag left; neither case counts as a stop.
    QTest::newRow("edge: a tag that is gone leaves the rest")
        << g(u"@01人-@|@01人-@") << QList<FirstReplacement>{{b, "y"}, {a, "1"}, {a, "2"}, {a, "3"}} << qsizetype(1000)
        << true;
    QTest::newRow("edge: a value holding its own tag is found again")
        << Gbk("@01a-@@01a-@") << QList<FirstReplacement>{{"@01a-@", "[@01a-@]"}, {"@01a-@", "z"}} << qsizetype(1000)
        << false;
    QTest::newRow("edge: a tag before the one replaced is found later")
        << Gbk("@01b-@@01a-@") << QList<FirstReplacement>{{"@01a-@", "1"}, {"@01b-@", "2"}} << qsizetype(1000) << false;
    // Taking out the tag at offset 2 leaves "@0" and "1a-@", which together read "@01a-@". The
    // second replacement must find that new tag, which a single look at the original text cannot
    // show.
    QTest::newRow("edge: removing a tag joins its neighbours into a tag")
        << Gbk("@0@01a-@1a-@") << QList<FirstReplacement>{{"@01a-@", ""}, {"@01a-@", "Q"}} << qsizetype(1000) << false;
    QTest::newRow("edge: a value ending on a lead byte takes the next byte")
        << Gbk("@01a-@@01a-@") << QList<FirstReplacement>{{"@01a-@", "\xb0"}, {"@01a-@", "x"}} << qsizetype(1000)
        << false;
    // The first needle matches at offset 4, inside the longer tag, and leaves "@01z2|@01x-@". The
    // longer needle is then gone, although the original text held it.
    QTest::newRow("edge: a tag inside a longer tag")
        << Gbk("@01z@01x-@|@01x-@") << QList<FirstReplacement>{{"@01x-@", "2"}, {"@01z@01x-@", "1"}} << qsizetype(1000)
        << false;
    // With a limit of 13, the 20-byte value would make 26 bytes and sets stopped. Then "s" gives 7
    // bytes and "t" gives 2, so the text ends as "st" with stopped still true.
    QTest::newRow("edge: a value too long is left out, the next one fits")
        << Gbk("@01a-@@01a-@") << QList<FirstReplacement>{{"@01a-@", Gbk(20, 'L')}, {"@01a-@", "s"}, {"@01a-@", "t"}}
        << qsizetype(13) << true;
    QTest::newRow("edge: the open on the trail byte of a character is no tag")
        << Gbk("\x81@01a-@@01a-@") << QList<FirstReplacement>{{"@01a-@", "1"}} << qsizetype(1000) << false;
}

void TestReplaceInOrder::matchesOneByOne()
{
    QFETCH(Gbk, text);
    QFETCH(QList<FirstReplacement>, replacements);
    QFETCH(qsizetype, maxSize);
    QFETCH(bool, onePass);
    bool expectedStop = false;
    const Gbk expected = oneByOne(text, replacements, maxSize, &expectedStop);
    Gbk w = text;
    bool stopped = false;
    QCOMPARE(replaceFirstInOrder(w, "@01", replacements, maxSize, &stopped), onePass);
    // A refused pass must leave no trace: the text stays byte for byte as it was and stopped stays
    // false, so that a caller can still do the replacements another way.
    if (onePass) {
        QCOMPARE(w, expected);
        QCOMPARE(stopped, expectedStop);
    } else {
        QCOMPARE(w, text);
        QVERIFY(!stopped);
    }
}

void TestReplaceInOrder::randomTextsMatchOneByOne_data()
{
    QTest::addColumn<Gbk>("open");
    QTest::addColumn<QList<Gbk>>("needles");
    QTest::newRow("numbered tags") << Gbk("@01")
                                   << QList<Gbk>{"@01a-@", "@01x-@", "@01-@", "@01a@01x-@", g(u"@01人-@")};
    QTest::newRow("references") << Gbk("%01%") << QList<Gbk>{"%01%1=1-%", "%01%1=2-%", "%01%%01%1=1-%"};
    QTest::newRow("markers of the clean-up") << Gbk("-@") << QList<Gbk>{"-@"};
    QTest::newRow("a marker ending in a character") << g(u"@数") << QList<Gbk>{g(u"@数")};
}

void TestReplaceInOrder::randomTextsMatchOneByOne()
{
    QFETCH(Gbk, open);
    QFETCH(QList<Gbk>, needles);
    // Texts and values of the bytes that matter: the open, the close, lead
    // and trail bytes and digits of four-byte characters.
    const QList<Gbk> pieces{
        "@01", "-@", "@0", "1",      "a", "x",    "\xb0", "\xb0\xa1", "\x81\x30", "\x81\x30\x81\x30",
        "@",   "-",  "\n", g(u"人"), "%", "%01%", "=",    "-%",       g(u"数"),   "\xca"};
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(2026);
    // Joins between 0 and parts - 1 pieces: make(3) gives up to two, make(2) one or none. Pieces
    // may end in half a character, which then joins with whatever follows.
    const auto make = [&](int parts) {
        Gbk s;
        for (int i = 0, n = int(random() % parts); i < n; ++i)
            s += pieces[random() % pieces.size()];
        return s;
    };
    // Counted for each data row on its own, as the slot runs once for each row.
    int onePass = 0;
    for (int round = 0; round < 4000; ++round) {
        Gbk text;
        for (int i = 0, n = int(random() % 8); i < n; ++i)
            text += make(3) + needles[random() % needles.size()];
        QList<FirstReplacement> replacements;
        for (int i = 0, n = int(random() % 8); i < n; ++i)
            replacements.append({needles[random() % needles.size()], random() % 3 ? make(2) : Gbk()});
        // About one round in four gets a limit at most 7 bytes above the size of the text, so that
        // some values do not fit; the others have room to spare.
        const qsizetype maxSize = random() % 4 ? 10000 : text.size() + qsizetype(random() % 8);
        bool expectedStop = false;
        const Gbk expected = oneByOne(text, replacements, maxSize, &expectedStop);
        Gbk w = text;
        bool stopped = false;
        if (replaceFirstInOrder(w, open, replacements, maxSize, &stopped)) {
            ++onePass;
            QCOMPARE(w, expected);
            QCOMPARE(stopped, expectedStop);
        } else {
            QCOMPARE(w, text);
        }
    }
    // Most of these texts are made in one pass: the check above is not empty.
    QVERIFY(onePass > 400);
}

void TestReplaceInOrder::referenceCountsMatchASearch()
{
    // Overlapping references, references inside characters, digits that run
    // on, and a prefix that is a character of its own.
    const QList<Gbk> pieces{"%01%", "%01%1=1-%", "1=1-%", "%",      "1",        "12", "=", "-%",
                            "-",    "\xb0",      "\x81",  g(u"数"), g(u"%数%"), "\n", "0"};
    const QList<Gbk> prefixes{"%01%", g(u"%数%")};
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        Gbk text;
        for (int i = 0, n = int(random() % 14); i < n; ++i)
            text += pieces[random() % pieces.size()];
        for (const Gbk &prefix : prefixes) {
            // One call counts the references of a prefix together. A reference that does not occur
            // has no entry, and value() then gives 0, which matches an empty search result.
            const QHash<Gbk, qsizetype> counts = countReferences(text, prefix);
            // "01" and "1" are different references here: digits are compared as written, not as
            // numbers. With prefix "%01%", k "1" and l "2" the reference is "%01%1=2-%".
            for (const char *k : {"1", "12", "0", "01"}) {
                for (const char *l : {"1", "12", "0"}) {
                    const Gbk reference = prefix + Gbk(k) + "=" + Gbk(l) + "-%";
                    QCOMPARE(counts.value(reference), text::findAll(text, reference).size());
                }
            }
        }
    }
}

void TestReplaceInOrder::endsOnWholeCharacter_data()
{
    QTest::addColumn<Gbk>("text");
    QTest::addColumn<bool>("whole");
    QTest::newRow("ascii") << Gbk("ab@") << true;
    QTest::newRow("empty") << Gbk() << true;
    QTest::newRow("pair") << g(u"人") << true;
    // 0x40, the code of @, is also a valid trail byte, so the last byte alone cannot tell whether
    // the text ends on a whole character.
    QTest::newRow("pair ending on @") << Gbk("\x81@") << true;
    QTest::newRow("lone lead") << Gbk("a\xb0") << false;
    // A digit as second byte marks a four-byte GB18030 character, so these two bytes are only its
    // first half and not a pair.
    QTest::newRow("half a four-byte character") << Gbk("\x81\x30") << false;
    QTest::newRow("three of four bytes") << Gbk("\x81\x30\x81") << false;
    QTest::newRow("four-byte character") << Gbk("\x81\x30\x81\x30") << true;
}

void TestReplaceInOrder::endsOnWholeCharacter()
{
    QFETCH(Gbk, text);
    QFETCH(bool, whole);
    // The qualifier is needed: inside the class the plain name means the test slot, which hides
    // the function.
    QCOMPARE(templates::endsOnWholeCharacter(text), whole);
}

// The guiless main sets up a QCoreApplication without any window system. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestReplaceInOrder)
#include "tst_replaceinorder.moc"
