#pragma once

#include <QtGlobal>

#include <vector>

namespace wensi::shell {

// The heights of the editor's paragraphs in order, with the top of any one
// and the one at any height in logarithmic time (a Fenwick tree). A height
// is either measured (the paragraph has been laid out at the current width)
// or estimated; the editor lays out only what it shows and what changes, so
// most paragraphs of a long chapter keep their estimate.
class HeightIndex
{
public:
    qsizetype size() const { return qsizetype(m_heights.size()); }

    int height(qsizetype i) const { return m_heights[size_t(i)]; }
    bool measured(qsizetype i) const { return m_measured[size_t(i)] != 0; }
    void set(qsizetype i, int height, bool measured);

    // The sum of the heights before paragraph i (0 <= i <= size()).
    qint64 top(qsizetype i) const;
    qint64 total() const { return top(size()); }
    // The paragraph that covers y, counted from the top of the first; the
    // first for y < 0 and the last for y at or below the end. -1 when
    // there are none.
    qsizetype at(qint64 y) const;

    // All estimated anew.
    void assign(std::vector<int> heights);
    // Paragraphs first .. first + removed - 1 are replaced by added ones,
    // each estimated at height until it is set.
    void replace(qsizetype first, qsizetype removed, qsizetype added, int height);

private:
    void rebuild();

    std::vector<int> m_heights;
    std::vector<char> m_measured;
    std::vector<qint64> m_tree;
};

} // namespace wensi::shell
