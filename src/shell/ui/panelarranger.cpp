/*
 * Collects the window's state into a layout::Input, sets the rectangles computed from it on the
 * frames, then fits the controls inside them. The widgets' own geometry and hidden flags serve as
 * state, next to the mode, the barrier switch, the panel with handles and the drag in progress.
 * Order matters: visibility and mode change first, placeAuxiliary settles the bottom panel and its
 * tab strip, then adjustForAuxiliary or relayout adapts the other frames, and fitEditor follows
 * applyFrames. Mouse input comes in through eventFilter, which moves and resizes frames directly.
 */
#include "panelarranger.h"

#include "backdrop.h"
#include "mainwindow.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace wensi::shell {

using layout::Panel;

namespace {

// The width of the first window on a screen that has room for it.
constexpr int kFirstWindowWidth = 1284;

// Leaves out the editor, so loops over these panels do not fit its content; their callers run
// fitEditor for that.
constexpr Panel kSidePanels[] = {Panel::Fields, Panel::Works, Panel::Monitor, Panel::Continuation};

// Panels on the same side get the same rectangle from placeSide, so the one raised last covers the
// other.
bool isLeft(Panel panel)
{
    return panel == Panel::Fields || panel == Panel::Works;
}

// The panel whose frame holds a control the arranger fits or that moves
// its panel; nullopt for the controls of the auxiliary panel.
std::optional<Panel> panelOf(PanelControl role)
{
    switch (role) {
    case PanelControl::FieldTree:
    case PanelControl::FieldGroupLabel:
    case PanelControl::FieldContentLabel: return Panel::Fields;
    case PanelControl::WorksTree:
    case PanelControl::WorksTitle: return Panel::Works;
    case PanelControl::MonitorBox:
    case PanelControl::MonitorTitle: return Panel::Monitor;
    case PanelControl::ContinuationBox:
    case PanelControl::ContinuationTitle: return Panel::Continuation;
    default: return std::nullopt;
    }
}

// A press on a title drags the frame of its panel. FieldContentLabel is also shifted by fitPanel
// when the frame's size changes; the other titles keep the place they were made with.
bool isTitle(PanelControl role)
{
    return role == PanelControl::FieldGroupLabel || role == PanelControl::FieldContentLabel
           || role == PanelControl::WorksTitle || role == PanelControl::MonitorTitle
           || role == PanelControl::ContinuationTitle;
}

} // namespace

// The window must already have its named frames, since the editor's frame is dereferenced at once.
// The handles become children of that frame's parent, because placeHandles positions them from
// frame geometry, which is relative to the parent.
PanelArranger::PanelArranger(MainWindow &window, QTabWidget *auxiliaryTabs, QTabBar *bottomTabs)
    : QObject(&window)
    , m_window(window)
    , m_auxiliaryTabs(auxiliaryTabs)
    , m_bottomTabs(bottomTabs)
{
    QWidget *surface = m_window.frame(layout::frameName(Panel::Editor))->parentWidget();
    for (int i = 0; i < layout::kHandleCount; ++i) {
        auto *handle = new QFrame(surface);
        handle->setObjectName(layout::handleName(static_cast<layout::Handle>(i)));
        handle->setFrameShape(QFrame::Box);
        handle->setAutoFillBackground(true);
        handle->setPalette(QPalette(QColor(40, 40, 40)));
        // This size is also what placeHandles passes on when it asks for the handles' positions.
        handle->setGeometry(0, 0, 8, 8);
        handle->hide();
        handle->installEventFilter(this);
        // Indexed by the number of the layout::Handle, so the table must keep that enum's order
        // and needs an entry for each handle. Opposite handles are four entries apart and share a
        // cursor, such as 0 and 4.
        static const Qt::CursorShape cursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        handle->setCursor(cursors[i]);
        m_handles[static_cast<size_t>(i)] = handle;
    }
    for (Panel panel : {Panel::Editor, Panel::Fields, Panel::Works, Panel::Monitor, Panel::Continuation})
        watchFrame(frameOf(panel), panel);
    // tabBarClicked also fires for the tab that is already current, which lets a press reopen a
    // hidden panel. It reports -1 for a press beside the tabs, which showAuxiliary ignores.
    connect(m_bottomTabs, &QTabBar::tabBarClicked, this, &PanelArranger::showAuxiliary);
    m_bottomTabs->installEventFilter(this);
    m_auxiliaryTabBar = m_auxiliaryTabs->tabBar();
    m_auxiliaryTabBar->installEventFilter(this);
    m_auxiliaryTabs->installEventFilter(this);
}

