#include "segmentchain.h"

#include <cmath>

// The label order of the places: new places labelled between their
// neighbours, and a stretch relabelled evenly when there is no room.
namespace wensi::templates {

using namespace chain;

void SegmentChain::placeInOrder(quint32 before, const quint32 *xs, size_t k)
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

} // namespace wensi::templates
