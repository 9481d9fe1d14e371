#include "tagreplacer.h"

#include <QByteArrayView>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>
#include <vector>

namespace wensi::templates {

namespace {

constexpr quint32 kNone = std::numeric_limits<quint32>::max();

// Elements by index in blocks that never move: growing never copies the
// whole store, and references stay valid while elements are added. The
// blocks grow from kFirst elements up to kLargest, so that a small text
// costs a small store and a large one wastes at most one block.
template<typename T>
class Store
{
public:
    quint32 add(const T &value)
    {
        const auto [block, offset] = place(m_size);
        if (block == m_blocks.size())
            m_blocks.push_back(std::make_unique<T[]>(blockSize(block)));
        m_blocks[block][offset] = value;
        return m_size++;
    }
    T &operator[](quint32 i)
    {
        const auto [block, offset] = place(i);
        return m_blocks[block][offset];
    }
    const T &operator[](quint32 i) const
    {
        const auto [block, offset] = place(i);
        return m_blocks[block][offset];
    }

private:
    static constexpr quint32 kFirst = 64;
    static constexpr quint32 kGrowing = 10; // blocks of kFirst << 0 .. 9
    static constexpr quint32 kLargest = kFirst << kGrowing;
    static constexpr quint32 kGrown = kFirst * ((1u << kGrowing) - 1); // elements in the growing blocks

    static size_t blockSize(size_t block) { return block < kGrowing ? size_t(kFirst) << block : kLargest; }

    static std::pair<size_t, size_t> place(quint32 i)
    {
        if (i >= kGrown)
            return {kGrowing + (i - kGrown) / kLargest, (i - kGrown) % kLargest};
        // Block k of the growing ones starts at kFirst * (2^k - 1).
        const size_t block = size_t(std::bit_width(quint32(i / kFirst + 1)) - 1);
        return {block, i - kFirst * ((size_t(1) << block) - 1)};
    }

    std::vector<std::unique_ptr<T[]>> m_blocks;
    quint32 m_size = 0;
};

// A stretch of text: a slice of the snapshot or of a value.
struct Piece
{
    const char *data = nullptr;
    quint32 size = 0;
    quint32 prev = kNone;
    quint32 next = kNone;
};

// Pieces in text order. The sizes of runs and segments fit 32 bits: a pass
// never lets the text grow that far.
struct Run
{
    quint32 first = kNone;
    quint32 last = kNone;
    quint32 size = 0;
};

// Labels run from 1 below this bound, increasing in text order.
constexpr quint64 kLabelEnd = quint64(1) << 62;

constexpr quint32 kNoTag = 0x3FFFFFFF;

// A place in the label order that holds one segment at a time, or a block:
// a stretch of whole segments that lie inside one value, which the value's
// table describes until one of them is replaced (a block's run holds the
// table's index and the first and the end segment instead of pieces). A
// place whose content is replaced takes one of the new segments made at
// that spot of the text, or stays empty where it is: the heaps may still
// hold it, so it keeps its order.
struct Slot
{
    quint64 label = 0;
    Run run;
    quint32 prev = kNone; // in the text, between live places
    quint32 next = kNone;
    quint32 orderPrev = kNone; // in the label order, empty places included
    quint32 orderNext = kNone;
    // The one tag whose heap holds the place for its segment, kNoTag when
    // it is held for several or none.
    quint32 tag : 30 = kNoTag;
    quint32 alive : 1 = 0;
    quint32 block : 1 = 0;
};

} // namespace

// The tags, each without its last byte and read backwards, sorted: walking a
// segment back from its end narrows the range of tags it can still end with,
// and a tag whose whole key was walked ends there.
class TagEndings
{
public:
    explicit TagEndings(const QList<Gbk> &tags)
    {
        m_keys.reserve(size_t(tags.size()));
        for (int id = 0; id < tags.size(); ++id) {
            const Gbk &tag = tags[id];
            Gbk key(tag.size() - 1, Qt::Uninitialized);
            std::reverse_copy(tag.cbegin(), tag.cend() - 1, key.begin());
            m_keys.push_back({key, id});
        }
        std::sort(m_keys.begin(), m_keys.end(), [](const Key &a, const Key &b) {
            return std::lexicographical_compare(a.key.cbegin(), a.key.cend(), b.key.cbegin(), b.key.cend(),
                                                [](char x, char y) { return uchar(x) < uchar(y); });
        });
    }

