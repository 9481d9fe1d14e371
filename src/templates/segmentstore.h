#pragma once

#include <QtGlobal>

#include <bit>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

// The storage of the segment chain (segmentchain.h): pieces of text, the
// runs they make, and the places of the label order, each kept by index in
// a store that never moves its elements.
namespace wensi::templates::chain {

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

} // namespace wensi::templates::chain
