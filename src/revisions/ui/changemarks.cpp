/*
 * Gives the characters inside a sorted list of document ranges a background colour, one paragraph
 * at a time.
 */
#include "changemarks.h"

#include <QTextBlock>

#include <algorithm>

namespace wensi::revisions {

ChangeMarks::ChangeMarks(QTextDocument *document, QColor colour)
    : QSyntaxHighlighter(document)
{
    m_format.setBackground(colour);
}

void ChangeMarks::setRanges(QList<QPair<qsizetype, qsizetype>> ranges)
{
    m_ranges = std::move(ranges);
}

void ChangeMarks::highlightBlock(const QString &text)
{
    // Ranges count from the document's start, setFormat from the paragraph's. For a paragraph at
    // 10 with 5 characters, the range (8, 4) is cut to 10..12 and set as offset 0, length 2; the
    // part before 10 belongs to the previous paragraph.
    const qsizetype start = currentBlock().position();
    const qsizetype end = start + text.size();
    // The first range that ends inside or after this paragraph.
    auto range = std::lower_bound(m_ranges.cbegin(), m_ranges.cend(), start,
                                  [](const QPair<qsizetype, qsizetype> &r, qsizetype at) { return r.first + r.second <= at; });
    for (; range != m_ranges.cend() && range->first < end; ++range) {
        const qsizetype from = std::max(range->first, start);
        const qsizetype to = std::min(range->first + range->second, end);
        if (to > from)
            setFormat(int(from - start), int(to - from), m_format);
    }
}

} // namespace wensi::revisions