QWidget *PanelArranger::frameOf(Panel panel) const
{
    return m_window.frame(layout::frameName(panel));
}

// A snapshot of the present state: callers must change visibility, mode and the strip's size
// before they call it.
layout::Input PanelArranger::input() const
{
    layout::Input in;
    in.window = m_window.size();
    in.mode = m_mode;
    // isHidden asks about the frame itself, so the answer holds even while the window as a whole
    // is not on screen yet; isVisible would be false then.
    in.visible.fields = !frameOf(Panel::Fields)->isHidden();
    in.visible.works = !frameOf(Panel::Works)->isHidden();
    in.visible.monitor = !frameOf(Panel::Monitor)->isHidden();
    in.visible.continuation = !frameOf(Panel::Continuation)->isHidden();
    in.auxiliary = auxiliaryShown();
    in.barSize = m_window.buttonBarSize();
    // The work surface ends where the status bar begins.
    in.statusBarTop = frameOf(Panel::Editor)->parentWidget()->height();
    in.stripWidth = m_bottomTabs->width();
    return in;
}

bool PanelArranger::auxiliaryShown() const
{
    return !m_window.frame(QStringLiteral("第二辅助外形框"))->isHidden();
}

// The tab widget keeps its current index while the panel is hidden, so -1 is needed to tell
// "closed" from "open at that page".
int PanelArranger::shownPage() const
{
    return auxiliaryShown() ? m_auxiliaryTabs->currentIndex() : -1;
}

// A null control is ignored without a signal, and a second control under the same role replaces
// the first in the table. The signal comes last, so a listener finds the control both stored and
// placed.
void PanelArranger::registerControl(PanelControl role, QWidget *control)
{
    if (!control)
        return;
    m_controls.insert(role, control);
    if (const std::optional<Panel> panel = panelOf(role)) {
        if (isTitle(role))
            watchTitle(control, frameOf(*panel));
        // A control that comes after the first layout takes its place at once.
        fitPanel(*panel);
    } else {
        // Taken at registration, before anchorRight can change it, so the control must have its
        // intended width by now.
        m_ownWidths.insert(role, control->width());
        anchorRight(role);
    }
    emit controlRegistered(role);
}

void PanelArranger::anchorRight(PanelControl role)
{
    // The table holds guarded pointers, so a control destroyed since it was registered reads as
    // null here.
    QWidget *control = m_controls.value(role);
    if (!control || !control->parentWidget())
        return;
    const QWidget *aux = m_window.frame(QStringLiteral("第二辅助外形框"));
    // The controls on its left are those left of where it stands on a
    // window of the first size: on a narrower one it stops beside them.
    const std::optional<int> roomy = layout::rightAnchoredLeft(role, std::max(aux->width(), kFirstWindowWidth));
    // relayout passes each registered role through here; one that has no right-anchored place
    // leaves at this point.
    if (!roomy)
        return;
    QList<QRect> onItsLeft;
    // With a panel 900 wide, roomy is worked out for 1284, and with one 1600 wide for 1600. Hidden
    // siblings and separate windows take no room in the row and are skipped.
    for (const QWidget *sibling : control->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (sibling != control && !sibling->isHidden() && !sibling->isWindow() && sibling->geometry().right() < *roomy)
            onItsLeft << sibling->geometry();
    }
    // The current geometry may stem from an earlier call on a window of another size, so the width
    // noted at registration goes in as well.
    control->setGeometry(layout::rightAnchored(role, control->geometry(), m_ownWidths.value(role, control->width()),
                                               aux->width(), onItsLeft));
}

