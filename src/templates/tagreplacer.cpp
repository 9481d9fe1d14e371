/*
 * Starts in a copying mode, where m_out holds the finished bytes and m_rest marks where the
 * untouched snapshot goes on, and changes over to a segment chain at most once. toChain makes that
 * change for Order::Any, for a call of occurs, for a replacement of every occurrence or after a
 * value that holds the marker. From then on replace, occurs, size and result answer from the
 * chain, and nothing leads back.
 */
#include "tagreplacer.h"

#include "segmentchain.h"
#include "tagendings.h"

#include <cstring>

namespace wensi::templates {

TagReplacer::TagReplacer(const Gbk &snapshot, char marker, const QList<Gbk> &tags, Order order)
    : m_snapshot(snapshot)
    , m_marker(marker)
    , m_tags(tags)
{
    if (order == Order::Any)
        toChain();
}

bool TagReplacer::occurs(const Gbk &tag)
{
    if (!m_chain)
        toChain();
    const auto id = m_ids.constFind(tag);
    return id != m_ids.constEnd() && m_chain->occurs(*id);
}

TagReplacer::~TagReplacer() = default;

bool TagReplacer::replace(const Gbk &tag, const Gbk &value, bool all, qsizetype maxSize)
{
    if (!m_chain && !all) {
        // Nothing before m_rest holds a marker, so the first occurrence is
        // the tag's own place in the snapshot.
        const void *hit = memmem(m_snapshot.constData() + m_rest, size_t(m_snapshot.size() - m_rest),
                                 tag.constData(), size_t(tag.size()));
        if (!hit)
            return true;
        const qsizetype start = static_cast<const char *>(hit) - m_snapshot.constData();
        // Tested before anything is appended, so a refusal leaves the text as it was. With 10
        // bytes now, a tag of 5 and a value of 8, the result would be 13 bytes, which a maxSize of
        // 12 refuses.
        if (size() + value.size() - tag.size() > maxSize)
            return false;
        m_out.append(m_snapshot.constData() + m_rest, start - m_rest);
        m_out.append(value);
        m_rest = start + tag.size();
        // A marker in the value may open or close a tag that begins before m_rest, where the
        // search above no longer looks. The chain is built from m_out and m_rest, so both must be
        // up to date first.
        if (value.contains(m_marker))
            toChain();
        return true;
    }
    if (!m_chain)
        toChain();
    const auto id = m_ids.constFind(tag);
    if (id == m_ids.constEnd())
        return true;
    return m_chain->replace(*id, tag.size(), value, all, maxSize);
}

qsizetype TagReplacer::size() const
{
    return m_chain ? m_chain->size() : m_out.size() + m_snapshot.size() - m_rest;
}

Gbk TagReplacer::result() const
{
    if (m_chain)
        return m_chain->text();
    Gbk out;
    out.reserve(size());
    out.append(m_out);
    out.append(QByteArrayView(m_snapshot).sliced(m_rest));
    return out;
}

void TagReplacer::toChain()
{
    // The tags by id, each once.
    QList<Gbk> distinct;
    for (const Gbk &tag : std::as_const(m_tags)) {
        // An id is the tag's position in distinct, so a repeat must not take one: A, B, A gives A
        // = 0 and B = 1.
        if (tag.size() >= 3 && !m_ids.contains(tag)) {
            m_ids.insert(tag, int(distinct.size()));
            distinct.append(tag);
        }
    }
    m_tags = distinct;
    m_endings = std::make_unique<TagEndings>(m_tags);
    const QList<QByteArrayView> parts{QByteArrayView(m_out), QByteArrayView(m_snapshot).sliced(m_rest)};
    QList<Gbk> keys;
    keys.reserve(m_tags.size());
    for (const Gbk &tag : std::as_const(m_tags))
        keys.append(tag.chopped(1));
    m_chain = std::make_unique<SegmentChain>(parts, m_marker, *m_endings, keys);
    // The chain points into m_out, which stays as it is from now on.
}

} // namespace wensi::templates