    // next() gives the bytes from the end backwards, -1 when there are no
    // more; found(id) is told every tag they end with.
    template<typename Next, typename Found>
    void match(Next &&next, Found &&found) const
    {
        auto lo = m_keys.cbegin();
        auto hi = m_keys.cend();
        for (qsizetype depth = 0; lo != hi; ++depth) {
            // Shorter keys sort first, and keys are distinct: at most one
            // ends here.
            if (lo->key.size() == depth) {
                found(lo->id);
                if (++lo == hi)
                    return;
            }
            const int b = next();
            if (b < 0)
                return;
            lo = std::partition_point(lo, hi, [&](const Key &k) { return uchar(k.key[depth]) < b; });
            hi = std::partition_point(lo, hi, [&](const Key &k) { return uchar(k.key[depth]) == b; });
        }
    }

private:
    struct Key
    {
        Gbk key;
        int id;
    };
    std::vector<Key> m_keys;
};

// The text in segments, each cut between the two bytes of a closing pair, so
// that every segment but the last ends with "-" and the next one begins with
// the marker. A tag occurs in the text exactly where a segment ends with the
// tag less its last byte (the marker that begins the next segment); it never
// reaches back into the segment before, since it would then hold a whole
// closing pair before its end.
//
// Each tag keeps a heap of the places whose segments end with it, smallest
// label on top: labels grow along the text (an order-maintenance number), so
// the top is the tag's first occurrence. Segments are never changed, only
// replaced; a heap entry counts while its place holds a segment that ends
// with the tag, and is dropped when it comes to the top without.
//
// The whole segments of the snapshot and of every value go in as blocks,
// described by the table made once for their bytes: one place and one heap
// entry for each tag they hold, however many segments. A replacement that
// reaches the first (or last) segment of a block takes just that segment
// out; one that lands further inside cuts the whole block into segments.
class SegmentChain
{
public:
    // keys: the tags less their last byte, by tag id.
    SegmentChain(const QList<QByteArrayView> &parts, char marker, const TagEndings &endings, const QList<Gbk> &keys)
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

    qsizetype size() const { return m_size; }

    Gbk text() const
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

    bool replace(int id, qsizetype tagSize, const Gbk &value, bool all, qsizetype maxSize)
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

private:
    // The heaps are 8-ary, smallest label on top: new places mostly come
    // near the top (a replacement puts them where the first occurrence
    // was), and a wide heap climbs there in few steps.
    static constexpr size_t kWays = 8;

    quint64 labelOf(quint32 s) const { return m_slots[s].label; }

    void heapPush(std::vector<quint32> &heap, quint32 s)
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

    void heapPop(std::vector<quint32> &heap)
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

    // Whether the segment in place s ends with tag id: it is followed by
    // another (which begins with the marker that ends the tag) and its last
    // bytes are the tag less that marker.
    bool endsWith(quint32 s, int id) const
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

    // The first segment in the text that ends with tag id, or kNone.
    quint32 firstOf(int id)
    {
        std::vector<quint32> &heap = m_heaps[size_t(id)];
        while (!heap.empty() && !endsWith(heap.front(), id))
            heapPop(heap);
        return heap.empty() ? kNone : heap.front();
    }

    quint32 takeFirstOf(int id)
    {
        const quint32 s = firstOf(id);
        if (s != kNone) {
            std::vector<quint32> &heap = m_heaps[size_t(id)];
            heapPop(heap);
        }
        return s;
    }

    void push(int id, quint32 s)
    {
        heapPush(m_heaps[size_t(id)], s);
    }

    // The first segment of a block that ends with tag id, kNone if none.
    quint32 firstInBlock(const Slot &slot, int id) const
    {
        const ValueTable &table = m_tables[slot.run.first];
        const auto found = table.byTag.find(id);
        if (found == table.byTag.end())
            return kNone;
        const auto it = std::lower_bound(found->second.begin(), found->second.end(), slot.run.last);
        return it != found->second.end() && *it < slot.run.size ? *it : kNone;
    }

    // Enters a block in the heaps of the tags its segments end with.
    void indexBlock(quint32 s)
    {
        Slot &slot = m_slots[s];
        slot.tag = kNoTag;
        for (const auto &[id, segments] : m_tables[slot.run.first].byTag) {
            if (firstInBlock(slot, id) != kNone)
                push(id, s);
        }
    }

    // A new place, not yet linked, holding segment j of a block's table.
    quint32 segmentPlace(const Slot &blockSlot, quint32 j)
    {
        const ValueTable &table = m_tables[blockSlot.run.first];
        Slot fresh;
        fresh.run = join(Run{}, newPiece(table.bytes.constData() + table.cuts[j], table.cuts[j + 1] - table.cuts[j]));
        fresh.alive = 1;
        return m_slots.add(fresh);
    }

    void linkText(quint32 before, quint32 x, quint32 after)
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

