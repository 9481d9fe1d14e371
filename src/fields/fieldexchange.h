#pragma once

#include "common/gbk.h"
#include "fields/treemodel.h"

// Fields as plain text, one caption per line: the export of a tree and the
// import of lines into it (the import box, cloud field packs, the swap
// table's "转字段组").
namespace wensi::fields {

enum class ImportMode {
    None,     // neither mode chosen: nothing is added
    Flat,     // every line becomes the last root item
    Children, // every line becomes the last child of the current item
};

// The captions of every item in pre-order joined by "\r\n", with no line
// break after the last one.
Gbk exportCaptions(const TreeModel &tree);

// Cuts text into lines at "\r\n" and appends one field per line (image 0,
// selected image 0, value 0, not bold). In child mode the lines become
// children of current, or root items when current is -1. Returns the number
// of fields added.
int importLines(TreeModel &tree, const Gbk &text, ImportMode mode, int current = -1);

} // namespace wensi::fields
