#include "corpusresults.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <limits>

#include <cmath>

namespace wensi::assist {

void CorpusResults::showText(const QString &text)
{
    beginResetModel();
    m_scan = LineScan();
    m_source = Gbk();
    m_lines.clear();
    m_text = text.split(u'\n');
    endResetModel();
}

void CorpusResults::start(LineScan scan)
{
    beginResetModel();
    // While m_text has rows, rowCount() and lineText() use it and ignore m_lines, so it has to be
    // empty here.
    m_text.clear();
    m_lines.clear();
    m_scan = std::move(scan);
    m_source = m_scan.source();
    endResetModel();
}

qsizetype CorpusResults::fetch(qsizetype maxLines)
{
    if (m_scan.atEnd())
        return 0;
    QList<QByteArrayView> found;
    m_scan.next(found, maxLines);
    if (m_scan.atEnd())
        m_scan = LineScan(); // m_source keeps the buffer for the rows
    // The scan can run out without a further match, and an insert of no rows would name a last row
    // before its first.
    if (found.isEmpty())
        return 0;
    beginInsertRows({}, int(m_lines.size()), int(m_lines.size() + found.size() - 1));
    m_lines.append(found);
    endInsertRows();
    return found.size();
}

void CorpusResults::keepRowsOnly()
{
    m_scan = LineScan();
    if (m_source.isNull())
        return;
    // The listed lines into a text of their own: only what was fetched,
    // never the whole buffer.
    qsizetype total = 0;
    for (QByteArrayView line : std::as_const(m_lines))
        total += line.size();
    Gbk own;
    own.reserve(total);
    for (QByteArrayView line : std::as_const(m_lines))
        own.append(line);
    // Moves each view onto the copy by a running offset: lines of 5 and 7 bytes land at 0 and 5.
    // Sizes stay the same, so the list needs no signal.
    qsizetype at = 0;
    for (QByteArrayView &line : m_lines) {
        const qsizetype size = line.size();
        line = QByteArrayView(own.constData() + at, size);
        at += size;
    }
    m_source = own;
}

QString CorpusResults::lineText(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    if (!m_text.isEmpty())
        return m_text.at(row);
    QByteArrayView line = m_lines.at(row);
    // A line feed is never part of a character, so each line decodes on its
    // own as it would within the whole.
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    return decode(Gbk::fromRawData(line.data(), line.size()));
}

int CorpusResults::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_text.isEmpty() ? m_lines.size() : m_text.size());
}

QVariant CorpusResults::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return lineText(index.row());
}

bool CorpusResults::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_scan.atEnd();
}

void CorpusResults::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        fetch(kFetchLines);
}

void SpacedLineDelegate::setSpacing(qreal points, qreal dotsPerInch)
{
    // A point is 1/72 inch: 5 points at 96 dpi give 6.67, rounded to 7 pixels.
    m_pixels = int(std::lround(points * dotsPerInch / 72.0));
}

QSize SpacedLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Every row has the height of one line of the list's font, whatever its
    // characters, and the list gives it the width of the box: the first
    // row's own size would set the size of every row, and so the box's
    // scroll bars, anew at each key.
    QStyleOptionViewItem row(option);
    initStyleOption(&row, index);
    row.text = QStringLiteral("天Ag");
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &row, QSize(), widget);
    return {1, size.height() + std::abs(m_pixels)};
}

void SpacedLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem row(option);
    initStyleOption(&row, index);
    // Raised text leaves the gap below it, lowered text above it.
    if (m_pixels > 0)
        row.rect.adjust(0, 0, 0, -m_pixels);
    else if (m_pixels < 0)
        row.rect.adjust(0, -m_pixels, 0, 0);
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The row's background, selection and hover as the style draws them.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &row, painter, widget);

    // The text as the style places it, laid out once: a row is one line with
    // no icon, and only a line wider than the box is laid out again, elided.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect box = row.rect.adjusted(margin, 0, -margin, 0);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::NoWrap);
    const auto layOut = [&](QTextLayout &layout, const QString &text) {
        layout.setText(text);
        layout.setFont(row.font);
        layout.setTextOption(wrap);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(qreal(std::numeric_limits<int>::max() / 256));
        layout.endLayout();
        return line;
    };
    QTextLayout layout;
    QTextLine line = layOut(layout, row.text);
    if (line.isValid() && line.naturalTextWidth() > box.width())
        line = layOut(layout, QFontMetrics(row.font).elidedText(row.text, row.textElideMode, box.width()));
    if (!line.isValid())
        return;
    const QPalette::ColorGroup group = !(row.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (row.state & QStyle::State_Active)  ? QPalette::Normal
                                                                             : QPalette::Inactive;
    painter->save();
    painter->setPen(row.palette.color(group, (row.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->setClipRect(row.rect, Qt::IntersectClip);
    const qreal top = box.top() + (box.height() - line.height()) / 2;
    layout.draw(painter, QPointF(box.left(), top));
    painter->restore();
    if (row.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(row);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &row, widget);
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = row.palette.color(group, (row.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

} // namespace wensi::assist
