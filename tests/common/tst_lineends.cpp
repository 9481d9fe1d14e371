// Line ends between a file and the editor's text: each file keeps its own
// bytes through a load and a save. (The round trip through a real editor is
// in tests/document/ui/tst_documentcontroller.cpp.)
#include "common/lineends.h"

#include <QRandomGenerator>
#include <QTest>

using namespace wensi;
using lineends::Style;

// QVariant carries the values of a test table, so Style has to be a known meta type before
// addColumn<Style> and QFETCH(Style, ...) compile. The macro belongs at global scope, outside any
// namespace.
Q_DECLARE_METATYPE(lineends::Style)

namespace {

QString escaped(char32_t c)
{
    // The length of 1 is needed because a lone char32_t has no terminator. A code point above
    // U+FFFF comes back as two UTF-16 units, which is why this gives a QString and not a QChar.
    return QString::fromUcs4(&c, 1);
}

const QString kCr = escaped(lineends::kEscapedCr);
const QString kLf = escaped(lineends::kEscapedLf);

// What the editor does to a text put into it: every "\n" becomes a paragraph
// end, which its raw text gives back as U+2029.
QString asEditorHoldsIt(QString text)
{
    // The text is taken by value, so the change is made to a copy and the caller's string stays as
    // it was. Escaped line ends pass through unchanged.
    return text.replace(u'\n', QChar::ParagraphSeparator);
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data only fills the table for the slot
// of the same name, which then runs once per row.
class TestLineEnds : public QObject
{
    Q_OBJECT
private slots:
    void styleIsTheMostFrequentLineEnd_data();
    void styleIsTheMostFrequentLineEnd();
    void editorTextKeepsOtherLineEndsAsCharacters_data();
    void editorTextKeepsOtherLineEndsAsCharacters();
    void everyShortMixOfLineEndsRoundTrips();
    void randomTextsRoundTrip();
    void charactersTheEditorWouldBreakAtRoundTrip_data();
    void charactersTheEditorWouldBreakAtRoundTrip();
    void savedParagraphsTakeTheStyle_data();
    void savedParagraphsTakeTheStyle();
    void savedInUnicodeAsThroughGbk_data();
    void savedInUnicodeAsThroughGbk();
};

void TestLineEnds::styleIsTheMostFrequentLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Style>("style");
    QTest::newRow("nominal: CRLF") << QByteArray("a\r\nb\r\n") << Style::CrLf;
    QTest::newRow("nominal: LF") << QByteArray("a\nb\n") << Style::Lf;
    QTest::newRow("nominal: lone CR") << QByteArray("a\rb\r") << Style::Cr;
    // With nothing to count the answer falls back to CRLF, so a new or one-line file gets CRLF for
    // the paragraphs added later.
    QTest::newRow("edge: no line end") << QByteArray("abc") << Style::CrLf;
    QTest::newRow("edge: empty") << QByteArray() << Style::CrLf;
    // The first CR stands alone and the second belongs to the CRLF, so it is one against one and
    // CRLF wins.
    QTest::newRow("tie: CR and CRLF of CR CR LF") << QByteArray("a\r\r\nb") << Style::CrLf;
    // LF and CR tie at one each. The answer is CRLF although the text has none.
    QTest::newRow("tie: LF and CR") << QByteArray("a\nb\rc") << Style::CrLf;
    QTest::newRow("mixed: two LF beat one CRLF") << QByteArray("a\nb\r\nc\nd") << Style::Lf;
    // Two CRLF against one LF. If the LF inside a CRLF counted too, LF would have three and win.
    QTest::newRow("mixed: LF of a CRLF is no lone LF") << QByteArray("a\r\nb\r\nc\nd") << Style::CrLf;
    // Two LF and two CR against one CRLF: a tie at the top gives CRLF even when CRLF itself is the
    // rarest.
    QTest::newRow("mixed: LF CR is two lone ends") << QByteArray("a\n\rb\n\rc\r\nd") << Style::CrLf;
}

void TestLineEnds::styleIsTheMostFrequentLineEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Style, style);
    QCOMPARE(lineends::detect(bytes), style);
}

