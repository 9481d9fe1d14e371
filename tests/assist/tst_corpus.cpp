/*
 * Holds several ways of listing the lines that contain a key to one result: a scan of the buffer,
 * the same scan helped by an index, and a file-by-file lookup that writes to a file descriptor.
 * Tables give fixed cases, while random texts are checked against a slow walk, the shared line
 * filter or the plain scan. The corpus tests write files into a temporary run folder, load a
 * category and compare the joined buffer byte for byte. Matches must start at whole characters of
 * multi-byte text, so many cases place a key's bytes across two characters.
 */
#include "assist/corpus.h"
#include "assist/corpusgrep.h"
#include "assist/corpusindex.h"

#include "common/gbktext.h"
#include "testrundir.h"

#include "gbkliteral.h"

#include <QTemporaryFile>
#include <QTest>

#include <random>

using namespace wensi;
using namespace wensi::assist;
using wensi::test::g;
using wensi::test::TestRunDir;

// Qt Test calls the private slots in the order declared. A slot with a partner named with _data
// runs once for each row of it, and QFETCH must use the column names and types declared there.
class TestCorpus : public QObject
{
    Q_OBJECT
private slots:
    void lineFilter_data();
    void lineFilter();
    void scanAgreesWithAWalkOnRandomTexts();
    void stepsGiveTheWholeResult_data();
    void stepsGiveTheWholeResult();
    void key_data();
    void key();
    void loadingACategory();
    void sameCategoryTwiceAndAFileByHand();
    void filesCutAtTheirFirstZeroByte();
    void missingThings();
    void indexAgreesWithTheScan_data();
    void indexAgreesWithTheScan();
    void indexAgreesOnRandomTexts();
    void indexOfAnotherTextIsNotUsed();
    void indexBuildCanBeCancelled();
    void grepOfACategoryListsWhatTheBufferLists_data();
    void grepOfACategoryListsWhatTheBufferLists();
};

namespace {

// Every line at once, as views, through the index or the scan.
Gbk listed(const Gbk &source, const Gbk &key, std::shared_ptr<const CorpusIndex> index, bool *usedIndex = nullptr)
{
    LineScan scan(source, key, std::move(index));
    if (usedIndex)
        *usedIndex = scan.usesIndex();
    Gbk out;
    // At most two lines are taken per call, so the scan has to keep its place between calls; a
    // longer listing also tests resuming, with the index and without.
    while (!scan.atEnd())
        scan.next(out, 2);
    return out;
}

// The line filter as the rule says it, slowly: each line walked unit by
// unit, listed when the key's bytes start at a unit and end before the
// line's end.
Gbk walked(const Gbk &source, const Gbk &key)
{
    Gbk out;
    // Without this, an empty key would compare equal at the first unit of each line that has
    // content, and those lines would be listed.
    if (key.isEmpty())
        return out;
    for (qsizetype start = 0; start < source.size();) {
        const qsizetype feed = source.indexOf('\n', start);
        // The end lies behind the line feed or at the end of the text, so it is always greater
        // than start and the loop advances.
        const qsizetype end = feed < 0 ? source.size() : feed + 1;
        qsizetype contentEnd = feed < 0 ? end : feed;
        // Only a carriage return directly before the line feed belongs to the line end. One
        // elsewhere, or at the end of a text without a feed, stays content that a key may match.
        if (feed >= 0 && contentEnd > start && source[contentEnd - 1] == '\r')
            --contentEnd;
        // Stepping by whole units is what rejects false matches. In 蛋担 (B5 B0 B5 A3) the walk
        // stops at 0 and 2, so the bytes B0 B5 at offset 1 are never compared.
        for (qsizetype at = start; at < contentEnd; at += unitLength(source, at)) {
            // The length is tested first because sliced() requires a range inside the text; the
            // same test keeps a match from reaching into the line end.
            if (at + key.size() <= contentEnd && QByteArrayView(source).sliced(at, key.size()) == key) {
                // The line is copied with its own line end, and the break lists it once however
                // often the key occurs in it.
                out += source.mid(start, end - start);
                break;
            }
        }
        start = end;
    }
    return out;
}

} // namespace

