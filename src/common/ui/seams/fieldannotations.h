#pragma once

#include "common/gbk.h"

namespace wensi {

// The annotation view on the auxiliary page "注释", offered by the fields
// subsystem. Selecting a field, and a click on a line of the monitor box,
// call it while that page shows.
class FieldAnnotations
{
public:
    virtual ~FieldAnnotations() = default;

    // Puts caption into 当前字段编辑框 and loads its annotation in the
    // group class chosen in 组类组合框.
    virtual void showAnnotationFor(const Gbk &caption) = 0;
};

} // namespace wensi
