/*
 * Builds the run-directory paths of the background pictures and works out where copies of a
 * picture go. The tiling has two steps: tileGrid settles the counts within the bound, and
 * tilePositions turns them into points.
 */
#include "backgroundpictures.h"

namespace wensi::shell::pictures {

Gbk movingFolder()
{
    return QByteArrayLiteral("\\img\\ditu\\dongtai\\");
}

Gbk stillFolder(const Gbk &type)
{
    return QByteArrayLiteral("\\img\\ditu\\jingtai\\") + type + '\\';
}

Gbk movingPicture(const Gbk &number)
{
    return movingFolder() + number + ".gif";
}

Gbk stillPicture(const Gbk &type, const Gbk &number)
{
    return stillFolder(type) + number + '.' + type;
}

TileGrid tileGrid(QSize screen, QSize picture, int maxTiles)
{
    TileGrid grid;
    if (picture.width() <= 0 || picture.height() <= 0 || screen.width() < 0 || screen.height() < 0 || maxTiles <= 0)
        return grid;
    // The extra column covers the remainder: 1920 / 6 + 1 = 321 columns and 1080 / 6 + 1 = 181
    // rows give 58101 copies. The product is taken in 64 bits so that it cannot overflow.
    const qint64 columns = qint64(screen.width() / picture.width()) + 1;
    const qint64 rows = qint64(screen.height() / picture.height()) + 1;
    if (columns * rows <= maxTiles) {
        grid.columns = int(columns);
        grid.rows = int(rows);
        return grid;
    }
    // Column by column: the bound cuts the last columns off.
    grid.rows = int(std::min<qint64>(rows, maxTiles));
    // For a 1 by 1 picture on 1920 by 1080 with 65536 tiles: 1081 rows, 60 full columns, 676 left
    // over.
    grid.columns = maxTiles / grid.rows;
    grid.lastColumnRows = maxTiles % grid.rows;
    return grid;
}

QList<QPoint> tilePositions(QSize screen, QSize picture, int maxTiles)
{
    const TileGrid grid = tileGrid(screen, picture, maxTiles);
    QList<QPoint> positions;
    positions.reserve(qsizetype(grid.columns) * grid.rows + grid.lastColumnRows);
    // One pass beyond the full columns places the partial one; it adds nothing when lastColumnRows
    // is 0.
    for (int column = 0; column <= grid.columns; ++column) {
        const int rows = column < grid.columns ? grid.rows : grid.lastColumnRows;
        for (int row = 0; row < rows; ++row)
            positions.append(QPoint(column * picture.width(), row * picture.height()));
    }
    return positions;
}

} // namespace wensi::shell::pictures
