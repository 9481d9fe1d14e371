#pragma once

#include "common/gbk.h"

namespace wensi {

// The search boxes of the editor tools: 查找框 on the search panel and
// 指定查找框 on the colour panel. Offered by the document's editor tools;
// selecting a field puts its caption into them.
class SearchBoxes
{
public:
    virtual ~SearchBoxes() = default;

    // The text searched for: the content of 查找框.
    virtual Gbk searchText() const = 0;
    // Puts text into every search box.
    virtual void setSearchText(const Gbk &text) = 0;
};

} // namespace wensi
