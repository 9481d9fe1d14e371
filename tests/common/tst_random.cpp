/*
 * Draws whole numbers with random(a, b), where both bounds can come up, and checks range, spread
 * and repeatability. The draws come from the one generator behind Random::instance(), which the
 * tests share, so each test seeds it first and does not depend on what ran before.
 */
#include "common/random.h"

#include <QTest>

#include <map>

using namespace wensi;

class TestRandom : public QObject
{
    Q_OBJECT
private slots:
    void bounds_data();
    void bounds();
    void uniform();
    void fixedSeedRepeats();
    void reseedingWithinOneMillisecondStaysIndependent();
};

void TestRandom::bounds_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::newRow("ordered") << 1 << 9 << 1 << 9;
    QTest::newRow("either order") << 9 << 1 << 1 << 9;
    QTest::newRow("equal bounds") << 5 << 5 << 5 << 5;
    QTest::newRow("random(1, 0) gives 0 or 1") << 1 << 0 << 0 << 1;
    // -5 is raised to 0, leaving 0 to 2. With both bounds negative, in the next row, only 0 is
    // left.
    QTest::newRow("negative bound counts as 0") << -5 << 2 << 0 << 2;
    QTest::newRow("both negative") << -5 << -1 << 0 << 0;
}

void TestRandom::bounds()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, lo);
    QFETCH(int, hi);
    Random::instance().seed(7);
    for (int i = 0; i < 500; ++i) {
        const qint64 r = random(a, b);
        QVERIFY(r >= lo && r <= hi);
    }
}

void TestRandom::uniform()
{
    Random::instance().seed(42);
    std::map<qint64, int> counts;
    // Each value is expected 10000 times and may be off by less than 1000. The seed is fixed, so
    // the counts are the same in each run.
    const int draws = 60000;
    for (int i = 0; i < draws; ++i)
        ++counts[random(1, 6)];
    QCOMPARE(counts.size(), size_t(6));
    for (const auto &[value, count] : counts)
        QVERIFY2(qAbs(count - draws / 6) < draws / 60, qPrintable(QString::number(value)));
}

void TestRandom::fixedSeedRepeats()
{
    Random::instance().seed(3);
    QList<qint64> first;
    for (int i = 0; i < 10; ++i)
        first.append(random(0, 1000));
    // Seeding again must restart the sequence from its beginning, whatever was drawn in between.
    Random::instance().seed(3);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(random(0, 1000), first[i]);
}

void TestRandom::reseedingWithinOneMillisecondStaysIndependent()
{
    QSet<qint64> seen;
    for (int i = 0; i < 20; ++i) {
        Random::instance().seedFromUptime();
        seen.insert(random(0, 1000000));
    }
    // If the seed came from the milliseconds alone, seedings within the same one would repeat the
    // same first draw and seen would stay small. A few equal draws out of 20 are allowed, since
    // they can happen by chance.
    QVERIFY(seen.size() > 15);
}

QTEST_GUILESS_MAIN(TestRandom)
#include "tst_random.moc"
