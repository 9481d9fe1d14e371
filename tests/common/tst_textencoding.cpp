// Chapters in UTF-8 and UTF-16: which files are taken for them, and that a
// file read in any encoding is written back byte for byte.
#include "common/textencoding.h"

#include "gbkliteral.h"
#include "unicodeliteral.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

using namespace wensi;
using encoding::Encoding;
using encoding::Kind;
using test::g;
using test::utf16;
using test::utf16be;
using test::utf16le;
using test::utf8;

Q_DECLARE_METATYPE(wensi::encoding::Encoding)

namespace {

const Encoding kGbk{Kind::Gbk, false};
const Encoding kUtf8{Kind::Utf8, false};
const Encoding kUtf8Bom{Kind::Utf8, true};
const Encoding kUtf16Le{Kind::Utf16Le, true};
const Encoding kUtf16Be{Kind::Utf16Be, true};
const Encoding kPlainUtf16Le{Kind::Utf16Le, false};
const Encoding kPlainUtf16Be{Kind::Utf16Be, false};

} // namespace

namespace QTest {
template<>
char *toString(const Encoding &e)
{
    return qstrdup(encoding::name(e).toUtf8().constData());
}
} // namespace QTest

class TestTextEncoding : public QObject
{
    Q_OBJECT
private slots:
    void detection_data();
    void detection();
    void readAndWriteBack_data();
    void readAndWriteBack();
    void editedTextIsWrittenInTheFilesEncoding_data();
    void editedTextIsWrittenInTheFilesEncoding();
    void everyCharacterConverts();
    void anyBytesAreWrittenBackAsTheyCame();
};

void TestTextEncoding::detection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("expected");

    QTest::newRow("empty") << QByteArray() << kGbk;
    QTest::newRow("pure ASCII") << QByteArray("Chapter 1\r\nThe end.\r\n") << kGbk;
    QTest::newRow("GBK chapter") << g(u"第一章\r\n天下无双，乗风破浪。") << kGbk;
    // GBK whose bytes happen to be valid UTF-8 ("é®", "ĮȻ"): every
    // character is a GB2312 one, so the file stays GBK.
    QTest::newRow("GBK that is valid UTF-8: 茅庐") << g(u"茅庐") << kGbk;
    QTest::newRow("GBK that is valid UTF-8: 漠然 among ASCII") << g(u"He said 漠然 twice\n") << kGbk;
    QTest::newRow("GBK 联通: an overlong form is no UTF-8") << g(u"联通") << kGbk;
    QTest::newRow("GBK with a stray byte and trail byte 0x5C") << QByteArray("\xcc\xec\xff\x81\x5c") << kGbk;

    QTest::newRow("UTF-8 你好, GBK would pair it into 浣犲ソ") << utf8(u"你好") << kUtf8;
    QTest::newRow("UTF-8 one character, GBK would leave a byte over") << utf8(u"天") << kUtf8;
    QTest::newRow("UTF-8 chapter with punctuation") << utf8(u"第一章\r\n他说：“走吧。”\r\n") << kUtf8;
    QTest::newRow("UTF-8 emoji") << utf8(u"好😀") << kUtf8;
    QTest::newRow("UTF-8 with BOM") << test::kUtf8Bom + utf8(u"第一章") << kUtf8Bom;
    QTest::newRow("UTF-8 with BOM, ASCII only") << test::kUtf8Bom + "abc" << kUtf8Bom;
    // The price of preferring GBK: two characters whose UTF-8 bytes pair
    // into GB2312 characters are not told apart from GBK.
    QTest::newRow("short UTF-8 that reads as GB2312 stays GBK") << utf8(u"氨岸") << kGbk;
    QTest::newRow("overlong UTF-8 is no UTF-8") << QByteArray("a\xC0\xAF") << kGbk;
    QTest::newRow("UTF-8 of a surrogate is no UTF-8") << QByteArray("\xED\xA0\x80\xE4\xBD\xA0") << kGbk;
    QTest::newRow("UTF-8 past U+10FFFF is no UTF-8") << QByteArray("\xF4\x90\x80\x80\xE4\xBD\xA0") << kGbk;
    QTest::newRow("UTF-8 cut inside its last character") << utf8(u"你好").chopped(1) << kGbk;

    QTest::newRow("UTF-16LE with BOM") << test::kUtf16LeBom + utf16le(u"天下\r\n") << kUtf16Le;
    QTest::newRow("UTF-16BE with BOM") << test::kUtf16BeBom + utf16be(u"天下\r\n") << kUtf16Be;
    QTest::newRow("UTF-16LE without BOM") << utf16le(u"Chapter 1: 天下\r\n") << kPlainUtf16Le;
    QTest::newRow("UTF-16BE without BOM") << utf16be(u"Chapter 1: 天下\r\n") << kPlainUtf16Be;
    // Without zero bytes nothing says UTF-16: it is not guessed.
    QTest::newRow("UTF-16LE without BOM and without ASCII") << utf16le(u"天下无双") << kGbk;
    QTest::newRow("zero bytes on both sides") << QByteArray("a\0\0b", 4) << kGbk;
    QTest::newRow("zero bytes on one side but control characters") << QByteArray("a\0\x01\0", 4) << kGbk;
    QTest::newRow("zero bytes, odd byte count") << QByteArray("a\0b", 3) << kGbk;
}

