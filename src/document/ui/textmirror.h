#pragma once

#include "document/chunkedtext.h"

#include <QObject>

class QTextDocument;

namespace wensi::document {

// The editor's text, kept up to date change by change in pieces (see
// ChunkedText), so that the per-change backup and the automatic save take a
// snapshot of a chapter of any size without reading it out of the editor.
// There is one per editor document; it lives as long as the document.
class TextMirror : public QObject
{
    Q_OBJECT
public:
    // The mirror of document, made on first use.
    static TextMirror *of(QTextDocument *document);

    // The raw text (paragraph ends U+2029) as shared pieces: cheap to copy.
    const QList<QString> &chunks() const { return m_text.chunks(); }
    QString text() const { return m_text.text(); }

    // Checks the mirror against the editor's own text and starts again from
    // it when they differ; true when they agreed. Costs a read of the whole
    // text, so it runs where that is paid anyway (a Save by the author).
    bool verify(const QString &rawText);

signals:
    // Each change of the text as the text that went and the text that
    // came (not a change of format alone); the text that went is cut out
    // only while something listens.
    void edited(QStringView went, QStringView came);

private:
    explicit TextMirror(QTextDocument *document);
    void changed(int position, int removed, int added);
    QString read(qsizetype position, qsizetype length) const;

    QTextDocument *m_document;
    ChunkedText m_text;
};

} // namespace wensi::document
