// The editor 超级编辑框 as the author sees it: paragraphs placed, wrapped and
// aligned, the caret where a click puts it, the selection and the text
// drawn, and a keystroke that lays out its own paragraph only, whatever the
// length of the chapter.
#include "shell/ui/chaptereditor.h"
#include "shell/ui/paragraphlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace wensi;

namespace {

// Lines of ten Chinese characters, numbered.
QString chapter(int paragraphs)
{
    // The lines are joined without a trailing newline, so the editor gets exactly as many blocks
    // as asked for. An extra empty block would upset the block count after Enter.
    QStringList lines;
    for (int i = 0; i < paragraphs; ++i)
        lines.append(QStringLiteral("第%1段，天下无双，写作完毕。").arg(i));
    return lines.join(u'\n');
}

// An editor that has been shown and painted once, so the layouts of the paragraphs in view exist
// before a test reads them.
struct Fixture
{
    explicit Fixture(const QString &text, QSize size = QSize(420, 300))
    {
        // The size is set before the text, so the first layout already uses the width the tests
        // count on for wrapping.
        editor.resize(size);
        editor.setPlainText(text);
        editor.show();
        if (!QTest::qWaitForWindowExposed(&editor))
            qFatal("the editor never showed");
        paint();
    }
    // Gives null when the document uses another layout class, so check the result before reading
    // its counter.
    shell::ParagraphLayout *layout() const
    {
        return qobject_cast<shell::ParagraphLayout *>(editor.document()->documentLayout());
    }
    // repaint() paints before it returns, whereas update() would wait for the event loop. Tests
    // read counters and line layouts right after this call.
    void paint() { editor.viewport()->repaint(); }
    void placeCaret(int position)
    {
        QTextCursor cursor(editor.document());
        cursor.setPosition(position);
        editor.setTextCursor(cursor);
    }
    // Measures with a separate cursor, so the editor's own caret and scroll position stay put. The
    // rectangle is in viewport coordinates, which is also what a mouse click there takes.
    QRect caretAt(int position) const
    {
        QTextCursor cursor(editor.document());
        cursor.setPosition(position);
        return editor.cursorRect(cursor);
    }
    void align(int paragraph, Qt::Alignment alignment)
    {
        QTextCursor cursor(editor.document()->findBlockByNumber(paragraph));
        // The format carries the alignment alone, and merging leaves the paragraph's other
        // properties as they are.
        QTextBlockFormat format;
        format.setAlignment(alignment);
        cursor.mergeBlockFormat(format);
    }
    void type(const QString &text)
    {
        // Sends the text in a single key event. Key_unknown keeps the editor from reading it as a
        // command key, so the text is what counts.
        QTest::sendKeyEvent(QTest::Click, &editor, Qt::Key_unknown, text, Qt::NoModifier);
    }

    shell::ChapterEditor editor;
};

} // namespace

class TestChapterEditor : public QObject
{
    Q_OBJECT
private slots:
    void keystrokeLaysOutItsParagraphOnly();
    void paragraphsKeepTheirAlignment();
    void clickPutsTheCaretWhereItIsDrawn_data();
    void clickPutsTheCaretWhereItIsDrawn();
    void narrowerEditorWrapsIntoMoreLines();
    void textAndSelectionAreDrawn();
    void scrollsToTheEndAndMovesByLines();
};

void TestChapterEditor::keystrokeLaysOutItsParagraphOnly()
{
    Fixture f(chapter(20000));
    shell::ParagraphLayout *layout = f.layout();
    QVERIFY(layout);
    // Loading laid out what the view shows, not the chapter.
    QVERIFY2(layout->laidOut() < 100, QByteArray::number(layout->laidOut()).constData());

    // Three characters into "第10000段" is just after "第10", so the typed character becomes
    // character 3 of the paragraph, which mid(3, 1) reads back.
    const int middle = f.editor.document()->findBlockByNumber(10000).position() + 3;
    f.placeCaret(middle);
    // Moving the caret scrolls to the middle, and painting lays out the paragraphs that come into
    // view. The counter is read after that, so the difference belongs to the keystroke alone.
    f.paint();
    const qint64 before = layout->laidOut();
    f.type(QStringLiteral("字"));
    f.paint();
    QCOMPARE(layout->laidOut() - before, 1);
    QCOMPARE(f.editor.document()->findBlockByNumber(10000).text().mid(3, 1), QStringLiteral("字"));

    // Enter makes two paragraphs of one.
    const qint64 beforeEnter = layout->laidOut();
    QTest::keyClick(&f.editor, Qt::Key_Return);
    f.paint();
    QCOMPARE(layout->laidOut() - beforeEnter, 2);
    // Typing added no paragraph and Enter added one to the 20000 loaded.
    QCOMPARE(f.editor.document()->blockCount(), 20001);
}