    void unlinkText(quint32 x)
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

    // Takes the first segment of block s out into a place of its own before
    // it; the block keeps its place and its heap entries.
    quint32 takeFront(quint32 s)
    {
        const quint32 x = segmentPlace(m_slots[s], m_slots[s].run.last);
        linkText(m_slots[s].prev, x, s);
        placeInOrder(m_slots[s].orderPrev, &x, 1);
        if (++m_slots[s].run.last == m_slots[s].run.size)
            unlinkText(s);
        index(x, false);
        return x;
    }

    // Takes the last segment of block s out into a place of its own after it.
    quint32 takeBack(quint32 s)
    {
        const quint32 x = segmentPlace(m_slots[s], m_slots[s].run.size - 1);
        linkText(s, x, m_slots[s].next);
        placeInOrder(s, &x, 1);
        if (--m_slots[s].run.size == m_slots[s].run.last)
            unlinkText(s);
        index(x, false);
        return x;
    }

    // Cuts block s into places of its own, one a segment; s takes the first.
    void spread(quint32 s)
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

    // The place of the first segment of block s that ends with tag id, cut
    // out of the block.
    quint32 segmentOf(quint32 s, int id)
    {
        const quint32 first = m_slots[s].run.last;
        const quint32 j = firstInBlock(m_slots[s], id);
        if (j == first)
            return takeFront(s);
        spread(s);
        return m_spread[j - first - 1];
    }

    // Enters the segment of place s in the heaps of the tags it ends with;
    // the last segment of the text ends with none, as no marker follows it.
    // A place that kept its entry for the one tag its new segment ends with
    // as well needs no new entry.
    void index(quint32 s, bool reused)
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

    quint32 newPiece(const char *data, qsizetype size)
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

    Run join(Run a, quint32 piece)
    {
        if (piece == kNone)
            return a;
        return join(a, Run{piece, piece, m_pieces[piece].size});
    }

    Run join(Run a, Run b)
    {
        if (a.size == 0)
            return b;
        if (b.size == 0)
            return a;
        m_pieces[a.last].next = b.first;
        m_pieces[b.first].prev = a.last;
        return {a.first, b.last, a.size + b.size};
    }

    // The run without its last n bytes (n at most its size).
    Run dropBack(Run run, qsizetype n)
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

    // The run without its first byte.
    Run dropFront(Run run)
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

    int firstByte(const Run &run) const { return uchar(m_pieces[run.first].data[0]); }
    int lastByte(const Run &run) const
    {
        const Piece &p = m_pieces[run.last];
        return uchar(p.data[p.size - 1]);
    }

    // The value of the replacements to come, with the places where a closing
    // pair inside it is cut and, when it holds whole segments, its table.
    void keepValue(const Gbk &value)
    {
        // The pieces point into the value: its bytes stay as long as the
        // chain lives. A value drawn again from the same list shares its
        // bytes with the one kept before.
        if (m_values.empty() || m_values.back().constData() != value.constData()
            || m_values.back().size() != value.size())
            m_values.push_back(value);
        m_value = QByteArrayView(m_values.back());
        m_valueTable = tableOf(m_value);
    }

