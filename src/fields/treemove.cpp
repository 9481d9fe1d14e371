/*
 * Moves an item by copying the affected subtrees into record lists and writing them back at their
 * new positions. Up and down swap the contents of two sibling positions, while left and right
 * delete the item and append it elsewhere. Item indices shift during these edits, so the order of
 * the steps matters.
 */
#include "treemove.h"

namespace wensi::fields {

namespace {

// Nothing means the move is refused, whereas a returned -1 is a valid target, the root. Only a
// left move can return it, for a child of a root item.
std::optional<int> targetOf(const TreeModel &tree, int c, MoveDirection direction)
{
    if (!tree.isValidItem(c))
        return std::nullopt;
    int t = -1;
    switch (direction) {
    case MoveDirection::Up:
    case MoveDirection::Right:
        t = tree.previousSibling(c);
        break;
    case MoveDirection::Down:
        t = tree.nextSibling(c);
        break;
    case MoveDirection::Left: {
        const int p = tree.parentOf(c);
        if (p < 0)
            return std::nullopt;
        return tree.parentOf(p); // -1: the root
    }
    }
    if (t < 0)
        return std::nullopt;
    return t;
}

// The descendants of a recorded subtree as they are re-created: content
// only, not bold, collapsed, unchecked; depths one less so that they hang
// below the item that takes the subtree's first record.
QList<TreeRecord> recreated(const QList<TreeRecord> &subtree)
{
    QList<TreeRecord> out;
    out.reserve(subtree.size());
    // Starts at 1 because the caller writes the first record itself. Subtree depths 1, 2, 3 leave
    // 1, 2 here.
    for (qsizetype i = 1; i < subtree.size(); ++i) {
        TreeRecord r;
        r.caption = subtree[i].caption;
        r.image = subtree[i].image;
        r.selectedImage = subtree[i].selectedImage;
        r.value = subtree[i].value;
        r.depth = subtree[i].depth - 1;
        out.append(r);
    }
    return out;
}

} // namespace

std::optional<int> moveItem(TreeModel &tree, int c, MoveDirection direction)
{
    const std::optional<int> target = targetOf(tree, c, direction);
    if (!target)
        return std::nullopt;
    const int t = *target;
    const QList<TreeRecord> moved = tree.subtree(c);

    if (direction == MoveDirection::Up || direction == MoveDirection::Down) {
        const QList<TreeRecord> neighbour = tree.subtree(t);
        // Counts the neighbour itself. Moving item 0 with one child down past a neighbour with two
        // children gives s = 3: once item 0 has taken over those two children, the neighbour has
        // shifted from item 2 to item 3, which is c + s.
        const int s = int(neighbour.size());
        tree.removeChildren(c);
        tree.setContent(c, neighbour.first());
        tree.appendRecords(c, recreated(neighbour));
        tree.setExpanded(c, true);
        // The position that still holds the neighbour's old children.
        const int r = direction == MoveDirection::Up ? t : c + s;
        tree.removeChildren(r);
        tree.setContent(r, moved.first());
        tree.appendRecords(r, recreated(moved));
        tree.setExpanded(r, true);
        return r;
    }

    // The target is an ancestor, the previous sibling or the root, so it stands before c and its
    // index survives the removal.
    tree.remove(c);
    TreeRecord head;
    head.caption = moved.first().caption;
    head.image = moved.first().image;
    head.selectedImage = moved.first().selectedImage;
    head.value = moved.first().value;
    const int c2 = tree.appendChild(t, head);
    tree.appendRecords(c2, recreated(moved));
    tree.setExpanded(c2, true);
    return c2;
}

QString moveRefusalText(MoveDirection direction)
{
    QString edge;
    switch (direction) {
    case MoveDirection::Up:
        edge = QStringLiteral("已到本级最顶层，");
        break;
    case MoveDirection::Down:
        edge = QStringLiteral("已到本级最底层，");
        break;
    case MoveDirection::Left:
        edge = QStringLiteral("已到本级最左边，");
        break;
    case MoveDirection::Right:
        edge = QStringLiteral("已到本级最右边，");
        break;
    }
    return edge + QStringLiteral("无法移动...");
}

} // namespace wensi::fields
