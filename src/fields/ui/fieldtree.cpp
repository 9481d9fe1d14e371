/*
 * Shows a TreeModel as a tree and keeps the expanded state of the two in step in both directions.
 * A click reaches onViewExpanded or onViewCollapsed, which ask the locks and the depth limit and
 * then write the result to the model. A change in the model reaches onModelExpandedChanged, which
 * expands or collapses the view and so passes through the same handlers. Painting is split: the
 * delegate supplies bold type and icons from the icon list, while drawBranches draws the lines and
 * expand buttons from the two switches.
 */
#include "fieldtree.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace wensi::fields {

namespace {

// Draws an item's caption bold when it is bold and its picture from the
// tree's icon list.
class FieldItemDelegate : public QStyledItemDelegate
{
public:
    explicit FieldItemDelegate(FieldTree *tree)
        : QStyledItemDelegate(tree)
        , m_tree(tree)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call comes first because it fills the whole option from the standard roles and
        // would overwrite the changes below.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(TreeModel::BoldRole).toBool())
            option->font.setBold(true);
        const QIcon icon = m_tree->iconFor(index.data(TreeModel::ImageRole).toInt(),
                                           index.data(TreeModel::SelectedImageRole).toInt());
        if (!icon.isNull()) {
            option->icon = icon;
            // Without this flag the style leaves out the icon and reserves no room for it.
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = m_tree->iconSize();
        }
    }

private:
    FieldTree *m_tree;
};

} // namespace

FieldTree::FieldTree(QWidget *parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("字段树型框"));
    setHeaderHidden(true);
    // A view does not own its delegate; the tree is passed as parent so that the delegate is
    // deleted with it.
    setItemDelegate(new FieldItemDelegate(this));
    // A double click is left out of the edit triggers, because it would open the caption editor.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // A double click also inserts the field; like the platform's tree, it
    // toggles a group too, so that a root group opens without root lines.
    setExpandsOnDoubleClick(true);
    // Lets the view measure one row and use its height for all of them, so the delegate must not
    // make single rows taller.
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setIconSize(QSize(16, 16));
    setBorder(Border::SingleLine);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { emit contextMenuAt(viewport()->mapToGlobal(pos)); });
    connect(this, &QTreeView::expanded, this, &FieldTree::onViewExpanded);
    connect(this, &QTreeView::collapsed, this, &FieldTree::onViewCollapsed);
    QPalette p = palette();
    // Fixed colours, independent of the desktop theme. The colour setters below change the same
    // two roles, and drawBranches reads them for the expand button.
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
}

void FieldTree::setTreeModel(TreeModel *model)
{
    // Indexes in the old model's signals belong to that model and mean nothing in the one now
    // shown.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    connect(model, &TreeModel::expandedChanged, this, &FieldTree::onModelExpandedChanged);
    // Connected after setModel, so the view's own reset runs first. That reset forgets what was
    // expanded, and applyModelExpansion then restores it from the model's flags.
    connect(model, &QAbstractItemModel::modelReset, this, &FieldTree::applyModelExpansion);
    applyModelExpansion();
}

int FieldTree::currentItem() const
{
    return m_model ? m_model->itemIndex(currentIndex()) : -1;
}

void FieldTree::setCurrentItem(int item)
{
    if (!m_model)
        return;
    const QModelIndex index = m_model->modelIndex(item);
    if (!index.isValid()) {
        // Clears the current index as well as the selection, so currentItem returns -1 afterwards.
        selectionModel()->clear();
        return;
    }
    // scrollTo opens collapsed ancestors, and each one passes through onViewExpanded and its
    // locks.
    scrollTo(index);
    setCurrentIndex(index);
}

void FieldTree::setIcons(const QList<QIcon> &icons, int size)
{
    m_icons = icons;
    // Cached icons are keyed by list position and drawn at the old size, so a new list or size
    // makes them all stale.
    m_iconCache.clear();
    setIconSize(QSize(size, size));
    viewport()->update();
}

QIcon FieldTree::iconFor(qint32 image, qint32 selectedImage) const
{
    const bool hasNormal = image >= 0 && image < m_icons.size();
    const bool hasSelected = selectedImage >= 0 && selectedImage < m_icons.size();
    if (!hasNormal && !hasSelected)
        return {};
    // Packs both indexes into one key, the image in the upper half: image 1 with selected image 2
    // gives 4294967298. The cast to quint32 first keeps a negative index from spreading its sign
    // bits over the other half.
    const quint64 key = (quint64(quint32(image)) << 32) | quint32(selectedImage);
    auto it = m_iconCache.constFind(key);
    if (it != m_iconCache.constEnd())
        return *it;
    // An index outside the list adds no pixmap; QIcon then makes up that mode from the one it has.
    QIcon icon;
    const QSize size = iconSize();
    if (hasNormal)
        icon.addPixmap(m_icons[image].pixmap(size), QIcon::Normal);
    if (hasSelected)
        icon.addPixmap(m_icons[selectedImage].pixmap(size), QIcon::Selected);
    m_iconCache.insert(key, icon);
    return icon;
}

