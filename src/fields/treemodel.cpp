/*
 * Keeps a tree of captioned records as linked nodes behind Qt's item-model interface, and lets
 * callers address the same nodes by pre-order position. Position lookups use a cached pre-order
 * list that is rebuilt on the first lookup after a change of structure, so code that alters child
 * lists must also call invalidateOrder. Record lists come in through build, which turns depths
 * into parent links before anything is attached, and go out through records and subtree, which
 * compute depths from the nodes. Content edits end in dataChanged; the expanded flag has its own
 * signal.
 */
#include "treemodel.h"

namespace wensi::fields {

// Model indexes carry a Node pointer, so a node must keep its address while it is in the tree.
// Holding children by unique_ptr ensures this when the vector grows or shifts.
struct TreeModel::Node
{
    // The depth inside data is not maintained: build sets it to 0, and code that hands out a
    // record fills it from Node::depth.
    TreeRecord data;
    Node *parent = nullptr;
    // Must equal the node's position in parent->children, because indexOf and the sibling lookups
    // rely on it without searching.
    int row = 0;
    int depth = 0;  // 0 for the invisible root
    int order = -1; // item index while the order cache is valid
    std::vector<std::unique_ptr<Node>> children;

    // Frees a subtree without recursion: a file may nest thousands deep.
    ~Node()
    {
        std::vector<std::unique_ptr<Node>> pending = std::move(children);
        while (!pending.empty()) {
            std::unique_ptr<Node> n = std::move(pending.back());
            pending.pop_back();
            for (auto &child : n->children)
                pending.push_back(std::move(child));
            // The entries moved from are null by now. Without this clear, the destructor of n
            // would collect them and dereference a null pointer.
            n->children.clear();
        }
    }

    // Call after an erase. With row 1 of four children gone, renumberFrom(1) turns the old rows 2
    // and 3 into 1 and 2.
    void renumberFrom(size_t first)
    {
        for (size_t i = first; i < children.size(); ++i)
            children[i]->row = int(i);
    }
};

TreeModel::TreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Node>())
{
}

// Defined here because unique_ptr needs the complete Node type to delete it, and the header only
// declares it.
TreeModel::~TreeModel() = default;

// Walks the tree with an explicit stack, pushing children in reverse so that the first child is
// popped first. Roots A (children B, C) and D give A 0, B 1, C 2, D 3. The list holds plain
// pointers, so after a removal it must be invalidated before anyone reads it again.
void TreeModel::ensureOrder() const
{
    if (m_orderValid)
        return;
    m_order.clear();
    std::vector<Node *> stack;
    for (auto it = m_root->children.rbegin(); it != m_root->children.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        Node *n = stack.back();
        stack.pop_back();
        n->order = int(m_order.size());
        m_order.push_back(n);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(it->get());
    }
    m_orderValid = true;
}

// Null for -1 and for positions past the end, never the invisible root. Callers that take -1 to
// mean the root test for it themselves.
TreeModel::Node *TreeModel::node(int item) const
{
    ensureOrder();
    if (item < 0 || size_t(item) >= m_order.size())
        return nullptr;
    return m_order[size_t(item)];
}

// An invalid index stands for the root, as in Qt's own convention. The pointer is used unchecked,
// so methods such as itemIndex compare index.model() first.
TreeModel::Node *TreeModel::node(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex TreeModel::indexOf(Node *n) const
{
    if (!n || n == m_root.get())
        return {};
    return createIndex(n->row, 0, n);
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    Node *p = node(parent);
    if (column != 0 || row < 0 || size_t(row) >= p->children.size())
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex TreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(node(child)->parent);
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    // An invalid index has column -1 and passes this test, so it yields the number of root items.
    if (parent.column() > 0)
        return 0;
    return int(node(parent)->children.size());
}

int TreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TreeRecord &d = node(index)->data;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return decode(d.caption);
    case CaptionRole:
        return d.caption;
    case ImageRole:
        return d.image;
    case SelectedImageRole:
        return d.selectedImage;
    case ValueRole:
        return d.value;
    case BoldRole:
        return d.bold;
    case ExpandedRole:
        return d.expanded;
    case CheckRole:
        return int(d.check);
    default:
        return {};
    }
}

