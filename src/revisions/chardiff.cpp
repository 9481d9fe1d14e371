#include "chardiff.h"

#include <dtl/dtl.hpp>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace wensi::revisions {

namespace {

// Above this bound of the work of one character comparison ((n + m) times
// the shorter side; the comparison takes (n + m) times the characters
// removed, far less for texts that mostly agree) a run of changed
// paragraphs is compared paragraph against paragraph: about a second at
// most for two runs of 16 000 characters with nothing in common.
constexpr double kCharacterBudget = 5e8;

// A text as code points, with the UTF-16 position of each (and of its end).
struct Units
{
    std::vector<char32_t> points;
    std::vector<qsizetype> offsets;
};

Units unitsOf(const QString &text)
{
    Units units;
    units.points.reserve(size_t(text.size()));
    units.offsets.reserve(size_t(text.size()) + 1);
    const QChar *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        units.offsets.push_back(i);
        const QChar c = data[i];
        if (c.isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) {
            units.points.push_back(QChar::surrogateToUcs4(c, data[i + 1]));
            i += 2;
        } else {
            units.points.push_back(c.unicode());
            ++i;
        }
    }
    units.offsets.push_back(size);
    return units;
}

// Changes in code points, before they are turned into UTF-16 positions.
struct Run
{
    size_t olderPos, olderLength, newerPos, newerLength;
};

class Comparer
{
public:
    Comparer(const std::vector<char32_t> &older, const std::vector<char32_t> &newer)
        : m_older(older)
        , m_newer(newer)
    {
    }

    std::vector<Run> runs;

    // Narrows the two ranges to where they differ: their common start and
    // end are the same text.
    void setAsideCommonEnds(size_t &olderFrom, size_t &olderTo, size_t &newerFrom, size_t &newerTo) const
    {
        while (olderFrom < olderTo && newerFrom < newerTo && m_older[olderFrom] == m_newer[newerFrom]) {
            ++olderFrom;
            ++newerFrom;
        }
        while (olderFrom < olderTo && newerFrom < newerTo && m_older[olderTo - 1] == m_newer[newerTo - 1]) {
            --olderTo;
            --newerTo;
        }
    }

    void compare(size_t olderFrom, size_t olderTo, size_t newerFrom, size_t newerTo)
    {
        // The common start and end cost nothing to set aside and spare the
        // comparison most of the text.
        setAsideCommonEnds(olderFrom, olderTo, newerFrom, newerTo);
        if (olderFrom == olderTo && newerFrom == newerTo)
            return;
        if (olderFrom == olderTo || newerFrom == newerTo) {
            add({olderFrom, olderTo - olderFrom, newerFrom, newerTo - newerFrom});
            return;
        }
        compareParagraphs(olderFrom, olderTo, newerFrom, newerTo);
    }

private:
    using Paragraphs = std::vector<size_t>; // start of each paragraph, then the end

    Paragraphs paragraphsOf(const std::vector<char32_t> &text, size_t from, size_t to) const
    {
        Paragraphs starts{from};
        for (size_t i = from; i < to; ++i) {
            if (text[i] == U'\n' && i + 1 < to)
                starts.push_back(i + 1);
        }
        starts.push_back(to);
        return starts;
    }

    void compareParagraphs(size_t olderFrom, size_t olderTo, size_t newerFrom, size_t newerTo)
    {
        const Paragraphs olderParagraphs = paragraphsOf(m_older, olderFrom, olderTo);
        const Paragraphs newerParagraphs = paragraphsOf(m_newer, newerFrom, newerTo);
        // Each distinct paragraph becomes a number; the paragraphs are
        // compared as sequences of those numbers.
        std::unordered_map<std::u32string_view, int> ids;
        const auto idsOf = [&ids](const std::vector<char32_t> &text, const Paragraphs &starts) {
            std::vector<int> sequence;
            sequence.reserve(starts.size() - 1);
            for (size_t p = 0; p + 1 < starts.size(); ++p) {
                const std::u32string_view paragraph(text.data() + starts[p], starts[p + 1] - starts[p]);
                sequence.push_back(ids.try_emplace(paragraph, int(ids.size())).first->second);
            }
            return sequence;
        };
        const std::vector<int> olderIds = idsOf(m_older, olderParagraphs);
        const std::vector<int> newerIds = idsOf(m_newer, newerParagraphs);

        dtl::Diff<int, std::vector<int>> diff(olderIds, newerIds);
        diff.onHuge();
        diff.compose();
        size_t i = 0, j = 0;         // paragraphs passed on each side
        size_t runI = 0, runJ = 0;   // where the current run of changed paragraphs began
        bool inRun = false;
        const auto closeRun = [&] {
            if (inRun)
                compareRun(olderParagraphs, runI, i, newerParagraphs, runJ, j);
            inRun = false;
        };
        for (const auto &[element, info] : diff.getSes().getSequence()) {
            Q_UNUSED(element);
            if (info.type == dtl::SES_COMMON) {
                closeRun();
                ++i;
                ++j;
                continue;
            }
            if (!inRun) {
                inRun = true;
                runI = i;
                runJ = j;
            }
            if (info.type == dtl::SES_DELETE)
                ++i;
            else
                ++j;
        }
        closeRun();
    }

