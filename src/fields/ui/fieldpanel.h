#pragma once

#include "common/gbk.h"
#include "fields/treemove.h"
#include "fields/ui/fieldtree.h"

#include <QObject>

#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace wensi {
class Workbench;
}

namespace wensi::fields {

class FieldImport;

// The field panel 字段插入外形框 with the field tree and its buttons, the
// library controls on the auxiliary page "字段表", and the import page of
// the cloud panel. The field tree is the working copy of the open group:
// editing changes only the tree; a group file changes when it is saved.
class FieldPanel : public QObject
{
    Q_OBJECT
public:
    explicit FieldPanel(Workbench &workbench, QObject *parent = nullptr);
    ~FieldPanel() override;

    // The field tree 字段树型框 and its model (the fields, by item index).
    FieldTree *tree() const { return m_tree; }
    TreeModel *model() const { return m_model; }
    int currentItem() const { return m_tree->currentItem(); }
    // The page "字段" of the cloud panel (the import box and its buttons).
    FieldImport *importPage() const { return m_import; }
    // The name of the group last loaded (the caption of 字段组名标签).
    Gbk currentGroup() const { return m_currentGroup; }

    // The field change flag: set by adding, deleting and clearing; makes the
    // next group selection warn once instead of loading.
    bool fieldsChanged() const { return m_fieldsChanged; }
    void setFieldsChanged() { m_fieldsChanged = true; }

    // Start-up: allow expanding and collapsing; build the field icon list;
    // fill the group list and run the group selection step once (quietly
    // nothing when the stored library folder is no complete path).
    void allowExpandAndCollapse();
    void buildIcons();
    void openLibrary();

    // The operations behind the controls.
    void fillGroupList();
    void selectGroup(const Gbk &entry);
    void saveGroup();
    void changeLibraryFolder();
    void addField(bool asChild);
    void deleteCurrent();
    void clearTree();
    void move(MoveDirection direction);
    void chooseFont();
    void setBorder(FieldTree::Border border);

signals:
    // A group was loaded into the tree (after the selection step).
    void groupLoaded(const wensi::Gbk &name);

private:
    void buildFieldPanel(QWidget *frame);
    void buildLibraryPage(QWidget *page);
    void wireMenus();
    QMenu *fallbackMenus();
    void chooseIcon(QListWidgetItem *item);
    QString loadingFolderPath(bool *ok);

    Workbench &m_workbench;
    std::unique_ptr<QWidget> m_fallback;
    TreeModel *m_model = nullptr;
    FieldTree *m_tree = nullptr;
    FieldImport *m_import = nullptr;
    QLabel *m_groupLabel = nullptr;
    QListWidget *m_groupList = nullptr;
    QLineEdit *m_groupName = nullptr;
    QLineEdit *m_pathBox = nullptr;
    QComboBox *m_iconExtension = nullptr;
    QLineEdit *m_iconSize = nullptr;
    QListWidget *m_iconNames = nullptr;
    QListWidget *m_iconChooser = nullptr;
    QPushButton *m_imageChoice = nullptr;
    QPushButton *m_selectedChoice = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_sameName = nullptr;
    QLineEdit *m_image = nullptr;
    QLineEdit *m_selectedImage = nullptr;
    QLineEdit *m_value = nullptr;
    QMenu *m_editMenu = nullptr;
    QList<QAction *> m_borderActions;
    Gbk m_currentGroup;
    bool m_fieldsChanged = false;
};

} // namespace wensi::fields
