/*
 * Sorts names by the numbers inside them, whether these are written in ASCII digits, full-width
 * digits or Chinese numerals. One table fixes the value natural::chineseValue() gives to a run of
 * numerals, the other the order natural::less() gives to whole names. Each list of names is sorted
 * from two different starting orders, so that the result cannot depend on how the names came in.
 */
#include "common/naturalorder.h"

#include <QTest>

#include <algorithm>

using namespace wensi;

class TestNaturalOrder : public QObject
{
    Q_OBJECT
private slots:
    void chineseValue_data();
    void chineseValue();
    void order_data();
    void order();
};

void TestNaturalOrder::chineseValue_data()
{
    QTest::addColumn<QString>("numerals");
    QTest::addColumn<quint64>("value");
    QTest::newRow("one digit") << u"九"_qs << quint64(9);
    // With no digit before it 十 counts as one ten. In 一百一十 below the digit is written out: 100 + 1
    // × 10.
    QTest::newRow("ten alone") << u"十"_qs << quint64(10);
    QTest::newRow("ten and a digit") << u"十二"_qs << quint64(12);
    QTest::newRow("tens") << u"二十"_qs << quint64(20);
    QTest::newRow("a zero inside") << u"一百零五"_qs << quint64(105);
    QTest::newRow("one ten after a hundred") << u"一百一十"_qs << quint64(110);
    QTest::newRow("两 for two") << u"两千"_qs << quint64(2000);
    QTest::newRow("ten thousands") << u"三万五千"_qs << quint64(35000);
    // Each large unit multiplies only what stands before it and after the last large unit: 1 ×
    // 100000000 + 2000 × 10000.
    QTest::newRow("亿 then 万") << u"一亿两千万"_qs << quint64(120000000);
    // With no unit among them the numerals are read as decimal digits: 2, 0, 2, 4.
    QTest::newRow("digit by digit, as years") << u"二〇二四"_qs << quint64(2024);
    QTest::newRow("formal numerals") << u"壹佰贰拾"_qs << quint64(120);
    // 9 × 10^32 is far beyond the largest quint64, about 1.8 × 10^19. The value must stop there,
    // since a wrapped one would sort a huge number among the small ones.
    QTest::newRow("beyond 64 bits stays at the largest") << u"九亿亿亿亿"_qs << std::numeric_limits<quint64>::max();
}

void TestNaturalOrder::chineseValue()
{
    QFETCH(QString, numerals);
    QFETCH(quint64, value);
    QCOMPARE(natural::chineseValue(numerals), value);
}

void TestNaturalOrder::order_data()
{
    // Names given shuffled, and the order they must come in.
    QTest::addColumn<QStringList>("shuffled");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("numbers by value") << QStringList{u"第10章"_qs, u"第2章"_qs, u"第1章"_qs, u"第100章"_qs}
                                      << QStringList{u"第1章"_qs, u"第2章"_qs, u"第10章"_qs, u"第100章"_qs};
    QTest::newRow("Chinese numerals by value")
        << QStringList{u"第十二章"_qs, u"第一百章"_qs, u"第二章"_qs, u"第十章"_qs, u"第一章"_qs, u"第九十九章"_qs}
        << QStringList{u"第一章"_qs, u"第二章"_qs, u"第十章"_qs, u"第十二章"_qs, u"第九十九章"_qs, u"第一百章"_qs};
    QTest::newRow("both kinds of number side by side")
        << QStringList{u"第3章"_qs, u"第二章"_qs, u"第１章"_qs, u"第十章"_qs}
        << QStringList{u"第１章"_qs, u"第二章"_qs, u"第3章"_qs, u"第十章"_qs};
    // All three have the value 1, so the text decides: "0" (U+0030), then "1" (U+0031), then 一
    // (U+4E00).
    QTest::newRow("the same number in other spellings keeps an order by text")
        << QStringList{u"第一章"_qs, u"第01章"_qs, u"第1章"_qs}
        << QStringList{u"第01章"_qs, u"第1章"_qs, u"第一章"_qs};
    QTest::newRow("numerals followed by a unit, without 第")
        << QStringList{u"十回"_qs, u"三回"_qs} << QStringList{u"三回"_qs, u"十回"_qs};
    QTest::newRow("numerals inside words stay characters")
        << QStringList{u"一见钟情"_qs, u"十分"_qs, u"三人行"_qs}
        << QStringList{u"一见钟情"_qs, u"三人行"_qs, u"十分"_qs};
    // The first number that differs decides, so volume 10 comes last although its chapter is 1.
    QTest::newRow("volume and chapter") << QStringList{u"卷2 第1章"_qs, u"卷10 第1章"_qs, u"卷2 第10章"_qs, u"卷2 第9章"_qs}
                                        << QStringList{u"卷2 第1章"_qs, u"卷2 第9章"_qs, u"卷2 第10章"_qs, u"卷10 第1章"_qs};
    // The two long numbers both exceed 64 bits. Held at the largest value they would tie, and by
    // text the one starting with "1" would wrongly come first.
    QTest::newRow("numbers before words, long numbers by value")
        << QStringList{u"序章"_qs, u"99999999999999999999"_qs, u"100000000000000000000"_qs, u"7"_qs}
        << QStringList{u"7"_qs, u"99999999999999999999"_qs, u"100000000000000000000"_qs, u"序章"_qs};
}

void TestNaturalOrder::order()
{
    QFETCH(QStringList, shuffled);
    QFETCH(QStringList, sorted);
    QStringList got = shuffled;
    std::sort(got.begin(), got.end(), [](const QString &a, const QString &b) { return natural::less(a, b); });
    QCOMPARE(got, sorted);
    // Sorting the reversed result must give the same list. std::sort is not stable, so names that
    // differ only in spelling must not compare as equal.
    std::reverse(got.begin(), got.end());
    std::sort(got.begin(), got.end(), [](const QString &a, const QString &b) { return natural::less(a, b); });
    QCOMPARE(got, sorted);
}

QTEST_GUILESS_MAIN(TestNaturalOrder)
#include "tst_naturalorder.moc"
