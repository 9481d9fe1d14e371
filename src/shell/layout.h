#pragma once

#include "common/ui/seams/panelcontrols.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

// Where the panels of the main window go. Every rectangle is a pure function
// of the window size, the layout mode, which panels are visible and the
// button bar size, so the whole arrangement is tested without a window.
// Coordinates are inside the main window's work surface.
namespace wensi::shell::layout {

enum class Mode { Maximised, LeftSmall, RightSmall, BothSmall, FourPanels };

// "最大化", "左小右大", "左大右小", "左小右小", "界面四格模式".
QString modeName(Mode mode);
std::optional<Mode> modeFromName(const QString &name);

enum class Panel { Editor, Fields, Works, Monitor, Continuation };

// The objectName of a panel's frame.
QString frameName(Panel panel);

enum class ButtonBarSize { Small = 1, Large = 2 };

struct Side
{
    bool fields = false;
    bool works = false;
    bool monitor = false;
    bool continuation = false;
};

// What the layout depends on. statusBarTop is where the status bar begins
// and stripWidth is the width of the bottom tab strip 下类选择夹.
struct Input
{
    QSize window;
    Mode mode = Mode::Maximised;
    Side visible;
    bool auxiliary = false;
    ButtonBarSize barSize = ButtonBarSize::Large;
    int statusBarTop = 0;
    int stripWidth = 0;
};

QRect leftSide(QSize window);
QRect rightSide(QSize window);

// The editor frame of a mode; viaWorks is the slightly wider frame that
// "左小右大" gets when it is reached by pressing 目录.
QRect editorFrame(Mode mode, QSize window, bool viaWorks = false);

// The mode after a toolbar panel button is pressed; releasing never changes it.
Mode afterPress(Mode mode, Panel panel);

struct FourPanels
{
    QRect fields, works, monitor, continuation, editor;
};
// The four-panel arrangement; with the auxiliary panel open the side panels
// share H - 180 and the editor is shortened to H - 345.
FourPanels fourPanels(QSize window, bool auxiliary);

// The inner control of each panel for the panel's size.
QRect editorInFrame(QSize frame, ButtonBarSize size);
QRect fieldTreeInFrame(QSize frame);
int fieldContentLabelLeft(QSize frame);
QSize worksTreeSize(QSize frame);
QRect monitorInFrame(QSize frame);
QRect continuationInFrame(QSize frame);

QRect auxiliaryPanel(QSize window);
// Top-left of 下类选择夹: centred on the auxiliary panel, 23 pixels above
// its top when it is shown or above the status bar when it is hidden.
QPoint stripPosition(const Input &input);

// The left of a control of the auxiliary panel kept at a fixed distance
// from the panel's right edge, for a panel width; nullopt for a control
// that is not anchored there.
std::optional<int> rightAnchoredLeft(PanelControl control, int panelWidth);

// A right-anchored control's rectangle on a panel of the given width: at
// its distance from the right edge with its own width while that leaves
// the controls on its left (onItsLeft, in the same coordinates) clear;
// where it would cover one of them that shares its rows, it starts 6
// pixels right of it instead, keeping its width where the panel has room
// and giving up width where it would come closer than 10 pixels to the
// panel's right edge.
// The rectangle is unchanged for a control that is not anchored.
QRect rightAnchored(PanelControl control, const QRect &now, int ownWidth, int panelWidth,
                    const QList<QRect> &onItsLeft);

// The barrier 屏障框 in backdrop coordinates: exactly behind the editor,
// given in main-window coordinates (the backdrop lies 2 pixels inside).
QRect barrierBehind(const QRect &editorInWindow);

// The backdrop window on the main window's rectangle: 2 pixels inside.
QRect backdropFor(const QRect &mainWindow);

// The first window on a screen whose free area is available, frame being
// the window system's border around it: the design rectangle where it fits
// whole, otherwise as much of it as fits, moved inside the area.
QRect fitToScreen(const QRect &design, const QRect &available, const QMargins &frame = {});

// The frames of the panels as a full relayout leaves them; a panel that
// the mode does not place keeps its rectangle from `current`.
struct Frames
{
    QRect editor, fields, works, monitor, continuation, auxiliary;
};
Frames relayout(const Input &input, const Frames &current);

// The height adjustment the auxiliary panel makes to the editor frame and
// the visible side panels (and the four panels in their mode).
Frames auxiliaryAdjustment(const Input &input, const Frames &current);

// The eight resize handles, in the order 左上, 上, 右上, 右, 右下, 下, 左下, 左,
// around a panel; only their positions are computed.
enum class Handle { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
QString handleName(Handle handle); // "外形框_左上" ...
constexpr int kHandleCount = 8;
std::array<QPoint, kHandleCount> handlePositions(const QRect &panel, QSize handle);

} // namespace wensi::shell::layout
