#include "common/gbk.h"
#include "common/gbktext.h"

#include "gbkliteral.h"

#include <QTest>

using namespace wensi;

namespace {
using test::g;
} // namespace

class TestGbkText : public QObject
{
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void findLast_data();
    void findLast();
    void split_data();
    void split();
    void replace_data();
    void replace();
    void positions_data();
    void positions();
    void characterCount_data();
    void characterCount();
    void filterLines_data();
    void filterLines();
};

void TestGbkText::find_data()
{
    QTest::addColumn<QByteArray>("hay");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("at");
    QTest::newRow("nominal: found") << g(u"天下无双") << g(u"无") << 0 << 4;
    QTest::newRow("nominal: from after the first") << g(u"无无") << g(u"无") << 2 << 2;
    QTest::newRow("gbk: 暗 is not inside 蛋担") << g(u"蛋担") << g(u"暗") << 0 << -1;
    QTest::newRow("gbk: 暗 after 蛋担") << g(u"蛋担暗") << g(u"暗") << 0 << 4;
    QTest::newRow("gbk: backslash is not the trail of 乗") << g(u"乗") << QByteArray("\\") << 0 << -1;
    QTest::newRow("gbk: backslash after 乗") << g(u"乗\\") << QByteArray("\\") << 0 << 2;
    QTest::newRow("gbk: | as trail byte") << QByteArray("\x81\x7c|") << QByteArray("|") << 0 << 2;
    QTest::newRow("gbk: @ as trail byte") << QByteArray("\x81\x40@") << QByteArray("@") << 0 << 2;
    QTest::newRow("gbk: letter as trail byte") << QByteArray("\x81\x61" "a") << QByteArray("a") << 0 << 2;
    QTest::newRow("gbk: four-byte unit walks as one") << QByteArray("\x94\x39\xfc\x36\x39") << QByteArray("\x39") << 0 << 4;
    QTest::newRow("gbk: misaligned match in a later line") << QByteArray("x\n\xb5\xb0\xb5\xa3") << g(u"暗") << 0 << -1;
    QTest::newRow("edge: empty needle") << QByteArray("abc") << QByteArray() << 0 << -1;
    QTest::newRow("edge: nothing") << QByteArray("abc") << QByteArray("d") << 0 << -1;
}

void TestGbkText::find()
{
    QFETCH(QByteArray, hay);
    QFETCH(QByteArray, needle);
    QFETCH(int, from);
    QFETCH(int, at);
    QCOMPARE(text::find(hay, needle, from), at);
}

void TestGbkText::findLast_data()
{
    QTest::addColumn<QByteArray>("hay");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("at");
    QTest::newRow("nominal: last") << g(u"无下无") << g(u"无") << -1 << 4;
    QTest::newRow("nominal: before an end") << g(u"无下无") << g(u"无") << 4 << 0;
    QTest::newRow("gbk: misaligned skipped") << g(u"暗蛋担") << g(u"暗") << -1 << 0;
    QTest::newRow("edge: none") << g(u"蛋担") << g(u"暗") << -1 << -1;
}

void TestGbkText::findLast()
{
    QFETCH(QByteArray, hay);
    QFETCH(QByteArray, needle);
    QFETCH(int, end);
    QFETCH(int, at);
    QCOMPARE(text::findLast(hay, needle, end), at);
}

void TestGbkText::split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("sep");
    QTest::addColumn<QList<QByteArray>>("parts");
    QTest::newRow("nominal: lines") << QByteArray("a\r\nb\r\nc") << QByteArray("\r\n") << QList<QByteArray>{"a", "b", "c"};
    QTest::newRow("edge: empty text gives no parts") << QByteArray() << QByteArray("|") << QList<QByteArray>{};
    QTest::newRow("edge: two separators give an empty part") << QByteArray("a||b") << QByteArray("|") << QList<QByteArray>{"a", "", "b"};
    QTest::newRow("edge: separator at the end gives no empty part") << QByteArray("a|b|") << QByteArray("|") << QList<QByteArray>{"a", "b"};
    QTest::newRow("edge: separator at the start gives an empty part") << QByteArray("|a") << QByteArray("|") << QList<QByteArray>{"", "a"};
    QTest::newRow("edge: only a separator") << QByteArray("|") << QByteArray("|") << QList<QByteArray>{""};
    QTest::newRow("gbk: | as trail byte is no separator") << QByteArray("\x81\x7c|x") << QByteArray("|") << QList<QByteArray>{"\x81\x7c", "x"};
    QTest::newRow("nominal: fields at ::") << QByteArray("k::v::w") << QByteArray("::") << QList<QByteArray>{"k", "v", "w"};
}

