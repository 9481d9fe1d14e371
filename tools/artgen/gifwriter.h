#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// A small GIF89a writer for the bundled moving pictures (Qt reads GIF but
// does not write it). Frames are quantised to a fixed 6x6x6 colour cube.
QByteArray writeGif(const QList<QImage> &frames, int delayCentiseconds);
