/*
 * Checks how copies of a picture are laid over a screen and how picture paths are spelt. Each
 * tiling row gives a screen, a picture and a bound, with the count and the first and last corners
 * expected. One body then asks for the position list and for the compact grid, and holds both to
 * the same count. The path test stands apart and shares no data with the rows.
 */
#include "shell/backgroundpictures.h"

#include <QTest>

using namespace wensi::shell;

class TstBackgroundPictures : public QObject
{
    Q_OBJECT

private slots:
    void tiling_data();
    void tiling();
    void paths();
};

void TstBackgroundPictures::tiling_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("bound");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QPoint>>("first"); // the first positions, in order
    QTest::addColumn<QPoint>("last");

    QTest::newRow("nominal: column by column from the left")
        << QSize(100, 50) << QSize(30, 20) << 4096 << 4 * 3
        << QList<QPoint>{{0, 0}, {0, 20}, {0, 40}, {30, 0}} << QPoint(90, 40);
    // Copies start at multiples of the picture's size up to and including the screen's edge: 1000
    // / 1000 + 1 = 2 columns and 800 / 400 + 1 = 3 rows.
    QTest::newRow("edge: as wide as the screen gives two columns")
        << QSize(1000, 800) << QSize(1000, 400) << 4096 << 2 * 3
        << QList<QPoint>{{0, 0}, {0, 400}, {0, 800}, {1000, 0}} << QPoint(1000, 800);
    QTest::newRow("edge: larger than the screen still gives one copy")
        << QSize(800, 600) << QSize(900, 700) << 4096 << 1 << QList<QPoint>{{0, 0}} << QPoint(0, 0);
    // A full column holds 1080 + 1 = 1081 copies, so three take 3243 and the fourth gets the
    // remaining 853, the last at y = 852.
    QTest::newRow("bound: a tiny picture stops after the bound, in a partial column")
        << QSize(1920, 1080) << QSize(1, 1) << 4096 << 4096 << QList<QPoint>{{0, 0}, {0, 1}} << QPoint(3, 4096 - 3 * 1081 - 1);
    QTest::newRow("bound: exactly at the bound nothing is left out")
        << QSize(100, 50) << QSize(30, 20) << 12 << 12 << QList<QPoint>{{0, 0}} << QPoint(90, 40);
    QTest::newRow("bound: one below cuts the last copy of the last column")
        << QSize(100, 50) << QSize(30, 20) << 11 << 11 << QList<QPoint>{{0, 0}} << QPoint(90, 20);
    QTest::newRow("robustness: an empty picture gives no copies")
        << QSize(100, 50) << QSize(0, 0) << 4096 << 0 << QList<QPoint>{} << QPoint();
}

void TstBackgroundPictures::tiling()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, picture);
    QFETCH(int, bound);
    QFETCH(int, count);
    QFETCH(QList<QPoint>, first);
    QFETCH(QPoint, last);
    const QList<QPoint> positions = pictures::tilePositions(screen, picture, bound);
    // A wrong count ends the test here, so last() below is not reached with an empty list when
    // copies were expected.
    QCOMPARE(positions.size(), count);
    QCOMPARE(positions.mid(0, first.size()), first);
    if (count > 0)
        QCOMPARE(positions.last(), last);
    // The grid the backdrop paints holds the same copies.
    const pictures::TileGrid grid = pictures::tileGrid(screen, picture, bound);
    QCOMPARE(grid.columns * grid.rows + grid.lastColumnRows, count);
}

void TstBackgroundPictures::paths()
{
    QCOMPARE(pictures::stillPicture("png", "3"), QByteArray("\\img\\ditu\\jingtai\\png\\3.png"));
    QCOMPARE(pictures::movingPicture("12"), QByteArray("\\img\\ditu\\dongtai\\12.gif"));
}

QTEST_GUILESS_MAIN(TstBackgroundPictures)
#include "tst_backgroundpictures.moc"
