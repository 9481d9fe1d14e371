/*
 * Tests the automatic layout as plain functions from GBK bytes to GBK bytes, without an editor or
 * a window. A text may first go through the separator pass, which breaks after a chosen mark, and
 * then through the line pass, which drops blank lines and sets indent and breaks. The same options
 * also decide what pressing Enter inserts. Expected results are written with visible signs for
 * breaks and spaces, and most begin with a break because both passes put one before the first
 * line.
 */
#include "document/autolayout.h"

#include <QTest>

using namespace wensi;
using namespace wensi::document;

namespace {
// ⏎ stands for a line break and ␣ for an ASCII space.
Gbk g(const char16_t *s)
{
    // The signs are replaced while the text is still Unicode, before it is encoded. A break always
    // becomes CR LF, so no row covers a lone line feed.
    QString text = QString::fromUtf16(s);
    text.replace(u'⏎', QStringLiteral("\r\n"));
    text.replace(u'␣', u' ');
    return encode(text);
}
} // namespace

// Lets the options be a test column; the macro must stand outside any namespace.
Q_DECLARE_METATYPE(wensi::document::layout::Options)

class TestAutoLayout : public QObject
{
    Q_OBJECT
private slots:
    void countFromBox_data();
    void countFromBox();
    void separatorPass_data();
    void separatorPass();
    void layout_data();
    void layout();
    void enter_data();
    void enter();
};

void TestAutoLayout::countFromBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("count");
    QTest::newRow("whole number") << QStringLiteral("4") << 4;
    // Cut, not rounded: 2.9 gives 2. Text that is no number, an empty box and a negative value all
    // end at 0, so callers never get a count below that.
    QTest::newRow("fraction cut off") << QStringLiteral("2.9") << 2;
    QTest::newRow("not a number") << QStringLiteral("abc") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("negative") << QStringLiteral("-3") << 0;
    QTest::newRow("huge is capped") << QStringLiteral("1e12") << int(layout::kMaxCount);
}

void TestAutoLayout::countFromBox()
{
    QFETCH(QString, box);
    QFETCH(int, count);
    QCOMPARE(layout::countFromBox(box), count);
}

void TestAutoLayout::separatorPass_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("nominal: break after the separator") << g(u"甲，乙") << g(u"，") << g(u"⏎甲，⏎乙");
    QTest::newRow("nominal: none after a final separator") << g(u"甲，乙，") << g(u"，") << g(u"⏎甲，⏎乙，");
    QTest::newRow("closing: two in a row stay together") << g(u"甲，，乙") << g(u"，") << g(u"⏎甲，，⏎乙");
    // The break waits until the closing mark has passed, so ” stays with its sentence and does not
    // begin the next line.
    QTest::newRow("closing: a quotation keeps its closing mark") << g(u"他说：“走。”她笑了。") << g(u"。")
                                                                  << g(u"⏎他说：“走。”⏎她笑了。");
    // Everything after ？ up to and including 」 is closing marks, so the break comes after 」. The
    // 。。 further on is not the chosen separator and causes none.
    QTest::newRow("closing: a run of marks stays with its sentence") << g(u"真的？！……」乙。。丙") << g(u"？")
                                                                     << g(u"⏎真的？！……」⏎乙。。丙");
    QTest::newRow("closing: no line of marks alone") << g(u"甲。。乙") << g(u"。") << g(u"⏎甲。。⏎乙");
    // A separator with nothing before it gets no break of its own, as that would leave a line of
    // one mark.
    QTest::newRow("closing: a leading separator joins the next sentence") << g(u"。甲。乙") << g(u"。")
                                                                          << g(u"⏎。甲。⏎乙");
    QTest::newRow("closing: brackets and titles") << g(u"（甲。）《乙。》丙") << g(u"。")
                                                  << g(u"⏎（甲。）⏎《乙。》⏎丙");
    QTest::newRow("nominal: no separator in the text") << g(u"甲乙") << g(u"，") << g(u"⏎甲乙");
    // The marker O排版O in the text is turned into the separator after the breaking is done, so this
    // 甲，乙 stays on one line.
    QTest::newRow("marker: one in the text becomes the separator") << g(u"甲O排版O乙") << g(u"，") << g(u"⏎甲，乙");
    QTest::newRow("marker: a separator inside the marker") << g(u"甲O乙") << QByteArray("O") << g(u"⏎甲O⏎乙");
    // 蛋担 is b5 b0 b5 a3 and 暗 is b0 b5: the bytes match across the two characters, and a plain
    // byte search would break inside 蛋.
    QTest::newRow("gbk: no separator from a second byte") << g(u"蛋担") << g(u"暗") << g(u"⏎蛋担");
    // An empty separator returns the text as it came, even without the leading break.
    QTest::newRow("edge: empty separator leaves the text") << g(u"甲，乙") << QByteArray() << g(u"甲，乙");
    QTest::newRow("edge: empty text") << QByteArray() << g(u"，") << QByteArray();
}