void TestLineEnds::editorTextKeepsOtherLineEndsAsCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("editor");
    QTest::newRow("CRLF file") << QByteArray("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("LF file") << QByteArray("a\nb") << QStringLiteral("a\nb");
    QTest::newRow("CR file") << QByteArray("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("CR CR LF: one CR stays a character") << QByteArray("a\r\r\nb") << QStringLiteral("a") + kCr + QStringLiteral("\nb");
    QTest::newRow("LF among CRLF") << QByteArray("a\r\nb\nc\r\nd") << QStringLiteral("a\nb") + kLf + QStringLiteral("c\nd");
    QTest::newRow("CRLF among LF") << QByteArray("a\nb\r\nc\nd") << QStringLiteral("a\nb") + kCr + QStringLiteral("\nc\nd");
    // In CR style the CR of a CRLF is already a line end, so only its LF is left over and becomes
    // a character after the "\n". In LF style, the row above, it is the CR that is left over,
    // before the "\n".
    QTest::newRow("CRLF among CR") << QByteArray("a\rb\r\nc\rd") << QStringLiteral("a\nb\n") + kLf + QStringLiteral("c\nd");
    QTest::newRow("trailing line ends") << QByteArray("a\n\n") << QStringLiteral("a\n\n");
}

void TestLineEnds::editorTextKeepsOtherLineEndsAsCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, editor);
    const Style style = lineends::detect(bytes);
    QCOMPARE(lineends::toEditor(bytes, style), editor);
    // The saved bytes must equal the file's own, including the line ends that differ from its
    // style.
    QCOMPARE(lineends::fromEditor(asEditorHoldsIt(editor), style), bytes);
}

void TestLineEnds::everyShortMixOfLineEndsRoundTrips()
{
    // Every text of up to six units drawn from CR, LF, "x" and a Chinese
    // character, read in each style and in the one it detects.
    const QList<QByteArray> units = {"\r", "\n", "x", "\xcc\xec"};
    // The empty text is the seed, so it is checked as well.
    QList<QByteArray> texts = {QByteArray()};
    QList<QByteArray> level = texts;
    // Each pass puts one more unit on the texts of the pass before, so level holds 4, 16, 64 and
    // at last 4096 texts.
    for (int length = 1; length <= 6; ++length) {
        QList<QByteArray> longer;
        for (const QByteArray &text : std::as_const(level)) {
            for (const QByteArray &unit : units)
                longer.append(text + unit);
        }
        texts += longer;
        // Only the newest texts are lengthened next. Lengthening the whole of texts would add the
        // shorter ones again.
        level = longer;
    }
    int checked = 0;
    for (const QByteArray &text : std::as_const(texts)) {
        for (const Style style : {Style::CrLf, Style::Lf, Style::Cr, lineends::detect(text)}) {
            const QByteArray back = lineends::fromEditor(asEditorHoldsIt(lineends::toEditor(text, style)), style);
            // The message shows bytes in hex, since a CR or LF printed as it is could not be told
            // apart in the output.
            if (back != text)
                QFAIL(qPrintable(QStringLiteral("%1 in style %2 came back as %3")
                                     .arg(QString::fromLatin1(text.toHex(' ')))
                                     .arg(int(style))
                                     .arg(QString::fromLatin1(back.toHex(' ')))));
            ++checked;
        }
    }
    // There are 1 + 4 + 16 + 64 + 256 + 1024 + 4096 = 5461 texts, read four times each, so 21844
    // checks. The bound of 16384 fails the test if the loops above stop building the longest
    // texts.
    QVERIFY(checked > 4 * 4096);
}

void TestLineEnds::randomTextsRoundTrip()
{
    // The fixed seed gives the same 2000 texts in each run, so a failure can be repeated.
    QRandomGenerator random(9);
    for (int round = 0; round < 2000; ++round) {
        QByteArray text;
        // The upper bound is exclusive: 0 to 63 steps. A CRLF step adds two bytes, so a text can
        // be longer than its number of steps.
        const int length = random.bounded(0, 64);
        for (int i = 0; i < length; ++i) {
            switch (random.bounded(6)) {
            case 0: text += '\r'; break;
            case 1: text += '\n'; break;
            case 2: text += "\r\n"; break;
            // Half of the steps land here and add any byte at all, so lead bytes without a trail
            // byte and other broken GBK must survive the round trip too.
            default: text += char(random.bounded(256)); break;
            }
        }
        const Style style = lineends::detect(text);
        QCOMPARE(lineends::fromEditor(asEditorHoldsIt(lineends::toEditor(text, style)), style), text);
    }
}

void TestLineEnds::charactersTheEditorWouldBreakAtRoundTrip_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("line separator U+2028") << QStringLiteral("\u2028");
    QTest::newRow("paragraph separator U+2029") << QStringLiteral("\u2029");
    QTest::newRow("frame mark U+FDD0") << QStringLiteral("\ufdd0");
    QTest::newRow("frame mark U+FDD1") << QStringLiteral("\ufdd1");
    QTest::newRow("the escape of CR itself") << kCr;
    QTest::newRow("the escape of LF itself") << kLf;
}

void TestLineEnds::charactersTheEditorWouldBreakAtRoundTrip()
{
    // GB18030 gives each of them four bytes; a file that holds those bytes
    // must get them back, not a line end or a CR byte.
    QFETCH(QString, character);
    const QByteArray bytes = "a" + encode(character) + "b\r\nc";
    // 1 + 4 + 1 + 2 + 1 bytes. Another size would mean that encode() did not give the character
    // four bytes, and the checks below would test something else.
    QCOMPARE(bytes.size(), 9);
    const QString editor = lineends::toEditor(bytes, Style::CrLf);
    // Only the CRLF may become a line end. A second "\n" would mean that the character had been
    // taken for one.
    QCOMPARE(editor.count(u'\n'), 1);
    // The character must not reach the editor as itself: U+2028 and U+2029 would break the line
    // there, and a plain escape would be saved as a single CR or LF byte.
    QVERIFY(!editor.contains(character));
    QCOMPARE(lineends::fromEditor(asEditorHoldsIt(editor), Style::CrLf), bytes);
}