void PanelArranger::setBarrierOn(bool on)
{
    m_barrierOn = on;
    if (m_window.backdrop())
        m_window.backdrop()->showBarrier(on);
    // The editor may have moved while the barrier was off; fitting it puts the barrier behind its
    // present place.
    if (on)
        fitEditor();
}

// Serves as the starting point for layouts that change some frames and keep the rest.
layout::Frames PanelArranger::currentFrames() const
{
    layout::Frames f;
    f.editor = frameOf(Panel::Editor)->geometry();
    f.fields = frameOf(Panel::Fields)->geometry();
    f.works = frameOf(Panel::Works)->geometry();
    f.monitor = frameOf(Panel::Monitor)->geometry();
    f.continuation = frameOf(Panel::Continuation)->geometry();
    f.auxiliary = m_window.frame(QStringLiteral("第二辅助外形框"))->geometry();
    return f;
}

// Sets the editor's frame but not the editor in it, so a call to fitEditor has to follow. The
// auxiliary rectangle is not applied here; placeAuxiliary sets that one.
void PanelArranger::applyFrames(const layout::Frames &f)
{
    frameOf(Panel::Editor)->setGeometry(f.editor);
    frameOf(Panel::Fields)->setGeometry(f.fields);
    frameOf(Panel::Works)->setGeometry(f.works);
    frameOf(Panel::Monitor)->setGeometry(f.monitor);
    frameOf(Panel::Continuation)->setGeometry(f.continuation);
    for (Panel panel : kSidePanels)
        fitPanel(panel);
}

void PanelArranger::placeSide(Panel panel)
{
    QWidget *frame = frameOf(panel);
    const QSize size = m_window.size();
    frame->setGeometry(isLeft(panel) ? layout::leftSide(size) : layout::rightSide(size));
    frame->show();
    frame->raise();
    fitPanel(panel);
}

void PanelArranger::pressPanel(Panel panel, bool pressed)
{
    // Releasing a button just hides the frame: the mode and the editor's frame stay as they are.
    if (!pressed) {
        frameOf(panel)->hide();
        return;
    }
    placeSide(panel);
    const layout::Mode next = layout::afterPress(m_mode, panel);
    // A press that leaves the mode unchanged keeps the editor's frame, including a place the user
    // dragged it to, up to the adjustment below.
    if (next != m_mode) {
        m_mode = next;
        frameOf(Panel::Editor)->setGeometry(layout::editorFrame(m_mode, m_window.size(), panel == Panel::Works));
    }
    // Comes last because it reads the new mode and the frame just shown; it also fits the editor.
    adjustForAuxiliary();
}

void PanelArranger::maximiseEditor()
{
    QWidget *frame = frameOf(Panel::Editor);
    // The side panels are covered, not hidden, so input() still reports them as visible.
    frame->raise();
    frame->setGeometry(layout::editorFrame(layout::Mode::Maximised, m_window.size()));
    m_mode = layout::Mode::Maximised;
    fitEditor();
}

void PanelArranger::fourPanels()
{
    m_mode = layout::Mode::FourPanels;
    const layout::FourPanels p = layout::fourPanels(m_window.size(), false);
    for (Panel panel : kSidePanels) {
        frameOf(panel)->show();
        frameOf(panel)->raise();
    }
    // All frames but the auxiliary one are overwritten below; that one keeps its present
    // rectangle.
    layout::Frames f = currentFrames();
    f.fields = p.fields;
    f.works = p.works;
    f.monitor = p.monitor;
    f.continuation = p.continuation;
    f.editor = p.editor;
    applyFrames(f);
    fitEditor();
}

