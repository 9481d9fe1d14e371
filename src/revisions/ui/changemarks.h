#pragma once

#include <QColor>
#include <QList>
#include <QSyntaxHighlighter>

namespace wensi::revisions {

// Colours the changed characters of a version's view. The marks are formats
// of the paragraphs' layouts, set paragraph by paragraph as the view lays
// them out; selections of the view would lay out every marked paragraph at
// once, a second for a long chapter with a few hundred changes.
class ChangeMarks : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    ChangeMarks(QTextDocument *document, QColor colour);

    // Ranges (position, length) in text order; takes effect at the next
    // change of the text or rehighlight().
    void setRanges(QList<QPair<qsizetype, qsizetype>> ranges);

protected:
    void highlightBlock(const QString &text) override;

private:
    QList<QPair<qsizetype, qsizetype>> m_ranges;
    QTextCharFormat m_format;
};

} // namespace wensi::revisions
