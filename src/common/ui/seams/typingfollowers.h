#pragma once

#include "common/gbk.h"

namespace wensi {

// The boxes that follow the typing besides the monitor's own. The typing
// monitor hands each the preceding text (up to 20 characters before the
// caret, GBK) at its step of the pass; each decides itself whether its
// panel shows and what it looks up.

// The continuation box 续写框: refreshed from the selected pack for the last
// character while its panel shows and the editor was clicked since the last
// pick in the box.
class ContinuationFollower
{
public:
    virtual ~ContinuationFollower() = default;

    virtual void followTyping(const Gbk &preceding) = 0;
};

// The collection page 采集: its result box lists the lines of the active
// category that hold the last typed characters, while the page shows.
class CollectionFollower
{
public:
    virtual ~CollectionFollower() = default;

    virtual void followTyping(const Gbk &preceding) = 0;
};

} // namespace wensi
