#pragma once

#include "common/gbk.h"

namespace wensi {

// The field import box 导入用编辑框 on the cloud panel's page "字段",
// offered by the field library. Its text is one caption per line, with
// "\r\n" line ends. The swap page hands its table over through it, the
// quick replacement takes its text and shows the conversion rules in it,
// and the cloud client puts fetched field packs into it.
class ImportBox
{
public:
    virtual ~ImportBox() = default;

    virtual Gbk text() const = 0;
    virtual void setText(const Gbk &text) = 0;
    // Turns the lines of the box into fields, as the mode buttons say, and
    // tells the author when done (the button 导入字段).
    virtual void importFields() = 0;
};

} // namespace wensi
