#include "common/gbk.h"
#include "common/gbktablebuilder.h"
#include "common/plain/gbktables.h"
#include "common/plain/gbkunits.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>

#include <random>

using namespace wensi;

class TestGbk : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void decodesTo_data();
    void decodesTo();
    void unitLength_data();
    void unitLength();
    void typedCharacterOutsideGbkSurvives();
    void unitStart();
    void unitStartAfterAgreesWithTheWalk();
    void everySingleByteRoundTrips();
    void everyPairRoundTrips();
    void everyFourByteGroupRoundTrips();
    void randomMixturesRoundTrip();
    void strayBytesDecodeToEscapes();
    void escapeCodePointsInAFileAreStrayBytes();
    void strayBytesLeaveTextMatchable();
    void encodeAgreesWithTheCodec();
    void builtInTablesAreTheRunningCodecs();
};

namespace {

// Decodes and encodes back; the decoded text must be valid UTF-16. On a
// difference, names the first line (pieces are line-feed separated) that
// came back otherwise. Gives the decoded text.
QString checkRoundTrip(const QByteArray &bytes)
{
    const QString text = decode(bytes);
    if (!QStringView(text).isValidUtf16()) {
        QTest::qFail("decode gave a lone surrogate", __FILE__, __LINE__);
        return text;
    }
    const QByteArray back = encode(text);
    if (back == bytes)
        return text;
    const QList<QByteArray> in = bytes.split('\n');
    const QList<QByteArray> out = back.split('\n');
    for (qsizetype i = 0; i < qMin(in.size(), out.size()); ++i) {
        if (in[i] != out[i]) {
            const QString message = QStringLiteral("%1 came back as %2")
                                        .arg(QString::fromLatin1(in[i].toHex(' ')), QString::fromLatin1(out[i].toHex(' ')));
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
            return text;
        }
    }
    QTest::qFail("the text came back with another length", __FILE__, __LINE__);
    return text;
}

QString codePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// What the codec itself makes of a code point.
QByteArray codecBytes(char32_t c)
{
    QStringEncoder encoder("GB18030", QStringEncoder::Flag::Stateless);
    return encoder.encode(codePoint(c));
}

} // namespace

void TestGbk::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nominal: GB2312 text") << QByteArray("\xcc\xec\xcf\xc2\xce\xde\xcb\xab");
    QTest::newRow("nominal: Latin text with line ends") << QByteArray("abc\r\nxyz\n");
    QTest::newRow("nominal: trail byte is a backslash (乗)") << QByteArray("\x81\x5c");
    QTest::newRow("nominal: emoji as GB18030 four bytes") << QByteArray("\x94\x39\xfc\x36");
    QTest::newRow("robustness: stray 0xFF") << QByteArray("a\xff" "b");
    QTest::newRow("robustness: stray 0x80 between characters") << QByteArray("\xcc\xec\x80\xcf\xc2");
    QTest::newRow("robustness: lead byte cut at the end") << QByteArray("\xcc\xec\xcc");
    QTest::newRow("robustness: lead byte before a line end") << QByteArray("\xcc\r\n");
    QTest::newRow("robustness: every byte value") << [] {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        return all;
    }();
    QTest::newRow("robustness: group outside the assigned ranges") << QByteArray("\x84\x31\xa5\x30");
    QTest::newRow("robustness: group between the ranges") << QByteArray("\x85\x30\x81\x30");
    QTest::newRow("robustness: group past U+10FFFF") << QByteArray("\xe3\x32\x9a\x36");
    QTest::newRow("edge: last group of the first range") << QByteArray("\x84\x31\xa4\x39");
    QTest::newRow("edge: U+FFFD as it is written") << QByteArray("\x84\x31\xa4\x37");
    QTest::newRow("edge: U+10FFFF") << QByteArray("\xe3\x32\x9a\x35");
    QTest::newRow("robustness: lead and digit, then a character") << QByteArray("\x81\x30\xcc\xec");
    QTest::newRow("edge: empty") << QByteArray();
}

void TestGbk::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(encode(decode(bytes)), bytes);
}

void TestGbk::decodesTo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("天下无双") << QByteArray("\xcc\xec\xcf\xc2\xce\xde\xcb\xab") << QStringLiteral("天下无双");
    QTest::newRow("乗") << QByteArray("\x81\x5c") << QStringLiteral("乗");
    QTest::newRow("stars") << QByteArray("\xa1\xee\xa1\xef") << QStringLiteral("☆★");
    QTest::newRow("emoji") << QByteArray("\x94\x39\xfc\x36") << QStringLiteral("😀");
}

void TestGbk::decodesTo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decode(bytes), text);
    QCOMPARE(encode(text), bytes);
}

