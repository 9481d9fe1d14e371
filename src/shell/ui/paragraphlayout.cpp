/*
 * Lays out a document as one column of paragraphs and answers drawing, hit tests and size
 * questions from it. m_heights holds one height per paragraph, by block number, and a paragraph's
 * top is the sum of those above it. Large changes fill in estimates; draw, hitTest and
 * blockBoundingRect turn an estimate into a real layout through ensureLaidOut when they need that
 * paragraph. When this changes a height, the new size is announced by a queued call.
 * documentChanged keeps the heights in step with the document's blocks.
 */
#include "paragraphlayout.h"

#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace wensi::shell {

namespace {

// A change of more paragraphs than this (a chapter loaded, the font of the
// whole text changed) estimates them; the view lays out what it shows.
constexpr qsizetype kLaidOutAtOnce = 64;

// Below everything the view can ask for.
constexpr qreal kFar = 1e9;

} // namespace

// Lays out no paragraph, so attaching to a long document costs one pass of estimates.
ParagraphLayout::ParagraphLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
{
    m_width = textWidth();
    estimateAll();
}

// Zero or less stands for no wrapping: layOut then uses a practically endless line and
// documentSize the widest line seen.
qreal ParagraphLayout::textWidth() const
{
    return document()->pageSize().width();
}

qreal ParagraphLayout::top(qsizetype index) const
{
    return document()->documentMargin() + qreal(m_heights.top(index));
}

int ParagraphLayout::layOut(const QTextBlock &block) const
{
    QTextDocument *doc = document();
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = doc->defaultTextOption();
    option.setTextDirection(block.textDirection());
    Qt::Alignment alignment = option.alignment();
    // The paragraph's own alignment counts if it is set explicitly; otherwise the document's
    // default stays in force.
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(QStyle::visualAlignment(block.textDirection(), alignment));

    const qreal margin = doc->documentMargin();
    const qreal left = margin + format.leftMargin() + format.indent() * doc->indentWidth();
    const qreal right = margin + format.rightMargin();
    const qreal width = textWidth();
    // At least 1, even when margins and indents use up the whole page width.
    const qreal available = width > 0 ? qMax<qreal>(1, width - left - right) : qreal(INT_MAX);

    QTextLayout *layout = block.layout();
    layout->setTextOption(option);
    layout->setPosition(QPointF());
    layout->beginLayout();
    qreal y = format.topMargin();
    // Just the first line takes the text indent. A negative indent starts it further left and
    // makes it wider by the same amount.
    for (bool first = true;; first = false) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        const qreal indent = first ? format.textIndent() : 0;
        line.setLineWidth(available - indent);
        line.setPosition(QPointF(left + indent, y));
        y += line.height();
        m_widest = qMax(m_widest, left + indent + line.naturalTextWidth() + right);
    }
    layout->endLayout();
    ++m_laidOut;
    // Rounded up to whole pixels, as the heights are integers, and at least 1 so that each
    // paragraph takes up some room.
    return qMax(1, int(std::ceil(y + format.bottomMargin())));
}

int ParagraphLayout::estimate(const QTextBlock &block) const
{
    // A block's length includes its paragraph separator, which takes no width.
    const int characters = block.length() - 1;
    const qreal width = textWidth() - 2 * document()->documentMargin();
    int lines = 1;
    if (width > 0 && characters > 0)
        lines = qMax(1, int(std::ceil(characters * m_estimatedAdvance / width)));
    return lines * m_estimatedLine;
}

void ParagraphLayout::refreshEstimates()
{
    // A line of Chinese as the layout sets it: the face that draws it may
    // be another than the default font's, with its own height.
    QTextLayout sample(QString(8, u'字'), document()->defaultFont());
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(qreal(INT_MAX));
    sample.endLayout();
    m_estimatedAdvance = qMax<qreal>(1, line.naturalTextWidth() / 8);
    m_estimatedLine = qMax(1, int(std::ceil(line.height())));
}

void ParagraphLayout::estimateAll()
{
    QTextDocument *doc = document();
    refreshEstimates();
    // Starts over, because lines laid out at the old width or font no longer count. Estimates do
    // not add to it.
    m_widest = 0;
    std::vector<int> heights;
    heights.reserve(size_t(doc->blockCount()));
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // A paragraph's old lines would mislead the caret's moves up and
        // down until it is laid out again.
        block.clearLayout();
        heights.push_back(estimate(block));
    }
    m_heights.assign(std::move(heights));
}