void TestChapterEditor::paragraphsKeepTheirAlignment()
{
    Fixture f(QStringLiteral("左边的段落\n中间的段落\n右边的段落"));
    f.align(1, Qt::AlignHCenter);
    f.align(2, Qt::AlignRight);
    f.paint();
    const QTextDocument *doc = f.editor.document();
    const int width = f.editor.viewport()->width();
    // Returns the x of the caret before the first and after the last character. block.length()
    // counts the paragraph separator, so five characters give a length of 6 and the end lies at
    // position + 5.
    const auto span = [&](int paragraph) {
        const QTextBlock block = doc->findBlockByNumber(paragraph);
        return std::pair(f.caretAt(block.position()).left(), f.caretAt(block.position() + block.length() - 1).left());
    };
    const auto [leftStart, leftEnd] = span(0);
    // A few pixels of slack leave room for the document margin, here and in the two checks below.
    QVERIFY2(leftStart <= 6, QByteArray::number(leftStart).constData());
    const auto [middleStart, middleEnd] = span(1);
    // The midpoint of the text has to lie on the midpoint of the viewport, which does not depend
    // on how wide the font is.
    QVERIFY2(qAbs((middleStart + middleEnd) / 2 - width / 2) <= 6,
             (QByteArray::number(middleStart) + " " + QByteArray::number(middleEnd)).constData());
    const auto [rightStart, rightEnd] = span(2);
    QVERIFY2(width - rightEnd <= 8, QByteArray::number(rightEnd).constData());
    QVERIFY(rightStart > middleStart && middleStart > leftStart);
    // The same lines are as wide wherever they stand.
    QCOMPARE(rightEnd - rightStart, leftEnd - leftStart);
}

void TestChapterEditor::clickPutsTheCaretWhereItIsDrawn_data()
{
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("offset"); // in the line
    QTest::addColumn<int>("alignment");
    // The text has six paragraphs: 0 and 1 are short, 2 wraps, 3 is empty, 4 takes the row's
    // alignment and 5 ends the chapter. Offset 6 in the last row stands after its sixth and final
    // character.
    QTest::newRow("start of the chapter") << 0 << 0 << 0 << int(Qt::AlignLeft);
    QTest::newRow("inside a short paragraph") << 1 << 0 << 4 << int(Qt::AlignLeft);
    QTest::newRow("second line of a wrapped paragraph") << 2 << 1 << 3 << int(Qt::AlignLeft);
    QTest::newRow("third line of a wrapped paragraph") << 2 << 2 << 5 << int(Qt::AlignLeft);
    QTest::newRow("empty paragraph") << 3 << 0 << 0 << int(Qt::AlignLeft);
    QTest::newRow("inside a centred paragraph") << 4 << 0 << 3 << int(Qt::AlignHCenter);
    QTest::newRow("inside a right-aligned paragraph") << 4 << 0 << 2 << int(Qt::AlignRight);
    QTest::newRow("end of the chapter") << 5 << 0 << 6 << int(Qt::AlignLeft);
}

void TestChapterEditor::clickPutsTheCaretWhereItIsDrawn()
{
    QFETCH(int, paragraph);
    QFETCH(int, line);
    QFETCH(int, offset);
    QFETCH(int, alignment);
    Fixture f(QStringLiteral("开头第一段\n短的段落啊\n") + QString(80, u'长') + QStringLiteral("\n\n对齐的段落\n最后一段文字"));
    f.align(4, Qt::Alignment(alignment));
    f.paint();
    const QTextBlock block = f.editor.document()->findBlockByNumber(paragraph);
    // A row naming a line the paragraph does not have fails here, before lineAt() is asked for it.
    QVERIFY(block.layout()->lineCount() > line);
    const int position = block.position() + block.layout()->lineAt(line).textStart() + offset;
    const QRect caret = f.caretAt(position);
    // A point outside the viewport could not be clicked, so the whole text has to fit the
    // fixture's size.
    QVERIFY(f.editor.viewport()->rect().contains(caret.center()));
    // Moves the caret away so that a click without effect cannot pass, except in the row for
    // position 0 itself.
    f.placeCaret(0);
    QTest::mouseClick(f.editor.viewport(), Qt::LeftButton, {}, caret.center());
    QCOMPARE(f.editor.textCursor().position(), position);
    QCOMPARE(f.editor.cursorRect().topLeft(), caret.topLeft());
}