void PanelArranger::showAuxiliary(int tab)
{
    if (tab < 0)
        return;
    // Must be read before the panel is shown and the tab switched, or each call would look like a
    // reopening.
    const bool again = shownPage() == tab;
    QWidget *aux = m_window.frame(QStringLiteral("第二辅助外形框"));
    aux->show();
    m_auxiliaryTabs->setCurrentIndex(tab);
    // Runs after show(), since the strip's place depends on whether the panel is shown.
    placeAuxiliary();
    adjustForAuxiliary();
    aux->raise();
    // Raising the panel may have put it over the tab strip, so the strip goes back on top.
    raiseTabs();
    if (again) {
        // A watcher may add watchers; those wait for the next time.
        const auto watchers = m_reopenWatchers;
        for (const auto &[context, reopened] : watchers) {
            // The guarded pointer is tested just before the call, so a watcher whose context an
            // earlier callback destroyed is passed over.
            if (context)
                reopened(tab);
        }
    }
}

void PanelArranger::watchReopening(QObject *context, std::function<void(int page)> reopened)
{
    // Entries whose context is gone are dropped when the next watcher arrives, which keeps the
    // list from growing with dead ones.
    std::erase_if(m_reopenWatchers, [](const auto &watcher) { return !watcher.first; });
    m_reopenWatchers.emplace_back(context, std::move(reopened));
}

void PanelArranger::hideAuxiliary()
{
    // Hidden first, because both steps below read the panel's visibility through input().
    m_window.frame(QStringLiteral("第二辅助外形框"))->hide();
    placeAuxiliary();
    adjustForAuxiliary();
}

void PanelArranger::raiseTabs()
{
    m_bottomTabs->raise();
}

void PanelArranger::placeAuxiliary()
{
    QWidget *aux = m_window.frame(QStringLiteral("第二辅助外形框"));
    // The panel grows upwards where a page holds more than its pages
    // show, so that no control of a page is cut off at its bottom.
    QRect panel = layout::auxiliaryPanel(m_window.size());
    int content = 0;
    // Measures all pages, not just the current one, so switching tabs needs no other height.
    // bottom() is inclusive, hence the + 1; a page without children counts as 0.
    for (int i = 0; i < m_auxiliaryTabs->count(); ++i) {
        if (const QWidget *page = m_auxiliaryTabs->widget(i))
            content = std::max(content, page->childrenRect().bottom() + 1);
    }
    // With content 300 and a tab bar 25 high, needed is 331. A panel from 420 to 699 is 280 high,
    // so its top moves to 700 - 331 = 369 while its bottom stays; a top above the surface is cut
    // to 0.
    const int needed = content + 2 + m_auxiliaryTabs->tabBar()->sizeHint().height() + 4;
    if (needed > panel.height())
        panel.setTop(std::max(0, panel.bottom() + 1 - needed));
    aux->setGeometry(panel);
    m_auxiliaryTabs->setGeometry(0, 0, aux->width(), aux->height());
    // Before input() below, which reads the strip's width.
    m_bottomTabs->resize(m_bottomTabs->sizeHint());
    // Above the panel when it shows, and never lower than the surface's
    // bottom, whatever the tabs' height in the font on screen.
    const layout::Input in = input();
    QPoint at = layout::stripPosition(in);
    // With the panel's top at 369 the strip sits at 346 or higher.
    if (in.auxiliary)
        at.setY(std::min(at.y(), panel.top() - 23));
    at.setY(std::min(at.y(), in.statusBarTop - m_bottomTabs->height()));
    m_bottomTabs->move(at);
}

void PanelArranger::adjustForAuxiliary()
{
    const layout::Input in = input();
    // A side panel that its button had hidden comes back here, since hiding it does not end the
    // four-panel mode.
    if (in.mode == layout::Mode::FourPanels) {
        for (Panel panel : kSidePanels)
            frameOf(panel)->show();
    }
    applyFrames(layout::auxiliaryAdjustment(in, currentFrames()));
    fitEditor();
}

void PanelArranger::relayout()
{
    // First, because anchorRight measures the auxiliary panel's new width and the relayout takes
    // its frame from currentFrames().
    placeAuxiliary();
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        anchorRight(it.key());
    applyFrames(layout::relayout(input(), currentFrames()));
    fitEditor();
    // After the frames have their new places, which the handles follow.
    if (m_active)
        placeHandles();
}

