/*
 * Finds the first place in the text that ends with a given tag, using one heap of places per tag.
 * Entries are not removed when a segment changes; firstOf() checks the top against the current
 * text with endsWith() and discards it if it no longer fits. What must hold is therefore that a
 * place ending with a tag is in that tag's heap, while outdated or double entries do no harm.
 */
#include "segmentchain.h"

#include <algorithm>

// Which places end with which tag: the heap of each tag, smallest label on
// top, and the entries a new segment or block makes in them.
namespace wensi::templates {

using namespace chain;

// Moves larger parents down into the gap and writes s once at the end. The children of position p
// are p * kWays + 1 to p * kWays + kWays. An equal label stops the climb, so a place pushed twice
// is fine.
void SegmentChain::heapPush(std::vector<quint32> &heap, quint32 s)
{
    const quint64 label = labelOf(s);
    size_t at = heap.size();
    heap.push_back(s);
    while (at > 0) {
        const size_t parent = (at - 1) / kWays;
        if (labelOf(heap[parent]) <= label)
            break;
        heap[at] = heap[parent];
        at = parent;
    }
    heap[at] = s;
}

void SegmentChain::heapPop(std::vector<quint32> &heap)
{
    const quint32 moved = heap.back();
    heap.pop_back();
    if (heap.empty())
        return;
    const quint64 label = labelOf(moved);
    size_t at = 0;
    for (;;) {
        const size_t first = at * kWays + 1;
        if (first >= heap.size())
            break;
        const size_t end = std::min(first + kWays, heap.size());
        size_t least = first;
        quint64 leastLabel = labelOf(heap[first]);
        for (size_t c = first + 1; c < end; ++c) {
            const quint64 l = labelOf(heap[c]);
            if (l < leastLabel) {
                least = c;
                leastLabel = l;
            }
        }
        if (leastLabel >= label)
            break;
        heap[at] = heap[least];
        at = least;
    }
    heap[at] = moved;
}

// Compares the key from its last byte backwards across the pieces. The size check ensures that a
// previous piece exists whenever one runs out. Without a next place the tag's last byte is
// missing, so nothing matches.
bool SegmentChain::endsWith(quint32 s, int id) const
{
    const Slot &slot = m_slots[s];
    if (slot.block)
        return slot.alive && firstInBlock(slot, id) != kNone;
    const Gbk &key = m_keys[id];
    if (!slot.alive || slot.next == kNone || slot.run.size < quint32(key.size()))
        return false;
    quint32 p = slot.run.last;
    qsizetype i = qsizetype(m_pieces[p].size);
    for (qsizetype k = key.size() - 1; k >= 0; --k) {
        if (i == 0) {
            p = m_pieces[p].prev;
            i = qsizetype(m_pieces[p].size);
        }
        if (m_pieces[p].data[--i] != key[k])
            return false;
    }
    return true;
}

quint32 SegmentChain::firstOf(int id)
{
    std::vector<quint32> &heap = m_heaps[size_t(id)];
    while (!heap.empty() && !endsWith(heap.front(), id))
        heapPop(heap);
    return heap.empty() ? kNone : heap.front();
}

quint32 SegmentChain::takeFirstOf(int id)
{
    const quint32 s = firstOf(id);
    if (s != kNone) {
        std::vector<quint32> &heap = m_heaps[size_t(id)];
        heapPop(heap);
    }
    return s;
}

void SegmentChain::push(int id, quint32 s)
{
    heapPush(m_heaps[size_t(id)], s);
}

quint32 SegmentChain::firstInBlock(const Slot &slot, int id) const
{
    const ValueTable &table = m_tables[slot.run.first];
    const auto found = table.byTag.find(id);
    if (found == table.byTag.end())
        return kNone;
    // The list ascends because tableOf() adds segments in order. For segments 1, 4 and 7, a block
    // from 2 to 4 finds 4, which is its end and so outside; a block from 2 to 5 would hold it.
    const auto it = std::lower_bound(found->second.begin(), found->second.end(), slot.run.last);
    return it != found->second.end() && *it < slot.run.size ? *it : kNone;
}

void SegmentChain::indexBlock(quint32 s)
{
    Slot &slot = m_slots[s];
    slot.tag = kNoTag;
    // One entry per tag is enough however many segments carry it, since endsWith() looks for the
    // next one left in the block.
    for (const auto &[id, segments] : m_tables[slot.run.first].byTag) {
        if (firstInBlock(slot, id) != kNone)
            push(id, s);
    }
}

// A reused place may still be in the heap of its former tag. If the new segment ends with that
// same tag alone, the old entry serves again, as the label is unchanged; otherwise the place is
// pushed for each match.
void SegmentChain::index(quint32 s, bool reused)
{
    Slot &slot = m_slots[s];
    const quint32 held = reused ? quint32(slot.tag) : kNoTag;
    slot.tag = kNoTag;
    if (slot.next == kNone)
        return;
    const Run run = slot.run;
    quint32 p = run.last;
    qsizetype i = p == kNone ? -1 : qsizetype(m_pieces[p].size) - 1;
    m_matched.clear();
    m_endings.match(
        [&]() -> int {
            while (i < 0) {
                if (p == run.first || p == kNone)
                    return -1;
                p = m_pieces[p].prev;
                i = qsizetype(m_pieces[p].size) - 1;
            }
            return uchar(m_pieces[p].data[i--]);
        },
        [&](int id) { m_matched.push_back(id); });
    if (m_matched.size() == 1) {
        slot.tag = quint32(m_matched.front());
        if (slot.tag == held)
            return;
    }
    for (const int id : m_matched)
        push(id, s);
}

} // namespace wensi::templates
