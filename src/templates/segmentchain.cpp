#include "segmentchain.h"

#include <algorithm>

// Building the chain from the text, reading it out, and the replacements
// it is asked for.
namespace wensi::templates {

using namespace chain;

SegmentChain::SegmentChain(const QList<QByteArrayView> &parts, char marker, const TagEndings &endings, const QList<Gbk> &keys)
    : m_marker(marker)
    , m_endings(endings)
    , m_keys(keys)
    , m_heaps(size_t(keys.size()))
{
    // The whole segments of each part stay a block until a replacement
    // reaches into them.
    m_parts.clear();
    for (const QByteArrayView part : parts) {
        if (part.isEmpty())
            continue;
        pushParts(part, tableOf(part));
        m_size += part.size();
    }
    assembleRuns();
    for (const Part &run : m_runs) {
        Slot slot;
        slot.run = run.run;
        slot.block = run.block;
        slot.prev = m_tail;
        slot.alive = 1;
        const quint32 s = m_slots.add(slot);
        if (m_tail == kNone)
            m_head = s;
        else
            m_slots[m_tail].next = s;
        m_tail = s;
    }
    const quint64 step = kLabelEnd / (quint64(m_runs.size()) + 1);
    quint64 label = 0;
    m_orderHead = m_head;
    for (quint32 s = m_head; s != kNone; s = m_slots[s].next) {
        Slot &slot = m_slots[s];
        slot.label = label += step;
        slot.orderPrev = slot.prev;
        slot.orderNext = slot.next;
    }
    for (quint32 s = m_head; s != kNone; s = m_slots[s].next) {
        if (m_slots[s].block)
            indexBlock(s);
        else
            index(s, false);
    }
}

Gbk SegmentChain::text() const
{
    Gbk out;
    out.reserve(m_size);
    for (quint32 s = m_head; s != kNone; s = m_slots[s].next) {
        const Slot &slot = m_slots[s];
        if (slot.block) {
            const ValueTable &table = m_tables[slot.run.first];
            const qsizetype from = table.cuts[slot.run.last];
            out.append(table.bytes.constData() + from, table.cuts[slot.run.size] - from);
            continue;
        }
        const Run &run = slot.run;
        for (quint32 p = run.first; p != kNone; p = p == run.last ? kNone : m_pieces[p].next)
            out.append(m_pieces[p].data, m_pieces[p].size);
    }
    return out;
}

bool SegmentChain::replace(int id, qsizetype tagSize, const Gbk &value, bool all, qsizetype maxSize)
{
    const qsizetype keySize = tagSize - 1;
    const qsizetype change = value.size() - tagSize;
    if (!all) {
        quint32 s = firstOf(id);
        if (s == kNone)
            return true;
        if (m_size + change > maxSize)
            return false;
        if (m_slots[s].block)
            s = segmentOf(s, id);
        keepValue(value);
        junction(s, keySize);
        m_size += change;
        return true;
    }

    // Every occurrence, left to right: two occurrences of a tag can
    // share one byte only (the marker that closes the first and opens
    // the second), and then the second is not replaced.
    std::vector<quint32> found;
    for (quint32 s = takeFirstOf(id); s != kNone; s = takeFirstOf(id)) {
        // A block is cut into its segments, which come up in turn.
        if (m_slots[s].block)
            spread(s);
        else if (found.empty() || found.back() != s)
            found.push_back(s);
    }
    std::vector<quint32> chosen;
    for (const quint32 s : found) {
        if (!chosen.empty() && m_slots[chosen.back()].next == s && m_slots[s].run.size == keySize)
            continue;
        chosen.push_back(s);
    }
    if (m_size + qsizetype(chosen.size()) * change > maxSize) {
        for (const quint32 s : found)
            push(id, s);
        return false;
    }
    // Their entries are gone: whatever takes their places is entered
    // anew.
    for (const quint32 s : found)
        m_slots[s].tag = kNoTag;
    if (chosen.empty())
        return true;
    keepValue(value);
    // From the right, so that each replacement leaves the segments of
    // the ones before it as they are.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
        junction(*it, keySize);
    m_size += qsizetype(chosen.size()) * change;
    return true;
}

} // namespace wensi::templates
