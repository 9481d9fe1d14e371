/*
 * Turns GBK text into a key of plain letters a to z, made of the readings of its characters. The
 * first test encodes whole texts and compares their keys from pinyinKey(); the second walks the
 * GB2312 characters cell by cell through pinyinOf().
 */
#include "common/gbk.h"
#include "common/pinyin.h"

#include <QTest>

using namespace wensi;

class TestPinyin : public QObject
{
    Q_OBJECT
private slots:
    void key_data();
    void key();
    void tableCoversGb2312();
};

void TestPinyin::key_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("nominal: 天下无双") << QStringLiteral("天下无双") << QByteArray("tianxiawushuang");
    QTest::newRow("u-umlaut written u: 绿女") << QStringLiteral("绿女") << QByteArray("lunu");
    // 行 is also read hang; a key holds one reading per character.
    QTest::newRow("first reading of a polyphone: 行") << QStringLiteral("行") << QByteArray("xing");
    QTest::newRow("punctuation adds nothing") << QStringLiteral("他，她。") << QByteArray("tata");
    QTest::newRow("GBK outside GB2312 adds nothing: 乗") << QStringLiteral("乗") << QByteArray();
    // The bytes are 61 CC EC. The first pair, 61 CC, has no reading, and EC is left without a
    // partner.
    QTest::newRow("two-byte units from the start: a天 pairs a with half of 天") << QStringLiteral("a天") << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
    // CR and LF form one pair, 0D 0A, which has no reading.
    QTest::newRow("line break adds nothing") << QStringLiteral("他\r\n") << QByteArray("ta");
}

void TestPinyin::key()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, key);
    QCOMPARE(pinyinKey(encode(text)), key);
}

void TestPinyin::tableCoversGb2312()
{
    int missing = 0;
    // 72 lead bytes by 94 trail bytes, less the five cells skipped below, make 6763 characters.
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA)
                continue; // unassigned cells
            const QByteArray reading = pinyinOf(uchar(lead), uchar(trail));
            if (reading.isEmpty())
                ++missing;
            for (char c : reading)
                QVERIFY2(c >= 'a' && c <= 'z', reading.constData());
        }
    }
    // Gaps are counted over the whole table, so a failure tells how many readings are missing.
    QCOMPARE(missing, 0);
    // One cell before the range and one after it: a lookup outside the table must give an empty
    // reading.
    QCOMPARE(pinyinOf(0xA1, 0xA1), QByteArray());
    QCOMPARE(pinyinOf(0xF8, 0xA1), QByteArray());
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