// Only the caption can be written this way. The other roles are refused; bold and expanded have
// setters of their own.
bool TreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    Node *n = node(index);
    if (role == Qt::EditRole || role == Qt::DisplayRole)
        n->data.caption = encode(value.toString());
    else if (role == CaptionRole)
        n->data.caption = value.toByteArray();
    else
        return false;
    contentChanged(n);
    return true;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

int TreeModel::count() const
{
    ensureOrder();
    return int(m_order.size());
}

int TreeModel::itemIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    // Needed because the lookup by model index goes straight to the node and does not refresh its
    // order.
    ensureOrder();
    return node(index)->order;
}

QModelIndex TreeModel::modelIndex(int item) const
{
    return indexOf(node(item));
}

int TreeModel::parentOf(int item) const
{
    Node *n = node(item);
    if (!n || n->parent == m_root.get())
        return -1;
    return n->parent->order;
}

int TreeModel::previousSibling(int item) const
{
    Node *n = node(item);
    if (!n || n->row == 0)
        return -1;
    // The sibling's order is read, not item - 1, since the sibling's descendants lie between. With
    // roots A (child B) and C, C is item 2 and its previous sibling is item 0.
    return n->parent->children[size_t(n->row - 1)]->order;
}

int TreeModel::nextSibling(int item) const
{
    Node *n = node(item);
    if (!n || size_t(n->row + 1) >= n->parent->children.size())
        return -1;
    return n->parent->children[size_t(n->row + 1)]->order;
}

int TreeModel::childCount(int item) const
{
    Node *n = item < 0 ? m_root.get() : node(item);
    return n ? int(n->children.size()) : 0;
}

TreeRecord TreeModel::record(int item) const
{
    Node *n = node(item);
    if (!n)
        return {};
    TreeRecord r = n->data;
    r.depth = n->depth;
    return r;
}

Gbk TreeModel::caption(int item) const
{
    Node *n = node(item);
    return n ? n->data.caption : Gbk();
}

QList<TreeRecord> TreeModel::records() const
{
    ensureOrder();
    QList<TreeRecord> out;
    out.reserve(qsizetype(m_order.size()));
    for (Node *n : m_order) {
        out.append(n->data);
        out.last().depth = n->depth;
    }
    return out;
}

// Descendants follow their item directly in pre-order, so the walk stops at the first node that is
// no deeper. With depths 1, 2, 3, 2, 1, item 1 yields items 1 and 2, given out with depths 1 and
// 2.
QList<TreeRecord> TreeModel::subtree(int item) const
{
    Node *top = node(item);
    QList<TreeRecord> out;
    if (!top)
        return out;
    for (size_t i = size_t(item); i < m_order.size(); ++i) {
        Node *n = m_order[i];
        if (i > size_t(item) && n->depth <= top->depth)
            break;
        out.append(n->data);
        out.last().depth = n->depth - top->depth + 1;
    }
    return out;
}

// Leaves parent's child list untouched, so the caller can announce the new rows before attaching
// the returned nodes.
std::vector<std::unique_ptr<TreeModel::Node>> TreeModel::build(Node *parent,
                                                               const QList<TreeRecord> &records) const
{
    std::vector<std::unique_ptr<Node>> tops;
    std::vector<Node *> path; // the last node of each depth below parent
    for (const TreeRecord &r : records) {
        // Limits each depth to at most one below the previous record, so a gap cannot leave a node
        // without a parent. Depths 1, 3, 2 are built as 1, 2, 2.
        const size_t depth = size_t(qBound(1, r.depth, int(path.size()) + 1));
        path.resize(depth - 1);
        auto n = std::make_unique<Node>();
        n->data = r;
        n->data.depth = 0;
        Node *raw = n.get();
        if (path.empty()) {
            raw->parent = parent;
            // Counts on from the existing children: with two present and one already built, the
            // next top node gets row 3.
            raw->row = int(parent->children.size() + tops.size());
            raw->depth = parent->depth + 1;
            tops.push_back(std::move(n));
        } else {
            Node *p = path.back();
            raw->parent = p;
            raw->row = int(p->children.size());
            raw->depth = p->depth + 1;
            p->children.push_back(std::move(n));
        }
        path.push_back(raw);
    }
    return tops;
}

