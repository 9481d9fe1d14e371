#pragma once

#include "common/gbk.h"
#include "common/ui/seams/activework.h"
#include "common/ui/seams/workswitch.h"
#include "fields/treemove.h"

#include <QIcon>
#include <QObject>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeView;

namespace wensi {
class Workbench;
}

namespace wensi::fields {
class FieldTree;
class TreeModel;
} // namespace wensi::fields

namespace wensi::works {

// The works directory: the page "目录" of the auxiliary panel (the works
// list, the work name and folder, the drive and folder pickers) and the
// works panel 目录外形框 with the chapter tree 目录树型框 and its buttons.
// Picking a chapter opens it into the editor in works mode; the document
// saves it back into the activated folder, which this panel offers as the
// ActiveWork service.
class WorksPanel : public QObject, public ActiveWork, public WorkSwitch
{
    Q_OBJECT
public:
    explicit WorksPanel(Workbench &workbench, QObject *parent = nullptr);

    // Start-up: the works list from "\db\mulu\".
    void fillWorksList();
    // The chapter tree's icon strip (built by the shell from "\img\mulu\").
    void setIcons(const QList<QIcon> &icons);

    // ActiveWork
    Gbk folder() const override { return m_folder; }
    Gbk name() const override { return m_name; }
    Gbk workName() const { return m_name; }
    // WorkSwitch
    Gbk activeWorkName() const override { return m_active ? m_name : Gbk(); }
    void activateWork(const Gbk &name) override { activate(name); }

    fields::FieldTree *tree() const { return m_tree; }
    fields::TreeModel *model() const { return m_model; }

    void saveWork();
    void activate(const Gbk &name);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void openChapter();
    void move(fields::MoveDirection direction);
    void saveFormat();
    void deleteFormat();
    // The next chapter of the activated work: created empty, listed, opened.
    void newChapter();
    // A folder picked or made in a dialog becomes a work and is activated.
    void newWork();
    void pickDrive(const QString &root);
    void pickFolder(const QString &folder);

private:
    void buildPage(QWidget *page);
    void buildPanel(QWidget *frame);

    Workbench &m_workbench;
    fields::TreeModel *m_model;
    fields::FieldTree *m_tree = nullptr;
    QListWidget *m_works = nullptr;
    QLineEdit *m_nameBox = nullptr;
    QLineEdit *m_pathBox = nullptr;
    QComboBox *m_drives = nullptr;
    QTreeView *m_folders = nullptr;
    QFileSystemModel *m_folderModel = nullptr;
    QListWidget *m_chapters = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_pathLabel = nullptr;
    Gbk m_name;
    Gbk m_folder;
    bool m_active = false;
    // Set while the tree is refilled: activation opens no chapter.
    bool m_filling = false;
    // The item of the chapter open in the editor; -1 for none.
    int m_openItem = -1;
};

} // namespace wensi::works
