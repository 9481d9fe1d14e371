/*
 * Turns a window size, a layout mode and the visibility flags into rectangles for the panels, and
 * maps modes, panels and handles to their Chinese names. The functions keep no state, so a result
 * depends on the arguments alone. relayout takes the frames as they stand, places those the mode
 * covers at full height, and passes the result through auxiliaryAdjustment, which sets the final
 * heights. The remaining functions work at a smaller scale: controls inside a frame, the bottom
 * strip, right-anchored controls, resize handles and the first window on a screen.
 */
#include "layout.h"

#include <algorithm>

namespace wensi::shell::layout {

namespace {

// Halves are computed exactly and cut to a whole number at the end.
int cut(double value)
{
    // The cast drops the fraction towards zero: 342.5 becomes 342, and -0.5 becomes 0, not -1.
    return static_cast<int>(value);
}

struct ModeText
{
    Mode mode;
    const char16_t *name;
};

// Read in both directions by modeName and modeFromName, so each mode and each text may appear
// once; with a duplicate the first row would win.
constexpr ModeText kModes[] = {
    {Mode::Maximised, u"最大化"},   {Mode::LeftSmall, u"左小右大"},     {Mode::RightSmall, u"左大右小"},
    {Mode::BothSmall, u"左小右小"}, {Mode::FourPanels, u"界面四格模式"},
};

// The distance runs from the panel's right edge to the control's left edge, not to its right one:
// on a panel 1000 wide, WorksList starts at 595.
struct Anchor
{
    PanelControl control;
    int distance;
};

constexpr Anchor kAnchors[] = {
    {PanelControl::FieldLibraryList, 130},  {PanelControl::BackupPreview, 685},
    {PanelControl::AnnotationBox, 330},     {PanelControl::CollectionPreview, 780},
    {PanelControl::TemplateOutput, 490},    {PanelControl::WorksList, 405},
    {PanelControl::QuickReplacementBox, 495},
};

QRect withHeight(QRect rect, int height)
{
    rect.setHeight(height);
    return rect;
}

} // namespace

QString modeName(Mode mode)
{
    for (const ModeText &m : kModes) {
        if (m.mode == mode)
            return QString::fromUtf16(m.name);
    }
    return QString();
}

// The text must match a table entry exactly; a stray space or an empty string gives nullopt, and
// the caller picks the fallback.
std::optional<Mode> modeFromName(const QString &name)
{
    for (const ModeText &m : kModes) {
        if (name == QString::fromUtf16(m.name))
            return m.mode;
    }
    return std::nullopt;
}

// The same strings name these frames in the toolbar entries, the tips and the frame lookups, so a
// change here has to be made there as well.
QString frameName(Panel panel)
{
    switch (panel) {
    case Panel::Editor: return QStringLiteral("编辑框的外形框");
    case Panel::Fields: return QStringLiteral("字段插入外形框");
    case Panel::Works: return QStringLiteral("目录外形框");
    case Panel::Monitor: return QStringLiteral("监控外形框");
    case Panel::Continuation: return QStringLiteral("续写外形框");
    }
    return QString();
}

// Ends 105 pixels above the window's bottom, as the editor frames do. Its columns stop at 259,
// which leaves 10 pixels before an editor that starts at 270.
QRect leftSide(QSize window)
{
    return QRect(10, 60, 250, window.height() - 165);
}

QRect rightSide(QSize window)
{
    return QRect(window.width() - 275, 60, 250, window.height() - 165);
}

// Without a small right side the editor ends 35 pixels from the window's right edge; with one it
// ends at w - 285, 10 pixels short of rightSide. In LeftSmall both variants share that right edge,
// and viaWorks just moves the left from 276 to 270.
QRect editorFrame(Mode mode, QSize window, bool viaWorks)
{
    const int w = window.width();
    const int h = window.height();
    switch (mode) {
    case Mode::Maximised: return QRect(20, 60, w - 55, h - 165);
    case Mode::LeftSmall: return viaWorks ? QRect(270, 60, w - 305, h - 165) : QRect(276, 60, w - 311, h - 165);
    case Mode::RightSmall: return QRect(20, 60, w - 305, h - 165);
    case Mode::BothSmall:
    case Mode::FourPanels: return QRect(270, 60, w - 555, h - 165);
    }
    return QRect();
}

// Pressing adds the missing side and takes none away: Maximised becomes LeftSmall on Works, then
// BothSmall on Monitor. The editor, a side already present, BothSmall and FourPanels leave the
// mode as it is.
Mode afterPress(Mode mode, Panel panel)
{
    const bool left = panel == Panel::Fields || panel == Panel::Works;
    const bool right = panel == Panel::Monitor || panel == Panel::Continuation;
    if (left) {
        if (mode == Mode::Maximised)
            return Mode::LeftSmall;
        if (mode == Mode::RightSmall)
            return Mode::BothSmall;
    }
    if (right) {
        if (mode == Mode::Maximised)
            return Mode::RightSmall;
        if (mode == Mode::LeftSmall)
            return Mode::BothSmall;
    }
    return mode;
}

FourPanels fourPanels(QSize window, bool auxiliary)
{
    const int w = window.width();
    // Kept as a double so that an odd height is halved exactly before cut. With a height of 805
    // and no auxiliary panel, fields gets 342 rows from 60, and works starts at 407 with 293 rows,
    // ending level with the editor at 700.
    const double h = auxiliary ? window.height() - 180 : window.height();
    FourPanels p;
    p.fields = QRect(10, 60, 250, cut(h / 2 - 60));
    p.works = QRect(10, cut(h / 2 + 5), 250, cut(h / 2 - 109));
    p.monitor = QRect(w - 275, 60, 250, cut(h / 2 - 60));
    p.continuation = QRect(w - 275, cut(h / 2 + 5), 250, cut(h / 2 - 109));
    p.editor = auxiliary ? QRect(270, 60, w - 555, window.height() - 345)
                         : QRect(270, 60, w - 555, window.height() - 165);
    return p;
}

// The large button bar pushes the editor down 15 pixels and takes them from its height, so the
// margins at the left, right and bottom stay 6 in both cases.
QRect editorInFrame(QSize frame, ButtonBarSize size)
{
    if (size == ButtonBarSize::Small)
        return QRect(6, 25, frame.width() - 12, frame.height() - 31);
    return QRect(6, 40, frame.width() - 12, frame.height() - 46);
}

QRect fieldTreeInFrame(QSize frame)
{
    return QRect(27, 25, frame.width() - 32, frame.height() - 33);
}

int fieldContentLabelLeft(QSize frame)
{
    return frame.width() - 140;
}

QSize worksTreeSize(QSize frame)
{
    return QSize(frame.width() - 36, frame.height() - 31);
}

QRect monitorInFrame(QSize frame)
{
    return QRect(30, 25, frame.width() - 36, frame.height() - 31);
}

QRect continuationInFrame(QSize frame)
{
    return QRect(30, 25, frame.width() - 39, frame.height() - 31);
}

// In a window 800 high this covers rows 540 to 719. The shortened frames end at 515, and the tab
// strip starts in the gap between, at 517.
QRect auxiliaryPanel(QSize window)
{
    return QRect(0, window.height() - 260, window.width(), 180);
}

QPoint stripPosition(const Input &input)
{
    const QRect aux = auxiliaryPanel(input.window);
    // Dividing by 2.0 keeps the half until cut: a strip of 333 in a window of 1000 starts at 333.
    // A strip wider than the window gets a left of zero or below.
    const int left = aux.left() + cut((aux.width() - input.stripWidth) / 2.0);
    const int top = (input.auxiliary ? aux.top() : input.statusBarTop) - 23;
    return QPoint(left, top);
}

std::optional<int> rightAnchoredLeft(PanelControl control, int panelWidth)
{
    for (const Anchor &a : kAnchors) {
        if (control == a.control)
            return panelWidth - a.distance;
    }
    return std::nullopt;
}

QRect rightAnchored(PanelControl control, const QRect &now, int ownWidth, int panelWidth,
                    const QList<QRect> &onItsLeft)
{
    const std::optional<int> anchored = rightAnchoredLeft(control, panelWidth);
    if (!anchored)
        return now;
    // From here left can only grow. Each neighbour is tested against the value reached so far, so
    // the final left clears all of those that share rows.
    int left = *anchored;
    for (const QRect &other : onItsLeft) {
        const bool sharesRows = other.top() <= now.bottom() && other.bottom() >= now.top();
        // QRect::right() is the last column inside the rectangle, so the 1 steps out of it and the
        // 6 is the gap: a neighbour ending at column 299 gives a left of 306.
        if (sharesRows && other.right() >= left)
            left = other.right() + 1 + 6;
    }
    // Pushed right, it keeps its width while that stays 10 pixels inside
    // the panel (or inside its anchored right edge, when that lies further
    // out), and gives up width past that.
    const int anchoredRight = *anchored + ownWidth; // exclusive
    // On a panel 800 wide, a control anchored at 305 with width 485 has its anchored right at 790.
    // Pushed to 400 it would reach 885, so it is cut at 790 and becomes 390 wide.
    const int right = std::min(left + ownWidth, std::max(anchoredRight, panelWidth - 10));
    // Never narrower than a sliver: past that the control keeps its place.
    if (right - left < 40)
        return QRect(*anchored, now.top(), ownWidth, now.height());
    return QRect(left, now.top(), right - left, now.height());
}

QRect barrierBehind(const QRect &editorInWindow)
{
    return editorInWindow.translated(-2, -2);
}

QRect backdropFor(const QRect &m)
{
    return QRect(m.left() + 2, m.top() + 2, m.width() - 4, m.height() - 4);
}

QRect fitToScreen(const QRect &design, const QRect &available, const QMargins &frame)
{
    // An empty free area gives nothing to fit into, so the design is returned unmoved.
    if (available.isEmpty())
        return design;
    const QRect inner = available.marginsRemoved(frame);
    const int width = std::min(design.width(), inner.width());
    const int height = std::min(design.height(), inner.height());
    // std::clamp needs its lower bound not above its upper one. The std::min calls above ensure
    // that, as width and height never exceed the inner area; when the design is too large, both
    // bounds meet at the inner edge.
    const int left = std::clamp(design.left(), inner.left(), inner.left() + inner.width() - width);
    const int top = std::clamp(design.top(), inner.top(), inner.top() + inner.height() - height);
    return QRect(left, top, width, height);
}

// Resets heights only, except in FourPanels, where all five frames are recomputed whatever their
// visibility. The 345 is the usual 165 plus the auxiliary panel's 180. A hidden side panel keeps
// its old height until a later call finds it visible.
Frames auxiliaryAdjustment(const Input &input, const Frames &current)
{
    Frames f = current;
    if (input.mode == Mode::FourPanels) {
        const FourPanels p = fourPanels(input.window, input.auxiliary);
        f.fields = p.fields;
        f.works = p.works;
        f.monitor = p.monitor;
        f.continuation = p.continuation;
        f.editor = p.editor;
        return f;
    }
    const int height = input.window.height() - (input.auxiliary ? 345 : 165);
    f.editor = withHeight(f.editor, height);
    if (input.visible.fields)
        f.fields = withHeight(f.fields, height);
    if (input.visible.works)
        f.works = withHeight(f.works, height);
    if (input.visible.monitor)
        f.monitor = withHeight(f.monitor, height);
    if (input.visible.continuation)
        f.continuation = withHeight(f.continuation, height);
    return f;
}

Frames relayout(const Input &input, const Frames &current)
{
    Frames f = current;
    f.auxiliary = auxiliaryPanel(input.window);
    const QSize w = input.window;
    const auto placeLeft = [&] {
        if (input.visible.fields)
            f.fields = leftSide(w);
        if (input.visible.works)
            f.works = leftSide(w);
    };
    const auto placeRight = [&] {
        if (input.visible.monitor)
            f.monitor = rightSide(w);
        if (input.visible.continuation)
            f.continuation = rightSide(w);
    };
    switch (input.mode) {
    case Mode::Maximised: f.editor = editorFrame(Mode::Maximised, w); break;
    case Mode::LeftSmall:
        f.editor = editorFrame(Mode::LeftSmall, w);
        placeLeft();
        break;
    case Mode::RightSmall:
        f.editor = editorFrame(Mode::RightSmall, w);
        placeRight();
        break;
    case Mode::BothSmall:
        f.editor = editorFrame(Mode::BothSmall, w);
        placeLeft();
        placeRight();
        break;
    // Nothing to place here: the adjustment below computes the whole four-panel arrangement.
    case Mode::FourPanels: break;
    }
    // Must come last, because leftSide, rightSide and editorFrame give full heights that ignore an
    // open auxiliary panel.
    return auxiliaryAdjustment(input, f);
}

QString handleName(Handle handle)
{
    switch (handle) {
    case Handle::TopLeft: return QStringLiteral("外形框_左上");
    case Handle::Top: return QStringLiteral("外形框_上");
    case Handle::TopRight: return QStringLiteral("外形框_右上");
    case Handle::Right: return QStringLiteral("外形框_右");
    case Handle::BottomRight: return QStringLiteral("外形框_右下");
    case Handle::Bottom: return QStringLiteral("外形框_下");
    case Handle::BottomLeft: return QStringLiteral("外形框_左下");
    case Handle::Left: return QStringLiteral("外形框_左");
    }
    return QString();
}

// The points follow the order of Handle, so a handle's enum value is its index. For a panel at
// (100, 100) of 201 by 101 and a 7 by 7 handle, the right one is centred at y 147 while the left
// one sits at 143.
std::array<QPoint, kHandleCount> handlePositions(const QRect &p, QSize handle)
{
    const double l = p.left();
    const double t = p.top();
    const double pw = p.width();
    const double ph = p.height();
    const double hw = handle.width();
    const double hh = handle.height();
    const auto at = [](double x, double y) { return QPoint(cut(x), cut(y)); };
    // The asymmetric offsets of 下, 左 and 上 are the arrangement authors know.
    return {
        at(l - hw, t - hh),               // 左上
        at(l + pw / 2 - hw, t - hh),      // 上
        at(l + pw, t - hh),               // 右上
        at(l + pw, t + ph / 2 - hh / 2),  // 右
        at(l + pw, t + ph),               // 右下
        at(l + pw / 2 - hw, t + ph),      // 下
        at(l - hw, t + ph),               // 左下
        at(l - hw, t + ph / 2 - hh),      // 左
    };
}

} // namespace wensi::shell::layout
