#pragma once

#include "layout.h"

#include <QList>
#include <QRect>
#include <QString>

// The picture buttons along the top of the editor frame.
namespace wensi::shell::buttonbar {

struct Button
{
    QString name;     // objectName
    QString normal;   // picture file, beginning with "/"
    QString second;   // mouse-over picture, or the pressed one of the toggle
    int leftSmall = 0;
    int leftLarge = 0;
    bool toggle = false;
};

const QList<Button> &buttons();

// The button's rectangle in the frame for a bar size: top 4, 16 or 32 square.
QRect geometry(const Button &button, layout::ButtonBarSize size);

// The picture's path below the run directory: "/img/pz/bianji" + size + file.
QString picturePath(const QString &runDir, layout::ButtonBarSize size, const QString &file);

} // namespace wensi::shell::buttonbar
