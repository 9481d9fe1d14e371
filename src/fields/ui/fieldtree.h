#pragma once

#include "fields/treemodel.h"

#include <QIcon>
#include <QList>
#include <QTreeView>

namespace wensi::fields {

// The field tree 字段树型框: a view of a TreeModel with the field icon
// list (each item shows its image, and its selected image while selected),
// bold captions, in-place caption editing, expand and collapse locks and
// switchable line styles and borders. The chapter tree of the works
// directory can use it too.
class FieldTree : public QTreeView
{
    Q_OBJECT
public:
    enum class Border { None, Sunken, Raised, ShallowSunken, Frame, SingleLine };

    // The deepest item the view expands. The view lays expanded items out
    // level by level, one call deeper for each, so a group nested tens of
    // thousands deep (a broken or hostile file) would exhaust the stack.
    // Deeper items keep their expanded flag, so a save writes the group back
    // as it was read, but stay collapsed on screen and cannot be opened.
    static constexpr int kMaxExpandedDepth = 100;

    explicit FieldTree(QWidget *parent = nullptr);

    void setTreeModel(TreeModel *model);
    TreeModel *treeModel() const { return m_model; }

    // The current item's index, -1 for none; setting -1 clears it.
    int currentItem() const;
    void setCurrentItem(int item);

    void setIcons(const QList<QIcon> &icons, int size);
    const QList<QIcon> &icons() const { return m_icons; }
    // The picture of an item: image normally, selected image while selected;
    // null for an index outside the list.
    QIcon iconFor(qint32 image, qint32 selectedImage) const;

    // While a lock is on, no item can be expanded (collapsed): the item
    // stays as it is, whoever asks.
    void setExpandLocked(bool locked) { m_expandLocked = locked; }
    void setCollapseLocked(bool locked) { m_collapseLocked = locked; }
    bool expandLocked() const { return m_expandLocked; }
    bool collapseLocked() const { return m_collapseLocked; }

    void setRootLines(bool on);
    void setButtons(bool on);
    void setLines(bool on);
    bool rootLines() const { return rootIsDecorated(); }
    bool buttons() const { return m_buttons; }
    bool lines() const { return m_lines; }

    void setBorder(Border border);
    Border border() const { return m_border; }

    void setBackgroundColor(const QColor &color);
    void setTextColor(const QColor &color);
    QColor backgroundColor() const;
    QColor textColor() const;

signals:
    void contextMenuAt(const QPoint &globalPos);

protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    bool canExpand(const QModelIndex &index) const;
    void onViewExpanded(const QModelIndex &index);
    void onViewCollapsed(const QModelIndex &index);
    void onModelExpandedChanged(const QModelIndex &index, bool expanded);
    void applyModelExpansion();

    TreeModel *m_model = nullptr;
    QList<QIcon> m_icons;
    mutable QHash<quint64, QIcon> m_iconCache;
    bool m_expandLocked = false;
    bool m_collapseLocked = false;
    bool m_buttons = true;
    bool m_lines = true;
    bool m_syncing = false;
    Border m_border = Border::SingleLine;
};

} // namespace wensi::fields
