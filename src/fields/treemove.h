#pragma once

#include "fields/treemodel.h"

#include <QString>

#include <optional>

namespace wensi::fields {

enum class MoveDirection { Up, Down, Left, Right };

// Moves the current item of a tree: up and down exchange it with its
// previous or next sibling, left makes it the last child of its
// grandparent (the last root item below a root item), right the last child
// of its previous sibling. The moved subtrees are re-created: every item
// keeps caption, images and value, and comes back not bold and collapsed;
// up and down leave bold and expanded with the two positions and expand
// both, left and right expand the re-attached item.
//
// Returns the item index that is current afterwards, or nothing when there
// is no target (current -1, the edge of its level); then nothing changed.
std::optional<int> moveItem(TreeModel &tree, int current, MoveDirection direction);

// The message shown when a move finds no target, e.g. "已到本级最顶层，无法移动...".
QString moveRefusalText(MoveDirection direction);

} // namespace wensi::fields