void TestTextEncoding::detection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, expected);
    QCOMPARE(encoding::detect(bytes), expected);
}

void TestTextEncoding::readAndWriteBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("expected");
    QTest::addColumn<QByteArray>("text"); // the program's GBK bytes

    QTest::newRow("GBK keeps its bytes") << QByteArray("\xcc\xec\xff\r\n\x81\x5c") << kGbk << QByteArray("\xcc\xec\xff\r\n\x81\x5c");
    QTest::newRow("GBK that is valid UTF-8") << g(u"茅庐") << kGbk << g(u"茅庐");
    QTest::newRow("UTF-8") << utf8(u"天下\n无双") << kUtf8 << g(u"天下\n无双");
    QTest::newRow("UTF-8 with BOM") << test::kUtf8Bom + utf8(u"天下\r\n") << kUtf8Bom << g(u"天下\r\n");
    QTest::newRow("UTF-8 BOM alone") << test::kUtf8Bom << kUtf8Bom << QByteArray();
    QTest::newRow("UTF-8 BOM, then a second one in the text") << test::kUtf8Bom + test::kUtf8Bom + "a" << kUtf8Bom << encode(QChar(0xFEFF) + QStringLiteral("a"));
    QTest::newRow("UTF-8 emoji and a character outside GBK") << utf8(u"😀鿏") << kUtf8 << g(u"😀鿏");
    QTest::newRow("UTF-16LE with BOM, emoji as a surrogate pair") << test::kUtf16LeBom + utf16le(u"好😀\r\n") << kUtf16Le
                                                                 << QByteArray("\xba\xc3\x94\x39\xfc\x36\r\n");
    QTest::newRow("UTF-16BE with BOM") << test::kUtf16BeBom + utf16be(u"天下\r\n") << kUtf16Be << g(u"天下\r\n");
    QTest::newRow("UTF-16BE BOM alone") << test::kUtf16BeBom << kUtf16Be << QByteArray();
    QTest::newRow("UTF-16LE without BOM") << utf16le(u"a天\n") << kPlainUtf16Le << g(u"a天\n");

    // Whatever does not convert stays GBK, every byte as it was.
    const QByteArray invalidAfterBom = test::kUtf8Bom + "\xcc\xec";
    QTest::newRow("UTF-8 BOM, then GBK") << invalidAfterBom << kGbk << invalidAfterBom;
    const QByteArray oddUtf16 = test::kUtf16LeBom + utf16le(u"天") + "x";
    QTest::newRow("UTF-16LE BOM, odd byte count") << oddUtf16 << kGbk << oddUtf16;
    const QByteArray lonelySurrogate = test::kUtf16LeBom + utf16le(u"a") + QByteArray("\x3d\xd8", 2) + utf16le(u"b");
    QTest::newRow("UTF-16LE BOM, unpaired surrogate") << lonelySurrogate << kGbk << lonelySurrogate;
    const QByteArray lowFirst = test::kUtf16BeBom + QByteArray("\xdc\x00\xd8\x3d", 4);
    QTest::newRow("UTF-16BE BOM, surrogates in the wrong order") << lowFirst << kGbk << lowFirst;
    // U+F0084 is how the program keeps a stray byte 84 in memory: it would
    // come back here, but a character typed after it would join the byte.
    const QByteArray escape = QByteArray("a\xF3\xB0\x82\x84\n");
    QTest::newRow("UTF-8 holding the escape of a stray byte") << escape << kGbk << escape;
    const QByteArray nulls = QByteArray("\0\0\0\0", 4);
    QTest::newRow("zero bytes only") << nulls << kGbk << nulls;
}