void PanelArranger::fitEditor()
{
    QWidget *frame = frameOf(Panel::Editor);
    m_window.editor()->setGeometry(layout::editorInFrame(frame->size(), m_window.buttonBarSize()));
    placeBarrier();
}

void PanelArranger::placeBarrier()
{
    // The editor shows the barrier through its transparent background, so
    // the barrier follows the editor's place in the window, whatever lies
    // above the work surface (menu bar, toolbar).
    QTextEdit *editor = m_window.editor();
    const QRect inWindow(editor->mapTo(&m_window, QPoint(0, 0)), editor->size());
    if (m_window.backdrop())
        m_window.backdrop()->placeBarrier(layout::barrierBehind(inWindow));
}

// Controls not registered yet, or destroyed since, are skipped; registerControl calls this again
// when one arrives.
void PanelArranger::fitPanel(Panel panel)
{
    QWidget *frame = frameOf(panel);
    const QSize size = frame->size();
    switch (panel) {
    case Panel::Editor: fitEditor(); break;
    case Panel::Fields:
        if (QWidget *tree = control(PanelControl::FieldTree))
            tree->setGeometry(layout::fieldTreeInFrame(size));
        if (QWidget *label = control(PanelControl::FieldContentLabel))
            label->move(layout::fieldContentLabelLeft(size), label->y());
        break;
    case Panel::Works:
        if (QWidget *tree = control(PanelControl::WorksTree))
            tree->resize(layout::worksTreeSize(size));
        break;
    case Panel::Monitor:
        if (QWidget *box = control(PanelControl::MonitorBox))
            box->setGeometry(layout::monitorInFrame(size));
        break;
    case Panel::Continuation:
        if (QWidget *box = control(PanelControl::ContinuationBox))
            box->setGeometry(layout::continuationInFrame(size));
        break;
    }
}

void PanelArranger::toggleHandles(Panel panel)
{
    // The handles are shown and hidden together, so the first one speaks for all. A double click
    // on a second panel while they show therefore hides them; another one is needed to move them
    // there.
    if (!m_handles[0]->isHidden()) {
        for (QWidget *handle : m_handles)
            handle->hide();
        m_active.reset();
        return;
    }
    m_active = panel;
    for (QWidget *handle : m_handles) {
        handle->show();
        handle->raise();
    }
    placeHandles();
}

// Without an active panel nothing happens, so the end of a drag can call this unconditionally. It
// also fits the active panel's controls, which is how the content keeps up while a handle is
// dragged.
void PanelArranger::placeHandles()
{
    if (!m_active)
        return;
    const QRect panel = frameOf(*m_active)->geometry();
    const auto positions = layout::handlePositions(panel, m_handles[0]->size());
    for (size_t i = 0; i < m_handles.size(); ++i)
        m_handles[i]->move(positions[i]);
    fitPanel(*m_active);
}

void PanelArranger::watchFrame(QWidget *frame, Panel panel)
{
    // A frame moves itself. The entry in m_panels is what sets it apart from a title, which gets
    // no handles on a double click.
    m_movers.insert(frame, frame);
    m_panels.insert(frame, panel);
    frame->installEventFilter(this);
}

void PanelArranger::watchTitle(QWidget *label, QWidget *panel)
{
    m_movers.insert(label, panel);
    label->installEventFilter(this);
}