void TestCorpus::lineFilter_data()
{
    QTest::addColumn<Gbk>("source");
    QTest::addColumn<Gbk>("key");
    QTest::addColumn<Gbk>("listed");
    const Gbk sky = g(u"天空");
    // The sources start with a line break because the corpus buffer puts one before each file's
    // text.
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
    // Each listed line keeps the end it had in the source, here a bare line feed, although the
    // first line of the text ends in a carriage return and a line feed.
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

// The byte search looks at a key's first two bytes and its last, many
// places at a time; over texts full of GBK traps, long enough for the wide
// steps, it lists what the walk lists, for keys of one byte to many
// characters, picked anywhere in the text (inside characters too).
void TestCorpus::scanAgreesWithAWalkOnRandomTexts()
{
    // Some pieces are deliberately incomplete: a lone FE can pair with the first byte of the next
    // piece, and 81 30 twice in a row has the form of one four-byte character. Character borders
    // therefore depend on what was drawn before.
    const QList<Gbk> pieces = {g(u"蛋"), g(u"担"), g(u"暗"), g(u"乗"), QByteArray("\\"), QByteArray("\r\n"),
                               QByteArray("\n"), g(u"天"), g(u"春风"), QByteArray("a"), QByteArray("\r"),
                               QByteArray("\x81\x30"), QByteArray("\xfe"), g(u"\U00020000"), g(u"丂@")};
    // The fixed seed gives the same texts on each run with the same standard library, so a failing
    // round can be repeated.
    std::mt19937 engine(23);
    const auto between = [&engine](int a, int b) { return std::uniform_int_distribution<int>(a, b)(engine); };
    for (int round = 0; round < 400; ++round) {
        Gbk source;
        const int length = between(0, 300);
        for (int i = 0; i < length; ++i)
            source += pieces.at(between(0, int(pieces.size()) - 1));
        QList<Gbk> keys = {g(u"暗"), g(u"春风天"), g(u"担暗蛋"), g(u"天暗") + "a", "a" + g(u"天") + "a"};
        // An empty source is skipped because the range from 0 to -1 is not valid for the
        // distribution.
        for (int k = 0; k < 12 && !source.isEmpty(); ++k) {
            const int from = between(0, int(source.size()) - 1);
            // The cut is by bytes, so a key may begin or end inside a character; near the end of
            // the text mid() returns fewer bytes than asked for.
            keys.append(source.mid(from, between(1, 12)));
        }
        for (const Gbk &key : std::as_const(keys)) {
            const Gbk expected = walked(source, key);
            const Gbk listed = LineScan(source, key).rest();
            if (listed != expected)
                qWarning("key %s in %s", key.toHex(' ').constData(), source.toHex(' ').constData());
            // Comparing hex text keeps a failure report legible when the bytes form no valid
            // characters.
            QCOMPARE(listed.toHex(' '), expected.toHex(' '));
        }
    }
}

void TestCorpus::stepsGiveTheWholeResult_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("one line at a time") << 1;
    QTest::newRow("three lines at a time") << 3;
    // A text has at most 200 pieces and so far fewer lines than this step; the limit never cuts a
    // call short.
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
            // A step may list no line before the end is reached, but then it must not have
            // appended anything either.
            QVERIFY(lines > 0 || got.size() == before);
        }
        QCOMPARE(got, expected);
        // The views of the same lines, nothing copied, join to the same.
        LineScan viewed(source, key);
        // The views point into the text held by this scan, so it has to outlive them; it stays in
        // scope until they are joined.
        QList<QByteArrayView> views;
        while (!viewed.atEnd())
            viewed.next(views, step);
        Gbk joined;
        for (QByteArrayView line : views) {
            // Both ends of the view are checked against the scan's own source, since a view of
            // copied bytes could still join to the right text.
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
    // The length counts two bytes for each character, taken from the end: length 1 takes the last
    // two bytes, which are the second byte of 空 and the letter a. In the first row length 2 takes
    // four bytes, 天空.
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
    // b is written before a, so the expected order a, b comes from the names and not from the
    // order of creation.
    QVERIFY(dir.put(g(u"\\db\\caiji\\山水\\b.txt"), g(u"二")));
    QVERIFY(dir.put(g(u"\\db\\caiji\\山水\\a.txt"), g(u"一\r\n一二")));
    // The ending is matched case-sensitively, so this file is neither listed nor read into the
    // buffer.
    QVERIFY(dir.put(g(u"\\db\\caiji\\山水\\notes.TXT"), g(u"不读")));
    QVERIFY(dir.makeFolder(g(u"\\db\\caiji\\人物")));
    Corpus corpus(dir.runDir());
    QCOMPARE(corpus.categories(), (QList<Gbk>{g(u"人物"), g(u"山水")}));
    QCOMPARE(corpus.buffer(), Gbk());
    QCOMPARE(corpus.loadCategory(g(u"山水")), (QList<Gbk>{"a", "b"}));
    // Each file adds a line break and then its text: a gives the first two lines, b the third, and
    // nothing follows the last file.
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
    // Loading the active category again returns the names now on disk, b among them, but leaves
    // the buffer as it was.
    QCOMPARE(corpus.loadCategory(g(u"山水")), (QList<Gbk>{"a", "b"}));
    QCOMPARE(corpus.buffer(), g(u"\r\n天空"));
    corpus.appendFile(g(u"山水"), "a");
    // Appending does not look for duplicates; the break added before the second copy also becomes
    // the line end of the first.
    QCOMPARE(corpus.buffer(), g(u"\r\n天空\r\n天空"));
    QCOMPARE(LineScan(corpus.buffer(), g(u"天空")).rest(), g(u"天空\r\n天空"));
}

