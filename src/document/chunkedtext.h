#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A copy of the editor's text kept in pieces of a few thousand characters,
// so that a snapshot of a chapter of any size costs a list of shared pieces
// and an edit copies at most the piece it changes. The backup and the
// automatic save take their snapshots from it on every keystroke; reading the
// whole text out of the editor instead costs a quarter of a second on a
// 20 MB chapter.
namespace wensi::document {

class ChunkedText
{
public:
    // Pieces are split when they grow past twice this size. A backup encodes
    // again only the piece a keystroke changed: the smaller the pieces, the
    // less a keystroke costs the writer; the more there are, the more a
    // snapshot costs (a reference to each).
    static constexpr qsizetype kChunk = 4 * 1024;

    void assign(QStringView text);
    // Replaces removed characters at position with added; position and
    // removed are cut to the text.
    void replace(qsizetype position, qsizetype removed, QStringView added);

    qsizetype size() const { return m_size; }
    // The pieces in order; they share their data with this text until it
    // changes.
    const QList<QString> &chunks() const { return m_chunks; }
    QString text() const { return join(m_chunks); }
    // length characters from position, cut to the text.
    QString mid(qsizetype position, qsizetype length) const;

    static QString join(const QList<QString> &chunks);
    // Whether the pieces joined are the text, without joining them.
    static bool equals(const QList<QString> &chunks, QStringView text);

private:
    void append(QStringView text);

    QList<QString> m_chunks;
    qsizetype m_size = 0;
};

} // namespace wensi::document
