/*
 * Cuts one segment, or all of them, out of a block into places of their own. In a block's run,
 * first is the table's index, last the first segment still held, and size the end, exclusive. New
 * places are linked into the text and labelled before they are entered in the heaps, because an
 * entry depends on the place that follows and is sorted by label.
 */
#include "segmentchain.h"

// Blocks: the whole segments of a value or of the snapshot, described by
// their table until a replacement reaches into them and cuts them out.
namespace wensi::templates {

using namespace chain;

quint32 SegmentChain::segmentPlace(const Slot &blockSlot, quint32 j)
{
    const ValueTable &table = m_tables[blockSlot.run.first];
    Slot fresh;
    fresh.run = join(Run{}, newPiece(table.bytes.constData() + table.cuts[j], table.cuts[j + 1] - table.cuts[j]));
    fresh.alive = 1;
    return m_slots.add(fresh);
}

void SegmentChain::linkText(quint32 before, quint32 x, quint32 after)
{
    m_slots[x].prev = before;
    m_slots[x].next = after;
    if (before == kNone)
        m_head = x;
    else
        m_slots[before].next = x;
    if (after == kNone)
        m_tail = x;
    else
        m_slots[after].prev = x;
}

void SegmentChain::unlinkText(quint32 x)
{
    const quint32 before = m_slots[x].prev;
    const quint32 after = m_slots[x].next;
    if (before == kNone)
        m_head = after;
    else
        m_slots[before].next = after;
    if (after == kNone)
        m_tail = before;
    else
        m_slots[after].prev = before;
    m_slots[x].alive = 0;
}

quint32 SegmentChain::takeFront(quint32 s)
{
    const quint32 x = segmentPlace(m_slots[s], m_slots[s].run.last);
    linkText(m_slots[s].prev, x, s);
    // The neighbour in label order can differ from the one in the text, since unlinkText leaves
    // the order links alone.
    placeInOrder(m_slots[s].orderPrev, &x, 1);
    if (++m_slots[s].run.last == m_slots[s].run.size)
        unlinkText(s);
    index(x, false);
    return x;
}

// A block with last 2 and size 5 holds segments 2, 3 and 4: segment 4 is taken out and size
// becomes 4.
quint32 SegmentChain::takeBack(quint32 s)
{
    const quint32 x = segmentPlace(m_slots[s], m_slots[s].run.size - 1);
    linkText(s, x, m_slots[s].next);
    placeInOrder(s, &x, 1);
    if (--m_slots[s].run.size == m_slots[s].run.last)
        unlinkText(s);
    index(x, false);
    return x;
}

void SegmentChain::spread(quint32 s)
{
    const Slot blockSlot = m_slots[s];
    m_spread.clear();
    for (quint32 j = blockSlot.run.last + 1; j < blockSlot.run.size; ++j) {
        const quint32 x = segmentPlace(blockSlot, j);
        m_spread.push_back(x);
    }
    const ValueTable &table = m_tables[blockSlot.run.first];
    const quint32 j0 = blockSlot.run.last;
    Slot &first = m_slots[s];
    first.block = 0;
    first.run = join(Run{}, newPiece(table.bytes.constData() + table.cuts[j0], table.cuts[j0 + 1] - table.cuts[j0]));
    quint32 at = s;
    // Read before the loop, because linking the first new place changes what follows s.
    const quint32 after = first.next;
    for (const quint32 x : m_spread) {
        linkText(at, x, after);
        at = x;
    }
    if (!m_spread.empty())
        placeInOrder(s, m_spread.data(), m_spread.size());
    index(s, false);
    for (const quint32 x : m_spread)
        index(x, false);
}

// The block must hold a segment that ends with the tag.
quint32 SegmentChain::segmentOf(quint32 s, int id)
{
    const quint32 first = m_slots[s].run.last;
    const quint32 j = firstInBlock(m_slots[s], id);
    if (j == first)
        return takeFront(s);
    spread(s);
    // Place s itself took segment first, so m_spread begins at first + 1: with first 2 and j 4 the
    // place is m_spread[1].
    return m_spread[j - first - 1];
}

} // namespace wensi::templates
