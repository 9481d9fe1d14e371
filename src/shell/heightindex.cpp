/*
 * Keeps paragraph heights beside a tree of partial sums, so that one changed height touches few
 * sums. Entry k of the tree sums the heights from k & (k + 1) to k; set and rebuild keep this
 * true, and top and at rely on it.
 */
#include "heightindex.h"

#include <bit>

namespace wensi::shell {

void HeightIndex::set(qsizetype i, int height, bool measured)
{
    // Stored before the early return, so a measurement equal to the estimate still counts as
    // measured.
    m_measured[size_t(i)] = measured;
    const qint64 delta = qint64(height) - m_heights[size_t(i)];
    if (delta == 0)
        return;
    m_heights[size_t(i)] = height;
    for (size_t k = size_t(i); k < m_tree.size(); k |= k + 1)
        m_tree[k] += delta;
}

qint64 HeightIndex::top(qsizetype i) const
{
    qint64 sum = 0;
    for (qsizetype k = i - 1; k >= 0; k = (k & (k + 1)) - 1)
        sum += m_tree[size_t(k)];
    return sum;
}

qsizetype HeightIndex::at(qint64 y) const
{
    const size_t n = m_tree.size();
    if (n == 0)
        return -1;
    if (y < 0)
        return 0;
    // The number of paragraphs that end at or above y.
    size_t count = 0;
    qint64 rest = y;
    // Steps halve from the largest power of two within n. With heights 10, 20, 30 the tree is 10,
    // 30, 30; y = 30 takes the step of 2, leaving rest 0, and gives index 2.
    for (size_t step = std::bit_floor(n); step != 0; step >>= 1) {
        if (count + step <= n && m_tree[count + step - 1] <= rest) {
            count += step;
            rest -= m_tree[count - 1];
        }
    }
    return qsizetype(std::min(count, n - 1));
}

void HeightIndex::assign(std::vector<int> heights)
{
    m_heights = std::move(heights);
    m_measured.assign(m_heights.size(), 0);
    rebuild();
}

void HeightIndex::replace(qsizetype first, qsizetype removed, qsizetype added, int height)
{
    const auto begin = size_t(first);
    // An equal count shifts no index, so each height is set in place; otherwise the sums are
    // rebuilt in linear time.
    if (removed == added) {
        for (qsizetype i = 0; i < added; ++i)
            set(first + i, height, false);
        return;
    }
    m_heights.erase(m_heights.begin() + ptrdiff_t(begin), m_heights.begin() + ptrdiff_t(begin + size_t(removed)));
    m_heights.insert(m_heights.begin() + ptrdiff_t(begin), size_t(added), height);
    m_measured.erase(m_measured.begin() + ptrdiff_t(begin), m_measured.begin() + ptrdiff_t(begin + size_t(removed)));
    m_measured.insert(m_measured.begin() + ptrdiff_t(begin), size_t(added), char(0));
    rebuild();
}

void HeightIndex::rebuild()
{
    const size_t n = m_heights.size();
    m_tree.assign(m_heights.begin(), m_heights.end());
    // Ascending order matters: each entry is complete before it is added to its parent.
    for (size_t k = 0; k < n; ++k) {
        const size_t parent = k | (k + 1);
        if (parent < n)
            m_tree[parent] += m_tree[k];
    }
}

} // namespace wensi::shell
