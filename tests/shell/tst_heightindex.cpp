// The paragraph heights behind the editor's layout: tops and the paragraph
// at a height stay right through every kind of change a document makes.
#include "shell/heightindex.h"

#include <QTest>

#include <numeric>
#include <random>

using wensi::shell::HeightIndex;

namespace {

// The naive answer: a running sum.
qint64 topOf(const std::vector<int> &heights, qsizetype i)
{
    // The qint64 start value makes the whole sum 64-bit. An i equal to the size is allowed and
    // gives the total height.
    return std::accumulate(heights.begin(), heights.begin() + ptrdiff_t(i), qint64(0));
}

// Finds the first paragraph whose bottom lies below y. With heights 10, 20, 5 and y = 10, the
// first bottom (10) is not below y but the second (30) is, so the answer is 1. For y >= 0 a
// paragraph of height 0 is passed over, unless the search runs off the end and it is the last.
qsizetype paragraphAt(const std::vector<int> &heights, qint64 y)
{
    if (heights.empty())
        return -1;
    qint64 top = 0;
    for (size_t i = 0; i < heights.size(); ++i) {
        top += heights[i];
        if (y < top)
            return qsizetype(i);
    }
    return qsizetype(heights.size()) - 1;
}

} // namespace

class TestHeightIndex : public QObject
{
    Q_OBJECT
private slots:
    void atAndTop_data();
    void atAndTop();
    void agreesWithARunningSumThroughChanges();
};

void TestHeightIndex::atAndTop_data()
{
    QTest::addColumn<qint64>("y");
    QTest::addColumn<qsizetype>("paragraph");
    // Heights 10, 20, 5: tops 0, 10, 30, end 35.
    QTest::newRow("above the first") << qint64(-3) << qsizetype(0);
    QTest::newRow("top of the first") << qint64(0) << qsizetype(0);
    QTest::newRow("last line of the first") << qint64(9) << qsizetype(0);
    QTest::newRow("top of the second") << qint64(10) << qsizetype(1);
    QTest::newRow("inside the third") << qint64(33) << qsizetype(2);
    QTest::newRow("at the end") << qint64(35) << qsizetype(2);
    QTest::newRow("far below") << qint64(1000) << qsizetype(2);
}

void TestHeightIndex::atAndTop()
{
    QFETCH(qint64, y);
    QFETCH(qsizetype, paragraph);
    HeightIndex index;
    index.assign({10, 20, 5});
    QCOMPARE(index.at(y), paragraph);
    QCOMPARE(index.top(0), 0);
    QCOMPARE(index.top(2), 30);
    QCOMPARE(index.total(), 35);
    // Heights handed over by assign() count as unmeasured.
    QVERIFY(!index.measured(1));
}

void TestHeightIndex::agreesWithARunningSumThroughChanges()
{
    // Typing (one height changes), Enter and joining lines (one paragraph
    // becomes two and back), pastes and cuts of many, in random order.
    std::mt19937 random(11);
    // Both ends are included and low must not exceed high, which the ranges below take care to
    // keep.
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<int> model(37, 16);
    HeightIndex index;
    index.assign(model);
    QCOMPARE(index.at(-1), 0);
    for (int step = 0; step < 3000; ++step) {
        const auto size = qsizetype(model.size());
        if (pick(0, 2) == 0) {
            const qsizetype i = pick(0, int(size) - 1);
            // One height in four is 0, which makes neighbouring tops equal; at() must then settle
            // the tie as the naive search does.
            const int height = pick(0, 3) == 0 ? 0 : pick(1, 80);
            model[size_t(i)] = height;
            index.set(i, height, true);
            QVERIFY(index.measured(i));
        } else {
            const qsizetype first = pick(0, int(size) - 1);
            // Takes at most five and none beyond the end: with size 3 and first 1, one or two.
            // Only a single remaining paragraph may be left in place.
            const qsizetype removed = pick(size > 1 ? 1 : 0, int(std::min<qsizetype>(size - first, 5)));
            // Removing everything forces at least one addition, so the model never becomes empty
            // and pick(0, size - 1) stays valid.
            const qsizetype added = pick(removed == qsizetype(size) ? 1 : 0, 5);
            const int height = pick(1, 40);
            model.erase(model.begin() + ptrdiff_t(first), model.begin() + ptrdiff_t(first + removed));
            model.insert(model.begin() + ptrdiff_t(first), size_t(added), height);
            index.replace(first, removed, added, height);
            // The new paragraphs must be unmeasured even where a measured one stood before.
            for (qsizetype i = first; i < first + added; ++i)
                QVERIFY(!index.measured(i));
        }
        QCOMPARE(index.size(), qsizetype(model.size()));
        // The probe may equal the size, where top() must give the end of the last paragraph.
        const qsizetype probe = pick(0, int(model.size()));
        QCOMPARE(index.top(probe), topOf(model, probe));
        const qint64 total = topOf(model, qsizetype(model.size()));
        QCOMPARE(index.total(), total);
        for (int k = 0; k < 4; ++k) {
            // Going five beyond each end also reaches the cases answered by the first and the last
            // paragraph.
            const qint64 y = pick(-5, int(total) + 5);
            QCOMPARE(index.at(y), paragraphAt(model, y));
        }
    }
}

QTEST_GUILESS_MAIN(TestHeightIndex)
#include "tst_heightindex.moc"