void TestGbk::unitLength_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("length");
    QTest::newRow("ASCII") << QByteArray("ab") << 0 << 1;
    QTest::newRow("double byte") << QByteArray("\xcc\xec") << 0 << 2;
    QTest::newRow("double byte with trail @") << QByteArray("\x81\x40") << 0 << 2;
    QTest::newRow("double byte with trail |") << QByteArray("\x81\x7c") << 0 << 2;
    QTest::newRow("four bytes") << QByteArray("\x94\x39\xfc\x36") << 0 << 4;
    QTest::newRow("lead before 0x7F is stray") << QByteArray("\x81\x7f") << 0 << 1;
    QTest::newRow("lead alone at the end") << QByteArray("a\x81") << 1 << 1;
    QTest::newRow("digit pair cut short") << QByteArray("\x81\x30\x81") << 0 << 1;
    QTest::newRow("past the end") << QByteArray("a") << 1 << 0;
    QTest::newRow("group outside the assigned ranges") << QByteArray("\x84\x31\xa5\x30") << 0 << 1;
    QTest::newRow("... walked on at its second byte") << QByteArray("\x84\x31\xa5\x30") << 2 << 1;
    QTest::newRow("last group of the first range") << QByteArray("\x84\x31\xa4\x39") << 0 << 4;
    QTest::newRow("first group of U+10000 on") << QByteArray("\x90\x30\x81\x30") << 0 << 4;
    QTest::newRow("group of an escape's own code point") << QByteArray("\xd8\x38\xa4\x32") << 0 << 1;
}

void TestGbk::unitLength()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pos);
    QFETCH(int, length);
    QCOMPARE(wensi::unitLength(bytes, pos), length);
}

void TestGbk::typedCharacterOutsideGbkSurvives()
{
    // A rare character and an emoji typed by the author: saved and loaded.
    const QString typed = QStringLiteral("写𠀀作😀完");
    QCOMPARE(decode(encode(typed)), typed);
}

void TestGbk::unitStart()
{
    const QByteArray text("\xb5\xb0\xb5\xa3\n\x81\x5c" "a");
    QVERIFY(isUnitStart(text, 0));
    QVERIFY(!isUnitStart(text, 1));
    QVERIFY(isUnitStart(text, 2));
    QVERIFY(!isUnitStart(text, 3));
    QVERIFY(isUnitStart(text, 5));
    QVERIFY(!isUnitStart(text, 6));
    QVERIFY(isUnitStart(text, 7));
    QVERIFY(isUnitStart(text, 8));
    // After punctuation the walk starts there: the second 暗 is found whole,
    // and its trail byte is no start, "@" (0x40) as a trail byte neither.
    const QByteArray punctuated("\xb0\xb5,\xb0\xb5\x81\x40");
    QVERIFY(isUnitStart(punctuated, 3));
    QVERIFY(!isUnitStart(punctuated, 4));
    QVERIFY(isUnitStart(punctuated, 5));
    QVERIFY(!isUnitStart(punctuated, 6));
}

void TestGbk::unitStartAfterAgreesWithTheWalk()
{
    // Texts of double-byte runs, four-byte groups, digits, stray and ASCII
    // bytes: whatever the start it is given, the judgement by the bytes
    // before a position, and the unit start it gives, are the walk's.
    std::mt19937 random(7);
    const auto walkSays = [](const QByteArray &text, qsizetype from, qsizetype pos) {
        qsizetype at = from;
        while (at < pos)
            at += wensi::unitLength(text, at);
        return at == pos;
    };
    const char pieces[][5] = {"\xb5\xc4", "\x81\x5c", "\x81\x30\x81\x30", "\x95\x32\x82\x36", "7", "a",
                              "\x80", "\xff", "\xb5", "\x81\x30", ",", "\xa3\xac"};
    for (int round = 0; round < 400; ++round) {
        QByteArray text;
        const int count = int(random() % 24);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        for (qsizetype from = 0; from <= text.size(); ++from) {
            if (!walkSays(text, 0, from))
                continue;
            for (qsizetype pos = from; pos <= text.size(); ++pos) {
                qsizetype walked = from;
                while (walked < pos)
                    walked += wensi::unitLength(text, walked);
                if (wensi::unitStartFrom(text.constData(), text.size(), from, pos) != walked
                    || wensi::isUnitStartAfter(text.constData(), text.size(), from, pos) != walkSays(text, from, pos))
                    QFAIL(qPrintable(QStringLiteral("%1 from %2 at %3").arg(QString::fromLatin1(text.toHex(' ')))
                                         .arg(from).arg(pos)));
            }
        }
    }
    // Long runs of bytes that may start a pair, as whole lines of Chinese
    // text make them, with the odd byte that ends a run somewhere in them:
    // the judgement reads back over many bytes at a time.
    const char runPieces[][3] = {"\xb5\xc4", "\xa3\xac", "\xb5", "\xfe", "\x81", "a", "\x80", "\xff", "\n", "3"};
    for (int round = 0; round < 300; ++round) {
        QByteArray text;
        const int count = int(random() % 80);
        for (int i = 0; i < count; ++i)
            text += runPieces[random() % 10 < 7 ? random() % 5 : random() % std::size(runPieces)];
        for (qsizetype pos = 0; pos <= text.size(); ++pos) {
            if (wensi::isUnitStartAfter(text.constData(), text.size(), 0, pos) != walkSays(text, 0, pos))
                QFAIL(qPrintable(QStringLiteral("%1 at %2").arg(QString::fromLatin1(text.toHex(' '))).arg(pos)));
        }
    }
}