void TestAutoLayout::separatorPass()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, expected);
    QCOMPARE(layout::separatorPass(text, separator), expected);
}

void TestAutoLayout::layout_data()
{
    using layout::Options;
    QTest::addColumn<Options>("options");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    const Options off;
    Options indent4;
    indent4.indentOn = true;
    indent4.indent = 4;
    Options separator;
    separator.separatorOn = true;
    separator.separator = g(u"，");
    // Starts as a copy of indent4, so changing the indent there changes these rows as well.
    Options all = indent4;
    all.breaksOn = true;
    all.breaks = 2;
    Options breaksZero;
    breaksZero.breaksOn = true;
    breaksZero.breaks = 0;
    Options indentValueOff;
    // The indent is set but not switched on, so the row using it shows that the switch decides and
    // not the number.
    indentValueOff.indent = 4;
    Options emptySeparator;
    emptySeparator.separatorOn = true;

    QTest::newRow("off: spaces and blank lines go") << off << g(u"␣␣甲⏎⏎乙") << g(u"⏎甲⏎乙");
    // The first line is kept even when empty, while later empty lines are dropped: the empty line
    // and 甲 each bring a break, hence two in front.
    QTest::newRow("off: first line empty") << off << g(u"⏎甲⏎乙") << g(u"⏎⏎甲⏎乙");
    QTest::newRow("off: full-width spaces and tabs stay") << off << g(u"　甲⏎\t乙") << g(u"⏎　甲⏎\t乙");
    QTest::newRow("off: empty text stays empty") << off << QByteArray() << QByteArray();
    // The spaces are stripped first, which leaves an empty first line; it gives one break and the
    // rest vanish.
    QTest::newRow("off: lines of blanks only") << off << g(u"␣␣⏎⏎") << g(u"⏎");
    QTest::newRow("indent: single line") << indent4 << g(u"甲") << g(u"⏎␣␣␣␣甲");
    QTest::newRow("indent: a line of spaces goes") << indent4 << g(u"甲⏎␣␣␣␣⏎乙") << g(u"⏎␣␣␣␣甲⏎␣␣␣␣乙");
    QTest::newRow("indent: value ignored when unticked") << indentValueOff << g(u"甲⏎乙") << g(u"⏎甲⏎乙");
    // The separator pass yields a break, 甲，, a break and 乙. Its leading break looks like an empty
    // first line to the line pass, which adds another, so the result starts with two.
    QTest::newRow("separator: line pass after it") << separator << g(u"甲，乙") << g(u"⏎⏎甲，⏎乙");
    QTest::newRow("separator: empty separator keeps the text") << emptySeparator << g(u"甲，乙") << g(u"⏎甲，乙");
    // The count of 2 applies between lines only; before the first line there is still a single
    // break.
    QTest::newRow("all: indent and two breaks") << all << g(u"甲⏎乙⏎⏎丙") << g(u"⏎␣␣␣␣甲⏎⏎␣␣␣␣乙⏎⏎␣␣␣␣丙");
    QTest::newRow("breaks: zero means one") << breaksZero << g(u"甲⏎乙") << g(u"⏎甲⏎乙");
}

void TestAutoLayout::layout()
{
    QFETCH(layout::Options, options);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(layout::layoutText(text, options), expected);
}

void TestAutoLayout::enter_data()
{
    QTest::addColumn<bool>("indentOn");
    QTest::addColumn<int>("indent");
    QTest::addColumn<bool>("breaksOn");
    QTest::addColumn<int>("breaks");
    QTest::addColumn<QByteArray>("inserted");
    QTest::newRow("neither ticked") << false << 4 << false << 2 << QByteArray();
    // An indent of 1 inserts nothing, whereas 2 gives two spaces.
    QTest::newRow("indent 1 alone inserts nothing") << true << 1 << false << 2 << QByteArray();
    QTest::newRow("indent 2") << true << 2 << false << 2 << g(u"␣␣");
    QTest::newRow("breaks 1") << false << 4 << true << 1 << g(u"⏎");
    QTest::newRow("both") << true << 2 << true << 2 << g(u"⏎⏎␣␣");
    // Unlike the layout, where zero breaks count as one, Enter adds nothing for zero.
    QTest::newRow("breaks 0 alone") << false << 4 << true << 0 << QByteArray();
}

void TestAutoLayout::enter()
{
    QFETCH(bool, indentOn);
    QFETCH(int, indent);
    QFETCH(bool, breaksOn);
    QFETCH(int, breaks);
    QFETCH(QByteArray, inserted);
    layout::Options options;
    options.indentOn = indentOn;
    options.indent = indent;
    options.breaksOn = breaksOn;
    options.breaks = breaks;
    // The separator is switched on in each row and shows up in none of the expected insertions, so
    // Enter has to ignore it.
    options.separatorOn = true;
    options.separator = g(u"，");
    QCOMPARE(layout::enterInsertion(options), inserted);
}

QTEST_GUILESS_MAIN(TestAutoLayout)
#include "tst_autolayout.moc"
