/*
 * Builds the main window as named frames on one work surface and keeps them in step with the
 * window's size, its mouse input and its file drops. The constructor creates the regions first and
 * then runs the start-up steps. Afterwards most reactions go through eventFilter(), which watches
 * the surface, the editor frame, the name label, the editor's viewport, the controls with tips and
 * the platform window. Text files and saving are left to the document controller, which is null
 * until start-up has made it. Closing finishes a pending start-up, lets the document ask about
 * saving, and then deletes the backdrop.
 */
#include "mainwindow.h"

#include "tabstrip.h"

#include "common/ui/seams/fieldannotations.h"
#include "common/ui/seams/firstshown.h"

#include "backdrop.h"
#include "chaptereditor.h"
#include "keycolour.h"
#include "panelarranger.h"
#include "picturebutton.h"
#include "statusbar.h"
#include "tabstrip.h"

#include "document/ui/documentcontroller.h"
#include "shell/buttonbar.h"
#include "shell/housekeeping.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

namespace wensi::shell {

namespace {

// The position of a name is the page's index: showAuxiliary(1) and auxiliaryPage(1) mean 模板. A
// name put in front of others shifts the pages behind it, and the bottom strip has to keep the
// same order as the auxiliary tabs.
const char16_t *const kAuxiliaryTabs[] = {u"字段表", u"模板", u"注释", u"备份", u"采集", u"目录", u"替换"};
const char16_t *const kBottomTabs[] = {u"字段", u"模板", u"注释", u"备份", u"采集", u"目录", u"替换"};
const char16_t *const kCloudTabs[] = {u"信息", u"字段", u"对换", u"续写", u"模板"};

const QColor kFormGrey(128, 128, 128);
const QColor kPanelGrey(236, 236, 236);

} // namespace

MainWindow::MainWindow(RunDir runDir, Dialogs &dialogs, QWidget *parent, StartOrder order)
    : QMainWindow(parent)
    , m_runDir(std::move(runDir))
    , m_dialogs(dialogs)
{
    // The backdrop is the first window; the main window lies on top of it.
    // It is drawn by the main window itself (see KeyColour), so it never
    // becomes a window on screen.
    m_backdrop = new Backdrop;

    // The panels that are hidden at start are built when they first show.
    if (order == StartOrder::WindowFirst)
        setProperty(kBuildsWhenShown, true);
    setWindowTitle(QStringLiteral("澄川文思宝_专业版"));
    setGeometry(50, 50, 1284, 797);
    createRegions();
    startUp();
    if (order == StartOrder::AllAtOnce)
        finishStartUp();
    else
        guardInputUntilStarted();
}

void MainWindow::fitToScreen(const QRect &available, const QMargins &frame)
{
    setGeometry(layout::fitToScreen(geometry(), available, frame));
}

MainWindow::~MainWindow()
{
    // A window that never finished its start takes no more input.
    dropInputGuard();
    // The backdrop was made without a parent, so it is deleted by hand. After a normal close
    // shutDown() has already set the pointer to null and this does nothing.
    delete m_backdrop;
}

// The object name is also the key for frame(), so each name may be used once; a second frame of
// the same name would take the first one's place in the lookup. The geometry is in coordinates of
// m_surface, which must exist by now.
QWidget *MainWindow::addFrame(const QString &objectName, const QRect &geometry, bool visible)
{
    auto *frame = new QFrame(m_surface);
    frame->setObjectName(objectName);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setAutoFillBackground(true);
    frame->setPalette(QPalette(kPanelGrey));
    frame->setGeometry(geometry);
    frame->setVisible(visible);
    m_frames.insert(objectName, frame);
    return frame;
}

// The order of the calls matters. The surface is the parent of the frames, the menus connect to
// the editor and to toolbar actions, and the services are handed out last because they are
// pointers to the finished status bar and arranger.
void MainWindow::createRegions()
{
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("主窗口背景"));
    m_surface->setAutoFillBackground(true);
    m_surface->setPalette(QPalette(kFormGrey));
    m_surface->installEventFilter(this);
    setCentralWidget(m_surface);

    createEditorFrame();

