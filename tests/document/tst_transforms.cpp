/*
 * Runs the text transforms over GBK byte strings and compares the result byte for byte. One table
 * feeds most cases: each row carries a transform, an input and the expected bytes, and a single
 * test body passes them through apply(), so a new case needs no more than a row. Two loops call
 * toFullWidth() and toHalfWidth() directly and go through the printable ASCII range that the table
 * just samples. The tests share no state and can run in any order.
 */
#include "document/transforms.h"

#include "gbkliteral.h"

#include <QTest>

using namespace wensi;
using namespace wensi::document;

namespace {
using test::g;
} // namespace

// Test data columns are stored in QVariants, which need the type registered. The macro has to
// stand at global scope, hence the full name.
Q_DECLARE_METATYPE(wensi::document::Transform)

class TestTransforms : public QObject
{
    Q_OBJECT
private slots:
    void transform_data();
    void transform();
    void fullWidthCoversEveryPrintableByte();
    void halfWidthReversesFullWidth();
};

void TestTransforms::transform_data()
{
    QTest::addColumn<Transform>("transform");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    const auto lines = Transform::CleanLines;
    QTest::newRow("lines: blank lines go") << lines << QByteArray("a\r\n\r\n\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("lines: final line break goes") << lines << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb");
    QTest::newRow("lines: leading blank lines go") << lines << QByteArray("\r\n\r\na") << QByteArray("a");
    // A line counts as blank when nothing stands between two "\r\n"; two spaces are content.
    QTest::newRow("lines: a line of spaces stays") << lines << QByteArray("a\r\n  \r\nb") << QByteArray("a\r\n  \r\nb");
    QTest::newRow("lines: a lone line feed is no line break") << lines << QByteArray("a\n\nb") << QByteArray("a\n\nb");
    QTest::newRow("lines: empty text") << lines << QByteArray() << QByteArray();

    const auto spaces = Transform::CleanSpaces;
    QTest::newRow("spaces: ASCII spaces go") << spaces << QByteArray(" a b  c ") << QByteArray("abc");
    QTest::newRow("spaces: full-width space stays") << spaces << g(u"甲　乙 丙") << g(u"甲　乙丙");

    const auto upper = Transform::Upper;
    QTest::newRow("upper: letters") << upper << QByteArray("abz AZ 09!") << QByteArray("ABZ AZ 09!");
    // 0x81 leads a two-byte character and 0x61, an "a" on its own, is its trail byte, so just the
    // third byte may change. The literal is split because "\x61a" would be read as one longer hex
    // escape.
    QTest::newRow("upper: letter as trail byte stays") << upper << QByteArray("\x81\x61" "a") << QByteArray("\x81\x61" "A");
    QTest::newRow("upper: full-width letters stay") << upper << g(u"ａ天") << g(u"ａ天");

    const auto lower = Transform::Lower;
    QTest::newRow("lower: letters") << lower << QByteArray("ABZ az @[") << QByteArray("abz az @[");
    QTest::newRow("lower: letter as trail byte stays") << lower << QByteArray("\x81\x41" "A") << QByteArray("\x81\x41" "a");

    const auto full = Transform::FullWidth;
    QTest::newRow("full: space") << full << QByteArray(" ") << QByteArray("\xA1\xA1");
    QTest::newRow("full: ! and }") << full << QByteArray("!}") << QByteArray("\xA3\xA1\xA3\xFD");
    QTest::newRow("full: letters and digits") << full << QByteArray("Aa0") << QByteArray("\xA3\xC1\xA3\xE1\xA3\xB0");
    // The tilde leaves the rule of A3 followed by the byte plus 0x80: that would give A3 FE, but
    // A1 AB is expected.
    QTest::newRow("full: tilde") << full << QByteArray("~") << QByteArray("\xA1\xAB");
    QTest::newRow("full: line break and tab stay") << full << QByteArray("\r\n\t") << QByteArray("\r\n\t");
    QTest::newRow("full: star is not made a star sign") << full << QByteArray("*") << QByteArray("\xA3\xAA");
    QTest::newRow("full: Chinese with ASCII trail stays") << full << QByteArray("\x81\x7c|") << QByteArray("\x81\x7c\xA3\xFC");
    // The second and fourth bytes, 0x39 and 0x36, are the digits 9 and 6 in ASCII. They stay as
    // they are if the four bytes are stepped over as one unit.
    QTest::newRow("full: four-byte unit stays") << full << QByteArray("\x94\x39\xfc\x36") << QByteArray("\x94\x39\xfc\x36");

    const auto half = Transform::HalfWidth;
    QTest::newRow("half: full-width space") << half << QByteArray("\xA1\xA1") << QByteArray(" ");
    QTest::newRow("half: tilde") << half << QByteArray("\xA1\xAB") << QByteArray("~");
    QTest::newRow("half: both stars") << half << g(u"☆★") << QByteArray("**");
    // A3 FE becomes a tilde as A1 AB does, so two different inputs share one result and going half
    // then full need not give back the same bytes.
    QTest::newRow("half: A3 A1 to A3 FE") << half << QByteArray("\xA3\xA1\xA3\xC1\xA3\xFE") << QByteArray("!A~");
    QTest::newRow("half: A3 A0 is no full-width sign") << half << QByteArray("\xA3\xA0") << QByteArray("\xA3\xA0");
    QTest::newRow("half: other Chinese stays") << half << g(u"天下，") << g(u"天下,");
    // The bytes are the pairs B0 A1 and A1 B0. A plain search for A1 A1 would hit the middle, turn
    // it into a space and break both characters.
    QTest::newRow("half: misaligned A1 A1 stays") << half << QByteArray("\xB0\xA1\xA1\xB0") << QByteArray("\xB0\xA1\xA1\xB0");
}

void TestTransforms::transform()
{
    QFETCH(Transform, transform);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(apply(transform, input), expected);
}

void TestTransforms::fullWidthCoversEveryPrintableByte()
{
    // Space and tilde are left out because they do not follow the offset checked here, in which
    // 0x41 becomes A3 C1.
    for (int b = 0x21; b <= 0x7D; ++b) {
        const Gbk out = toFullWidth(Gbk(1, char(b)));
        QCOMPARE(out, Gbk("\xA3") + char(b + 0x80));
    }
}

void TestTransforms::halfWidthReversesFullWidth()
{
    // All 95 bytes go through as one string, space and tilde included, so the two exceptions to
    // the offset are covered in this direction too.
    Gbk ascii;
    for (int b = 0x20; b <= 0x7E; ++b)
        ascii.append(char(b));
    QCOMPARE(toHalfWidth(toFullWidth(ascii)), ascii);
}

QTEST_GUILESS_MAIN(TestTransforms)
#include "tst_transforms.moc"