void TestChapterEditor::narrowerEditorWrapsIntoMoreLines()
{
    Fixture f(QStringLiteral("前\n") + QString(60, u'长') + QStringLiteral("\n后"));
    QAbstractTextDocumentLayout *layout = f.editor.document()->documentLayout();
    const QTextBlock wrapped = f.editor.document()->findBlockByNumber(1);
    // Height and line count are read before the resize. The block handle stays valid afterwards
    // because the text does not change, just its layout.
    const qreal wide = layout->blockBoundingRect(wrapped).height();
    const int lines = wrapped.layout()->lineCount();
    f.editor.resize(f.editor.width() / 2, f.editor.height());
    f.paint();
    QVERIFY2(wrapped.layout()->lineCount() > lines, QByteArray::number(wrapped.layout()->lineCount()).constData());
    QVERIFY(layout->blockBoundingRect(wrapped).height() > wide);
    // The paragraph after it moved down with it.
    const QRectF after = layout->blockBoundingRect(f.editor.document()->lastBlock());
    // The top of one paragraph is exactly the bottom of the one before, so a stale position after
    // rewrapping shows up at once. The document then ends one margin below the last paragraph.
    QCOMPARE(after.top(), layout->blockBoundingRect(wrapped).bottom());
    QCOMPARE(layout->documentSize().height(), after.bottom() + f.editor.document()->documentMargin());
}

void TestChapterEditor::textAndSelectionAreDrawn()
{
    Fixture f(QStringLiteral("甲乙丙丁戊己\n庚辛壬癸子丑\n寅卯辰巳午未"));
    QPalette palette = f.editor.palette();
    // Three pure colours that can be told apart by exact pixel value.
    palette.setColor(QPalette::Text, QColor(255, 0, 0));
    palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    f.editor.setPalette(palette);
    QTextCursor selection(f.editor.document()->findBlockByNumber(1));
    // Stops at the end of the block, so the selection leaves out the separator and the third
    // paragraph.
    selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    f.editor.setTextCursor(selection);
    const QImage shot = f.editor.viewport()->grab().toImage();
    const auto count = [&](QRect area, QColor colour) {
        int n = 0;
        // Keeps pixel() within the image when an area reaches past the viewport.
        area = area.intersected(shot.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += QColor(shot.pixel(x, y)) == colour;
        return n;
    };
    // Spans from the first caret to the last and is shrunk by one pixel to stay clear of the
    // neighbouring lines. It suits paragraphs of one line, like the three here.
    const auto lineArea = [&](int paragraph) {
        const QTextBlock block = f.editor.document()->findBlockByNumber(paragraph);
        const QRect start = f.caretAt(block.position());
        const QRect end = f.caretAt(block.position() + block.length() - 1);
        return QRect(start.topLeft(), end.bottomLeft()).adjusted(1, 1, -1, -1);
    };
    QVERIFY(count(lineArea(0), QColor(255, 0, 0)) > 20);
    QVERIFY(count(lineArea(1), QColor(0, 0, 255)) > 100);
    // Selected text has to be drawn in the highlighted text colour, so none of the plain red may
    // remain in this line.
    QCOMPARE(count(lineArea(1), QColor(255, 0, 0)), 0);
    QCOMPARE(count(lineArea(2), QColor(0, 0, 255)), 0);
    QVERIFY(count(lineArea(2), QColor(255, 0, 0)) > 20);
}

void TestChapterEditor::scrollsToTheEndAndMovesByLines()
{
    Fixture f(chapter(2000));
    QScrollBar *bar = f.editor.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    f.editor.moveCursor(QTextCursor::End);
    f.paint();
    QVERIFY(f.editor.viewport()->rect().contains(f.editor.cursorRect().center()));
    // The scroll range is the height of the document, and at the end of it
    // the last paragraph is in view.
    const QRectF last = f.editor.document()->documentLayout()->blockBoundingRect(f.editor.document()->lastBlock());
    // A document 40000 pixels high in a viewport of 296 gives a maximum of 39704. Rounding is
    // needed because the document height is a real number.
    QCOMPARE(bar->maximum() + f.editor.viewport()->height(),
             qRound(f.editor.document()->documentLayout()->documentSize().height()));
    QVERIFY(last.bottom() - bar->value() <= f.editor.viewport()->height());

    f.editor.moveCursor(QTextCursor::Start);
    QTest::keyClick(&f.editor, Qt::Key_Down);
    QTest::keyClick(&f.editor, Qt::Key_Down);
    // Down moves by visual lines, so two presses reach paragraph 2 because the first paragraphs
    // take one line each at this width.
    QCOMPARE(f.editor.textCursor().blockNumber(), 2);
    QTest::keyClick(&f.editor, Qt::Key_PageDown);
    QVERIFY(f.editor.textCursor().blockNumber() > 2);
    // The caret has left the first screen, so the view must have followed it.
    QVERIFY(bar->value() > 0);
}

QTEST_MAIN(TestChapterEditor)
#include "tst_chaptereditor.moc"
