// The status bar's character count kept change by change: after every edit
// of a random series it equals the count of the whole text read out again.

#include "assist/ui/charactertally.h"

#include "common/gbktext.h"
#include "common/ui/editorops.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace wensi;

namespace {

qsizetype fullCount(const QTextDocument &document)
{
    return text::characterCount(editorops::fromEditorText(document.toRawText()));
}

// Pieces an author's text is made of, and the awkward ones: spaces and
// backspace bytes that do not count, line ends of every kind, characters
// whose GBK trail byte is below 128 (丂 is 81 40, so the parity of the high
// bytes matters), a character outside the Basic Multilingual Plane, a
// non-breaking space, a character GBK cannot hold.
const QStringList kPieces = {
    QStringLiteral("a"),      QStringLiteral("Hello, world"), QStringLiteral(" "),     QStringLiteral("\u0008"),
    QStringLiteral("天下无双"), QStringLiteral("丂"),           QStringLiteral("丂丄"),  QStringLiteral("，。"),
    QStringLiteral("\n"),     QStringLiteral("\r"),           QStringLiteral("\r\n"),  QString(QChar::ParagraphSeparator),
    QString(QChar::LineSeparator), QStringLiteral("\U0001F600"), QString(QChar::Nbsp), QStringLiteral("\u0E01"),
    QStringLiteral("第一章 开始\n她说：“好。”\n"),
};

QString randomText(QRandomGenerator &random, int pieces)
{
    QString s;
    for (int i = 0; i < pieces; ++i)
        s += kPieces.at(random.bounded(int(kPieces.size())));
    return s;
}

// Moves the cursor to a position that splits no surrogate pair.
void place(QTextCursor &cursor, int position, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
{
    const QTextDocument *document = cursor.document();
    position = qBound(0, position, document->characterCount() - 1);
    if (position > 0 && document->characterAt(position).isLowSurrogate())
        --position;
    cursor.setPosition(position, mode);
}

void randomEdit(QRandomGenerator &random, QTextDocument &document)
{
    QTextCursor cursor(&document);
    const int size = document.characterCount() - 1;
    const int at = random.bounded(size + 1);
    switch (random.bounded(10)) {
    case 0:
    case 1:
    case 2: // typing
        place(cursor, at);
        cursor.insertText(randomText(random, 1));
        break;
    case 3: // a paste over a selection
        place(cursor, at);
        place(cursor, at + random.bounded(40), QTextCursor::KeepAnchor);
        cursor.insertText(randomText(random, 1 + random.bounded(8)));
        break;
    case 4: // a deletion that may join paragraphs
        place(cursor, at);
        place(cursor, at + 1 + random.bounded(30), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        break;
    case 5: // a new paragraph
        place(cursor, at);
        cursor.insertBlock();
        break;
    case 6: // several edits as one step
        cursor.beginEditBlock();
        for (int i = 0; i < 3; ++i) {
            place(cursor, random.bounded(document.characterCount()));
            cursor.insertText(randomText(random, 2));
        }
        place(cursor, 0);
        place(cursor, random.bounded(5), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.endEditBlock();
        break;
    case 7:
        if (document.isUndoAvailable() && random.bounded(2))
            document.undo();
        else if (document.isRedoAvailable())
            document.redo();
        break;
    case 8: // formatted text, a table among it
        place(cursor, at);
        if (random.bounded(4) == 0)
            cursor.insertHtml(QStringLiteral("<p><b>粗</b> x</p><table><tr><td>格 1</td><td>b</td></tr></table><p>尾</p>"));
        else
            cursor.insertHtml(QStringLiteral("<i>斜体 </i><br/>line"));
        break;
    case 9: // the whole text at once, or nothing
        switch (random.bounded(4)) {
        case 0: document.setPlainText(randomText(random, 20)); break;
        case 1: document.clear(); break;
        case 2:
            cursor.select(QTextCursor::Document);
            cursor.insertText(randomText(random, 10));
            break;
        default: document.setHtml(QStringLiteral("<p>一</p><p> two </p>")); break;
        }
        break;
    }
}

} // namespace

class TestCharacterTally : public QObject
{
    Q_OBJECT

private slots:
    void shareOfAPieceCountsAsTheWholeTextDoes_data();
    void shareOfAPieceCountsAsTheWholeTextDoes();
    void followsRandomEdits_data();
    void followsRandomEdits();
    void startsFromTheTextThere();
};

void TestCharacterTally::shareOfAPieceCountsAsTheWholeTextDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("count");
    QTest::newRow("empty") << QString() << qsizetype(0);
    QTest::newRow("ascii without spaces") << QStringLiteral("a b\u0008c") << qsizetype(3);
    QTest::newRow("chinese") << QStringLiteral("天下无双") << qsizetype(4);
    QTest::newRow("line feed counts, carriage return not") << QStringLiteral("a\nb") << qsizetype(3);
    // 丂 is 81 40: its trail byte counts on its own, its lead byte as half.
    QTest::newRow("trail byte below 128") << QStringLiteral("丂丂") << qsizetype(3);
}

void TestCharacterTally::shareOfAPieceCountsAsTheWholeTextDoes()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, count);
    const assist::CharacterTally::Share share = assist::CharacterTally::share(text);
    QCOMPARE(share.single + share.high / 2, count);
    QCOMPARE(share.single + share.high / 2, text::characterCount(editorops::fromEditorText(text)));
}

void TestCharacterTally::followsRandomEdits_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 17u, 4242u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestCharacterTally::followsRandomEdits()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QTextDocument document;
    assist::CharacterTally tally(&document);
    for (int step = 0; step < 400; ++step) {
        randomEdit(random, document);
        if (tally.count() != fullCount(document))
            QFAIL(qPrintable(QStringLiteral("step %1: kept %2, counted %3 in %4")
                                 .arg(step)
                                 .arg(tally.count())
                                 .arg(fullCount(document))
                                 .arg(document.toRawText().left(200))));
    }
}

void TestCharacterTally::startsFromTheTextThere()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("第一章\n  开头 a\n"));
    assist::CharacterTally tally(&document);
    QCOMPARE(tally.count(), fullCount(document));
    QCOMPARE(tally.count(), qsizetype(8));
}

QTEST_MAIN(TestCharacterTally)
#include "tst_charactertally.moc"
