/*
 * Checks how a document gets its label, titles and save path, and that its text reaches the disk
 * byte for byte. Names are cut and matched by their encoded bytes, not by characters, so the rows
 * mix Chinese and ASCII names. The State from initialState carries the save mode: saveTarget and
 * savedTitle both depend on it, and writeText takes a path such as saveTarget returns. The last
 * test holds fileBytes to the result of lineends::fromEditor.
 */
#include "document/document.h"

#include "testrundir.h"

#include <QFile>
#include <QTest>

using namespace wensi;
using namespace wensi::document;

class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    void nameLabelDropsTheLastFourBytes_data();
    void nameLabelDropsTheLastFourBytes();
    void droppedFilesByTheirLastThreeBytes_data();
    void droppedFilesByTheirLastThreeBytes();
    void titles();
    void saveTargetPerMode();
    void textRoundTripsByteForByte();
    void fileBytesAreThoseOfTheLineEndsConversion_data();
    void fileBytesAreThoseOfTheLineEndsConversion();
};

void TestDocument::nameLabelDropsTheLastFourBytes_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("label");
    QTest::newRow("chapter") << QStringLiteral("第一章.txt") << QStringLiteral("第一章");
    QTest::newRow("four bytes: empty") << QStringLiteral(".txt") << QString();
    QTest::newRow("two characters, four bytes: empty") << QStringLiteral("天下") << QString();
    QTest::newRow("fewer than four bytes") << QStringLiteral("a") << QString();
    QTest::newRow("five bytes") << QStringLiteral("a.txt") << QStringLiteral("a");
    // Eight bytes less four leaves two characters; the cut does not look for a dot.
    QTest::newRow("no extension: last four bytes still go") << QStringLiteral("天下无双") << QStringLiteral("天下");
    // A cut inside a character ends at the last whole one.
    QTest::newRow("cut inside a character") << QStringLiteral("天abc") << QString();
    // 0x5C is also the ASCII backslash, so code that looks for separators byte by byte would split
    // this name inside a character.
    QTest::newRow("cut after a trail byte 0x5C") << QStringLiteral("乗乗.txt") << QStringLiteral("乗乗");
    QTest::newRow("four-byte GB18030 character") << QStringLiteral("😀.txt") << QStringLiteral("😀");
}

void TestDocument::nameLabelDropsTheLastFourBytes()
{
    QFETCH(QString, fileName);
    QFETCH(QString, label);
    QCOMPARE(nameLabel(fileName), label);
}

void TestDocument::droppedFilesByTheirLastThreeBytes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("picture");
    QTest::newRow("txt") << QStringLiteral("/a/第一章.txt") << true << false;
    // Text is matched in lower case only, while pictures pass as jpg or JPG but not in mixed case.
    QTest::newRow("TXT is not text") << QStringLiteral("/a/第一章.TXT") << false << false;
    QTest::newRow("no dot needed") << QStringLiteral("/a/notetxt") << true << false;
    QTest::newRow("jpg") << QStringLiteral("/a/图.jpg") << false << true;
    QTest::newRow("JPG") << QStringLiteral("/a/图.JPG") << false << true;
    QTest::newRow("Jpg") << QStringLiteral("/a/图.Jpg") << false << false;
    QTest::newRow("png ignored") << QStringLiteral("/a/图.png") << false << false;
}

void TestDocument::droppedFilesByTheirLastThreeBytes()
{
    QFETCH(QString, path);
    QFETCH(bool, text);
    QFETCH(bool, picture);
    QCOMPARE(isDroppedText(path), text);
    QCOMPARE(isDroppedPicture(path), picture);
}

void TestDocument::titles()
{
    QCOMPARE(formTitle(), QStringLiteral("澄川文思宝_专业版"));
    QCOMPARE(titleAfterNew(), QStringLiteral(" 澄川文思宝_专业版"));
    QCOMPARE(titleAfterLoadOrSave(QStringLiteral("/w/a.txt")), QStringLiteral(" 澄川文思宝_专业版： /w/a.txt"));
    // The name starts after the last separator of either kind, here the backslash after x.
    QCOMPARE(fileName(QStringLiteral("/w/x\\第二章.txt")), QStringLiteral("第二章.txt"));
}

