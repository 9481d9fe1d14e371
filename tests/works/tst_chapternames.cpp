// The name of the next chapter and the creation of its file.

#include "works/chapternames.h"

#include "common/gbk.h"

#include "testrundir.h"

#include <QFile>
#include <QTest>

using namespace wensi;
using namespace wensi::works;

namespace {

// The functions under test take captions as GBK bytes, while the literals here are UTF-16.
Gbk g(const QString &s)
{
    return encode(s);
}

} // namespace

// The tables run each case under its own name, so a failure names the spelling that broke. Names
// are checked first from a whole list, then as single numerals, then one by one, and last comes
// the creation of the file.
class TestChapterNames : public QObject
{
    Q_OBJECT
private slots:
    void nextName_data();
    void nextName();
    void numerals_data();
    void numerals();
    void followingName();
    void newFileKeepsWhatIsThere();
};

void TestChapterNames::nextName_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("next");
    // The lambda gives the braces a type. A bare brace list could not be streamed into a test row.
    const auto row = [](const char *name, QStringList captions, const QString &next) {
        QTest::newRow(name) << captions << next;
    };
    row("arabic", {QStringLiteral("第11章"), QStringLiteral("第12章")}, QStringLiteral("第13章"));
    row("chinese, the title dropped", {QStringLiteral("第十二章 风起青萍")}, QStringLiteral("第十三章"));
    row("chinese across a ten", {QStringLiteral("第十九章")}, QStringLiteral("第二十章"));
    // The carry runs through two places: 99 becomes 100, which is written with the hundred sign
    // and no zero.
    row("chinese across a hundred", {QStringLiteral("第九十九回")}, QStringLiteral("第一百回"));
    // The width is kept as long as the number fits: 009 becomes 010, not 10.
    row("zero padding kept", {QStringLiteral("第009节")}, QStringLiteral("第010节"));
    row("full-width digits", {QStringLiteral("第９章")}, QStringLiteral("第１０章"));
    row("the highest, whatever the order", {QStringLiteral("第10章"), QStringLiteral("第9章"), QStringLiteral("序")},
        QStringLiteral("第11章"));
    // Only the number between 第 and 章 counts. The numeral in the prefix stays as it is, 3 becomes
    // 4, and the title behind the chapter mark is dropped.
    row("a prefix before the number stays", {QStringLiteral("卷一 第3章 夜")}, QStringLiteral("卷一 第4章"));
    row("a plain trailing number", {QStringLiteral("a"), QStringLiteral("chapter 07")}, QStringLiteral("chapter 08"));
    row("nothing numbered", {QStringLiteral("楔子")}, QStringLiteral("第1章"));
    row("no chapters", {}, QStringLiteral("第1章"));
}

// The result is decoded before it is compared, so a failure prints readable text.
void TestChapterNames::nextName()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, next);
    QList<Gbk> list;
    for (const QString &c : captions)
        list.append(g(c));
    QCOMPARE(decode(nextChapterName(list)), next);
}

// Each pair is used in both directions, so only the standard spelling of a number belongs here.
// Other accepted spellings are checked in followingName.
void TestChapterNames::numerals_data()
{
    QTest::addColumn<QString>("numeral");
    QTest::addColumn<int>("number");
    QTest::newRow("one") << QStringLiteral("一") << 1;
    QTest::newRow("ten") << QStringLiteral("十") << 10;
    QTest::newRow("twelve") << QStringLiteral("十二") << 12;
    QTest::newRow("twenty") << QStringLiteral("二十") << 20;
    // A skipped place is written as one zero sign: 105 has none for the tens. The row for 10001
    // has a single sign for three empty places.
    QTest::newRow("a hundred and five") << QStringLiteral("一百零五") << 105;
    QTest::newRow("a hundred and ten") << QStringLiteral("一百一十") << 110;
    QTest::newRow("a thousand and ten") << QStringLiteral("一千零一十") << 1010;
    QTest::newRow("ten thousand and one") << QStringLiteral("一万零一") << 10001;
    QTest::newRow("twelve thousand") << QStringLiteral("一万二千") << 12000;
}

void TestChapterNames::numerals()
{
    QFETCH(QString, numeral);
    QFETCH(int, number);
    QCOMPARE(chineseNumber(numeral), std::optional<int>(number));
    QCOMPARE(chineseNumeral(number), numeral);
}

void TestChapterNames::followingName()
{
    // The qualifier is needed: inside this member function the plain name would find the test
    // method and not the function under test.
    QCOMPARE(works::followingName(g(QStringLiteral("第3章"))), std::optional<Gbk>(g(QStringLiteral("第4章"))));
    QCOMPARE(works::followingName(g(QStringLiteral("x9"))), std::optional<Gbk>(g(QStringLiteral("x10"))));
    // Without a number there is no following name. The fallback to chapter 1 belongs to
    // nextChapterName, not to this function.
    QCOMPARE(works::followingName(g(QStringLiteral("楔子"))), std::nullopt);
    // Numerals as authors also write them.
    QCOMPARE(chineseNumber(QStringLiteral("两千")), std::optional<int>(2000));
    // Digits without place signs are read one after the other, so one and two give 12 and not 3.
    QCOMPARE(chineseNumber(QStringLiteral("一二")), std::optional<int>(12));
    // A foreign character makes the whole numeral invalid. The valid start, which would give 10,
    // is not returned.
    QCOMPARE(chineseNumber(QStringLiteral("十甲")), std::nullopt);
}

// Creation must never empty something that is there. The three outcomes are kept apart, so a
// caller can try another name after Exists and give up after Failed.
void TestChapterNames::newFileKeepsWhatIsThere()
{
    test::TestRunDir dir;
    QVERIFY(dir.put("\\a.txt", "kept"));
    QCOMPARE(createEmptyFile(dir.path("\\a.txt")), NewFile::Exists);
    QCOMPARE(dir.get("\\a.txt"), QByteArray("kept"));
    // A folder of that name takes the name too and counts as existing, not as a failure.
    QVERIFY(dir.makeFolder("\\b.txt"));
    QCOMPARE(createEmptyFile(dir.path("\\b.txt")), NewFile::Exists);
    // The parent folder is missing and is not made along the way.
    QCOMPARE(createEmptyFile(dir.path("\\missing\\c.txt")), NewFile::Failed);
    QCOMPARE(createEmptyFile(dir.path("\\c.txt")), NewFile::Created);
    QCOMPARE(dir.get("\\c.txt"), QByteArray());
}

QTEST_GUILESS_MAIN(TestChapterNames)
#include "tst_chapternames.moc"
