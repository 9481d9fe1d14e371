#include "assist/corpus.h"

#include "common/gbktext.h"
#include "testrundir.h"

#include "gbkliteral.h"

#include <QTest>

#include <random>

using namespace wensi;
using namespace wensi::assist;
using wensi::test::g;
using wensi::test::TestRunDir;

class TestCorpus : public QObject
{
    Q_OBJECT
private slots:
    void lineFilter_data();
    void lineFilter();
    void stepsGiveTheWholeResult_data();
    void stepsGiveTheWholeResult();
    void key_data();
    void key();
    void loadingACategory();
    void sameCategoryTwiceAndAFileByHand();
    void filesCutAtTheirFirstZeroByte();
    void missingThings();
};

void TestCorpus::lineFilter_data()
{
    QTest::addColumn<Gbk>("source");
    QTest::addColumn<Gbk>("key");
    QTest::addColumn<Gbk>("listed");
    const Gbk sky = g(u"天空");
    QTest::newRow("duplicates kept, buffer order") << g(u"\r\n海天空阔\r\n无关\r\n天空\r\n") << sky
                                                   << g(u"海天空阔\r\n天空\r\n");
    QTest::newRow("a line with only part of the key is not listed") << g(u"\r\n天\r\n空\r\n天 空\r\n") << sky << Gbk();
    QTest::newRow("the empty first line never matches") << g(u"\r\n\r\n天空") << sky << sky;
    QTest::newRow("last line without a line end") << g(u"\r\n说\r\n天空下") << sky << g(u"天空下");
    QTest::newRow("whole characters: 暗 is not inside 蛋担") << g(u"\r\n蛋担\r\n暗处\r\n") << g(u"暗") << g(u"暗处\r\n");
    QTest::newRow("whole characters: the trail byte of 乗 is no backslash")
        << g(u"\r\n乗\r\na\\b\r\n") << QByteArray("\\") << QByteArray("a\\b\r\n");
    QTest::newRow("case-sensitive") << QByteArray("\r\nABC\r\nabc\r\n") << QByteArray("bc") << QByteArray("abc\r\n");
    QTest::newRow("a key that reaches into a line end finds nothing")
        << g(u"\r\n天\r\n空\r\n") << g(u"天\r\n") << Gbk();
    QTest::newRow("lines of a file written with line feeds only")
        << g(u"\r\n一天空\n二\n三天空\n") << sky << g(u"一天空\n三天空\n");
    QTest::newRow("an empty key lists nothing") << g(u"\r\n天空\r\n") << Gbk() << Gbk();
    QTest::newRow("an empty buffer lists nothing") << Gbk() << sky << Gbk();
}

void TestCorpus::lineFilter()
{
    QFETCH(Gbk, source);
    QFETCH(Gbk, key);
    QFETCH(Gbk, listed);
    QCOMPARE(LineScan(source, key).rest(), listed);
}

void TestCorpus::stepsGiveTheWholeResult_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("one line at a time") << 1;
    QTest::newRow("three lines at a time") << 3;
    QTest::newRow("all at once") << 1000000;
}

// Random texts of awkward characters: taken in steps of any size, the scan
// lists exactly what the shared whole-character line filter lists.
void TestCorpus::stepsGiveTheWholeResult()
{
    QFETCH(int, step);
    const QList<Gbk> pieces = {g(u"蛋"), g(u"担"), g(u"暗"), g(u"乗"), QByteArray("\\"), QByteArray("\r\n"),
                               QByteArray("\n"), g(u"天"), QByteArray("a")};
    const QList<Gbk> keys = {g(u"暗"), QByteArray("\\"), g(u"天暗"), QByteArray("a"), g(u"担暗"), "a" + g(u"暗"),
                             g(u"乗") + "a"};
    std::mt19937 engine(7);
    const auto between = [&engine](int a, int b) { return std::uniform_int_distribution<int>(a, b)(engine); };
    for (int round = 0; round < 200; ++round) {
        Gbk source;
        const int length = between(0, 200);
        for (int i = 0; i < length; ++i)
            source += pieces.at(between(0, int(pieces.size()) - 1));
        const Gbk key = keys.at(between(0, int(keys.size()) - 1));
        Gbk expected;
        text::filterLines(source, key, expected);
        LineScan scan(source, key);
        Gbk got;
        while (!scan.atEnd()) {
            const qsizetype before = got.size();
            const qsizetype lines = scan.next(got, step);
            QVERIFY(lines <= step);
            QVERIFY(lines > 0 || got.size() == before);
        }
        QCOMPARE(got, expected);
        // The views of the same lines, nothing copied, join to the same.
        LineScan viewed(source, key);
        QList<QByteArrayView> views;
        while (!viewed.atEnd())
            viewed.next(views, step);
        Gbk joined;
        for (QByteArrayView line : views) {
            QVERIFY(line.data() >= viewed.source().constData()
                    && line.data() + line.size() <= viewed.source().constData() + viewed.source().size());
            joined += line;
        }
        QCOMPARE(joined, expected);
    }
}

