// The library scrambler: known salts give known bytes, any salt round-trips,
// and the keys come from one place.

#include "assist/scrambler.h"

#include "common/ini.h"

#include "gbkliteral.h"
#include "testrundir.h"

#include <QTest>

using namespace wensi;
using namespace wensi::assist;

namespace {

using test::g;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

class TestScrambler : public QObject
{
    Q_OBJECT
private slots:
    void knownSalt_data();
    void knownSalt();
    void decipherRules_data();
    void decipherRules();
    void anySaltRoundTrips();
    void freshSaltsDiffer();
    void keys();
};

// In the first row the salt bytes are 01 02 03 04 and the masked ones 11 12 13 14. The mask counts
// as four bytes, so its NOT is ef ff ff ff and the header fe ed ec eb. The key mix joins each key
// byte with a masked salt byte, here 6b ^ 11 = 7a. Data byte t then takes the plain salt byte (n +
// t) % 4, n being the key's length: 61 ^ 7a ^ 02 = 19.
void TestScrambler::knownSalt_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<uint>("salt");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QByteArray>("bytes");
    // Worked out by hand from the steps: header = NOT(mask) ^ masked salt,
    // then the masked salt, then each byte ^ key mix ^ salt byte (n + t).
    QTest::newRow("nominal: one-byte key, two bytes") << QByteArray("ab") << QByteArray("k") << 0x04030201u << 0x10
                                                      << hex("fe ed ec eb 11 12 13 14 19 1b");
    // An eight-byte key goes through the masked salt twice, which cancels it and leaves the XOR of
    // the key bytes, 5e; the first data byte is cc ^ 5e ^ 12 = 80.
    QTest::newRow("nominal: four-character key") << g(u"天下无双") << g(u"文思词库") << 0x78563412u << 255
                                                 << hex("ed 34 56 78 ed cb a9 87 80 86 c7 e4 82 b4 c3 8d");
    // The masked salt is 02 throughout, and three of them leave one in the mix: 78 ^ 79 ^ 7a ^ 02
    // = 79, so h, 68, becomes 11.
    QTest::newRow("key of three bytes: salt cycle starts at its fourth byte")
        << QByteArray("hello") << QByteArray("xyz") << 0u << 2 << hex("ff fd fd fd 02 02 02 02 11 1c 15 15 16");
    // Empty input gives no header either, not a result of eight bytes.
    QTest::newRow("empty data gives no bytes") << QByteArray() << QByteArray("key") << 5u << 9 << QByteArray();
    QTest::newRow("empty key gives no bytes") << QByteArray("data") << QByteArray() << 5u << 9 << QByteArray();
}

void TestScrambler::knownSalt()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, key);
    QFETCH(uint, salt);
    QFETCH(int, mask);
    QFETCH(QByteArray, bytes);
    const QByteArray out = encipher(data, key, Salt{salt, quint8(mask)});
    QCOMPARE(out.toHex(' '), bytes.toHex(' '));
    // Only the key is passed: decipher gets mask and salt back from the first eight bytes, as in
    // fe ^ 11 = ef, whose NOT is the mask 10. Rows with no output have nothing to get back.
    if (!bytes.isEmpty())
        QCOMPARE(decipher(out, key), data);
}

void TestScrambler::decipherRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("eight bytes are empty") << hex("fe ed ec eb 11 12 13 14") << QByteArray("k") << QByteArray();
    QTest::newRow("fewer than eight are empty") << hex("fe ed") << QByteArray("k") << QByteArray();
    QTest::newRow("nine bytes give one") << hex("fe ed ec eb 11 12 13 14 19") << QByteArray("k") << QByteArray("a");
    QTest::newRow("empty key gives nothing") << hex("fe ed ec eb 11 12 13 14 19 1b") << QByteArray() << QByteArray();
    // Another key still deciphers, to other bytes of the same length.
    QTest::newRow("wrong key: same length, other bytes") << hex("fe ed ec eb 11 12 13 14 19 1b") << QByteArray("j")
                                                         << QByteArray("`c");
}