void ParagraphLayout::ensureLaidOut(const QTextBlock &block, qsizetype index) const
{
    // Both are needed: a height may be measured while the block's lines have since been cleared,
    // and drawing needs the lines.
    if (m_heights.measured(index) && block.layout()->lineCount() > 0)
        return;
    const int before = m_heights.height(index);
    m_heights.set(index, layOut(block), true);
    // An estimate that proves right moves nothing, so nothing is announced.
    if (m_heights.height(index) != before)
        announceSize();
}

// Called from inside drawing and const queries, where emitting at once could re-enter the view.
// The flag folds many corrected heights into one queued announcement, which is dropped if the
// layout is destroyed first.
void ParagraphLayout::announceSize() const
{
    if (m_sizeAnnounced)
        return;
    m_sizeAnnounced = true;
    auto *self = const_cast<ParagraphLayout *>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            self->m_sizeAnnounced = false;
            emit self->documentSizeChanged(self->documentSize());
            emit self->update();
        },
        Qt::QueuedConnection);
}

void ParagraphLayout::documentChanged(int from, int, int charsAdded)
{
    QTextDocument *doc = document();
    const qint64 totalBefore = m_heights.total();
    // A new width can wrap any paragraph differently, so all heights are estimated again, whatever
    // range was reported.
    if (textWidth() != m_width) {
        m_width = textWidth();
        estimateAll();
        emit documentSizeChanged(documentSize());
        emit update();
        return;
    }
    // The last valid position, since the count includes the final separator. The range is clamped
    // to it.
    const int end = doc->characterCount() - 1;
    const QTextBlock first = doc->findBlock(qBound(0, from, end));
    QTextBlock last = doc->findBlock(qBound(0, from + charsAdded, end));
    if (!first.isValid() || !last.isValid()) {
        estimateAll();
        emit documentSizeChanged(documentSize());
        emit update();
        return;
    }
    const qsizetype firstIndex = first.blockNumber();
    const qsizetype now = last.blockNumber() - firstIndex + 1;
    // The heights still have the old count, so the difference tells how many entries the range
    // had. Splitting one of 10 paragraphs in two gives now = 2 and before = 2 - (11 - 10) = 1.
    const qsizetype before = now - (doc->blockCount() - m_heights.size());
    // The reported range does not match the heights kept, so everything is estimated afresh.
    if (before < 0 || firstIndex + before > m_heights.size()) {
        estimateAll();
        emit documentSizeChanged(documentSize());
        emit update();
        return;
    }

    const bool sameCount = before == now;
    // Must be summed before replace() swaps the entries.
    const qint64 rangeBefore = m_heights.top(firstIndex + before) - m_heights.top(firstIndex);
    if (now > kLaidOutAtOnce)
        refreshEstimates();
    m_heights.replace(firstIndex, before, now, m_estimatedLine);
    QTextBlock block = first;
    for (qsizetype i = 0; i < now && block.isValid(); ++i, block = block.next()) {
        if (now > kLaidOutAtOnce) {
            block.clearLayout();
            m_heights.set(firstIndex + i, estimate(block), false);
        } else {
            m_heights.set(firstIndex + i, layOut(block), true);
        }
    }

    const qint64 rangeAfter = m_heights.top(firstIndex + now) - m_heights.top(firstIndex);
    // With count and height unchanged nothing below has moved, so repainting the range is enough.
    // Otherwise everything from the first changed paragraph down is repainted.
    if (sameCount && rangeBefore == rangeAfter)
        emit update(QRectF(0, top(firstIndex), kFar, qreal(rangeAfter)));
    else
        emit update(QRectF(0, top(firstIndex), kFar, kFar));
    if (m_heights.total() != totalBefore)
        emit documentSizeChanged(documentSize());
}

