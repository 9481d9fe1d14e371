#include "common/gbk.h"

#include <QTest>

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
};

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
}

QTEST_GUILESS_MAIN(TestGbk)
#include "tst_gbk.moc"