    // The table of a value or part of the snapshot, made once.
    quint32 tableOf(QByteArrayView bytes)
    {
        const auto known = m_tableOf.find(bytes.constData());
        if (known != m_tableOf.end() && m_tables[known->second].bytes.size() == bytes.size())
            return known->second;
        ValueTable table;
        table.bytes = bytes;
        const char *data = bytes.constData();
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

    // The parts of bytes whose table is given: what lies before the first
    // cut, the whole segments as a block, and what lies after the last cut.
    // A part marked cut begins a new segment.
    void pushParts(QByteArrayView bytes, quint32 tableIndex)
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

    // Joins the parts into the runs of the new places: a cut (marked, or a
    // "-" followed by the marker where two parts meet) ends a run, and a
    // block stands alone.
    void assembleRuns()
    {
        m_runs.clear();
        Part current{};
        for (const Part &part : m_parts) {
            if (!part.block && part.run.size == 0)
                continue;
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

    // Replaces the occurrence that ends with segment s (the last keySize
    // bytes of s and the first byte of the next segment) by the kept value,
    // and cuts the text around it into segments again. Only three segments
    // can change: s, the next one, and the one before s when the occurrence
    // took all of s and what follows no longer begins with the marker. The
    // whole segments inside the value go in as one block.
    void junction(quint32 s, qsizetype keySize)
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
        if (left.size == 0 && before != kNone && following != uchar(m_marker)) {
            if (m_slots[before].block)
                before = takeBack(before);
            absorbed = m_slots[before].run;
            m_freed.push_back(before);
            before = m_slots[before].prev;
        }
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
        for (size_t k = 0; k < m_fresh.size(); ++k) {
            if (m_slots[m_fresh[k]].block)
                indexBlock(m_fresh[k]);
            else
                index(m_fresh[k], k < reused);
        }
    }

    // Links the k new places xs into the label order right after place
    // before (kNone: first of all), and labels them. They take the top of the gap before the next
    // place, closely spaced: a replacement at the same spot again inserts
    // after before once more and finds most of the gap left. When there is
    // no room, the labels of a stretch around them are spread out again:
    // the smallest aligned range of labels around them that is sparse
    // enough, the wider the thinner, is relabelled evenly (the
    // list-labelling scheme of Bender, Cole, Demaine, Farach-Colton and
    // Zito), which costs O(log n) relabellings per insertion in the long run.
    void placeInOrder(quint32 before, const quint32 *xs, size_t k)
    {
        const quint32 after = before == kNone ? m_orderHead : m_slots[before].orderNext;
        quint32 at = before;
        for (size_t j = 0; j < k; ++j) {
            if (at == kNone)
                m_orderHead = xs[j];
            else
                m_slots[at].orderNext = xs[j];
            m_slots[xs[j]].orderPrev = at;
            at = xs[j];
        }
        m_slots[at].orderNext = after;
        if (after != kNone)
            m_slots[after].orderPrev = at;

        // Labels start at 1: the place before the first is 0.
        const quint64 lo = before == kNone ? 0 : m_slots[before].label;
        const quint64 hi = after == kNone ? kLabelEnd : m_slots[after].label;
        if (hi - lo > k) {
            const quint64 spacing = std::min(std::max<quint64>(1, (hi - lo) >> 10), (hi - lo) / (k + 1));
            for (size_t j = 0; j < k; ++j)
                m_slots[xs[j]].label = hi - (k - j) * spacing;
            return;
        }
        // The range grows outwards; its places are counted as it grows.
        quint32 first = xs[0];
        quint32 last = xs[k - 1];
        quint64 count = k;
        for (int bits = 1; bits <= 62; ++bits) {
            const quint64 width = quint64(1) << bits;
            const quint64 rangeLo = (lo >> bits) << bits;
            const quint64 rangeHi = rangeLo + width;
            for (quint32 p = m_slots[first].orderPrev; p != kNone && m_slots[p].label >= rangeLo;
                 p = m_slots[p].orderPrev) {
                first = p;
                ++count;
            }
            for (quint32 q = m_slots[last].orderNext; q != kNone && m_slots[q].label < rangeHi;
                 q = m_slots[q].orderNext) {
                last = q;
                ++count;
            }
            if (double(count) < std::pow(4.0 / 3.0, bits) || bits == 62) {
                const quint64 step = width / (count + 1);
                quint64 label = rangeLo;
                for (quint32 y = first;; y = m_slots[y].orderNext) {
                    m_slots[y].label = label += step;
                    if (y == last)
                        break;
                }
                return;
            }
        }
    }

    struct Part
    {
        Run run;
        bool cut = false;
        bool block = false;
    };

    // A value's whole segments, made once for every value the pass draws:
    // the offsets of its cuts (each a marker that begins a segment, after a
    // "-"), and the segments, numbered from the one after the first cut,
    // that each tag ends.
    struct ValueTable
    {
        QByteArrayView bytes;
        std::vector<qsizetype> cuts;
        std::unordered_map<int, std::vector<quint32>> byTag;
    };

    const char m_marker;
    const TagEndings &m_endings;
    Store<Piece> m_pieces;
    std::vector<quint32> m_freePieces;
    Store<Slot> m_slots;
    const QList<Gbk> m_keys;
    std::vector<std::vector<quint32>> m_heaps; // by tag id
    std::vector<int> m_matched;
    quint32 m_head = kNone;
    quint32 m_tail = kNone;
    qsizetype m_size = 0;
    quint32 m_orderHead = kNone;
    QByteArrayView m_value; // the last of m_values
    quint32 m_valueTable = 0;
    std::deque<Gbk> m_values;
    std::deque<ValueTable> m_tables;
    std::unordered_map<const char *, quint32> m_tableOf;
    std::vector<Part> m_parts;
    std::vector<Part> m_runs;
    std::vector<quint32> m_spread;
    std::vector<quint32> m_freed;
    std::vector<quint32> m_fresh;
};

TagReplacer::TagReplacer(const Gbk &snapshot, char marker, const QList<Gbk> &tags)
    : m_snapshot(snapshot)
    , m_marker(marker)
    , m_tags(tags)
{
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