void TestDocument::saveTargetPerMode()
{
    test::TestRunDir dir;
    State state = initialState(dir.runDir());
    QCOMPARE(state.mode, SaveMode::File);
    QCOMPARE(state.path, dir.root() + QStringLiteral("/临时文件存储位/临时文本.txt"));
    // In File mode the works folder passed in is ignored.
    QCOMPARE(saveTarget(state, encode(QStringLiteral("/works/书\\"))), state.path);
    QCOMPARE(savedTitle(state), titleAfterLoadOrSave(state.path));

    state.mode = SaveMode::Works;
    state.name = QStringLiteral("第三章.txt");
    // In Works mode the folder and the name make the path, with the folder's closing backslash
    // turned into a slash; the title then shows the bare name.
    QCOMPARE(saveTarget(state, encode(QStringLiteral("/works/书\\"))), QStringLiteral("/works/书/第三章.txt"));
    QCOMPARE(savedTitle(state), titleAfterLoadOrSave(QStringLiteral("第三章.txt")));
    // No works folder gives an empty path, and writeText refuses that instead of writing somewhere
    // else.
    QCOMPARE(saveTarget(state, Gbk()), QString());
    QVERIFY(!writeText(QString(), QByteArray("x")));
}

void TestDocument::textRoundTripsByteForByte()
{
    test::TestRunDir dir;
    const QString path = dir.root() + QStringLiteral("/章.txt");
    // Bare "\n", "\r\n", a lone "\r", a trail byte 0x5C and a four-byte unit.
    const Gbk text = encode(QStringLiteral("天下\n乗\r\n😀\r")) + QByteArray("\xff", 1);
    // The closing 0xff begins no GB18030 character, so a pass through decoded text that drops or
    // replaces it would fail the comparison.
    QVERIFY(writeText(path, text));
    QCOMPARE(readText(path).content.value(), text);
    // A missing file gives no value rather than empty content.
    QVERIFY(!readText(dir.root() + QStringLiteral("/missing.txt")).content.has_value());
    // A target that cannot be written reports failure.
    QVERIFY(dir.makeFolder(QByteArray("/folder.txt")));
    QVERIFY(!writeText(dir.root() + QStringLiteral("/folder.txt"), text));
    QVERIFY(!writeText(dir.root() + QStringLiteral("/missing/a.txt"), text));
}

void TestDocument::fileBytesAreThoseOfTheLineEndsConversion_data()
{
    QTest::addColumn<QString>("text");
    // Builds a string from a code point, since one such as 0xF0081 does not fit in a single QChar
    // and needs a surrogate pair.
    const auto ucs4 = [](char32_t c) { return QString::fromUcs4(&c, 1); };
    const QString para(QChar::ParagraphSeparator);
    QTest::newRow("paragraphs") << QStringLiteral("天下") + para + QStringLiteral("无双") + para;
    QTest::newRow("line break, bare LF, CR LF, lone CR")
        << QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b\nc\r\nd\re");
    QTest::newRow("escaped CR and LF") << QStringLiteral("甲") + ucs4(lineends::kEscapedCr) + QStringLiteral("乙")
                                              + ucs4(lineends::kEscapedLf);
    QTest::newRow("two- and four-byte characters") << QStringLiteral("é€😀") + para + QStringLiteral("ß");
    QTest::newRow("a character standing for a byte") << QStringLiteral("天") + ucs4(0xF0081) + QStringLiteral("下");
    QTest::newRow("half a pair at the end") << QStringLiteral("天") + QChar(0xD83D);
    QTest::newRow("a low half alone") << QChar(0xDE00) + QStringLiteral("天");
    // A Qt text document marks the start and end of a frame with these two noncharacters.
    QTest::newRow("frame marks") << QStringLiteral("a") + QChar(0xFDD0) + QChar(0xFDD1);
    QTest::newRow("empty") << QString();
}

void TestDocument::fileBytesAreThoseOfTheLineEndsConversion()
{
    QFETCH(QString, text);
    using encoding::Kind;
    // Twelve comparisons for each row: four encodings by three line end styles. The expected bytes
    // come from the other conversion, so a change to what one of them writes must be made to both.
    for (const encoding::Encoding enc : {encoding::Encoding{Kind::Utf8, false}, encoding::Encoding{Kind::Utf8, true},
                                         encoding::Encoding{Kind::Gbk, false}, encoding::Encoding{Kind::Utf16Le, true}}) {
        for (const lineends::Style style : {lineends::Style::CrLf, lineends::Style::Lf, lineends::Style::Cr})
            QCOMPARE(fileBytes(text, style, enc), lineends::fromEditor(text, style, enc));
    }
}

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