void ParagraphLayout::draw(QPainter *painter, const PaintContext &context)
{
    QTextDocument *doc = document();
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(0, 0, kFar, kFar);
    qsizetype index = m_heights.at(qint64(std::floor(clip.top() - doc->documentMargin())));
    if (index < 0)
        return;
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    for (QTextBlock block = doc->findBlockByNumber(int(index)); block.isValid() && index < m_heights.size();
         block = block.next(), ++index) {
        // Before the top is taken, in document order, so heights corrected in this pass already
        // count for the paragraphs below.
        ensureLaidOut(block, index);
        const QPointF offset(0, top(index));
        if (offset.y() > clip.bottom())
            break;
        QTextLayout *layout = block.layout();
        const int position = block.position();
        const int length = block.length();

        QList<QTextLayout::FormatRange> ranges;
        for (const Selection &selection : context.selections) {
            const int start = selection.cursor.selectionStart() - position;
            const int stop = selection.cursor.selectionEnd() - position;
            // Offsets may reach past the paragraph on both sides: for a paragraph at 100 with
            // length 20, a selection from 90 to 110 gives start -10 and length 20.
            if (start < stop && stop > 0 && start < length) {
                ranges.append({start, stop - start, selection.format});
            } else if (!selection.cursor.hasSelection() && selection.format.hasProperty(QTextFormat::FullWidthSelection)
                       && block.contains(selection.cursor.position())) {
                // A whole-line mark needs only a position on the line.
                const QTextLine line = layout->lineForTextPosition(selection.cursor.position() - position);
                if (line.isValid())
                    ranges.append({line.textStart(), line.textLength() + 1, selection.format});
            }
        }
        painter->setPen(context.palette.color(QPalette::Text));
        layout->draw(painter, offset, ranges, clip);

        const int caret = context.cursorPosition;
        // Below -1 the caret is in the text being composed.
        if ((caret >= position && caret < position + length) || (caret < -1 && !layout->preeditAreaText().isEmpty())) {
            // -2 stands for the start of the composed text and each lower number for one place
            // further: with the text at 5, a caret of -4 gives 5 - (-2) = 7.
            const int at = caret < -1 ? layout->preeditAreaPosition() - (caret + 2) : caret - position;
            layout->drawCursor(painter, offset, at, cursorWidth);
        }
    }
}

int ParagraphLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    QTextDocument *doc = document();
    const qsizetype index = m_heights.at(qint64(std::floor(point.y() - doc->documentMargin())));
    if (index < 0)
        return -1;
    const QTextBlock block = doc->findBlockByNumber(int(index));
    if (!block.isValid())
        return -1;
    ensureLaidOut(block, index);
    const QPointF local = point - QPointF(0, top(index));
    const QTextLayout *layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // A point below the last line, such as in the bottom margin, still belongs to that line.
        if (local.y() >= line.y() + line.height() && i + 1 < layout->lineCount())
            continue;
        // An exact hit must fall on the text itself; a fuzzy one takes the nearest place on the
        // line.
        if (accuracy == Qt::ExactHit && !line.naturalTextRect().contains(local))
            return -1;
        return block.position() + line.xToCursor(local.x());
    }
    return accuracy == Qt::ExactHit ? -1 : block.position();
}

QSizeF ParagraphLayout::documentSize() const
{
    // Without a page width the size grows as wider lines get laid out, since estimated paragraphs
    // have no known width.
    const qreal width = textWidth() > 0 ? textWidth() : m_widest;
    return QSizeF(width, qreal(m_heights.total()) + 2 * document()->documentMargin());
}

QRectF ParagraphLayout::frameBoundingRect(QTextFrame *frame) const
{
    // Text is set as a single column, so frames other than the root get no rectangle.
    if (frame != document()->rootFrame())
        return QRectF();
    return QRectF(QPointF(), documentSize());
}

QRectF ParagraphLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || block.document() != document())
        return QRectF();
    const qsizetype index = block.blockNumber();
    // The document may already have blocks that the heights do not cover until documentChanged has
    // run.
    if (index < 0 || index >= m_heights.size())
        return QRectF();
    // Asking for a rectangle lays the paragraph out, so the height returned is a measured one.
    ensureLaidOut(block, index);
    const qreal width = textWidth() > 0 ? textWidth() : m_widest;
    return QRectF(0, top(index), width, qreal(m_heights.height(index)));
}

} // namespace wensi::shell