    for (const char16_t *name : {u"字段插入外形框", u"目录外形框", u"监控外形框", u"续写外形框"})
        addFrame(QString::fromUtf16(name), layout::leftSide(size()), false);
    for (const char16_t *name : {u"转换外形框", u"排版外形框", u"间距外形框", u"文字大小外形框", u"颜色外形框"})
        addFrame(QString::fromUtf16(name), QRect(578, 50, 231, 47), false);
    addFrame(QStringLiteral("搜索外形框"), QRect(578, 50, 296, 47), false);
    addFrame(QStringLiteral("快捷设定框"), QRect(810, 50, 200, 200), false);
    addFrame(QStringLiteral("登录图片框"), QRect(850, 50, 200, 126), false);
    addFrame(QStringLiteral("用户管理框"), QRect(850, 50, 200, 240), false);
    addFrame(QStringLiteral("任务图片框"), QRect(890, 50, 136, 48), false);
    addFrame(QStringLiteral("版权说明框"), QRect(0, 0, 920, 480), false);

    QWidget *cloudFrame = addFrame(QStringLiteral("列表图片框"), QRect(10, 60, 420, 420), false);
    m_cloudTabs = new QTabWidget(cloudFrame);
    m_cloudTabs->setObjectName(QStringLiteral("列表选择夹"));
    m_cloudTabs->setGeometry(5, 30, 410, 385);
    for (const char16_t *name : kCloudTabs)
        m_cloudTabs->addTab(new QWidget, QString::fromUtf16(name));

    QWidget *auxiliary = addFrame(QStringLiteral("第二辅助外形框"), layout::auxiliaryPanel(size()), false);
    m_auxiliaryTabs = new QTabWidget(auxiliary);
    m_auxiliaryTabs->setObjectName(QStringLiteral("第二辅助选择夹"));
    m_auxiliaryTabs->setGeometry(0, 0, auxiliary->width(), auxiliary->height());
    for (const char16_t *name : kAuxiliaryTabs)
        m_auxiliaryTabs->addTab(new QWidget, QString::fromUtf16(name));

    m_bottomTabs = new TabStrip(m_surface);
    m_bottomTabs->setObjectName(QStringLiteral("下类选择夹"));
    m_bottomTabs->setShape(QTabBar::RoundedSouth);
    m_bottomTabs->setExpanding(false);
    m_bottomTabs->setDrawBase(false);
    for (const char16_t *name : kBottomTabs)
        m_bottomTabs->addTab(QString::fromUtf16(name));
    // No tab is chosen until the author picks one.
    m_bottomTabs->setCurrentIndex(-1);

    // The toolbar comes before the menus, because createMenus() looks up two of its actions to
    // hang drop-down menus on them.
    createToolbar();
    createMenus();
    createStatusBar();

    // Both objects are in place before the signal is connected, since followTransparency() uses
    // the key colour and the arranger together.
    m_keyColour = new KeyColour(m_backdrop, this, this);
    m_arranger = new PanelArranger(*this, m_auxiliaryTabs, m_bottomTabs);
    connect(m_arranger, &PanelArranger::controlRegistered, this, &MainWindow::followTransparency);
    placeChrome();
    provideServices();
}

void MainWindow::provideServices()
{
    provide<StatusFields>(m_statusBar);
    provide<StatusBarWidgets>(m_statusBar);
    provide<AuxiliaryPanel>(m_arranger);
    provide<PanelControls>(m_arranger);
    provide<DocumentChrome>(this);
}