void TreeModel::setRecords(const QList<TreeRecord> &records)
{
    beginResetModel();
    m_root = std::make_unique<Node>();
    m_root->children = build(m_root.get(), records);
    invalidateOrder();
    endResetModel();
}

void TreeModel::clear()
{
    setRecords({});
}

int TreeModel::appendChild(int parent, const TreeRecord &record)
{
    TreeRecord r = record;
    r.depth = 1;
    if (!appendRecords(parent, {r}))
        return -1;
    // The parent's item index still holds after the append, because the new item comes behind it
    // in pre-order.
    Node *p = parent < 0 ? m_root.get() : node(parent);
    // With a negative parent nothing has rebuilt the order since the append, so it must happen
    // before order is read.
    ensureOrder();
    return p->children.back()->order;
}

bool TreeModel::appendRecords(int parent, const QList<TreeRecord> &records)
{
    Node *p = parent < 0 ? m_root.get() : node(parent);
    if (!p)
        return false;
    std::vector<std::unique_ptr<Node>> tops = build(p, records);
    // An empty forest counts as success but must not reach beginInsertRows, whose last row would
    // then lie before the first.
    if (tops.empty())
        return true;
    const int first = int(p->children.size());
    beginInsertRows(indexOf(p), first, first + int(tops.size()) - 1);
    for (auto &n : tops)
        p->children.push_back(std::move(n));
    // Must come before endInsertRows, which emits rowsInserted: a slot may ask for item indices at
    // once and would get the old order.
    invalidateOrder();
    endInsertRows();
    return true;
}

bool TreeModel::remove(int item)
{
    Node *n = node(item);
    if (!n)
        return false;
    Node *p = n->parent;
    const int row = n->row;
    beginRemoveRows(indexOf(p), row, row);
    // Keeps the removed subtree alive until the method returns, after endRemoveRows has run.
    std::unique_ptr<Node> gone = std::move(p->children[size_t(row)]);
    p->children.erase(p->children.begin() + row);
    p->renumberFrom(size_t(row));
    invalidateOrder();
    endRemoveRows();
    return true;
}

// Unlike in childCount, -1 does not mean the root here: it names no node, and nothing is removed.
void TreeModel::removeChildren(int item)
{
    Node *n = node(item);
    if (!n || n->children.empty())
        return;
    beginRemoveRows(indexOf(n), 0, int(n->children.size()) - 1);
    std::vector<std::unique_ptr<Node>> gone = std::move(n->children);
    n->children.clear();
    invalidateOrder();
    endRemoveRows();
}

void TreeModel::contentChanged(Node *n)
{
    const QModelIndex i = indexOf(n);
    emit dataChanged(i, i);
}

void TreeModel::setContent(int item, const TreeRecord &content)
{
    Node *n = node(item);
    if (!n)
        return;
    n->data.caption = content.caption;
    n->data.image = content.image;
    n->data.selectedImage = content.selectedImage;
    n->data.value = content.value;
    contentChanged(n);
}

void TreeModel::setCaption(int item, const Gbk &caption)
{
    if (Node *n = node(item)) {
        n->data.caption = caption;
        contentChanged(n);
    }
}

void TreeModel::setBold(int item, bool bold)
{
    if (Node *n = node(item)) {
        n->data.bold = bold;
        contentChanged(n);
    }
}

void TreeModel::setExpanded(int item, bool expanded)
{
    setExpanded(modelIndex(item), expanded);
}

void TreeModel::setExpanded(const QModelIndex &index, bool expanded)
{
    if (!index.isValid() || index.model() != this)
        return;
    Node *n = node(index);
    // An unchanged state emits nothing, which ends the exchange when a view answers the signal by
    // setting the same state again.
    if (n->data.expanded == expanded)
        return;
    n->data.expanded = expanded;
    emit expandedChanged(index, expanded);
}

int TreeModel::depthOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return 0;
    return node(index)->depth;
}

// Looks at each item's own flag only, so an item below a collapsed parent is listed too. Parents
// come before their descendants.
QModelIndexList TreeModel::expandedIndexes(int maxDepth) const
{
    ensureOrder();
    QModelIndexList out;
    for (Node *n : m_order)
        if (n->data.expanded && n->depth <= maxDepth)
            out.append(indexOf(n));
    return out;
}

} // namespace wensi::fields
