#pragma once

#include "common/gbk.h"

namespace wensi {

// The template packs of "\moban\m\", offered by the template generator: a
// pack picked elsewhere (the cloud template list) is opened on the
// generator's page.
class TemplatePacks
{
public:
    virtual ~TemplatePacks() = default;

    // Makes pack the current pack: lists its templates, selects and loads
    // the first, fills its settings table. A name that is no folder name
    // opens nothing.
    virtual void openPack(const Gbk &pack) = 0;
};

} // namespace wensi
