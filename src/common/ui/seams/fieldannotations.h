#pragma once

#include "common/gbk.h"

namespace wensi {

// The field annotations of the tab 注释, offered by the field library: puts
// caption into 当前字段编辑框 and loads its annotation under the group class
// chosen in 组类组合框. The typing monitor calls it for a clicked line.
class FieldAnnotations
{
public:
    virtual ~FieldAnnotations() = default;

    virtual void showAnnotationFor(const Gbk &caption) = 0;
    // Hides the enlarged picture 放大画框 (a click on the main window's
    // background).
    virtual void hideEnlargedPicture() = 0;
};

} // namespace wensi