void TestGbk::everySingleByteRoundTrips()
{
    for (int b = 0; b < 256; ++b) {
        checkRoundTrip(QByteArray(1, char(b)));
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("byte %1").arg(b, 2, 16)));
    }
}

void TestGbk::everyPairRoundTrips()
{
    QByteArray all;
    all.reserve(3 * 65536);
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            all += char(first);
            all += char(second);
            all += '\n';
        }
    }
    checkRoundTrip(all);
    // A double-byte character is one UTF-16 unit: the editor counts it as
    // one position.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const QByteArray pair{char(lead), char(trail)};
            if (wensi::unitLength(pair, 0) == 2 && decode(pair).size() != 1)
                QFAIL(qPrintable(QString::fromLatin1(pair.toHex(' ')) + QStringLiteral(" is no single unit")));
        }
    }
}

void TestGbk::everyFourByteGroupRoundTrips()
{
    // Every group of lead, digit, lead, digit; in one text, a line feed
    // after each, which no unit can hold.
    QByteArray all(1587600 * 5, Qt::Uninitialized);
    char *p = all.data();
    for (int b0 = 0x81; b0 <= 0xFE; ++b0) {
        for (int b1 = 0x30; b1 <= 0x39; ++b1) {
            for (int b2 = 0x81; b2 <= 0xFE; ++b2) {
                for (int b3 = 0x30; b3 <= 0x39; ++b3) {
                    *p++ = char(b0);
                    *p++ = char(b1);
                    *p++ = char(b2);
                    *p++ = char(b3);
                    *p++ = '\n';
                }
            }
        }
    }
    const QString text = checkRoundTrip(all);
    if (QTest::currentTestFailed())
        return;
    // The characters among them: the two assigned ranges less the 128
    // groups of the escapes' own code points, each one code point. An
    // escape is U+F0080..U+F00FF: DB80 followed by DC80..DCFF.
    qsizetype characters = 0;
    const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = u + text.size();
    while (u < end) {
        const bool escape = u[0] == 0xDB80 && u + 1 < end && u[1] >= 0xDC80 && u[1] <= 0xDCFF;
        if (!escape && u[0] >= 0x80)
            ++characters;
        u += QChar::isHighSurrogate(u[0]) ? 2 : 1;
    }
    QCOMPARE(characters, 39420 + 0x100000 - 128);
}

void TestGbk::randomMixturesRoundTrip()
{
    // Pieces that meet at every kind of boundary: characters of each length,
    // stray bytes, cut units, digits after leads.
    const QList<QByteArray> pieces = {
        "\xcc\xec", "\x81\x5c", "\x81", "\x30", "\x84\x31", "\xa5\x30", "\x94\x39\xfc\x36",
        "\x84\x31\xa4\x39", "\xd8\x38\xa4\x32", "\xff", "\x80", "\r\n", "\n", "a", "|", "\xb5\xb0\xb5\xa3"};
    for (const unsigned seed : {1u, 2u, 3u, 17u, 99u}) {
        std::mt19937 rng(seed);
        for (int round = 0; round < 100; ++round) {
            QByteArray bytes;
            const int count = int(rng() % 200);
            for (int k = 0; k < count; ++k) {
                if (rng() % 3 == 0)
                    bytes += char(rng() % 256);
                else
                    bytes += pieces[rng() % pieces.size()];
            }
            checkRoundTrip(bytes);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("seed %1 round %2").arg(seed).arg(round)));
            // Walking the units and decoding each alone gives the same text:
            // the walk and decode agree on every boundary.
            QString byUnits;
            for (qsizetype at = 0; at < bytes.size();) {
                const qsizetype len = wensi::unitLength(bytes, at);
                byUnits += decode(bytes.mid(at, len));
                at += len;
            }
            QCOMPARE(byUnits, decode(bytes));
        }
    }
}