void TestCorpus::filesCutAtTheirFirstZeroByte()
{
    TestRunDir dir;
    // "天空" in UTF-16: its second byte is already zero.
    QVERIFY(dir.put(g(u"\\db\\caiji\\c\\u16.txt"), QByteArray("\xff\xfe\x29\x59\x7a\x7a", 6)));
    // The explicit length is needed because a QByteArray made from a plain literal would end at
    // the zero byte.
    QVERIFY(dir.put(g(u"\\db\\caiji\\c\\z.txt"), QByteArray("ab\0cd", 5)));
    Corpus corpus(dir.runDir());
    corpus.loadCategory("c");
    // The 12 bytes are a break (2), the whole first file (6), another break (2) and the ab before
    // the zero (2).
    QCOMPARE(corpus.buffer(), QByteArray("\r\n\xff\xfe\x29\x59\x7a\x7a\r\nab", 12));
    QCOMPARE(corpusText(QByteArray("\0x", 2)), QByteArray());
}

void TestCorpus::missingThings()
{
    TestRunDir dir;
    Corpus corpus(dir.runDir());
    QCOMPARE(corpus.categories(), QList<Gbk>());
    // A category without a folder is no error: the list and the buffer are simply empty.
    QCOMPARE(corpus.loadCategory("none"), QList<Gbk>());
    QCOMPARE(corpus.buffer(), Gbk());
    // A file that cannot be read still adds its line break.
    corpus.appendFile("none", "gone");
    QCOMPARE(corpus.buffer(), QByteArray("\r\n"));
}