void TestGbkText::split()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sep);
    QFETCH(QList<QByteArray>, parts);
    QCOMPARE(text::split(text, sep), parts);
}

void TestGbkText::replace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("all");
    QTest::newRow("nominal") << g(u"甲乙甲") << g(u"甲") << g(u"丙") << g(u"丙乙甲") << g(u"丙乙丙");
    QTest::newRow("no overlap") << QByteArray("aaa") << QByteArray("aa") << QByteArray("b") << QByteArray("ba") << QByteArray("ba");
    QTest::newRow("value holds the needle") << QByteArray("ab") << QByteArray("a") << QByteArray("aa") << QByteArray("aab") << QByteArray("aab");
    QTest::newRow("regex characters are literal") << QByteArray("a.*b") << QByteArray(".*") << QByteArray("$1") << QByteArray("a$1b") << QByteArray("a$1b");
    QTest::newRow("gbk: 暗 not replaced inside 蛋担") << g(u"蛋担暗") << g(u"暗") << QByteArray("x") << g(u"蛋担x") << g(u"蛋担x");
    QTest::newRow("edge: missing") << QByteArray("abc") << QByteArray("z") << QByteArray("y") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("edge: empty needle") << QByteArray("abc") << QByteArray() << QByteArray("y") << QByteArray("abc") << QByteArray("abc");
}

void TestGbkText::replace()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, needle);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, all);
    QCOMPARE(text::replaceFirst(text, needle, value), first);
    QCOMPARE(text::replaceAll(text, needle, value), all);
}

void TestGbkText::positions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("editorPos");
    QTest::addColumn<int>("byteOffset");
    QTest::newRow("start") << g(u"天下") << 0 << 0;
    QTest::newRow("after one hanzi") << g(u"天下") << 1 << 2;
    QTest::newRow("line end counts one") << g(u"天\r\n下") << 2 << 4;
    QTest::newRow("after the line end's next char") << g(u"天\r\n下") << 3 << 6;
    QTest::newRow("mixed") << g(u"a天b") << 2 << 3;
    QTest::newRow("emoji counts two positions") << g(u"😀a") << 2 << 4;
    QTest::newRow("past the end") << g(u"ab") << 9 << 2;
}

void TestGbkText::positions()
{
    QFETCH(QByteArray, text);
    QFETCH(int, editorPos);
    QFETCH(int, byteOffset);
    QCOMPARE(text::byteOffsetOf(text, editorPos), byteOffset);
    if (editorPos <= decode(text).size())
        QCOMPARE(text::editorPosOf(text, byteOffset), editorPos);
}

void TestGbkText::characterCount_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("hanzi count once") << g(u"天下无双") << 4;
    QTest::newRow("spaces, CR and backspace skipped") << QByteArray("a b\r\x08") << 2;
    QTest::newRow("line feed counts") << QByteArray("a\r\nb") << 3;
    QTest::newRow("mixed") << g(u"天a 下") << 3;
}

void TestGbkText::characterCount()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QCOMPARE(text::characterCount(text), count);
}

void TestGbkText::filterLines_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("lines");
    QTest::newRow("nominal") << g(u"天下\r\n无双\r\n天子") << g(u"天") << g(u"天下\r\n天子");
    QTest::newRow("key twice in a line gives it once") << g(u"天天\r\nx\r\n") << g(u"天") << g(u"天天\r\n");
    QTest::newRow("gbk: 暗 not inside 蛋担") << g(u"蛋担\r\n暗处\r\n") << g(u"暗") << g(u"暗处\r\n");
    QTest::newRow("case sensitive") << QByteArray("Ab\r\nab\r\n") << QByteArray("a") << QByteArray("ab\r\n");
    QTest::newRow("key across a line end matches nothing") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb") << QByteArray();
    QTest::newRow("no match") << QByteArray("abc") << QByteArray("z") << QByteArray();
}

void TestGbkText::filterLines()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, lines);
    QByteArray out("kept:");
    text::filterLines(source, key, out);
    QCOMPARE(out, "kept:" + lines);
}

QTEST_GUILESS_MAIN(TestGbkText)
#include "tst_gbktext.moc"
