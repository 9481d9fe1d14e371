#include "tagreplacer.h"

#include "segmentchain.h"
#include "tagendings.h"

#include <cstring>
#include <limits>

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

size_t TagReplacer::TagHash::operator()(const Gbk &tag) const noexcept
{
    // Tags are short: FNV-1a over the bytes.
    size_t h = 14695981039346656037ull;
    for (const char c : tag)
        h = (h ^ uchar(c)) * 1099511628211ull;
    return h;
}

bool TagReplacer::replace(const Gbk &tag, const Gbk &value, bool all, qsizetype maxSize)
{
    if (!m_chain && all && (m_same || (m_out.isEmpty() && m_rest == 0))) {
        m_same = true;
        if (sameInOrder(tag, value, maxSize))
            return true;
        if (!replaySame(maxSize))
            return false;
    } else if (m_same && !replaySame(maxSize)) {
        return false;
    }
    if (!m_chain && !all) {
        // Nothing before m_rest holds a marker, so the first occurrence is
        // the tag's own place in the snapshot.
        const void *hit = memmem(m_snapshot.constData() + m_rest, size_t(m_snapshot.size() - m_rest),
                                 tag.constData(), size_t(tag.size()));
        if (!hit)
            return true;
        const qsizetype start = static_cast<const char *>(hit) - m_snapshot.constData();
        if (size() + value.size() - tag.size() > maxSize)
            return false;
        m_out.append(m_snapshot.constData() + m_rest, start - m_rest);
        m_out.append(value);
        m_rest = start + tag.size();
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

// Front to back, every place of a tag takes the value it was given first, as
// the replacements of every occurrence one after another would give it, as
// long as the occurrences of the tags stay where the snapshot has them: each
// tag asked for begins at the next marker and holds none but its first and
// last byte, no value holds a marker, and no byte before a marker is the
// "-" of a closing pair (the snapshot's own, a value's last byte, or the one
// before an empty value). Then the only closing pairs in the text, at every
// step, are those of the tags not yet replaced, each tag's occurrences are
// its places in the snapshot, and no replacement makes a new one.
bool TagReplacer::sameInOrder(const Gbk &tag, const Gbk &value, qsizetype maxSize)
{
    const char *data = m_snapshot.constData();
    const qsizetype size = m_snapshot.size();
    const void *next = std::memchr(data + m_rest, m_marker, size_t(size - m_rest));
    if (!next)
        return true; // no marker is left: no tag occurs
    const qsizetype at = static_cast<const char *>(next) - data;
    if (tag.size() < 3 || at + tag.size() > size || std::memcmp(data + at, tag.constData(), size_t(tag.size())) != 0)
        return false;
    if (tag.back() != m_marker || tag[tag.size() - 2] != '-'
        || std::memchr(tag.constData() + 1, m_marker, size_t(tag.size() - 2)))
        return false;
    const char before = at > m_rest ? data[at - 1] : (m_out.isEmpty() ? '\0' : m_out.back());
    if (before == '-')
        return false;
    const auto known = m_sameValues.find(tag);
    const Gbk *put = nullptr;
    if (known != m_sameValues.end()) {
        put = &known->second;
    } else {
        if (value.contains(m_marker))
            return false;
        // Every place still to come may take the largest growth yet: within
        // the bound, the exact size is too.
        const qsizetype growth = std::max<qsizetype>(value.size() - tag.size(), 0);
        m_mostGrowth = std::max(m_mostGrowth, growth);
        // A tag takes 3 bytes at least.
        const qsizetype remaining = (size - m_rest) / 3 + 1;
        if (m_out.size() + (size - m_rest) + remaining * m_mostGrowth > maxSize)
            return false;
        put = &m_sameValues.emplace(tag, value).first->second;
    }
    m_asked.push_back({tag, value});
    m_out.append(data + m_rest, at - m_rest);
    m_out.append(*put);
    m_rest = at + tag.size();
    return true;
}

bool TagReplacer::replaySame(qsizetype maxSize)
{
    m_same = false;
    m_out.clear();
    m_rest = 0;
    m_sameValues.clear();
    toChain();
    // Each of them kept within the bound as the snapshot has its tags. Where
    // the text formed further occurrences of them beyond the tags met so far,
    // one may no longer fit: the replacement asked for now is then refused,
    // which stops the pass as the earlier one would have.
    bool fits = true;
    for (const Asked &asked : m_asked) {
        const auto id = m_ids.constFind(asked.tag);
        if (id != m_ids.constEnd() && !m_chain->replace(*id, asked.tag.size(), asked.value, true, maxSize))
            fits = false;
    }
    m_asked.clear();
    return fits;
}

qsizetype TagReplacer::size() const
{
    return m_chain ? m_chain->size() : m_out.size() + m_snapshot.size() - m_rest;
}

Gbk TagReplacer::result()
{
    if (m_same) {
        // A marker left behind the last tag met is a stray one: it is no
        // closing marker unless a "-" comes before it.
        const char *data = m_snapshot.constData();
        for (qsizetype at = m_rest; at < m_snapshot.size(); ++at) {
            const void *next = std::memchr(data + at, m_marker, size_t(m_snapshot.size() - at));
            if (!next)
                break;
            at = static_cast<const char *>(next) - data;
            const char before = at > m_rest ? data[at - 1] : (m_out.isEmpty() ? '\0' : m_out.back());
            if (before == '-') {
                // The replacements asked for all returned within the bound.
                replaySame(std::numeric_limits<qsizetype>::max());
                break;
            }
        }
    }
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
