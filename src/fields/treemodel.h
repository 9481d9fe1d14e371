#pragma once

#include "fields/treecontent.h"

#include <QAbstractItemModel>

#include <limits>
#include <memory>
#include <vector>

namespace wensi::fields {

// A tree of captioned items (the field tree, a chapter tree) held in memory.
// Besides the item-model interface the views use, every item is addressed by
// its item index: its position in a pre-order walk of the whole tree (a root
// item, all its descendants, the next root item ...), counting from 0; -1
// means no item and is what the parent of a root item reports. Adding,
// deleting or moving items renumbers the items behind them.
class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        CaptionRole = Qt::UserRole + 1, // Gbk
        ImageRole,
        SelectedImageRole,
        ValueRole,
        BoldRole,
        ExpandedRole,
        CheckRole,
    };

    explicit TreeModel(QObject *parent = nullptr);
    ~TreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Item indices.
    int count() const;
    int itemIndex(const QModelIndex &index) const; // -1 for an invalid index
    QModelIndex modelIndex(int item) const;        // invalid for -1 or out of range
    bool isValidItem(int item) const { return item >= 0 && item < count(); }
    int parentOf(int item) const;
    int previousSibling(int item) const; // -1 when there is none
    int nextSibling(int item) const;
    int childCount(int item) const; // item -1: the number of root items

    // The item with its tree depth (1 for a root item).
    TreeRecord record(int item) const;
    Gbk caption(int item) const;
    // The whole tree in pre-order, ready for writing as tree content.
    QList<TreeRecord> records() const;
    // The item and its descendants in pre-order, depths counted from the
    // item (1).
    QList<TreeRecord> subtree(int item) const;

    // Replaces the whole tree (records in pre-order, depth 1 for roots).
    void setRecords(const QList<TreeRecord> &records);
    void clear();
    // Appends an item as the last child of parent (-1: as the last root
    // item); its depth is ignored. Returns its item index, -1 when parent
    // names no item.
    int appendChild(int parent, const TreeRecord &record);
    // Appends a forest given in pre-order, depth 1 for the items that become
    // children of parent, as the last children of parent (-1: the root).
    bool appendRecords(int parent, const QList<TreeRecord> &records);
    // Deletes the item with all its descendants.
    bool remove(int item);
    void removeChildren(int item);

    // Caption, images and value of content; flags stay.
    void setContent(int item, const TreeRecord &content);
    void setCaption(int item, const Gbk &caption);
    void setBold(int item, bool bold);
    void setExpanded(int item, bool expanded);
    void setExpanded(const QModelIndex &index, bool expanded);

    // The depth of an item: 1 for a root item, 0 for an invalid index.
    int depthOf(const QModelIndex &index) const;

    // The items whose expanded flag is set, in pre-order, down to maxDepth.
    QModelIndexList expandedIndexes(int maxDepth = std::numeric_limits<int>::max()) const;

signals:
    // The expanded flag of an item changed through this interface; a view
    // follows it (and may refuse, setting it back).
    void expandedChanged(const QModelIndex &index, bool expanded);

private:
    struct Node;
    Node *node(int item) const;
    Node *node(const QModelIndex &index) const;
    QModelIndex indexOf(Node *n) const;
    void invalidateOrder() { m_orderValid = false; }
    void ensureOrder() const;
    // Builds detached nodes for a forest below parent.
    std::vector<std::unique_ptr<Node>> build(Node *parent, const QList<TreeRecord> &records) const;
    void contentChanged(Node *n);

    std::unique_ptr<Node> m_root;
    mutable std::vector<Node *> m_order; // pre-order
    mutable bool m_orderValid = true;
};

} // namespace wensi::fields