void MainWindow::createEditorFrame()
{
    QWidget *editorFrame = addFrame(QStringLiteral("编辑框的外形框"), layout::editorFrame(layout::Mode::Maximised, size()), true);
    auto *editor = new ChapterEditor(editorFrame);
    connect(editor, &ChapterEditor::fileDropped, this, &MainWindow::openDropped);
    m_editor = editor;
    m_editor->setObjectName(QStringLiteral("超级编辑框"));
    m_editor->setAcceptRichText(true);
    // With this policy the editor emits a signal instead of opening its standard menu. The menu is
    // looked up at the click, so it may be created after the editor, as createRegions() does.
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    m_editor->setGeometry(layout::editorInFrame(editorFrame->size(), m_barSize));
    // Mouse events over the text arrive at the viewport, not at the editor, so the filter goes
    // there.
    m_editor->viewport()->installEventFilter(this);
    editorFrame->installEventFilter(this);
    connect(m_editor, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        menu(QStringLiteral("编辑框右键"))->popup(m_editor->mapToGlobal(pos));
    });

    m_nameLabel = new QLabel(QStringLiteral("新文本"), editorFrame);
    m_nameLabel->setObjectName(QStringLiteral("当前文本名标签"));
    m_nameLabel->setGeometry(8, 4, 155, 18);
    m_nameLabel->installEventFilter(this);

    for (const buttonbar::Button &b : buttonbar::buttons()) {
        auto *button = new PictureButton(editorFrame);
        button->setObjectName(b.name);
        button->setCheckable(b.toggle);
        button->setGeometry(buttonbar::geometry(b, m_barSize));
        m_barButtons.insert(b.name, button);
    }
    // The save button stays hidden until setSaveButtonShown() shows it. The lookup gives a null
    // pointer for an unknown name and is used unchecked, so the button table must hold this name
    // and that of the automatic save button.
    m_barButtons.value(QStringLiteral("文本保存按钮"))->hide();
}

void MainWindow::createStatusBar()
{
    m_statusBar = new StatusBar(this);
    setStatusBar(m_statusBar);
}

void MainWindow::placeChrome()
{
    // The toolbar lies on the work surface at its top, under the menu bar,
    // so that panel coordinates are those of the surface.
    // Captions under the pictures where the surface is wide enough for every
    // button, the pictures alone (their captions as tips) otherwise: no
    // button is put away behind the toolbar's extension.
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The captioned style is set before measuring, so that a surface that has grown wide again
    // gets its captions back; measuring with icons alone would give too small a width.
    if (m_toolbar->sizeHint().width() > m_surface->width())
        m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setGeometry(0, 0, m_surface->width(), m_toolbar->sizeHint().height());
}

void MainWindow::placeBackdrop()
{
    // The window can still be moved or resized after shutDown() has deleted the backdrop.
    if (m_backdrop)
        m_backdrop->place(layout::backdropFor(geometry()));
}

// m_barSize is the size chosen, and the result is the size in force. If the rightmost large button
// ends at x 900, right becomes 904: a frame 903 wide gets the small bar, one 904 wide the large. A
// frame that is missing or has no width yet keeps the choice, and a chosen small bar is not
// enlarged.
layout::ButtonBarSize MainWindow::buttonBarSize() const
{
    // The large bar where the editor frame is wide enough for all of it,
    // the small one otherwise, so that no button lies beyond the frame.
    if (m_barSize != layout::ButtonBarSize::Large)
        return m_barSize;
    const QWidget *editorFrame = frame(QStringLiteral("编辑框的外形框"));
    int right = 0;
    for (const buttonbar::Button &b : buttonbar::buttons())
        right = std::max(right, buttonbar::geometry(b, layout::ButtonBarSize::Large).right() + 4);
    return editorFrame && editorFrame->width() > 0 && editorFrame->width() < right ? layout::ButtonBarSize::Small
                                                                                 : m_barSize;
}

void MainWindow::setButtonBarSize(layout::ButtonBarSize size)
{
    m_barSize = size;
    layOutButtonBar();
}

// The size in force is noted in m_laidOutBarSize, so that a later resize of the editor frame lays
// the bar out again just when that size flips. The pictures are reloaded as well, because their
// paths depend on the size. Needs the arranger.
void MainWindow::layOutButtonBar()
{
    m_arranger->fitEditor();
    for (const buttonbar::Button &b : buttonbar::buttons())
        m_barButtons.value(b.name)->setGeometry(buttonbar::geometry(b, buttonBarSize()));
    m_laidOutBarSize = buttonBarSize();
    loadButtonBarPictures();
}

void MainWindow::loadButtonBarPictures()
{
    for (const buttonbar::Button &b : buttonbar::buttons()) {
        m_barButtons.value(b.name)->setPictures(buttonbar::picturePath(m_runDir.root(), buttonBarSize(), b.normal),
                                                buttonbar::picturePath(m_runDir.root(), buttonBarSize(), b.second));
    }
}

