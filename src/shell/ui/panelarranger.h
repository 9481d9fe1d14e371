#pragma once

#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/panelcontrols.h"
#include "shell/layout.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QTabBar;
class QTabWidget;

namespace wensi::shell {

class MainWindow;

// Places the panels of the main window: the layout modes, the toolbar's
// panel buttons, the four-panel layout, the auxiliary panel and its tab
// strip, the relayout on resize, the resize handles and the interactive
// moving and resizing of panels. The rectangles come from layout::. Offers
// the auxiliary panel to the subsystems as the AuxiliaryPanel, and takes the
// panels' controls it fits, anchors and lets move their panel as the
// PanelControls.
class PanelArranger : public QObject, public AuxiliaryPanel, public PanelControls
{
    Q_OBJECT
public:
    PanelArranger(MainWindow &window, QTabWidget *auxiliaryTabs, QTabBar *bottomTabs);

    layout::Mode mode() const { return m_mode; }
    void setMode(layout::Mode mode) { m_mode = mode; }
    bool barrierOn() const { return m_barrierOn; }
    void setBarrierOn(bool on);

    // The toolbar buttons 字段, 目录, 监控 and 续写.
    void pressPanel(layout::Panel panel, bool pressed);
    // 放大面板按钮.
    void maximiseEditor();
    // The menu item that lays out all four side panels.
    void fourPanels();

    void showAuxiliary(int tab);
    void hideAuxiliary();
    bool auxiliaryShown() const;

    // AuxiliaryPanel
    void showPage(int page) override { showAuxiliary(page); }
    int shownPage() const override;
    void watchReopening(QObject *context, std::function<void(int page)> reopened) override;

    // PanelControls
    void registerControl(PanelControl role, QWidget *control) override;
    // The control registered under role; nullptr while there is none.
    QWidget *control(PanelControl role) const { return m_controls.value(role); }

    // After the window changed size.
    void relayout();
    // The editor into its frame for the button bar size, and the barrier.
    void fitEditor();
    // The barrier exactly behind the editor, wherever the editor is now.
    void placeBarrier();
    void fitPanel(layout::Panel panel);

    // The resize handles.
    void toggleHandles(layout::Panel panel);
    std::optional<layout::Panel> activePanel() const { return m_active; }
    void placeHandles();

    // Lets the panel be moved by a press on this control (its frame or a
    // title label) and, for frames, toggles handles on a double click.
    void watchFrame(QWidget *frame, layout::Panel panel);
    void watchTitle(QWidget *label, QWidget *panel);

    layout::Input input() const;

signals:
    // A panel registered a control (see PanelControls).
    void controlRegistered(wensi::PanelControl role);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *frameOf(layout::Panel panel) const;
    void placeAuxiliary();
    void adjustForAuxiliary();
    void applyFrames(const layout::Frames &frames);
    layout::Frames currentFrames() const;
    void placeSide(layout::Panel panel);
    void raiseTabs();
    void anchorRight(PanelControl role);

    MainWindow &m_window;
    QTabWidget *m_auxiliaryTabs;
    QTabBar *m_bottomTabs;
    QObject *m_auxiliaryTabBar = nullptr;
    layout::Mode m_mode = layout::Mode::Maximised;
    bool m_barrierOn = true;
    std::optional<layout::Panel> m_active;
    std::array<QWidget *, layout::kHandleCount> m_handles{};
    QHash<QObject *, QWidget *> m_movers; // control -> panel it moves
    QHash<QObject *, layout::Panel> m_panels;
    QHash<PanelControl, QPointer<QWidget>> m_controls;
    QHash<PanelControl, int> m_ownWidths; // anchored controls' widths as made
    std::vector<std::pair<QPointer<QObject>, std::function<void(int)>>> m_reopenWatchers;

    // The drag in progress.
    QPointer<QWidget> m_dragged;
    std::optional<layout::Handle> m_dragHandle;
    QPoint m_dragStart;
    QRect m_dragGeometry;
};

} // namespace wensi::shell
