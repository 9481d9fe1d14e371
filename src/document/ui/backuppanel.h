#pragma once

#include "common/ui/seams/changesteps.h"
#include "document/backups.h"
#include "document/textwriter.h"
#include "textmirror.h"

#include <QObject>
#include <QPointer>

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
class BackupPanel : public QObject, public ChangeBackup
{
    Q_OBJECT
public:
    BackupPanel(Workbench &workbench, QObject *parent = nullptr);
    ~BackupPanel() override;

    // Start-up: moves on to the next folder and lists it.
    void advanceRotation();

    // One backup of the whole editor text, when backing up is on. The
    // typing monitor calls it after each change of the text; until it does,
    // the panel calls it itself on every change. The text is taken as it is
    // now (a snapshot that costs next to nothing) and written by a thread of
    // its own: when writing falls behind typing, or the copies of a long
    // chapter would write more than the rate of "限速" allows, a snapshot
    // still waiting is overtaken by the next one and its number stays
    // unused (see TextWriter::BackupLimits).
    void backUp() override;
    // Once the typing monitor calls backUp itself, the panel stops reacting
    // to text changes on its own.
    void setMonitorDriven(bool driven) override;
    // Waits until every backup asked for so far is on disk. The panel does
    // so itself before a reset, when the main window closes and when it goes.
    void flush();

    bool isActive() const;
    const Backups &backups() const { return m_backups; }
    // What the backups of this run have written and deleted so far.
    TextWriter::BackupFigures figures() const { return m_writer.backupFigures(); }

    void listFolder(int folder);
    // Lists the selected folder again (the tab 备份 has been opened).
    void refresh();
    void restore(const QString &name);
    void resetFolder();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    QPointer<TextMirror> m_mirror;
    QObject *m_page = nullptr;
    QObject *m_folderViewport = nullptr;
    QObject *m_mainWindow = nullptr;
    bool m_listedByPress = false;
    // Last, so that it is gone (and has written everything) before the rest.
    TextWriter m_writer;
};

} // namespace wensi::document
