#pragma once

#include "common/gbk.h"

#include <QList>
#include <QPoint>
#include <QSize>

// The background pictures of the backdrop and the barrier: where the still
// and moving pictures live, and how copies of a moving picture are tiled
// over the screen.
namespace wensi::shell::pictures {

// How a picture area shows its picture (the values the window's buttons set).
enum class DisplayMode { TopLeft = 0, Stretched = 1, Centred = 2, Tiled = 3 };

// "\img\ditu\dongtai\" and "\img\ditu\jingtai\" + type + "\".
Gbk movingFolder();
Gbk stillFolder(const Gbk &type);
// A picture by its number as typed: folder + number + "." + extension.
Gbk movingPicture(const Gbk &number);
Gbk stillPicture(const Gbk &type, const Gbk &number);

// The most copies a moving picture is tiled into. A picture of a few pixels
// would otherwise make hundreds of thousands; at the bound the last columns
// are left out (copies are placed column by column from the left), so the
// picture still starts at the top left and the window stays fluid: the
// backdrop draws every frame as one tiled fill whatever the count (see
// bench_backdrop for the frame rate at the bound).
inline constexpr int kMaxTiles = 4096;

// The places of the copies of a w by h picture over a screen: columns at
// x = 0, w, ..., c·w with c = screen width / w, rows at y = 0, h, ..., r·h
// with r = screen height / h (both rounded down), column by column from the
// left; at most maxTiles of them. Nothing for an empty picture.
QList<QPoint> tilePositions(QSize screen, QSize picture, int maxTiles = kMaxTiles);

// The copies as a grid: how many full columns and the rows in each, and
// the rows of a last, partial column (0 when there is none).
struct TileGrid
{
    int columns = 0;
    int rows = 0;
    int lastColumnRows = 0;
};
TileGrid tileGrid(QSize screen, QSize picture, int maxTiles = kMaxTiles);

} // namespace wensi::shell::pictures