bool PanelArranger::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_bottomTabs || watched == m_auxiliaryTabs || watched == m_auxiliaryTabBar) {
        // A double click would otherwise also count as a press on a tab,
        // which opens the panel again.
        if (type == QEvent::MouseButtonDblClick) {
            hideAuxiliary();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    // Other events leave here, which makes the cast to QMouseEvent below valid.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove
        && type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    const auto handleIndex = std::find(m_handles.begin(), m_handles.end(), watched);
    const bool isHandle = handleIndex != m_handles.end();

    if (type == QEvent::MouseButtonDblClick && m_panels.contains(watched)) {
        toggleHandles(m_panels.value(watched));
        return true;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton
        && m_panels.value(watched, Panel::Editor) == Panel::Fields && m_panels.contains(watched)
        && !static_cast<QWidget *>(watched)->childAt(mouse->position().toPoint())) {
        // The frame itself, not a press a control inside it left unhandled.
        if (QMenu *menu = m_window.menu(QStringLiteral("界面操作")))
            menu->popup(mouse->globalPosition().toPoint());
        return true;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        if (isHandle) {
            // Swallowed, as there is no panel to resize.
            if (!m_active)
                return true;
            m_dragged = frameOf(*m_active);
            m_dragHandle = static_cast<layout::Handle>(handleIndex - m_handles.begin());
        } else if (m_movers.contains(watched)) {
            m_dragged = m_movers.value(watched);
            // An empty m_dragHandle marks a move; a set one marks a resize by that handle.
            m_dragHandle.reset();
            // Titles are not in m_panels, so a press on one drags its panel without raising it.
            // The editor and works frames are not raised either.
            const auto panel = m_panels.constFind(watched);
            if (panel != m_panels.constEnd() && (*panel == Panel::Fields || *panel == Panel::Monitor
                                                 || *panel == Panel::Continuation))
                m_dragged->raise();
            // The barrier is not placed again while the editor is being moved, so it is hidden
            // until the release. m_barrierOn stays true to bring it back.
            if (m_dragged == frameOf(Panel::Editor) && m_barrierOn && m_window.backdrop())
                m_window.backdrop()->showBarrier(false);
        } else {
            return QObject::eventFilter(watched, event);
        }
        // Global coordinates, because the pressed widget itself moves with the drag and local ones
        // would shift under the mouse.
        m_dragStart = mouse->globalPosition().toPoint();
        m_dragGeometry = m_dragged->geometry();
        return true;
    }
    // A move event carries no button of its own, so the held buttons are tested.
    if (type == QEvent::MouseMove && m_dragged && (mouse->buttons() & Qt::LeftButton)) {
        const QPoint d = mouse->globalPosition().toPoint() - m_dragStart;
        // Each step starts again from the geometry at the press, so steps stopped by the minimum
        // size leave no lasting offset.
        QRect g = m_dragGeometry;
        if (!m_dragHandle) {
            g.translate(d);
        } else {
            using H = layout::Handle;
            const H h = *m_dragHandle;
            // A corner passes two of these four tests. The opposite edge stays put: with left 100
            // and right 299, dragging left by 250 gives min(350, 279) = 279, which leaves a width
            // of 21.
            if (h == H::TopLeft || h == H::Left || h == H::BottomLeft)
                g.setLeft(std::min(g.left() + d.x(), g.right() - 20));
            if (h == H::TopRight || h == H::Right || h == H::BottomRight)
                g.setRight(std::max(g.right() + d.x(), g.left() + 20));
            if (h == H::TopLeft || h == H::Top || h == H::TopRight)
                g.setTop(std::min(g.top() + d.y(), g.bottom() - 20));
            if (h == H::BottomLeft || h == H::Bottom || h == H::BottomRight)
                g.setBottom(std::max(g.bottom() + d.y(), g.top() + 20));
        }
        m_dragged->setGeometry(g);
        // During a plain move the handles stay behind and catch up at the release.
        if (m_dragHandle)
            placeHandles();
        return true;
    }
    if (type == QEvent::MouseButtonRelease && m_dragged && mouse->button() == Qt::LeftButton) {
        // Noted before m_dragged is cleared.
        const bool editorMoved = m_dragged == frameOf(Panel::Editor);
        m_dragged = nullptr;
        m_dragHandle.reset();
        placeHandles();
        if (editorMoved) {
            fitEditor();
            if (m_barrierOn && m_window.backdrop())
                m_window.backdrop()->showBarrier(true);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace wensi::shell
