/*
 * Keeps a text as a list of strings whose lengths add up to m_size. assign cuts the text into even
 * pieces; replace then changes the piece at the position, drops or trims those the removal
 * reaches, and splits a piece that has grown too long. An empty piece stays only when it is the
 * sole one, and a text assigned empty has no pieces at all.
 */
#include "chunkedtext.h"

#include <algorithm>

namespace wensi::document {

void ChunkedText::assign(QStringView text)
{
    m_chunks.clear();
    m_size = 0;
    append(text);
}

void ChunkedText::append(QStringView text)
{
    // mid stops at the end of the text, so 10000 characters give pieces of 4096, 4096 and 1808.
    for (qsizetype at = 0; at < text.size(); at += kChunk)
        m_chunks.append(text.mid(at, kChunk).toString());
    m_size += text.size();
}

void ChunkedText::replace(qsizetype position, qsizetype removed, QStringView added)
{
    position = std::clamp<qsizetype>(position, 0, m_size);
    // Needs the position already cut, or the room left could be negative.
    removed = std::clamp<qsizetype>(removed, 0, m_size - position);
    if (m_chunks.isEmpty()) {
        append(added);
        return;
    }
    // The piece that holds position; the end of the text belongs to the last.
    qsizetype index = 0;
    qsizetype offset = position;
    // A position on a border belongs to the later piece: with two pieces of 4096, position 4096 is
    // offset 0 of the second.
    while (index + 1 < m_chunks.size() && offset >= m_chunks.at(index).size()) {
        offset -= m_chunks.at(index).size();
        ++index;
    }
    m_size += added.size() - removed;

    // The removal may run on into the following pieces; whole pieces go
    // without being copied.
    QString &first = m_chunks[index];
    const qsizetype fromFirst = std::min(removed, first.size() - offset);
    first.remove(offset, fromFirst);
    removed -= fromFirst;
    qsizetype next = index + 1;
    // Removing 5000 at 4000 from pieces of 4096, 4096 and 1808 takes 96 from the first, the whole
    // second, and 808 from the front of the third.
    while (removed > 0 && next < m_chunks.size() && m_chunks.at(next).size() <= removed) {
        removed -= m_chunks.at(next).size();
        m_chunks.removeAt(next);
    }
    if (removed > 0)
        m_chunks[next].remove(0, removed);

    // Looked up again, since removing list entries may invalidate the earlier reference.
    QString &target = m_chunks[index];
    target.insert(offset, added);
    // The gap between the limit and the piece size keeps ordinary typing from splitting at every
    // key. 8193 characters become 4096, 4096 and 1.
    if (target.size() > 2 * kChunk) {
        const QString whole = target;
        QList<QString> pieces;
        for (qsizetype at = 0; at < whole.size(); at += kChunk)
            pieces.append(whole.mid(at, kChunk));
        m_chunks.remove(index);
        for (qsizetype i = 0; i < pieces.size(); ++i)
            m_chunks.insert(index + i, pieces.at(i));
    } else if (target.isEmpty() && m_chunks.size() > 1) {
        m_chunks.removeAt(index);
    }
}

QString ChunkedText::mid(qsizetype position, qsizetype length) const
{
    position = std::clamp<qsizetype>(position, 0, m_size);
    length = std::clamp<qsizetype>(length, 0, m_size - position);
    QString out;
    out.reserve(length);
    for (const QString &chunk : m_chunks) {
        if (length == 0)
            break;
        if (position >= chunk.size()) {
            position -= chunk.size();
            continue;
        }
        const qsizetype take = std::min(length, chunk.size() - position);
        out += QStringView(chunk).mid(position, take);
        length -= take;
        // Only the first piece used starts in its middle; the following ones are read from their
        // beginning.
        position = 0;
    }
    return out;
}

QString ChunkedText::join(const QList<QString> &chunks)
{
    qsizetype total = 0;
    for (const QString &chunk : chunks)
        total += chunk.size();
    QString out;
    out.reserve(total);
    for (const QString &chunk : chunks)
        out += chunk;
    return out;
}

bool ChunkedText::equals(const QList<QString> &chunks, QStringView text)
{
    qsizetype at = 0;
    for (const QString &chunk : chunks) {
        // The length is compared first because mid would silently return a shorter view at the
        // end.
        if (text.size() - at < chunk.size() || text.mid(at, chunk.size()) != chunk)
            return false;
        at += chunk.size();
    }
    // Text left over after the last piece means the two differ.
    return at == text.size();
}

} // namespace wensi::document
