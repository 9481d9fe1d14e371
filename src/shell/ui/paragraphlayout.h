#pragma once

#include "shell/heightindex.h"

#include <QAbstractTextDocumentLayout>

class QTextBlock;

namespace wensi::shell {

// The layout of the editor's chapter, one paragraph at a time. Qt's own
// document layout places every paragraph after a change again, so that a
// keystroke near the start of a long chapter costs time in proportion to
// the chapter. Here a change lays out only the paragraphs it touched, and a
// paragraph that has never been shown keeps an estimated height until it is
// painted or the caret reaches it; the tops of all paragraphs come from a
// HeightIndex. Each paragraph keeps its block format's alignment, margins
// and first-line indent, and its character formats (font, colour, raised
// baseline) as Qt's layout draws them.
class ParagraphLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit ParagraphLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // How many paragraphs have been laid out since the layout was made.
    qint64 laidOut() const { return m_laidOut; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    qreal textWidth() const;
    // Lays out block, paragraph number index, when it has no measured
    // height; its top is then exact for everything below it too.
    void ensureLaidOut(const QTextBlock &block, qsizetype index) const;
    int layOut(const QTextBlock &block) const;
    // Lines of the width of a Chinese character in the default font.
    int estimate(const QTextBlock &block) const;
    void refreshEstimates();
    void estimateAll();
    qreal top(qsizetype index) const;
    // A lazy layout during a paint or a caret query changed the height of
    // the document: tell the view once the current event is done.
    void announceSize() const;

    mutable HeightIndex m_heights;
    mutable qint64 m_laidOut = 0;
    mutable qreal m_widest = 0;
    mutable bool m_sizeAnnounced = false;
    qreal m_width = -1;
    qreal m_estimatedAdvance = 1;
    int m_estimatedLine = 1;
};

} // namespace wensi::shell