    // Paragraphs [i0, i1) of the older text became [j0, j1) of the newer.
    void compareRun(const Paragraphs &older, size_t i0, size_t i1, const Paragraphs &newer, size_t j0, size_t j1)
    {
        const size_t olderFrom = older[i0], olderTo = older[i1];
        const size_t newerFrom = newer[j0], newerTo = newer[j1];
        const size_t n = olderTo - olderFrom, m = newerTo - newerFrom;
        if (n == 0 || m == 0) {
            add({olderFrom, n, newerFrom, m});
            return;
        }
        if (double(n + m) * double(std::min(n, m)) <= kCharacterBudget) {
            compareCharacters(olderFrom, olderTo, newerFrom, newerTo);
            return;
        }
        // Too long and too different: paragraph against paragraph, the
        // paragraphs left over on the longer side taken with the last pair.
        const size_t paired = std::min(i1 - i0, j1 - j0);
        for (size_t p = 0; p + 1 < paired; ++p)
            compareCharacters(older[i0 + p], older[i0 + p + 1], newer[j0 + p], newer[j0 + p + 1]);
        compareCharacters(older[i0 + paired - 1], olderTo, newer[j0 + paired - 1], newerTo);
    }

    void compareCharacters(size_t olderFrom, size_t olderTo, size_t newerFrom, size_t newerTo)
    {
        setAsideCommonEnds(olderFrom, olderTo, newerFrom, newerTo);
        const size_t n = olderTo - olderFrom, m = newerTo - newerFrom;
        if (n == 0 || m == 0 || double(n + m) * double(std::min(n, m)) > kCharacterBudget) {
            // Nothing to compare, or a pair beyond the bound: replaced whole.
            if (n != 0 || m != 0)
                add({olderFrom, n, newerFrom, m});
            return;
        }
        const std::u32string_view a(m_older.data() + olderFrom, olderTo - olderFrom);
        const std::u32string_view b(m_newer.data() + newerFrom, newerTo - newerFrom);
        dtl::Diff<char32_t, std::u32string_view> diff(a, b);
        diff.onHuge();
        diff.compose();
        size_t i = olderFrom, j = newerFrom;
        Run run{0, 0, 0, 0};
        bool inRun = false;
        for (const auto &[element, info] : diff.getSes().getSequence()) {
            Q_UNUSED(element);
            if (info.type == dtl::SES_COMMON) {
                if (inRun)
                    add(run);
                inRun = false;
                ++i;
                ++j;
                continue;
            }
            if (!inRun) {
                inRun = true;
                run = {i, 0, j, 0};
            }
            if (info.type == dtl::SES_DELETE) {
                ++run.olderLength;
                ++i;
            } else {
                ++run.newerLength;
                ++j;
            }
        }
        if (inRun)
            add(run);
    }

    // Runs arrive in text order; one that touches the last joins it.
    void add(const Run &run)
    {
        if (!runs.empty()) {
            Run &last = runs.back();
            if (last.olderPos + last.olderLength == run.olderPos && last.newerPos + last.newerLength == run.newerPos) {
                last.olderLength += run.olderLength;
                last.newerLength += run.newerLength;
                return;
            }
        }
        runs.push_back(run);
    }

    const std::vector<char32_t> &m_older;
    const std::vector<char32_t> &m_newer;
};

} // namespace

bool counts(char32_t c)
{
    return c != U' ' && c != U'\t' && c != U'\n' && c != U'\r' && c != U'\u3000';
}

Comparison compare(const QString &older, const QString &newer)
{
    const Units a = unitsOf(older);
    const Units b = unitsOf(newer);
    Comparer comparer(a.points, b.points);
    comparer.compare(0, a.points.size(), 0, b.points.size());

    Comparison result;
    result.changes.reserve(qsizetype(comparer.runs.size()));
    for (const Run &run : comparer.runs) {
        Change change;
        change.olderPos = a.offsets[run.olderPos];
        change.olderLength = a.offsets[run.olderPos + run.olderLength] - change.olderPos;
        change.newerPos = b.offsets[run.newerPos];
        change.newerLength = b.offsets[run.newerPos + run.newerLength] - change.newerPos;
        result.changes.append(change);
        for (size_t k = run.olderPos; k < run.olderPos + run.olderLength; ++k)
            result.removed += counts(a.points[k]) ? 1 : 0;
        for (size_t k = run.newerPos; k < run.newerPos + run.newerLength; ++k)
            result.added += counts(b.points[k]) ? 1 : 0;
    }
    return result;
}

} // namespace wensi::revisions
