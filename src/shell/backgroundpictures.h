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

// The most copies a moving picture is tiled into: a picture of a pixel would
// otherwise make two million on a large screen. The copies of a frame are
// painted as one tiled fill, so a frame costs what the covered area costs,
// not what the count does; the bound keeps the list of places and the
// covered area small for tiny pictures, and lets every picture of 6 by 6
// pixels or more cover a 1920 by 1080 screen. At the bound the last columns
// are left out (copies are placed column by column from the left).
// bench_backdrop measures a frame and a keystroke at the bound.
inline constexpr int kMaxTiles = 65536;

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