void TestTextEncoding::readAndWriteBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, expected);
    QFETCH(QByteArray, text);
    const encoding::Text read = encoding::readText(bytes);
    QCOMPARE(read.encoding, expected);
    QCOMPARE(read.text, text);
    QCOMPARE(encoding::writeText(read.text, read.encoding), bytes);
}

void TestTextEncoding::editedTextIsWrittenInTheFilesEncoding_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("written");
    const char16_t *text = u"乗😀\r\n";
    QTest::newRow("GBK") << kGbk << g(text);
    QTest::newRow("UTF-8") << kUtf8 << utf8(text);
    QTest::newRow("UTF-8 with BOM") << kUtf8Bom << test::kUtf8Bom + utf8(text);
    QTest::newRow("UTF-16LE with BOM") << kUtf16Le << test::kUtf16LeBom + utf16le(text);
    QTest::newRow("UTF-16BE with BOM") << kUtf16Be << test::kUtf16BeBom + utf16be(text);
    QTest::newRow("UTF-16BE without BOM") << kPlainUtf16Be << utf16be(text);
}

void TestTextEncoding::editedTextIsWrittenInTheFilesEncoding()
{
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, written);
    QCOMPARE(encoding::writeText(g(u"乗😀\r\n"), encoding), written);
}

void TestTextEncoding::everyCharacterConverts()
{
    // A file falls back to GBK when a single character of it would not come
    // back: no character an author can write may do that.
    std::vector<char32_t> characters;
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        const bool byteEscape = c >= 0xF0080 && c <= 0xF00FF;
        if (!surrogate && !byteEscape)
            characters.push_back(c);
    }
    const QString all = QString::fromUcs4(characters.data(), qsizetype(characters.size()));
    // UTF-16 differs from UTF-8 only in its own steps, which the tables
    // above cover; the codec's side is the same.
    const encoding::Text read = encoding::readText(all.toUtf8());
    QCOMPARE(read.encoding, kUtf8);
    QVERIFY(decode(read.text) == all);
}

void TestTextEncoding::anyBytesAreWrittenBackAsTheyCame()
{
    // Random files made of the pieces that steer the detection: marks, zero
    // bytes, UTF-8 and UTF-16 of Chinese and of surrogates, GBK, line ends.
    const QList<QByteArray> pieces{
        test::kUtf8Bom, test::kUtf16LeBom, test::kUtf16BeBom, QByteArray(1, '\0'), QByteArray("a"), QByteArray("\r\n"),
        utf8(u"天"), utf8(u"😀"), utf16le(u"天"), utf16be(u"😀"), QByteArray("\x3d\xd8"), g(u"茅"), g(u"乗"),
        QByteArray("\xff"), QByteArray("\xF3\xB0\x82\x84"), QByteArray("\xc0\xaf"), QByteArray("\xed\xa0\x80"),
    };
    QRandomGenerator random(14);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const int count = random.bounded(1, 9);
        for (int i = 0; i < count; ++i)
            bytes += pieces.at(random.bounded(int(pieces.size())));
        const encoding::Text read = encoding::readText(bytes);
        if (encoding::writeText(read.text, read.encoding) != bytes)
            QFAIL(qPrintable(QStringLiteral("not written back: ") + QString::fromLatin1(bytes.toHex(' '))));
        if (read.encoding.kind == Kind::Gbk)
            QCOMPARE(read.text, bytes);
    }
}

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
