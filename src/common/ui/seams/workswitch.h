#pragma once

#include "common/gbk.h"

namespace wensi {

// The works list's activation, offered by the works directory: which work
// is active, and activating one by its name (as a click in 目录列表框 does).
class WorkSwitch
{
public:
    virtual ~WorkSwitch() = default;

    // Empty while no work is active.
    virtual Gbk activeWorkName() const = 0;
    virtual void activateWork(const Gbk &name) = 0;
};

} // namespace wensi
