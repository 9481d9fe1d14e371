/*
 * Serves the lines of a lookup to a list view as rows and draws them with an adjustable gap.
 * start() and showText() replace the contents within a model reset, fetch() then appends rows from
 * the scan, and lineText() decodes a row only when asked. Rows are bare views, so m_source must
 * own the bytes they point into; keepRowsOnly() swaps it for a small copy.
 */
#include "corpusresults.h"

#include <QPainter>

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
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width(), size.height() + std::abs(m_pixels)};
}

void SpacedLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Raised text leaves the gap below it, lowered text above it.
    QStyleOptionViewItem moved(option);
    // sizeHint() made the row taller by the same amount, so the text keeps its normal height.
    if (m_pixels > 0)
        moved.rect.adjust(0, 0, 0, -m_pixels);
    else if (m_pixels < 0)
        moved.rect.adjust(0, -m_pixels, 0, 0);
    QStyledItemDelegate::paint(painter, moved, index);
}

} // namespace wensi::assist