void TestCorpus::indexAgreesWithTheScan_data()
{
    QTest::addColumn<Gbk>("source");
    QTest::addColumn<Gbk>("key");
    QTest::addColumn<Gbk>("expected");
    // Tells whether the scan should really go through the index, since a silent fall back to the
    // plain scan would give the same lines.
    QTest::addColumn<bool>("indexed");
    const Gbk text = g(u"\r\n海天空阔\r\n蛋担\r\n暗处\r\n乗\r\na\\b\r\n天\r\n空\r\n一天空\n末行天空");
    QTest::newRow("one character, duplicates kept") << text << g(u"天") << g(u"海天空阔\r\n天\r\n一天空\n末行天空") << true;
    QTest::newRow("two characters") << text << g(u"天空") << g(u"海天空阔\r\n一天空\n末行天空") << true;
    // 暗 is B0 B5; 蛋担 is B5 B0 B5 A3: its bytes straddle the two characters.
    QTest::newRow("trail-byte trap: 暗 inside 蛋担") << text << g(u"暗") << g(u"暗处\r\n") << true;
    QTest::newRow("trail-byte trap: backslash inside 乗") << text << QByteArray("\\") << QByteArray("a\\b\r\n") << true;
    QTest::newRow("key at the buffer's end") << text << g(u"末行天空") << g(u"末行天空") << true;
    QTest::newRow("empty key") << text << Gbk() << Gbk() << false;
    QTest::newRow("a key no line holds") << text << g(u"月") << Gbk() << true;
    QTest::newRow("a key reaching into a line end") << text << g(u"天\r\n") << Gbk() << true;
    // In 海天空阔 these bytes do occur in sequence, but they start at the second byte of 空, which is
    // no unit start.
    QTest::newRow("a key that is half a character first") << text << (g(u"空").right(1) + g(u"阔")) << Gbk() << true;
    // A lone high byte at the key's end may be the lead of a character in
    // the text: the index goes by the units before it.
    QTest::newRow("a lone lead byte at the key's end") << text << (g(u"一") + g(u"天").left(1)) << g(u"一天空\n") << true;
    // The key holds no whole unit to look up, so the plain scan answers; it accepts the byte
    // because it starts the unit 天 in four lines.
    QTest::newRow("a lone lead byte alone: the scan")
        << text << g(u"天").left(1) << g(u"海天空阔\r\n天\r\n一天空\n末行天空") << false;
    // The two characters differ only in their last byte in GB18030, so a comparison of fewer than
    // four bytes would list both lines.
    QTest::newRow("four-byte characters") << g(u"\r\n\U00020000x\r\n\U00020001x\r\n")
                                          << g(u"\U00020001") << g(u"\U00020001x\r\n") << true;
    QTest::newRow("ASCII and a lone carriage return")
        << QByteArray("\r\nab\rc\r\nabc\r\n") << QByteArray("b\r") << QByteArray("ab\rc\r\n") << true;
}

// The index finds the same lines as the scan, in the same order.
void TestCorpus::indexAgreesWithTheScan()
{
    QFETCH(Gbk, source);
    QFETCH(Gbk, key);
    QFETCH(Gbk, expected);
    QFETCH(bool, indexed);
    // The scan is held to the table first, so that a later mismatch points to the index.
    QCOMPARE(LineScan(source, key).rest(), expected);
    const auto index = CorpusIndex::build(source);
    QVERIFY(index);
    bool used = false;
    QCOMPARE(listed(source, key, index, &used), expected);
    QCOMPARE(used, indexed);
    QVERIFY(index->memoryBytes() > 0);
}

void TestCorpus::indexAgreesOnRandomTexts()
{
    const QList<Gbk> pieces = {g(u"蛋"), g(u"担"), g(u"暗"), g(u"乗"), QByteArray("\\"), QByteArray("\r\n"),
                               QByteArray("\n"), g(u"天"), QByteArray("a"), QByteArray("\r"), QByteArray("\x81\x30"),
                               QByteArray("\xfe"), g(u"\U00020000")};
    const QList<Gbk> keys = {g(u"暗"), QByteArray("\\"), g(u"天暗"), QByteArray("a"), g(u"担暗"), "a" + g(u"暗"),
                             g(u"乗") + "a", QByteArray("\xb5"), QByteArray("a\x81\x30"), g(u"\U00020000"),
                             QByteArray("\xfe") + g(u"天"), QByteArray("a\r")};
    std::mt19937 engine(11);
    const auto between = [&engine](int a, int b) { return std::uniform_int_distribution<int>(a, b)(engine); };
    for (int round = 0; round < 300; ++round) {
        Gbk source;
        const int length = between(0, 200);
        for (int i = 0; i < length; ++i)
            source += pieces.at(between(0, int(pieces.size()) - 1));
        // One index serves all keys of the round. Whether it was used is not checked here, only
        // that the lines agree with the plain scan.
        const auto index = CorpusIndex::build(source);
        for (const Gbk &key : keys)
            QCOMPARE(listed(source, key, index), LineScan(source, key).rest());
    }
}

