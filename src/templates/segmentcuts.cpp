/*
 * Replaces one tag occurrence in a text kept as linked segments, changing only the segments around
 * it. A cut lies between a '-' and a marker after it, so a segment that follows a cut begins with
 * the marker. keepValue() must run first, as junction() reads the value and table it sets;
 * junction() then trims the occurrence away, lists the nearby text and the value as parts, has
 * assembleRuns() merge them into segments, and links and indexes the result. Whole segments inside
 * a value stay together as one block, described by the value's table instead of by pieces.
 */
#include "segmentchain.h"

#include <cstring>

// Pieces, runs and cuts: the text around a replacement cut into segments
// again, and the tables of the values put in.
namespace wensi::templates {

using namespace chain;

// An empty slice gives kNone, which join() ignores, so no empty piece enters a run. Freed indexes
// are used again before the store grows.
quint32 SegmentChain::newPiece(const char *data, qsizetype size)
{
    if (size <= 0)
        return kNone;
    const Piece piece{data, quint32(size), kNone, kNone};
    if (!m_freePieces.empty()) {
        const quint32 p = m_freePieces.back();
        m_freePieces.pop_back();
        m_pieces[p] = piece;
        return p;
    }
    return m_pieces.add(piece);
}

Run SegmentChain::join(Run a, quint32 piece)
{
    if (piece == kNone)
        return a;
    return join(a, Run{piece, piece, m_pieces[piece].size});
}

// Relinks the pieces in place instead of copying them, so a and b must not be used as separate
// runs afterwards.
Run SegmentChain::join(Run a, Run b)
{
    if (a.size == 0)
        return b;
    if (b.size == 0)
        return a;
    m_pieces[a.last].next = b.first;
    m_pieces[b.first].prev = a.last;
    return {a.first, b.last, a.size + b.size};
}

// Needs n to be at most run.size. With pieces of 5 and 3 bytes and n = 4, the second piece is
// freed, n falls to 1 and the first shrinks to 4 bytes. A piece that would reach size 0 is freed,
// not kept.
Run SegmentChain::dropBack(Run run, qsizetype n)
{
    while (n > 0) {
        Piece &last = m_pieces[run.last];
        if (last.size > n) {
            last.size -= quint32(n);
            run.size -= quint32(n);
            break;
        }
        n -= last.size;
        run.size -= last.size;
        const quint32 gone = run.last;
        if (run.last == run.first) {
            run = {};
        } else {
            run.last = last.prev;
            m_pieces[run.last].next = kNone;
        }
        m_freePieces.push_back(gone);
    }
    return run;
}

Run SegmentChain::dropFront(Run run)
{
    if (run.size == 0)
        return run;
    Piece &first = m_pieces[run.first];
    ++first.data;
    --first.size;
    --run.size;
    if (first.size == 0) {
        const quint32 gone = run.first;
        if (run.first == run.last) {
            run = {};
        } else {
            run.first = first.next;
            m_pieces[run.first].prev = kNone;
        }
        m_freePieces.push_back(gone);
    }
    return run;
}

// Needs a run that is not empty. The byte comes back unsigned, so compare it with uchar(m_marker),
// not with a plain char.
int SegmentChain::lastByte(const Run &run) const
{
    const Piece &p = m_pieces[run.last];
    return uchar(p.data[p.size - 1]);
}

void SegmentChain::keepValue(const Gbk &value)
{
    // The pieces point into the value: its bytes stay as long as the
    // chain lives. A value drawn again from the same list shares its
    // bytes with the one kept before.
    if (m_values.empty() || m_values.back().constData() != value.constData()
        || m_values.back().size() != value.size())
        m_values.push_back(value);
    // The view is taken from the kept value, not from the argument, so it stays valid after the
    // caller drops its own.
    m_value = QByteArrayView(m_values.back());
    m_valueTable = tableOf(m_value);
}

// Tables are cached by the address of the bytes, which works because kept values are not freed and
// their addresses not given to others. The size is compared too; on a mismatch a new table is
// added and the old one keeps its index, which blocks may still hold.
quint32 SegmentChain::tableOf(QByteArrayView bytes)
{
    const auto known = m_tableOf.find(bytes.constData());
    if (known != m_tableOf.end() && m_tables[known->second].bytes.size() == bytes.size())
        return known->second;
    ValueTable table;
    table.bytes = bytes;
    const char *data = bytes.constData();
    // Starts at 1 because a cut needs a '-' before the marker; a marker at 0 is judged in
    // assembleRuns(), where the text before it is known.
    for (qsizetype at = 1; at < bytes.size(); ++at) {
        const void *hit = std::memchr(data + at, m_marker, size_t(bytes.size() - at));
        if (!hit)
            break;
        const qsizetype m = static_cast<const char *>(hit) - data;
        if (data[m - 1] == '-')
            table.cuts.push_back(m);
        at = m;
    }
    // Segment j runs from cut j to cut j + 1 and lies wholly inside the
    // bytes: the tags it ends with are those of any copy of it.
    for (quint32 j = 0; j + 1 < table.cuts.size(); ++j) {
        qsizetype i = table.cuts[j + 1] - 1;
        const qsizetype from = table.cuts[j];
        m_endings.match([&]() -> int { return i >= from ? uchar(data[i--]) : -1; },
                        [&](int id) { table.byTag[id].push_back(j); });
    }
    const quint32 index = quint32(m_tables.size());
    m_tables.push_back(std::move(table));
    m_tableOf[bytes.constData()] = index;
    return index;
}

// With M as the marker, "x-My-Mz" has cuts at 2 and 5: the parts are "x-", a block of the one
// segment "My-", and "Mz". Without a cut the value is a single part, possibly empty.
void SegmentChain::pushParts(QByteArrayView bytes, quint32 tableIndex)
{
    const ValueTable &table = m_tables[tableIndex];
    const qsizetype cuts = qsizetype(table.cuts.size());
    const auto piece = [&](qsizetype from, qsizetype to) {
        return join(Run{}, newPiece(bytes.constData() + from, to - from));
    };
    m_parts.push_back({piece(0, cuts > 0 ? table.cuts[0] : bytes.size()), false, false});
    if (cuts >= 2)
        m_parts.push_back({Run{tableIndex, 0, quint32(cuts - 1)}, true, true});
    if (cuts >= 1)
        m_parts.push_back({piece(table.cuts[cuts - 1], bytes.size()), true, false});
}

void SegmentChain::assembleRuns()
{
    m_runs.clear();
    Part current{};
    for (const Part &part : m_parts) {
        if (!part.block && part.run.size == 0)
            continue;
        // Besides the known cuts, a new one arises where the parts on either side bring '-' and
        // the marker together. A block is never joined to its neighbours, as its run holds table
        // numbers, not pieces.
        const bool cut = part.cut || current.block
            || (current.run.size > 0 && lastByte(current.run) == '-' && firstByte(part.run) == uchar(m_marker));
        if (cut && (current.block || current.run.size > 0)) {
            m_runs.push_back(current);
            current = {};
        }
        if (part.block)
            current = part;
        else
            current.run = join(current.run, part.run);
    }
    if (current.block || current.run.size > 0)
        m_runs.push_back(current);
}

// Needs a place s that holds pieces ending with the occurrence, and a place after it: keySize
// leaves out the tag's last byte, which is the marker that starts the next segment.
void SegmentChain::junction(quint32 s, qsizetype keySize)
{
    const quint32 n = m_slots[s].next;
    const Run left = dropBack(m_slots[s].run, keySize);
    // What follows the occurrence up to the next cut: the next segment
    // less its marker. A block gives up its first segment for it and
    // stays where it is with the others.
    Run right;
    quint32 after = m_slots[n].next;
    bool nextGone = true;
    if (m_slots[n].block) {
        Slot &block = m_slots[n];
        const ValueTable &blockTable = m_tables[block.run.first];
        const qsizetype from = blockTable.cuts[block.run.last] + 1;
        right = join(Run{}, newPiece(blockTable.bytes.constData() + from, blockTable.cuts[block.run.last + 1] - from));
        // In a block, run.last is the first segment left and run.size the end. A block 0 to 3
        // gives up segment 0 and goes on as 1 to 3; once the two meet, its place is freed as well.
        if (++block.run.last < block.run.size) {
            after = n;
            nextGone = false;
        }
    } else {
        right = dropFront(m_slots[n].run);
    }
    int following = -1;
    if (!m_value.isEmpty())
        following = uchar(m_value.at(0));
    else if (right.size > 0)
        following = firstByte(right);
    Run absorbed;
    m_freed.clear();
    quint32 before = m_slots[s].prev;
    // With nothing left of s, the cut before it holds only if a marker follows. Otherwise the '-'
    // ending the previous segment now meets other text or the end, so that segment has to be
    // joined in too.
    if (left.size == 0 && before != kNone && following != uchar(m_marker)) {
        if (m_slots[before].block)
            before = takeBack(before);
        absorbed = m_slots[before].run;
        m_freed.push_back(before);
        before = m_slots[before].prev;
    }
    // m_freed is filled in text order, so the places reused below keep their labels increasing
    // along the text.
    m_freed.push_back(s);
    if (nextGone)
        m_freed.push_back(n);
    for (const quint32 gone : m_freed)
        m_slots[gone].alive = 0;

    m_parts.clear();
    m_parts.push_back({absorbed, false, false});
    m_parts.push_back({left, false, false});
    pushParts(m_value, m_valueTable);
    m_parts.push_back({right, false, false});
    assembleRuns();

    // The new segments take the places of the old ones, in order, and
    // new places after the last of those.
    m_fresh.clear();
    const size_t reused = std::min(m_runs.size(), m_freed.size());
    for (size_t k = 0; k < m_runs.size(); ++k) {
        const quint32 x = k < reused ? m_freed[k] : m_slots.add(Slot{});
        Slot &slot = m_slots[x];
        slot.run = m_runs[k].run;
        slot.block = m_runs[k].block;
        slot.alive = 1;
        m_fresh.push_back(x);
    }
    // New places need labels before they are indexed, since the heaps order entries by label.
    if (m_runs.size() > reused)
        placeInOrder(m_freed.back(), m_fresh.data() + reused, m_runs.size() - reused);
    quint32 at = before;
    for (const quint32 x : m_fresh) {
        m_slots[x].prev = at;
        if (at == kNone)
            m_head = x;
        else
            m_slots[at].next = x;
        at = x;
    }
    if (at == kNone)
        m_head = after;
    else
        m_slots[at].next = after;
    if (after == kNone)
        m_tail = at;
    else
        m_slots[after].prev = at;
    // Indexing comes after linking, because index() takes a segment without a next place to be the
    // end of the text, where no tag can end.
    for (size_t k = 0; k < m_fresh.size(); ++k) {
        if (m_slots[m_fresh[k]].block)
            indexBlock(m_fresh[k]);
        else
            index(m_fresh[k], k < reused);
    }
}

} // namespace wensi::templates
