#pragma once

#include "document/backups.h"

#include <QObject>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QTextEdit;

namespace wensi {
class Workbench;
}

namespace wensi::document {

// The tab 备份 of the auxiliary panel: the ten backup folders and their
// files, restoring into the preview or the editor, resetting a folder, and
// the switch that turns backing up on (mirrored by the toolbar button 激活).
class BackupPanel : public QObject
{
    Q_OBJECT
public:
    BackupPanel(Workbench &workbench, QObject *parent = nullptr);

    // Start-up: moves on to the next folder and lists it.
    void advanceRotation();

    // One backup of the whole editor text, when backing up is on. The
    // typing monitor calls it after each change of the text; until it does,
    // the panel calls it itself on every change.
    void backUp();
    // The same with the text the caller has already read out of the editor.
    void backUp(const Gbk &text);
    // Once the typing monitor calls backUp itself, the panel stops reacting
    // to text changes on its own.
    void setMonitorDriven(bool driven);

    bool isActive() const;
    const Backups &backups() const { return m_backups; }

    void listFolder(int folder);
    // Lists the selected folder again (the tab 备份 has been opened).
    void refresh();
    void restore(const QString &name);
    void resetFolder();

private:
    int selectedFolder() const;

    Workbench &m_workbench;
    QTextEdit *m_editor;
    Backups m_backups;
    QListWidget *m_folders = nullptr;
    QListWidget *m_files = nullptr;
    QTextEdit *m_preview = nullptr;
    QRadioButton *m_toPreview = nullptr;
    QRadioButton *m_toEditor = nullptr;
    QCheckBox *m_active = nullptr;
    QLabel *m_latest = nullptr;
    QAction *m_toolbarButton = nullptr;
    QMetaObject::Connection m_onTextChange;
};

} // namespace wensi::document