void TestCorpus::indexOfAnotherTextIsNotUsed()
{
    const Gbk first = g(u"\r\n天空\r\n");
    Gbk second = first;
    // The copy shares its bytes with first until it is detached, and first must stay unchanged for
    // the index built from it.
    second.detach();
    // Replacing the first byte of 天 keeps the length but shifts the pairing: its second byte now
    // pairs with the first of 空. The key 空 started a unit at byte 4 in first and no longer does in
    // second.
    second[2] = 'x';
    const auto index = CorpusIndex::build(first);
    QVERIFY(index->isOf(first));
    QVERIFY(!index->isOf(second));
    bool used = true;
    QCOMPARE(listed(second, g(u"空"), index, &used), LineScan(second, g(u"空")).rest());
    QVERIFY(!used);
}

void TestCorpus::indexBuildCanBeCancelled()
{
    Gbk text;
    // Each round adds 12 bytes, which makes 2,400,000 in all.
    for (int i = 0; i < 200000; ++i)
        text += g(u"天空一二三\r\n");
    std::atomic<bool> cancel{true};
    std::atomic<int> progress{0};
    // The flag is set before the build starts, so the outcome does not depend on timing; a
    // cancelled build returns no index.
    QVERIFY(!CorpusIndex::build(text, &cancel, &progress));
    cancel = false;
    QVERIFY(CorpusIndex::build(text, &cancel, &progress));
    QCOMPARE(progress.load(), CorpusIndex::kProgressEnd);
}

void TestCorpus::grepOfACategoryListsWhatTheBufferLists_data()
{
    QTest::addColumn<QList<Gbk>>("files");
    QTest::addColumn<Gbk>("key");
    // The line 天二 has no end in its own file, but in the buffer the break before the next text
    // ends it, so the lookup has to write that break too.
    QTest::newRow("a last line without a line end takes the next file's break")
        << QList<Gbk>{g(u"天一\r\n天二"), g(u"天三")} << g(u"天");
    // The buffer holds 天一 followed by two carriage returns and a line feed; the first return is
    // content and only the second belongs to the line end.
    QTest::newRow("a file ending in a carriage return") << QList<Gbk>{g(u"天一\r"), g(u"天二\n")} << g(u"天");
    QTest::newRow("files cut at their first zero byte")
        << QList<Gbk>{QByteArray("a\r\nab\0ab\r\n", 10), QByteArray("\0ab", 3), QByteArray("ab")} << QByteArray("b");
    QTest::newRow("empty files") << QList<Gbk>{Gbk(), g(u"天"), Gbk()} << g(u"天");
    QTest::newRow("whole characters") << QList<Gbk>{g(u"蛋担\r\n暗处")} << g(u"暗");
    QTest::newRow("a file without any line end") << QList<Gbk>{g(u"天天天"), g(u"地天")} << g(u"天");
    // The first line has its only match in its last two bytes, after 299,999 others, and must be
    // written whole. The line of 600,000 b's holds no match and must be left out.
    QTest::newRow("lines longer than the piece read at a time")
        << QList<Gbk>{QByteArray(300000, 'a') + "b\r\n" + QByteArray(600000, 'b') + "\r\nab", QByteArray("b")}
        << QByteArray("ab");
}

// The command-line lookup maps the files one by one; it must list what the
// buffer of the loaded category lists.
void TestCorpus::grepOfACategoryListsWhatTheBufferLists()
{
    QFETCH(QList<Gbk>, files);
    QFETCH(Gbk, key);
    TestRunDir dir;
    // The files are named 0, 1, 2 after their place in the list, so the order by name is the order
    // of the row.
    for (qsizetype i = 0; i < files.size(); ++i)
        QVERIFY(dir.put(g(u"\\db\\caiji\\c\\") + QByteArray::number(i) + ".txt", files.at(i)));
    // A folder where a file would be adds a line break only.
    QVERIFY(dir.makeFolder(g(u"\\db\\caiji\\c\\0a.txt")));
    Corpus corpus(dir.runDir());
    corpus.loadCategory("c");
    QTemporaryFile out;
    QVERIFY(out.open());
    QVERIFY(grepCategory(corpus, "c", key, int(out.handle())));
    // The lookup writes through the bare descriptor, so the position is set back to the start
    // before the output is read.
    out.seek(0);
    QCOMPARE(out.readAll(), LineScan(corpus.buffer(), key).rest());
}

// This main creates no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
