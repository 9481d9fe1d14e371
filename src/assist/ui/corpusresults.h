#pragma once

#include "assist/corpus.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace wensi::assist {

// The lines a collection lookup lists, as a list model: each row is one
// line of the buffer, held as a view into it (nothing is copied or decoded
// until a row is shown). Rows come from the lookup's scan as they are
// fetched, so a list of every line of a large category costs no more than
// the screens the author scrolls through.
class CorpusResults : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Rows of plain text in place of lines (the usage note).
    void showText(const QString &text);
    // A new lookup: the rows so far go, and the scan gives the rest.
    void start(LineScan scan);
    // Appends up to maxLines further lines of the scan; returns how many.
    qsizetype fetch(qsizetype maxLines);
    // The rows listed so far keep their text, the scan ends: the buffer
    // they came from is about to change.
    void keepRowsOnly();

    // A row's text without its line end.
    QString lineText(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The lines one fetchMore() of the view adds.
    static constexpr qsizetype kFetchLines = 200;

private:
    LineScan m_scan;
    Gbk m_source;                 // what the views point into
    QList<QByteArrayView> m_lines; // with their line ends
    QStringList m_text;           // rows of plain text, when no lines are shown
};

// Draws the rows of the result list with the display spacing: the text
// raised (or, for a negative value, lowered) by the spacing, in points, and
// the rows apart by as much. A row is as wide as the box: a line longer
// than that ends in "…" (a click shows it whole in the preview), so the
// box never grows or loses a horizontal scroll bar from one key to the next.
class SpacedLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setSpacing(qreal points, qreal dotsPerInch);
    int spacingPixels() const { return m_pixels; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_pixels = 0; // positive raises
};

} // namespace wensi::assist