bool FieldTree::canExpand(const QModelIndex &index) const
{
    return !m_model || m_model->depthOf(index) <= kMaxExpandedDepth;
}

void FieldTree::onViewExpanded(const QModelIndex &index)
{
    if (m_syncing)
        return;
    if (!canExpand(index)) {
        // Refused like a lock would, but the item keeps its flag.
        m_syncing = true;
        collapse(index);
        m_syncing = false;
        return;
    }
    if (m_expandLocked) {
        m_syncing = true;
        collapse(index);
        m_syncing = false;
        // Unlike the depth refusal, a lock also resets the model's flag, so model and view agree
        // that the item is closed.
        if (m_model)
            m_model->setExpanded(index, false);
        return;
    }
    if (m_model)
        m_model->setExpanded(index, true);
}

void FieldTree::onViewCollapsed(const QModelIndex &index)
{
    if (m_syncing)
        return;
    if (m_collapseLocked) {
        m_syncing = true;
        expand(index);
        m_syncing = false;
        if (m_model)
            m_model->setExpanded(index, true);
        return;
    }
    if (m_model)
        m_model->setExpanded(index, false);
}

void FieldTree::onModelExpandedChanged(const QModelIndex &index, bool expanded)
{
    // The view asks the same locks as a click would; a refused change is
    // written back to the model by the handlers above.
    if (expanded && !canExpand(index))
        return;
    // The comparison ends the circle: when a handler above has just written the view's state to
    // the model, the two are equal here and nothing more happens.
    if (isExpanded(index) != expanded)
        setExpanded(index, expanded);
}

void FieldTree::applyModelExpansion()
{
    if (!m_model)
        return;
    for (const QModelIndex &index : m_model->expandedIndexes(kMaxExpandedDepth))
        onModelExpandedChanged(index, true);
}

void FieldTree::setRootLines(bool on)
{
    setRootIsDecorated(on);
}

void FieldTree::setButtons(bool on)
{
    m_buttons = on;
    // The switches are read only while painting, so a repaint is enough and no layout changes.
    viewport()->update();
}

void FieldTree::setLines(bool on)
{
    m_lines = on;
    viewport()->update();
}

void FieldTree::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // Lines and expand buttons are drawn here so that each can be switched
    // on its own, whatever the style would draw.
    const int indent = indentation();
    painter->save();
    QPen pen(palette().color(QPalette::Mid));
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    // The strip left of an item is one indent wide per level. With an indent of 20 and a width of
    // 40 there are two levels: the item's connector is at x 30 and its parent's line at x 10. A
    // root item without root lines has width 0 and gets nothing.
    const int levels = rect.width() / qMax(1, indent);
    const int midY = rect.top() + rect.height() / 2;
    if (m_lines) {
        // The item's own connector, then the vertical lines of the
        // ancestors that have siblings below.
        QModelIndex ancestor = index;
        for (int level = levels - 1; level >= 0 && ancestor.isValid(); --level) {
            const int x = rect.left() + level * indent + indent / 2;
            const bool hasBelow = ancestor.sibling(ancestor.row() + 1, 0).isValid();
            if (ancestor == index) {
                painter->drawLine(x, midY, rect.left() + (level + 1) * indent, midY);
                // The last child's line stops at the middle of the row and forms a corner; with a
                // sibling below it runs on to the next row.
                painter->drawLine(x, rect.top(), x, hasBelow ? rect.bottom() : midY);
            } else if (hasBelow) {
                painter->drawLine(x, rect.top(), x, rect.bottom());
            }
            ancestor = ancestor.parent();
        }
    }
    // An item beyond the depth limit gets no button even if it has children, since it could not be
    // opened.
    if (m_buttons && levels > 0 && m_model && m_model->hasChildren(index) && canExpand(index)) {
        const int x = rect.left() + (levels - 1) * indent + indent / 2;
        const QRect box(x - 4, midY - 4, 8, 8);
        painter->setPen(palette().color(QPalette::Text));
        painter->fillRect(box, palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
        // The upright stroke turns the minus into a plus for a collapsed item.
        if (!isExpanded(index))
            painter->drawLine(x, box.top() + 2, x, box.bottom() - 2);
    }
    painter->restore();
}

void FieldTree::setBorder(Border border)
{
    m_border = border;
    switch (border) {
    case Border::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    case Border::Sunken:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
        break;
    case Border::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
        break;
    case Border::ShallowSunken:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        break;
    case Border::Frame:
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setLineWidth(1);
        // The mid line lies between the two lines of a sunken box, which makes the frame 1 + 1 + 1
        // = 3 pixels wide.
        setMidLineWidth(1);
        break;
    case Border::SingleLine:
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        break;
    }
}

void FieldTree::setBackgroundColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void FieldTree::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QColor FieldTree::backgroundColor() const
{
    return palette().color(QPalette::Base);
}

QColor FieldTree::textColor() const
{
    return palette().color(QPalette::Text);
}

} // namespace wensi::fields
