#pragma once

#include "common/gbk.h"

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QLabel;
class QModelIndex;
class QPushButton;

namespace wensi {
class Workbench;
}

namespace wensi::fields {

// Putting fields into the chapter: a double click on the field tree inserts
// the field's caption at the caret, expanded through the tag passes when it
// begins with "&", or replaced by a line of its quick replacement library
// first when it begins with "["; the insert lock switches this off. Selecting
// a field fills the content label and the search boxes; the editor's pop-up
// item "复制并加入字段组" adds the selection as a new field.
class FieldInsertion : public QObject
{
    Q_OBJECT
public:
    FieldInsertion(Workbench &workbench, QObject *parent = nullptr);

    // Follows the field tree's double clicks and current item. Done by the
    // constructor when the tree already exists, otherwise as soon as events
    // run.
    void attach(QAbstractItemView *tree);

    void insertField(const QModelIndex &index);
    void fieldSelected(const QModelIndex &index);
    void toggleLock();
    void copySelectionIntoTree();

    // The text of 字段内容标签 as GBK.
    Gbk content() const { return m_content; }

signals:
    // 字段内容标签 got a new text: a caption, or the result of one pass.
    void contentChanged(const wensi::Gbk &text);

private:
    void setContent(const Gbk &text);
    Gbk captionOf(const QModelIndex &index) const;

    Workbench &m_workbench;
    QPointer<QLabel> m_label;
    QPushButton *m_lock = nullptr;
    QPointer<QAbstractItemView> m_tree;
    Gbk m_content;
};

} // namespace wensi::fields