void MainWindow::showAuxiliary(int tab)
{
    m_arranger->showAuxiliary(tab);
}

void MainWindow::hideAuxiliary()
{
    m_arranger->hideAuxiliary();
}

// Gives null for a name no frame was added under; the lookups of toolbar actions and menus behave
// the same way.
QWidget *MainWindow::frame(const QString &objectName) const
{
    return m_frames.value(objectName);
}

QWidget *MainWindow::auxiliaryPage(int index) const
{
    return m_auxiliaryTabs->widget(index);
}

QWidget *MainWindow::cloudPage(int index) const
{
    return m_cloudTabs->widget(index);
}

QAction *MainWindow::toolbarAction(const QString &text) const
{
    return m_toolbarActions.value(text);
}

// Also starts the time for which tips leave this text standing. An empty text ends that time, so
// the next tip may show at once.
void MainWindow::setDescription(const QString &text)
{
    m_statusBar->setField(StatusField::Description, text);
    if (text.isEmpty())
        m_saidAt.invalidate();
    else
        m_saidAt.start();
}

QString MainWindow::statusField(StatusField field) const
{
    return m_statusBar->field(field);
}

QMenu *MainWindow::menu(const QString &title) const
{
    return m_menus.value(title);
}

void MainWindow::setNameLabel(const QString &text)
{
    m_nameLabel->setText(text);
}

void MainWindow::setSaveButtonShown(bool shown)
{
    m_barButtons.value(QStringLiteral("文本保存按钮"))->setVisible(shown);
}

bool MainWindow::autoSave() const
{
    return m_barButtons.value(QStringLiteral("自动保存按钮"))->isChecked();
}

void MainWindow::setAutoSave(bool on)
{
    m_barButtons.value(QStringLiteral("自动保存按钮"))->setChecked(on);
}

void MainWindow::addTip(QWidget *control, const QString &tip)
{
    // The tip is stored under the object that will receive the mouse events, which is how
    // eventFilter() finds it again.
    m_tips.insert(control, tip);
    // A button that shows only a picture says what it does beside the
    // pointer as well.
    if (auto *button = qobject_cast<QAbstractButton *>(control); button && button->text().isEmpty())
        button->setToolTip(tip);
    // Without tracking, move events would come only while a mouse button is held down.
    control->setMouseTracking(true);
    control->installEventFilter(this);
    // A text edit gets its mouse events on its viewport, so the tip is entered for that object
    // too.
    if (auto *area = qobject_cast<QTextEdit *>(control)) {
        m_tips.insert(area->viewport(), tip);
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(this);
    }
}

