#pragma once

#include "common/gbk.h"

namespace wensi {

// The activated work of the works directory (激活路径标签), offered by the
// works directory; the document saves into it in works mode.
class ActiveWork
{
public:
    virtual ~ActiveWork() = default;

    // The work's folder, ending in a separator; empty until a work is
    // activated.
    virtual Gbk folder() const = 0;
    // The work's name in the works list; empty until a work is activated.
    virtual Gbk name() const = 0;
};

} // namespace wensi