void TestGbk::strayBytesDecodeToEscapes()
{
    // A stray byte b is the private-use code point U+F0000 + b, a valid
    // surrogate pair, and goes back as the single byte.
    QCOMPARE(decode("a\x80"), QStringLiteral("a") + codePoint(0xF0080));
    QCOMPARE(decode("\xff"), codePoint(0xF00FF));
    QCOMPARE(encode(codePoint(0xF0080) + codePoint(0xF00FF)), QByteArray("\x80\xff"));
    // A group outside the assigned ranges is four units of one byte.
    QCOMPARE(decode("\x84\x31\xa5\x30"), codePoint(0xF0084) + u'1' + codePoint(0xF00A5) + u'0');
    // U+F0000..U+F007F are ordinary characters.
    QCOMPARE(decode(encode(codePoint(0xF007F))), codePoint(0xF007F));
}

void TestGbk::escapeCodePointsInAFileAreStrayBytes()
{
    QCOMPARE(codecBytes(0xF0080), QByteArray("\xd8\x38\xa4\x32"));
    QCOMPARE(codecBytes(0xF00FF), QByteArray("\xd8\x38\xb0\x39"));
    for (const char32_t c : {char32_t(0xF0080), char32_t(0xF00A5), char32_t(0xF00FF)}) {
        // The group the codec writes for the escape's own code point ...
        const QByteArray group = codecBytes(c);
        QCOMPARE(group.size(), 4);
        QCOMPARE(wensi::unitLength(group, 0), 1);
        // ... reads as its four bytes and is saved as they were ...
        const QString text = decode(group);
        QCOMPARE(text, codePoint(0xF0000 + uchar(group[0])) + QLatin1Char(group[1]) +
                           codePoint(0xF0000 + uchar(group[2])) + QLatin1Char(group[3]));
        QCOMPARE(encode(text), group);
        // ... while the code point itself is saved as the single byte.
        QCOMPARE(encode(codePoint(c)), QByteArray(1, char(c - 0xF0000)));
    }
}

void TestGbk::strayBytesLeaveTextMatchable()
{
    const QString text = decode("\xcc\xec\xff\xcf\xc2\x84\x31\xa5\x30\xce\xde\xcb\xab");
    QVERIFY(QStringView(text).isValidUtf16());
    const QRegularExpression expression(QStringLiteral("天.下"));
    QVERIFY(expression.match(text).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("无双$")).match(text).hasMatch());
}

void TestGbk::encodeAgreesWithTheCodec()
{
    // Every Unicode scalar value but the escapes is saved as the codec
    // writes it.
    QString all(2 * 0x110000, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(all.data());
    for (char32_t c = 0; c < 0x110000; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xF0080 && c <= 0xF00FF))
            continue;
        if (c < 0x10000) {
            *p++ = char16_t(c);
        } else {
            *p++ = QChar::highSurrogate(c);
            *p++ = QChar::lowSurrogate(c);
        }
    }
    all.truncate(p - reinterpret_cast<char16_t *>(all.data()));
    QStringEncoder encoder("GB18030", QStringEncoder::Flag::Stateless);
    const QByteArray expected = encoder.encode(all);
    const QByteArray ours = encode(all);
    QCOMPARE(ours.size(), expected.size());
    QVERIFY(ours == expected);
}

void TestGbk::builtInTablesAreTheRunningCodecs()
{
    // The tables written into the program by the build are those the codec
    // of this system gives: a table from another codec, or a generator that
    // drops or shifts entries, reads some files otherwise than the codec.
    const gbktables::BuiltTables now = gbktables::buildFromCodec();
    const auto firstDifference = [](const auto &expected, const auto *builtIn) -> qsizetype {
        for (size_t i = 0; i < expected.size(); ++i) {
            if (expected[i] != builtIn[i])
                return qsizetype(i);
        }
        return -1;
    };
    QCOMPARE(firstDifference(now.pair, gbktables::pair), -1);
    QCOMPARE(firstDifference(now.bmpGroup, gbktables::bmpGroup), -1);
    QCOMPARE(firstDifference(now.bmpBytes, gbktables::bmpBytes), -1);
    QCOMPARE(firstDifference(now.bmpLength, gbktables::bmpLength), -1);
    QCOMPARE(gbktables::highPairsAreCharacters, now.highPairsAreCharacters);
    // A sample that a table of zeros from a codec without GB18030 would miss.
    QCOMPARE(decode(QByteArray("\xd2\xbb\x81\x30\x81\x30")), QStringLiteral("\u4e00\u0080"));
}

QTEST_GUILESS_MAIN(TestGbk)
#include "tst_gbk.moc"
