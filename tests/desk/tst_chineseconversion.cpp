// Simplified and traditional conversion through OpenCC on GBK text.

#include "desk/chineseconversion.h"

#include "common/gbk.h"

#include "gbkliteral.h"

#include <QTemporaryDir>
#include <QTest>

using namespace wensi;
using namespace wensi::desk;
using test::g;

class TestChineseConversion : public QObject
{
    Q_OBJECT
private slots:
    void profiles_data();
    void profiles();
    void bytesSurvive_data();
    void bytesSurvive();
    void longTextInPieces();
    void missingProfile();
};

void TestChineseConversion::profiles_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("converted");
    // 台 stays in Hong Kong usage, 裡 and 著 are Taiwan's, 裏 and 着 those of
    // the plain traditional profile.
    QTest::newRow("s2t") << QStringLiteral("s2t") << QStringLiteral("后发台里着为") << QStringLiteral("後發臺裏着爲");
    QTest::newRow("s2tw") << QStringLiteral("s2tw") << QStringLiteral("后发台里着为") << QStringLiteral("後發臺裡著為");
    QTest::newRow("s2hk") << QStringLiteral("s2hk") << QStringLiteral("后发台里着为") << QStringLiteral("後發台裏着為");
    QTest::newRow("t2s") << QStringLiteral("t2s") << QStringLiteral("後發臺裏爲") << QStringLiteral("后发台里为");
    QTest::newRow("tw2s") << QStringLiteral("tw2s") << QStringLiteral("後發臺裡著為") << QStringLiteral("后发台里着为");
    QTest::newRow("hk2s") << QStringLiteral("hk2s") << QStringLiteral("後發台裏着為") << QStringLiteral("后发台里着为");
}

void TestChineseConversion::profiles()
{
    QFETCH(QString, profile);
    QFETCH(QString, text);
    QFETCH(QString, converted);
    const std::optional<Profile> p = profileNamed(profile);
    QVERIFY(p);
    const Converter converter(*p);
    QVERIFY2(converter.isValid(), qPrintable(converter.error()));
    const std::optional<Gbk> result = converter.convert(encode(text));
    QVERIFY(result);
    QCOMPARE(decode(*result), converted);
}

void TestChineseConversion::bytesSurvive_data()
{
    QTest::addColumn<Gbk>("text");
    QTest::addColumn<Gbk>("converted");
    QTest::newRow("stray bytes around a converted character")
        << Gbk("\x80") + g(u"后") + Gbk("\xFF\x81") << Gbk("\x80") + g(u"後") + Gbk("\xFF\x81");
    QTest::newRow("four-byte characters") << g(u"😀发𠀀") << g(u"😀發𠀀");
    QTest::newRow("a zero byte in the middle") << Gbk("a\0", 2) + g(u"后") << Gbk("a\0", 2) + g(u"後");
    QTest::newRow("trail bytes \\ and letters, line ends") << g(u"乗丄\r\n担\n") << g(u"乗丄\r\n擔\n");
    QTest::newRow("empty") << Gbk() << Gbk();

}

void TestChineseConversion::bytesSurvive()
{
    QFETCH(Gbk, text);
    QFETCH(Gbk, converted);
    const Converter converter(Profile::S2T);
    QVERIFY(converter.isValid());
    QCOMPARE(converter.convert(text).value_or("failed"), converted);
    // And back: nothing the codec escapes is lost either way.
    const Converter back(Profile::T2S);
    QCOMPARE(back.convert(converted).value_or("failed"), text);
}

void TestChineseConversion::longTextInPieces()
{
    // A long text goes to the library in pieces of whole lines, with a step
    // between two pieces; each line converts as it does alone.
    const Converter converter(Profile::S2TW);
    const Gbk line = g(u"他回来后发了一条消息，里面着重说了台风。\r\n");
    const Gbk converted = converter.convert(line).value_or(Gbk());
    QCOMPARE(converted, g(u"他回來後發了一條消息，裡面著重說了颱風。\r\n"));
    int steps = 0;
    const Gbk text = line.repeated(20000);
    QCOMPARE(converter.convert(text, [&] { ++steps; }).value_or(Gbk()), converted.repeated(20000));
    QVERIFY(steps >= 2);
}

void TestChineseConversion::missingProfile()
{
    QTemporaryDir empty;
    Converter converter(Profile::S2TW, empty.path());
    QVERIFY(!converter.isValid());
    QVERIFY(!converter.error().isEmpty());
    QVERIFY(!converter.convert(g(u"后")));
    // A moved converter keeps its handle; the one it was moved from has none.
    Converter loaded(Profile::S2T);
    converter = std::move(loaded);
    QVERIFY(converter.isValid());
    QCOMPARE(converter.convert(g(u"后")).value_or(Gbk()), g(u"後"));
}

QTEST_GUILESS_MAIN(TestChineseConversion)
#include "tst_chineseconversion.moc"