void TestLineEnds::savedParagraphsTakeTheStyle_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<Style>("style");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("paragraphs, CRLF") << QStringLiteral("a\u2029b\u2029") << Style::CrLf << QByteArray("a\r\nb\r\n");
    QTest::newRow("paragraphs, LF") << QStringLiteral("a\u2029b") << Style::Lf << QByteArray("a\nb");
    QTest::newRow("paragraphs, CR") << QStringLiteral("a\u2029b") << Style::Cr << QByteArray("a\rb");
    QTest::newRow("line break (Shift+Enter) is a line end") << QStringLiteral("a\u2028b") << Style::Lf << QByteArray("a\nb");
    // Unescaped "\n", "\r\n" and "\r" are one line end each, so three of them give three CRLF. The
    // pair must not turn into two.
    QTest::newRow("plain text of another box") << QStringLiteral("a\nb\r\nc\rd") << Style::CrLf << QByteArray("a\r\nb\r\nc\r\nd");
    // An escape stands for its byte and not for a line end. In CR style a paragraph end would give
    // 0D, while these two give 0D 0A.
    QTest::newRow("escapes are bytes in any style") << kCr + kLf << Style::Cr << QByteArray("\r\n");
    QTest::newRow("non-breaking space kept") << QStringLiteral("a\u00a0b") << Style::CrLf << encode(QStringLiteral("a\u00a0b"));
    // 乗 is 81 5C in GBK. The trail byte equals a backslash and must be written as it is, directly
    // before the line end.
    QTest::newRow("trail byte 0x5C") << QStringLiteral("乗\u2029") << Style::CrLf << QByteArray("\x81\x5c\r\n");
    // The emoji takes four bytes in GB18030, and the escape after it must still give the single
    // byte 0D.
    QTest::newRow("emoji next to an escape") << QStringLiteral("😀") + kCr << Style::CrLf << QByteArray("\x94\x39\xfc\x36\r");
}

void TestLineEnds::savedParagraphsTakeTheStyle()
{
    QFETCH(QString, editor);
    QFETCH(Style, style);
    QFETCH(QByteArray, bytes);
    // The rows hold the editor's raw text already, so asEditorHoldsIt() is not applied here.
    QCOMPARE(lineends::fromEditor(editor, style), bytes);
}

void TestLineEnds::savedInUnicodeAsThroughGbk_data()
{
    QTest::addColumn<QString>("text");
    const auto plane15 = [](char32_t c) { return QString::fromUcs4(&c, 1); };
    // Holds the five forms of a line end side by side: U+2029, U+2028, CRLF, CR and LF.
    QTest::newRow("chinese and paragraphs") << QStringLiteral("天下\u2029无双\u2028a\r\nb\rc\n");
    QTest::newRow("escaped CR and LF") << QStringLiteral("a") + plane15(lineends::kEscapedCr) + plane15(lineends::kEscapedLf);
    QTest::newRow("outside the plane") << QStringLiteral("\U0001F600 \u00E9 \uFDD0");
    // Stand for single bytes; 81 then A1 is a character in GBK.
    QTest::newRow("byte escapes") << plane15(0xF0081) + plane15(0xF00A1) + plane15(0xF00FF);
    QTest::newRow("private character near the escapes") << plane15(0xF0001) + plane15(0xF0100);
    // The "b" keeps the high half D800 and the low half DC00 apart. Side by side they would form
    // one valid character.
    QTest::newRow("half a pair") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00);
}

void TestLineEnds::savedInUnicodeAsThroughGbk()
{
    QFETCH(QString, text);
    using encoding::Kind;
    // Three styles, four kinds and two settings of the mark make 24 comparisons for each row.
    for (const Style style : {Style::CrLf, Style::Lf, Style::Cr}) {
        for (const Kind kind : {Kind::Gbk, Kind::Utf8, Kind::Utf16Le, Kind::Utf16Be}) {
            for (const bool bom : {false, true}) {
                const encoding::Encoding e{kind, bom};
                // The expected value takes the long way: first to GBK bytes, then to the wanted
                // encoding. Saving directly must give the same bytes, so the two ways have to be
                // changed together. What the GBK bytes themselves should be is fixed by
                // savedParagraphsTakeTheStyle().
                QCOMPARE(lineends::fromEditor(text, style, e), encoding::writeText(lineends::fromEditor(text, style), e));
            }
        }
    }
}

// Starts a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLineEnds)
#include "tst_lineends.moc"
