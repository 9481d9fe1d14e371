#pragma once

#include <QString>

namespace wensi {

// Where a picture (".jpg", ".JPG") dropped on the main window goes: the
// field annotation offers it. Without it a dropped picture is ignored.
class PictureDropTarget
{
public:
    virtual ~PictureDropTarget() = default;

    virtual void dropPicture(const QString &path) = 0;
};

} // namespace wensi