void TestScrambler::decipherRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QCOMPARE(decipher(bytes, key), data);
}

void TestScrambler::anySaltRoundTrips()
{
    // Keys of every length around the four-byte cycle, data with zero bytes
    // and every byte value, salts and masks over their whole range.
    QByteArray data;
    for (int b = 0; b < 256; ++b)
        data.append(char(b));
    // The lengths are 1, 2, 3, 4, 9, 8 and 5 bytes, so every remainder of a division by four
    // occurs and the salt cycle for the data starts at each of its bytes.
    const QList<QByteArray> keys = {QByteArray("a"), QByteArray("ab"), QByteArray("abc"), g(u"文思"),
                                    g(u"文思词库") + "x", g(u"文思词库"), g(u"乗") + "\\|@"};
    // Mask 0 lies outside what freshSalt draws, but decipher must still read it.
    const QList<Salt> salts = {{0, 2}, {0xffffffffu, 255}, {0x12345678u, 0x80}, {0x00ff00ffu, 7}, {0xdeadbeefu, 0}};
    for (const QByteArray &key : keys) {
        for (const Salt &salt : salts) {
            const QByteArray out = encipher(data, key, salt);
            QCOMPARE(out.size(), data.size() + 8);
            QCOMPARE(decipher(out, key), data);
        }
    }
}

void TestScrambler::freshSaltsDiffer()
{
    const QByteArray text = g(u"天下无双\r\n天下第一");
    // Without a salt argument encipher draws its own, so equal text and key give different bytes;
    // the two results could only agree if both draws did.
    const QByteArray first = encipher(text, defaultScrambleKey(ScrambleKey::Library));
    const QByteArray second = encipher(text, defaultScrambleKey(ScrambleKey::Library));
    QVERIFY(first != second);
    QCOMPARE(decipher(first, defaultScrambleKey(ScrambleKey::Library)), text);
    QCOMPARE(decipher(second, defaultScrambleKey(ScrambleKey::Library)), text);
    for (int i = 0; i < 200; ++i) {
        const Salt s = freshSalt();
        QVERIFY2(s.mask >= 2, "the mask is drawn from 2 to 255");
    }
}

void TestScrambler::keys()
{
    const QList<ScrambleKey> all = {ScrambleKey::Library, ScrambleKey::FieldPack, ScrambleKey::SwapPack};
    test::TestRunDir dir;
    // This must come before the settings are written below, as it expects scrambleKey to fall back
    // to the built-in value.
    for (ScrambleKey k : all) {
        const Gbk key = defaultScrambleKey(k);
        QCOMPARE(key.size(), 8);
        // Eight bytes with a unit starting at 0, 2, 4 and 6 make four two-byte characters, the
        // same form as a configured key like 甲乙丙丁.
        QVERIFY(isUnitStart(key, 2) && isUnitStart(key, 4) && isUnitStart(key, 6) && unitLength(key, 0) == 2);
        QCOMPARE(scrambleKey(dir.runDir(), k), key);
    }
    QVERIFY(defaultScrambleKey(ScrambleKey::Library) != defaultScrambleKey(ScrambleKey::FieldPack));
    QVERIFY(defaultScrambleKey(ScrambleKey::FieldPack) != defaultScrambleKey(ScrambleKey::SwapPack));

    // A setting replaces the built-in value; an empty one does not.
    const QString config = dir.path(g(u"\\配置.ini"));
    QVERIFY(ini::write(config, g(u"密钥"), g(u"对换包"), g(u"甲乙丙丁")));
    QVERIFY(ini::write(config, g(u"密钥"), g(u"词库"), QByteArray()));
    QCOMPARE(scrambleKey(dir.runDir(), ScrambleKey::SwapPack), g(u"甲乙丙丁"));
    QCOMPARE(scrambleKey(dir.runDir(), ScrambleKey::Library), defaultScrambleKey(ScrambleKey::Library));
}

QTEST_GUILESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"
