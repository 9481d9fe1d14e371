// Simplified and traditional conversion through OpenCC on GBK text.

#include "desk/chineseconversion.h"

#include "common/gbk.h"

#include "gbkliteral.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <opencc/Config.hpp>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictEntry.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MaxMatchSegmentation.hpp>
#include <opencc/opencc.h>

#include <functional>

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
    void agreesWithTheLibrary_data();
    void agreesWithTheLibrary();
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
    // A long text converts with a step now and then; each line converts as
    // it does alone.
    const Converter converter(Profile::S2TW);
    const Gbk line = g(u"他回来后发了一条消息，里面着重说了台风。\r\n");
    const Gbk converted = converter.convert(line).value_or(Gbk());
    QCOMPARE(converted, g(u"他回來後發了一條消息，裡面著重說了颱風。\r\n"));
    int steps = 0;
    const Gbk text = line.repeated(20000);
    QCOMPARE(converter.convert(text, [&] { ++steps; }).value_or(Gbk()), converted.repeated(20000));
    QVERIFY(steps >= 2);
}

void TestChineseConversion::agreesWithTheLibrary_data()
{
    QTest::addColumn<QString>("profile");
    for (const ProfileInfo &info : desk::profiles())
        QTest::newRow(info.name) << QString::fromLatin1(info.name);
}

// The keys of every dictionary the profile uses, in the library's own order.
QStringList keysOf(const std::string &config)
{
    QStringList keys;
    const opencc::ConverterPtr converter = opencc::Config().NewFromFile(config);
    std::function<void(const opencc::DictPtr &)> collect = [&](const opencc::DictPtr &dict) {
        if (const auto group = std::dynamic_pointer_cast<opencc::DictGroup>(dict)) {
            for (const opencc::DictPtr &inner : group->GetDicts())
                collect(inner);
            return;
        }
        for (const auto &entry : *dict->GetLexicon())
            keys.append(QString::fromStdString(entry->Key()));
    };
    if (const auto segmentation = std::dynamic_pointer_cast<opencc::MaxMatchSegmentation>(converter->GetSegmentation()))
        collect(segmentation->GetDict());
    for (const opencc::ConversionPtr &conversion : converter->GetConversionChain()->GetConversions())
        collect(conversion->GetDict());
    return keys;
}

void TestChineseConversion::agreesWithTheLibrary()
{
    // Keys of the profile's dictionaries run together and cut apart at
    // random, with characters at random between: phrases overlap, nest,
    // stand at line ends and meet single characters, so each step of the
    // library's segmentation and chain shows. The result is the library's own, character for character.
    QFETCH(QString, profile);
    const std::string config = profile.toStdString() + ".json";
    const QStringList keys = keysOf(config);
    QVERIFY(keys.size() > 100);
    QRandomGenerator random(20261214);
    QString text;
    // Cut between whole characters: the program's texts hold no half of a
    // surrogate pair.
    const auto cut = [](const QString &key, qsizetype from, qsizetype count) {
        const QList<uint> points = key.toUcs4();
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()) + from, count);
    };
    for (int i = 0; i < 20000; ++i) {
        const QString &key = keys.at(random.bounded(keys.size()));
        const qsizetype points = key.toUcs4().size();
        switch (random.bounded(7)) {
        case 0: text += cut(key, 0, random.bounded(1, int(points) + 1)); break;
        case 1: {
            const int from = random.bounded(int(points));
            text += cut(key, from, points - from);
            break;
        }
        case 2: text += u'\n'; break;
        case 4:
            // Characters at random: most start no phrase, some one.
            for (int n = 0; n < 4; ++n)
                text += QChar(char16_t(0x4E00 + random.bounded(0x51A6)));
            break;
        case 3: text += u"的"; [[fallthrough]];
        default: text += key; break;
        }
    }
    text += QStringLiteral("a\U0001F600b\U00020000");

    opencc_t handle = opencc_open(config.c_str());
    QVERIFY(handle != reinterpret_cast<opencc_t>(-1));
    const QByteArray utf8 = text.toUtf8();
    char *theirs = opencc_convert_utf8(handle, utf8.constData(), size_t(utf8.size()));
    QVERIFY(theirs);
    const QString expected = QString::fromUtf8(theirs);
    opencc_convert_utf8_free(theirs);
    opencc_close(handle);

    const Converter converter(*profileNamed(profile));
    QVERIFY2(converter.isValid(), qPrintable(converter.error()));
    const QString ours = converter.convert(text).value_or(QStringLiteral("failed"));
    if (ours != expected) {
        qsizetype at = 0;
        while (at < ours.size() && at < expected.size() && ours.at(at) == expected.at(at))
            ++at;
        const auto around = [at](const QString &s) { return s.mid(qMax(0, at - 10), 30).replace(u'\n', u'/'); };
        QFAIL(qPrintable(QStringLiteral("differs at %1: ours \"%2\", the library's \"%3\"")
                             .arg(at)
                             .arg(around(ours), around(expected))));
    }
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