void TestCorpus::key_data()
{
    QTest::addColumn<Gbk>("preceding");
    QTest::addColumn<int>("length");
    QTest::addColumn<Gbk>("key");
    QTest::newRow("two characters") << g(u"今天的天空") << 2 << g(u"天空");
    QTest::newRow("shorter text: all of it") << g(u"天空") << 5 << g(u"天空");
    QTest::newRow("a single-byte tail takes half a character") << g(u"天空a") << 1 << (g(u"空").right(1) + "a");
    QTest::newRow("length 0 gives an empty key") << g(u"天空") << 0 << Gbk();
    QTest::newRow("caret at 0") << Gbk() << 3 << Gbk();
}

void TestCorpus::key()
{
    QFETCH(Gbk, preceding);
    QFETCH(int, length);
    QFETCH(Gbk, key);
    QCOMPARE(collectionKey(preceding, length), key);
}

void TestCorpus::loadingACategory()
{
    TestRunDir dir;
    QVERIFY(dir.put(g(u"\\db\\caiji\\山水\\b.txt"), g(u"二")));
    QVERIFY(dir.put(g(u"\\db\\caiji\\山水\\a.txt"), g(u"一\r\n一二")));
    QVERIFY(dir.put(g(u"\\db\\caiji\\山水\\notes.TXT"), g(u"不读")));
    QVERIFY(dir.makeFolder(g(u"\\db\\caiji\\人物")));
    Corpus corpus(dir.runDir());
    QCOMPARE(corpus.categories(), (QList<Gbk>{g(u"人物"), g(u"山水")}));
    QCOMPARE(corpus.buffer(), Gbk());
    QCOMPARE(corpus.loadCategory(g(u"山水")), (QList<Gbk>{"a", "b"}));
    QCOMPARE(corpus.buffer(), g(u"\r\n一\r\n一二\r\n二"));
    QCOMPARE(corpus.activeCategory(), g(u"山水"));
    // Another category replaces the buffer.
    QCOMPARE(corpus.loadCategory(g(u"人物")), QList<Gbk>());
    QCOMPARE(corpus.buffer(), Gbk());
    QCOMPARE(corpus.activeCategory(), g(u"人物"));
}

void TestCorpus::sameCategoryTwiceAndAFileByHand()
{
    TestRunDir dir;
    QVERIFY(dir.put(g(u"\\db\\caiji\\山水\\a.txt"), g(u"天空")));
    Corpus corpus(dir.runDir());
    corpus.loadCategory(g(u"山水"));
    // A file added since reaches the buffer only by hand or by a reload.
    QVERIFY(dir.put(g(u"\\db\\caiji\\山水\\b.txt"), g(u"新")));
    QCOMPARE(corpus.loadCategory(g(u"山水")), (QList<Gbk>{"a", "b"}));
    QCOMPARE(corpus.buffer(), g(u"\r\n天空"));
    corpus.appendFile(g(u"山水"), "a");
    QCOMPARE(corpus.buffer(), g(u"\r\n天空\r\n天空"));
    QCOMPARE(LineScan(corpus.buffer(), g(u"天空")).rest(), g(u"天空\r\n天空"));
}

void TestCorpus::filesCutAtTheirFirstZeroByte()
{
    TestRunDir dir;
    // "天空" in UTF-16: its second byte is already zero.
    QVERIFY(dir.put(g(u"\\db\\caiji\\c\\u16.txt"), QByteArray("\xff\xfe\x29\x59\x7a\x7a", 6)));
    QVERIFY(dir.put(g(u"\\db\\caiji\\c\\z.txt"), QByteArray("ab\0cd", 5)));
    Corpus corpus(dir.runDir());
    corpus.loadCategory("c");
    QCOMPARE(corpus.buffer(), QByteArray("\r\n\xff\xfe\x29\x59\x7a\x7a\r\nab", 12));
    QCOMPARE(corpusText(QByteArray("\0x", 2)), QByteArray());
}

void TestCorpus::missingThings()
{
    TestRunDir dir;
    Corpus corpus(dir.runDir());
    QCOMPARE(corpus.categories(), QList<Gbk>());
    QCOMPARE(corpus.loadCategory("none"), QList<Gbk>());
    QCOMPARE(corpus.buffer(), Gbk());
    // A file that cannot be read still adds its line break.
    corpus.appendFile("none", "gone");
    QCOMPARE(corpus.buffer(), QByteArray("\r\n"));
}

QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
