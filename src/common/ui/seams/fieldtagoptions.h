#pragma once

#include "common/gbk.h"

#include <QList>

namespace wensi {

// The tag options of the auxiliary page "模板" as the field insertion and
// the quick replacement read them, offered by the template generator.
class FieldTagOptions
{
public:
    virtual ~FieldTagOptions() = default;

    // Whether 同序选框 is selected: every place of a tag draws the same
    // value. Otherwise each place draws on its own (乱序 acts as 无序 here).
    virtual bool sameOrder() const = 0;
    // Empties the hidden working list 执行变量列表框 and lists tags in it.
    virtual void listTags(const QList<Gbk> &tags) = 0;
};

} // namespace wensi