// Apart from file drags, which are swallowed, events are just observed here and still reach the
// control they were meant for. Tips are handled first and apart from the rest, as a watched
// control can have a tip as well as a reaction of its own.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dragWindow && filterWindowDrag(event))
        return true;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::Enter) {
        // What the program just said (a save, a failure) is not wiped out by
        // the tip of the control the pointer happens to be over.
        constexpr qint64 kSayingStandsMs = 5000;
        const auto tip = m_tips.constFind(watched);
        // With a message set at 0 ms, entering a control at 3000 ms leaves it, and a move at 5000
        // ms or later puts the tip in its place. The tip is written straight to the status bar,
        // since setDescription() would start the time again and hold back the next tip.
        if (tip != m_tips.constEnd() && (!m_saidAt.isValid() || m_saidAt.elapsed() >= kSayingStandsMs))
            m_statusBar->setField(StatusField::Description, *tip);
    }
    if (watched == m_surface) {
        if (type == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                if (auto *annotations = service<FieldAnnotations>())
                    annotations->hideEnlargedPicture();
            } else if (mouse->button() == Qt::RightButton && !m_surface->childAt(mouse->position().toPoint())) {
                // Only the window's own background: a press that a control
                // under the pointer left unhandled comes up here as well.
                menu(QStringLiteral("打开窗口"))->popup(mouse->globalPosition().toPoint());
            }
        } else if (type == QEvent::MouseButtonDblClick) {
            emit backgroundDoubleClicked();
        } else if (type == QEvent::Resize) {
            // The toolbar is fitted to the new width before the arranger lays out the panels below
            // it.
            placeChrome();
            if (m_arranger)
                m_arranger->relayout();
        } else if (type == QEvent::Move && m_arranger) {
            // The menu bar above the surface changed height.
            m_arranger->placeBarrier();
        }
    } else if (watched == frame(QStringLiteral("编辑框的外形框")) && type == QEvent::Resize) {
        // The layout waits for the event loop, because it fits the editor and moves the buttons
        // inside the frame that is still handling its resize. The size in force is worked out
        // again when the timer fires, so several resizes in a row end in the last one's state.
        if (buttonBarSize() != m_laidOutBarSize)
            QTimer::singleShot(0, this, [this] {
                if (m_arranger)
                    layOutButtonBar();
            });
    } else if (watched == m_nameLabel && type == QEvent::MouseButtonDblClick) {
        // This switches the chosen size, not the one in force. In a frame too narrow for the large
        // bar, going from large to small therefore changes nothing on screen.
        setButtonBarSize(m_barSize == layout::ButtonBarSize::Large ? layout::ButtonBarSize::Small
                                                                    : layout::ButtonBarSize::Large);
    } else if (watched == m_editor->viewport() && type == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_document)
            m_document->setEditorClicked(true);
    } else if (watched == m_editor->viewport() && type == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // Lowering the editor keeps the name label and the bar buttons, its siblings in the
            // frame, in front of it.
            m_editor->lower();
            m_editor->setFocus();
            if (m_document)
                m_document->showCurrentLine();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // The panels are laid out when the work surface takes its new size.
    QMainWindow::resizeEvent(event);
    placeBackdrop();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    placeBackdrop();
}

// The platform window exists only once the widget has been created natively, so the drag filter is
// installed here and not in the constructor. The comparison skips repeated shows and catches a new
// platform window.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    QWindow *window = windowHandle();
    if (window && window != m_dragWindow) {
        m_dragWindow = window;
        window->installEventFilter(this);
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedFile(event->mimeData()))
        event->acceptProposedAction();
}

// File drags are normally taken by filterWindowDrag() before they get this far; this handles a
// drop delivered to the widget directly.
void MainWindow::dropEvent(QDropEvent *event)
{
    if (const std::optional<QString> path = droppedFile(event->mimeData())) {
        event->acceptProposedAction();
        openDropped(*path);
    }
}

bool MainWindow::filterWindowDrag(QEvent *event)
{
    // A file dragged over any control of the window (the editor, a search
    // box, a tree) is the window's: no control types its address in.
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // Drag enter and drag move events derive from QDropEvent, so one cast serves all three types.
    auto *drop = static_cast<QDropEvent *>(event);
    const std::optional<QString> path = droppedFile(drop->mimeData());
    // A drag without a usable file, such as a piece of text, goes on to the control under the
    // pointer.
    if (!path)
        return false;
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        openDropped(*path);
    return true;
}

// A drop that comes before the document exists is ignored.
void MainWindow::openDropped(const QString &path)
{
    if (m_document)
        m_document->openDropped(path);
}

void MainWindow::openWhenStarted(const QString &path)
{
    // The path is copied into the timer's function, which runs after the caller has returned.
    // Passing the window as context cancels the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this, path] {
        // The chapter meets the panels that follow the text.
        finishStartUp();
        if (m_document)
            m_document->openNamed(path);
    });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    finishStartUp();
    // A shutdown that has already gone through is not repeated, so the save question is not asked
    // twice when shutDown() was called before the window closes.
    if (m_shutDown || shutDown()) {
        event->accept();
        return;
    }
    event->ignore();
}

bool MainWindow::shutDown()
{
    // askToSave() returns true when the author wants to go on working. Nothing has been torn down
    // at that point, so the window stays fully usable.
    if (m_document && m_document->askToSave())
        return false;
    m_shutDown = true;
    delete m_backdrop;
    // placeBackdrop() and the destructor both rely on this null.
    m_backdrop = nullptr;
    removeDownloads(m_runDir);
    // Files are opened and closed within each operation; none is left open.
    return true;
}

} // namespace wensi::shell
