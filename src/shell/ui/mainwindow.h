#pragma once

#include "common/rundir.h"
#include "common/ui/seams/documentchrome.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/seams/statusfields.h"
#include "common/ui/workbench.h"
#include "shell/layout.h"

#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMenu;
class QTabBar;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QWindow;

namespace wensi {
class Dialogs;
}

namespace wensi::document {
class DocumentController;
}

namespace wensi::shell {

class Backdrop;
class KeyColour;
class PanelArranger;
class PictureButton;
class StatusBar;

// The main window: owns every region of the window as a named frame, the
// editor, the toolbar, the menus and the status bar, and offers them to the
// subsystems' panels through the Workbench interface, with the shell's
// services (status fields, auxiliary panel, document chrome). Construction
// runs the start-up sequence (startUp()).
class MainWindow : public QMainWindow, public Workbench, public DocumentChrome
{
    Q_OBJECT
public:
    // How the start-up sequence meets the first paint. AllAtOnce runs every
    // step in the constructor. WindowFirst runs there what the first window
    // shows (steps 1 to 4 and the shell's own settings of the later steps)
    // and the steps that fill the hidden panels right after the window's
    // first paint, in their order, or before the first input that reaches
    // the program, whichever comes first; and it has the cloud client's
    // panels, the template generator's page, the collection page and the
    // monitor panel built when they first show (see WhenNeeded).
    enum class StartOrder { AllAtOnce, WindowFirst };

    MainWindow(RunDir runDir, Dialogs &dialogs, QWidget *parent = nullptr, StartOrder order = StartOrder::AllAtOnce);
    ~MainWindow() override;

    // Workbench
    const RunDir &runDir() const override { return m_runDir; }
    Dialogs &dialogs() const override { return m_dialogs; }
    QWidget *mainWindow() const override { return const_cast<MainWindow *>(this); }
    QTextEdit *editor() const override { return m_editor; }
    QWidget *frame(const QString &objectName) const override;
    QWidget *auxiliaryPage(int index) const override;
    QWidget *cloudPage(int index) const override;
    QAction *toolbarAction(const QString &text) const override;
    void setDescription(const QString &text) override;
    void addTip(QWidget *control, const QString &tip) override;
    QMenu *menu(const QString &title) const override;

    // DocumentChrome
    void setNameLabel(const QString &text) override;
    void setSaveButtonShown(bool shown) override;
    bool autoSave() const override;
    void setAutoSave(bool on) override;

    // A value field of the status bar.
    QString statusField(StatusField field) const;
    // The document of the editor, created at start-up step 4.
    document::DocumentController *document() const { return m_document; }
    // A chapter named on the command line or by the desktop's "open with":
    // opened once the event loop runs, with the window up for the save
    // question or an error.
    void openWhenStarted(const QString &path);
    // The window within a screen's free area (frame: the window system's
    // border around it): as designed where that fits, otherwise as large as
    // fits and moved inside.
    void fitToScreen(const QRect &available, const QMargins &frame = {});

    // The steps of the start-up sequence in the order they ran.
    const QList<int> &startUpSteps() const { return m_startUpSteps; }
    // Every step has run.
    bool isStartedUp() const { return m_startedUp; }
    // Runs the steps still to come now (WindowFirst); nothing once they ran.
    void finishStartUp();

    // The icon strips built at start: the works tree's and the toolbar's.
    const QList<QIcon> &worksIcons() const { return m_worksIcons; }

    Backdrop *backdrop() const { return m_backdrop; }
    PanelArranger *arranger() const { return m_arranger; }
    KeyColour *keyColour() const { return m_keyColour; }

    // The size chosen, or the small bar while the editor frame is too
    // narrow for the large one.
    layout::ButtonBarSize buttonBarSize() const;
    void setButtonBarSize(layout::ButtonBarSize size);

    // Shows the auxiliary panel on tab i of 下类选择夹, or hides it.
    void showAuxiliary(int tab);
    void hideAuxiliary();

    // The shutdown after the save question: false when the author chose
    // to go on working.
    bool shutDown();

    // The pictures of the pop-up panels not shown yet, which each reads
    // when it first shows, put on now: before a change of every palette.
    void applyPendingPictures();

signals:
    // A double click on the main window's own background.
    void backgroundDoubleClicked();
    // The last step of the start-up sequence has run.
    void startedUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startUp();
    // What the first window shows of steps 13 to 19: the shell's own
    // settings, ahead of the panels.
    void prepareFirstWindow();
    void runLaterSteps();
    void guardInputUntilStarted();
    void dropInputGuard();
    // A file dropped anywhere on the window: the document opens a ".txt",
    // the picture drop handler takes a ".jpg".
    void openDropped(const QString &path);
    bool filterWindowDrag(QEvent *event);
    void step(int number);

    void createRegions();
    void createEditorFrame();
    void createToolbar();
    void createMenus();
    void createStatusBar();
    void layOutButtonBar();
    void loadButtonBarPictures();
    void loadPanelPictures();
    void applyPendingPicture(QWidget *panel);
    void buildToolbarIcons();
    void buildWorksIcons();
    void applyTips();
    // The transparency item of a panel's control applied to a control that
    // registered after the item was ticked.
    void followTransparency(PanelControl role);
    void provideServices();
    void connectDocument();
    void applyStartFonts();
    void toggleToolbarPanel(const QString &text, bool pressed);
    void placeChrome();
    void placeBackdrop();
    void showAbout(bool shown);
    void openSite();
    QWidget *addFrame(const QString &objectName, const QRect &geometry, bool visible);

    RunDir m_runDir;
    Dialogs &m_dialogs;
    Backdrop *m_backdrop = nullptr;
    KeyColour *m_keyColour = nullptr;
    PanelArranger *m_arranger = nullptr;
    QWidget *m_surface = nullptr;
    QTextEdit *m_editor = nullptr;
    QLabel *m_nameLabel = nullptr;
    QHash<QString, PictureButton *> m_barButtons;
    QToolBar *m_toolbar = nullptr;
    QHash<QString, QAction *> m_toolbarActions;
    QHash<QString, QMenu *> m_menus;
    QTabWidget *m_auxiliaryTabs = nullptr;
    QTabBar *m_bottomTabs = nullptr;
    QTabWidget *m_cloudTabs = nullptr;
    StatusBar *m_statusBar = nullptr;
    // Since the program last said something in the description field: the
    // tips of the controls under the pointer leave it standing a while.
    QElapsedTimer m_saidAt;
    QHash<QString, QWidget *> m_frames;
    QHash<QObject *, QString> m_tips;
    document::DocumentController *m_document = nullptr;
    layout::ButtonBarSize m_barSize = layout::ButtonBarSize::Large;
    layout::ButtonBarSize m_laidOutBarSize = layout::ButtonBarSize::Large;
    bool m_shutDown = false;
    QList<int> m_startUpSteps;
    bool m_startedUp = false;
    bool m_finishQueued = false;
    // While the later steps wait for the first paint: the first input runs
    // them before it is delivered.
    QObject *m_inputGuard = nullptr;
    QList<QIcon> m_worksIcons;
    // Pop-up panels and the picture each shows, until it first shows.
    QHash<QWidget *, QString> m_pendingPictures;
    // The platform window whose file drags the main window takes before any
    // control under the mouse could type them in as text.
    QPointer<QWindow> m_dragWindow;
};

} // namespace wensi::shell
