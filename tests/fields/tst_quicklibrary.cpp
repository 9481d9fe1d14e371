/*
 * Tests the replacement libraries, which are text files in \tihuan named by a reference in
 * brackets, such as [x].h. libraryLines splits such a file, drawLine picks one of its lines at
 * random, and libraryPath decides whether a reference may be turned into a path. saveLibrary takes
 * the name without brackets, while reading, listing and drawing use the reference. Each file test
 * has its own TestRunDir, and the random generator is seeded before each test.
 */
#include "fields/quicklibrary.h"

#include "common/random.h"
#include "testrundir.h"

#include "gbkliteral.h"

#include <QTest>

#include <map>

using namespace wensi;
using namespace wensi::fields;
using wensi::test::TestRunDir;

namespace {
using test::g;
} // namespace

class TestQuickLibrary : public QObject
{
    Q_OBJECT
private slots:
    void init() { Random::instance().seed(11); }
    void lines_data();
    void lines();
    void drawIsUniform();
    void drawFromMissingOrEmptyLibrary_data();
    void drawFromMissingOrEmptyLibrary();
    void referencesStayInTheFolder_data();
    void referencesStayInTheFolder();
    void saveAndList();
    void bareName_data();
    void bareName();
    void codeFieldCaptions();
};

void TestQuickLibrary::lines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::newRow("two lines each with a break") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"};
    // A break ends a line, so the one after "b" in the first row adds nothing, but two breaks in a
    // row leave an empty line that can be drawn.
    QTest::newRow("empty line between, no final break") << QByteArray("a\r\n\r\nb") << QList<QByteArray>{"a", "", "b"};
    QTest::newRow("empty file has no lines") << QByteArray() << QList<QByteArray>{};
    QTest::newRow("a lone line feed is no break") << QByteArray("a\nb") << QList<QByteArray>{"a\nb"};
}

void TestQuickLibrary::lines()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(libraryLines(text), lines);
}

void TestQuickLibrary::drawIsUniform()
{
    TestRunDir dir;
    QVERIFY(dir.put("\\tihuan\\[x].h", g(u"甲\r\n乙\r\n丙\r\n")));
    std::map<QByteArray, int> seen;
    // Each of the three lines should come up about 1000 times in 3000 draws, with a standard
    // deviation of about 26. The tolerance of 120 is more than four times that, and the seed set
    // in init makes the counts repeatable.
    for (int i = 0; i < 3000; ++i) {
        const Draw d = drawLine(dir.runDir(), "[x]");
        QVERIFY(d.ok);
        QCOMPARE(d.libraryText, g(u"甲\r\n乙\r\n丙\r\n"));
        ++seen[d.line];
    }
    // The map holds just the lines that were drawn, so a line that never came up would show here
    // and not in the loop below.
    QCOMPARE(seen.size(), size_t(3));
    for (const auto &[line, count] : seen)
        QVERIFY(qAbs(count - 1000) < 120);
}

void TestQuickLibrary::drawFromMissingOrEmptyLibrary_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << false;
    QTest::newRow("empty") << true;
}

void TestQuickLibrary::drawFromMissingOrEmptyLibrary()
{
    QFETCH(bool, exists);
    TestRunDir dir;
    if (exists)
        QVERIFY(dir.put("\\tihuan\\[e].h", ""));
    // A file without lines is treated like one that does not exist: ok is false and the line is
    // empty. The caller has to test ok, since an empty line may also be drawn with success.
    const Draw d = drawLine(dir.runDir(), "[e]");
    QVERIFY(!d.ok);
    QCOMPARE(d.line, QByteArray());
    QCOMPARE(drawErrorText("[e]"),
             QStringLiteral("指定替换库文件出错！\r\n\r\n1.指定替换内容为空，请检查替换内容。\r\n\r\n2.字段组替换内容|"
                            "后面的[ ]内容填写错误！\r\n\r\n以上出错信息来自：[e]"));
}

void TestQuickLibrary::referencesStayInTheFolder_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("plain") << QByteArray("[a]") << true;
    QTest::newRow("Chinese") << g(u"[天气]") << true;
    QTest::newRow("gbk: trail byte 0x5C is no separator") << g(u"[乗]") << true;
    QTest::newRow("slash") << QByteArray("[../../x]") << false;
    QTest::newRow("backslash") << QByteArray("[..\\x]") << false;
    // The reference holds no separator, but it is refused all the same.
    QTest::newRow("dot dot") << QByteArray("..") << false;
}

void TestQuickLibrary::referencesStayInTheFolder()
{
    QFETCH(QByteArray, reference);
    QFETCH(bool, allowed);
    QCOMPARE(libraryPath(reference).has_value(), allowed);
    TestRunDir dir;
    QVERIFY(dir.put("\\x].h", "leaked\r\n"));
    QVERIFY(dir.makeFolder("\\tihuan\\[..\\.."));
    // drawLine has to apply the same rule as libraryPath. Allowed references are not drawn here,
    // because the test creates no libraries for them.
    if (!allowed)
        QVERIFY(!drawLine(dir.runDir(), reference).ok);
}

void TestQuickLibrary::saveAndList()
{
    TestRunDir dir;
    QVERIFY(saveLibrary(dir.runDir(), g(u"天气"), "a\r\nb"));
    QCOMPARE(dir.get("\\tihuan\\" + g(u"[天气]") + ".h"), QByteArray("a\r\nb"));
    // Saving under an existing name replaces the content; the list below still has one entry.
    QVERIFY(saveLibrary(dir.runDir(), g(u"天气"), "c"));
    QCOMPARE(readLibrary(dir.runDir(), g(u"[天气]")), QByteArray("c"));
    QCOMPARE(listLibraries(dir.runDir()), QList<Gbk>{g(u"[天气]")});
    // The name is refused with a return of false, and no new entry shows up in the list.
    QVERIFY(!saveLibrary(dir.runDir(), "../x", "bad"));
    QCOMPARE(listLibraries(dir.runDir()).size(), 1);
}

void TestQuickLibrary::bareName_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("reference") << QByteArray("[ab]") << QByteArray("ab");
    QTest::newRow("Chinese reference") << g(u"[天气]") << g(u"天气");
    // The first and last characters are removed whatever they are; brackets are not required. 天
    // goes as a whole two-byte character, so 下 remains undamaged.
    QTest::newRow("no half character") << g(u"天下a") << g(u"下");
    // A single character is first and last at once, and nothing is left of it.
    QTest::newRow("one character") << QByteArray("x") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestQuickLibrary::bareName()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, name);
    QCOMPARE(fields::bareName(entry), name);
}

void TestQuickLibrary::codeFieldCaptions()
{
    // The second caption is a complete code rule: its left side is the first caption, and its
    // right side refers to the library [ab].
    QCOMPARE(fields::codeFieldCaptions("ab"), (QList<Gbk>{g(u"【ab】"), g(u"【ab】|[ab]")}));
}

QTEST_GUILESS_MAIN(TestQuickLibrary)
#include "tst_quicklibrary.moc"
