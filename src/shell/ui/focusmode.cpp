/*
 * Turns the main window into a full-screen page with only the editor in a centred column, and puts
 * the former layout back afterwards. enter() records the visibility and geometry of the controls
 * it touches, hides them and calls placeColumn(); leave() restores from that record. While the
 * mode is on, a resize of the central widget, a new column width or the monitor key leads to
 * placeColumn() again. The central widget and the editor's frame must exist before enter() is
 * called.
 */
#include "focusmode.h"

#include "mainwindow.h"
#include "panelarranger.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

namespace wensi::shell {

namespace {

const QString kEditorFrame = QStringLiteral("编辑框的外形框");
const QString kMonitorFrame = QStringLiteral("监控外形框");

} // namespace

FocusMode::FocusMode(MainWindow &window)
    : QObject(&window)
    , m_window(window)
{
    m_action = new QAction(QStringLiteral("专注模式"), this);
    m_action->setObjectName(QStringLiteral("专注模式"));
    m_action->setCheckable(true);
    m_action->setShortcut(Qt::Key_F11);
    // On the window as well, so that its key works while the menu bar is
    // hidden.
    window.addAction(m_action);
    if (QMenu *writing = window.menu(QStringLiteral("写作")))
        writing->addAction(m_action);
    // triggered() comes from the user's choice alone, not from the setChecked() calls in enter()
    // and leave(), so those do not call back into here.
    connect(m_action, &QAction::triggered, this, [this](bool on) { on ? enter() : leave(); });

    // The keys start disabled and work only between enter() and leave(), which leaves Escape and
    // the others free for the normal window.
    const auto key = [this](const QKeySequence &sequence, auto handler) {
        auto *shortcut = new QShortcut(sequence, &m_window);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, handler);
        return shortcut;
    };
    m_shortcuts = {key(Qt::Key_Escape, [this] { leave(); }),
                   key(Qt::Key_F9, [this] { toggleMonitor(); }),
                   key(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left), [this] { setColumnWidth(m_columnWidth - kColumnStep); }),
                   key(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right), [this] { setColumnWidth(m_columnWidth + kColumnStep); })};
    if (QWidget *surface = m_window.centralWidget())
        surface->installEventFilter(this);
}

void FocusMode::keep(QWidget *widget)
{
    // isHidden() records the control's own flag; isVisible() would also be false for a control
    // whose parent is hidden.
    if (widget)
        m_kept.append({widget, !widget->isHidden(), widget->geometry()});
}

void FocusMode::enter()
{
    if (m_on)
        return;
    m_on = true;
    m_action->setChecked(true);
    m_kept.clear();
    m_states = m_window.windowState();
    m_geometry = m_window.geometry();
    QWidget *surface = m_window.centralWidget();
    QWidget *editorFrame = m_window.frame(kEditorFrame);
    keep(m_window.menuBar());
    keep(m_window.statusBar());
    for (QWidget *child : surface->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        keep(child);
    for (QWidget *child : editorFrame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        keep(child);
    // Hiding waits until the whole layout is on record. The editor and its frame stay visible but
    // are recorded too, because placeColumn() changes their geometry.
    for (const Kept &k : std::as_const(m_kept)) {
        if (k.widget != editorFrame && k.widget != m_window.editor())
            k.widget->hide();
    }
    m_monitorShown = false;
    for (QShortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(true);
    m_window.showFullScreen();
    placeColumn();
    // The window system may deliver the full-screen size only later, so the column is placed now
    // and once more from the event loop.
    placeColumnLater();
    m_window.editor()->setFocus();
}

void FocusMode::leave()
{
    if (!m_on)
        return;
    // Cleared first, so that the resize caused by restoring the window no longer places the
    // column.
    m_on = false;
    m_action->setChecked(false);
    for (QShortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(false);
    m_window.setWindowState(m_states);
    // A full-screen or maximized window gets its size from its state, so the saved rectangle
    // applies only to a normal one.
    if (!(m_states & (Qt::WindowFullScreen | Qt::WindowMaximized)))
        m_window.setGeometry(m_geometry);
    // The delayed restore needs a list of its own, since another enter() clears m_kept.
    const QList<Kept> kept = m_kept;
    const auto restore = [kept] {
        for (const Kept &k : kept) {
            if (!k.widget)
                continue;
            k.widget->setGeometry(k.geometry);
            k.widget->setVisible(k.visible);
        }
    };
    restore();
    // The window's own relayout after its size came back runs first.
    QTimer::singleShot(0, this, [this, restore] {
        if (m_on)
            return;
        restore();
        if (PanelArranger *arranger = m_window.arranger())
            arranger->placeBarrier();
    });
    m_window.editor()->setFocus();
}

void FocusMode::setColumnWidth(int width)
{
    // Limiting the stored width keeps repeated key presses from counting on past the edge. The
    // minimum is applied last and wins over a narrower surface. A width set while the mode is off
    // serves the next enter().
    const QWidget *surface = m_window.centralWidget();
    m_columnWidth = std::max(kMinColumn, std::min(width, surface ? surface->width() : width));
    if (m_on)
        placeColumn();
}

void FocusMode::toggleMonitor()
{
    QWidget *monitor = m_window.frame(kMonitorFrame);
    if (!m_on || !monitor)
        return;
    m_monitorShown = !m_monitorShown;
    monitor->setVisible(m_monitorShown);
    placeColumn();
}

void FocusMode::placeColumn()
{
    QWidget *surface = m_window.centralWidget();
    QWidget *editorFrame = m_window.frame(kEditorFrame);
    if (!m_on || !surface || !editorFrame)
        return;
    // Limited again because the surface may have shrunk since the width was set; m_columnWidth
    // itself stays, so the column widens again with the surface. A width of 900 on a surface of
    // 1920 starts at (1920 - 900) / 2 = 510.
    const int width = std::max(kMinColumn, std::min(m_columnWidth, surface->width()));
    editorFrame->setGeometry((surface->width() - width) / 2, 0, width, surface->height());
    m_window.editor()->setGeometry(editorFrame->rect());
    editorFrame->show();
    m_window.editor()->show();
    if (QWidget *monitor = m_window.frame(kMonitorFrame); monitor && m_monitorShown) {
        // Beside the column on the right where there is room, at the right
        // edge over it otherwise.
        const int left = std::min(editorFrame->geometry().right() + 8, surface->width() - monitor->width());
        monitor->move(std::max(0, left), 40);
        monitor->raise();
    }
    if (PanelArranger *arranger = m_window.arranger())
        arranger->placeBarrier();
}

void FocusMode::placeColumnLater()
{
    // Several waiting calls do no harm: placeColumn() works from the sizes of the moment and does
    // nothing once the mode is off.
    QTimer::singleShot(0, this, [this] { placeColumn(); });
}

bool FocusMode::eventFilter(QObject *watched, QEvent *event)
{
    // The window lays its panels out again when its surface changes size;
    // the column is placed after that.
    if (m_on && watched == m_window.centralWidget() && event->type() == QEvent::Resize)
        placeColumnLater();
    return QObject::eventFilter(watched, event);
}

} // namespace wensi::shell
