#pragma once

#include "common/gbk.h"
#include "fields/treemodel.h"

namespace wensi::fields {

// The caption a field added below parent (-1: the root) gets: "新分组" when
// the same name may repeat, otherwise "新分组" followed by one more than the
// number of parent's children whose captions begin with "新分组". The
// count is no maximum: after "新分组1" was renamed, the next is "新分组2"
// again beside the existing one.
Gbk newFieldCaption(const TreeModel &tree, int parent, bool sameNameAllowed);

// A number typed into one of the new-field boxes; text that is not a
// number counts as 0.
qint32 fieldNumber(const QString &text);

} // namespace wensi::fields
