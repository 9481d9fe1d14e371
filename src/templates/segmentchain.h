#pragma once

#include "segmentstore.h"
#include "tagendings.h"

#include "common/gbk.h"

#include <QByteArrayView>
#include <QList>

#include <deque>
#include <unordered_map>
#include <vector>

namespace wensi::templates {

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
    using Run = chain::Run;
    using Slot = chain::Slot;
    using Piece = chain::Piece;

    // keys: the tags less their last byte, by tag id.
    SegmentChain(const QList<QByteArrayView> &parts, char marker, const TagEndings &endings, const QList<Gbk> &keys);

    qsizetype size() const { return m_size; }

    Gbk text() const;
    bool replace(int id, qsizetype tagSize, const Gbk &value, bool all, qsizetype maxSize);
    bool occurs(int id) { return firstOf(id) != chain::kNone; }

private:
    // The heaps are 8-ary, smallest label on top: new places mostly come
    // near the top (a replacement puts them where the first occurrence
    // was), and a wide heap climbs there in few steps.
    static constexpr size_t kWays = 8;

    quint64 labelOf(quint32 s) const { return m_slots[s].label; }

    void heapPush(std::vector<quint32> &heap, quint32 s);
    void heapPop(std::vector<quint32> &heap);

    // Whether the segment in place s ends with tag id: it is followed by
    // another (which begins with the marker that ends the tag) and its last
    // bytes are the tag less that marker.
    bool endsWith(quint32 s, int id) const;

    // The first segment in the text that ends with tag id, or kNone.
    quint32 firstOf(int id);
    quint32 takeFirstOf(int id);
    void push(int id, quint32 s);

    // The first segment of a block that ends with tag id, kNone if none.
    quint32 firstInBlock(const Slot &slot, int id) const;

    // Enters a block in the heaps of the tags its segments end with.
    void indexBlock(quint32 s);

    // A new place, not yet linked, holding segment j of a block's table.
    quint32 segmentPlace(const Slot &blockSlot, quint32 j);
    void linkText(quint32 before, quint32 x, quint32 after);
    void unlinkText(quint32 x);

    // Takes the first segment of block s out into a place of its own before
    // it; the block keeps its place and its heap entries.
    quint32 takeFront(quint32 s);

    // Takes the last segment of block s out into a place of its own after it.
    quint32 takeBack(quint32 s);

    // Cuts block s into places of its own, one a segment; s takes the first.
    void spread(quint32 s);

    // The place of the first segment of block s that ends with tag id, cut
    // out of the block.
    quint32 segmentOf(quint32 s, int id);

    // Enters the segment of place s in the heaps of the tags it ends with;
    // the last segment of the text ends with none, as no marker follows it.
    // A place that kept its entry for the one tag its new segment ends with
    // as well needs no new entry.
    void index(quint32 s, bool reused);
    quint32 newPiece(const char *data, qsizetype size);
    Run join(Run a, quint32 piece);
    Run join(Run a, Run b);

    // The run without its last n bytes (n at most its size).
    Run dropBack(Run run, qsizetype n);

    // The run without its first byte.
    Run dropFront(Run run);
    int firstByte(const Run &run) const { return uchar(m_pieces[run.first].data[0]); }
    int lastByte(const Run &run) const;

    // The value of the replacements to come, with the places where a closing
    // pair inside it is cut and, when it holds whole segments, its table.
    void keepValue(const Gbk &value);

    // The table of a value or part of the snapshot, made once.
    quint32 tableOf(QByteArrayView bytes);

    // The parts of bytes whose table is given: what lies before the first
    // cut, the whole segments as a block, and what lies after the last cut.
    // A part marked cut begins a new segment.
    void pushParts(QByteArrayView bytes, quint32 tableIndex);

    // Joins the parts into the runs of the new places: a cut (marked, or a
    // "-" followed by the marker where two parts meet) ends a run, and a
    // block stands alone.
    void assembleRuns();

    // Replaces the occurrence that ends with segment s (the last keySize
    // bytes of s and the first byte of the next segment) by the kept value,
    // and cuts the text around it into segments again. Only three segments
    // can change: s, the next one, and the one before s when the occurrence
    // took all of s and what follows no longer begins with the marker. The
    // whole segments inside the value go in as one block.
    void junction(quint32 s, qsizetype keySize);

    // Links the k new places xs into the label order right after place
    // before (kNone: first of all), and labels them. They take the top of the gap before the next
    // place, closely spaced: a replacement at the same spot again inserts
    // after before once more and finds most of the gap left. When there is
    // no room, the labels of a stretch around them are spread out again:
    // the smallest aligned range of labels around them that is sparse
    // enough, the wider the thinner, is relabelled evenly (the
    // list-labelling scheme of Bender, Cole, Demaine, Farach-Colton and
    // Zito), which costs O(log n) relabellings per insertion in the long run.
    void placeInOrder(quint32 before, const quint32 *xs, size_t k);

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
    chain::Store<Piece> m_pieces;
    std::vector<quint32> m_freePieces;
    chain::Store<Slot> m_slots;
    const QList<Gbk> m_keys;
    std::vector<std::vector<quint32>> m_heaps; // by tag id
    std::vector<int> m_matched;
    quint32 m_head = chain::kNone;
    quint32 m_tail = chain::kNone;
    qsizetype m_size = 0;
    quint32 m_orderHead = chain::kNone;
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

} // namespace wensi::templates
