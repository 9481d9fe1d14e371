/*
 * Pins the window's geometry to exact pixels: the frames of the editor and side panels in each
 * mode, the controls inside them, and the placing of the window on a screen. The functions under
 * test take sizes, modes and current frames as values and return new ones, so no widget is needed.
 * Mode changes come from button presses, and relayout() and auxiliaryAdjustment() turn an Input
 * and the current Frames into the next Frames. Most expected numbers are fixed margins from the
 * window's edges, so changing one margin usually breaks several tests together.
 */
#include "shell/layout.h"

#include <QTest>

using namespace wensi::shell::layout;
using wensi::PanelControl;

namespace {

// The same size as the design rectangle in the screen-fitting tests. Its odd height makes the
// halving in four-panel mode visible.
const QSize kWindow(1284, 797);

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void firstWindowFitsTheScreen_data();
    void firstWindowFitsTheScreen();
    void editorFramePerMode_data();
    void editorFramePerMode();
    void pressSequences_data();
    void pressSequences();
    void fourPanelsHalveTheHeight_data();
    void fourPanelsHalveTheHeight();
    void innerControlsFollowTheirFrame();
    void auxiliaryAndStrip();
    void auxiliaryAdjustmentShortensVisiblePanelsOnly();
    void relayoutPlacesOnlyVisibleSidePanels();
    void relayoutInFourPanelModeWithAuxiliary();
    void handlesAroundAPanel();
    void barrierAndBackdrop();
    void rightAnchoredControls_data();
    void rightAnchoredControls();
    void anchoredControlStopsBesideItsNeighbours_data();
    void anchoredControlStopsBesideItsNeighbours();
    void modeNamesRoundTrip();
};

void TestLayout::editorFramePerMode_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("viaWorks");
    QTest::addColumn<QRect>("expected");
    // The editor's right edge stays 35 from the window's (20 + 1229 = 1249 = 1284 - 35) while no
    // right panel is open, and its height is 797 - 165 = 632.
    QTest::newRow("最大化") << Mode::Maximised << false << QRect(20, 60, 1229, 632);
    QTest::newRow("左小右大") << Mode::LeftSmall << false << QRect(276, 60, 973, 632);
    // Coming by this way starts the editor 6 further left and makes it 6 wider, so the right edge
    // stays at 1249.
    QTest::newRow("左小右大 reached by 目录") << Mode::LeftSmall << true << QRect(270, 60, 979, 632);
    // An open right panel moves the editor's right edge to 999, which is 1284 - 285 and leaves a
    // gap of 10 before the panel at 1009.
    QTest::newRow("左大右小") << Mode::RightSmall << false << QRect(20, 60, 979, 632);
    QTest::newRow("左小右小") << Mode::BothSmall << false << QRect(270, 60, 729, 632);
    QTest::newRow("界面四格模式") << Mode::FourPanels << false << QRect(270, 60, 729, 632);
}

void TestLayout::editorFramePerMode()
{
    QFETCH(Mode, mode);
    QFETCH(bool, viaWorks);
    QFETCH(QRect, expected);
    QCOMPARE(editorFrame(mode, kWindow, viaWorks), expected);
}

void TestLayout::pressSequences_data()
{
    QTest::addColumn<QList<Panel>>("presses");
    QTest::addColumn<Mode>("expected");
    // Fields and Works open the left side, Monitor and Continuation the right. A press adds its
    // side to the mode and never takes one away in these rows.
    QTest::newRow("字段 from 最大化") << QList<Panel>{Panel::Fields} << Mode::LeftSmall;
    QTest::newRow("目录 from 最大化") << QList<Panel>{Panel::Works} << Mode::LeftSmall;
    QTest::newRow("监控 from 最大化") << QList<Panel>{Panel::Monitor} << Mode::RightSmall;
    QTest::newRow("续写 from 最大化") << QList<Panel>{Panel::Continuation} << Mode::RightSmall;
    QTest::newRow("字段 then 监控") << QList<Panel>{Panel::Fields, Panel::Monitor} << Mode::BothSmall;
    QTest::newRow("续写 then 目录") << QList<Panel>{Panel::Continuation, Panel::Works} << Mode::BothSmall;
    // The two presses are of different panels on the same side, so the second changes nothing.
    QTest::newRow("字段 twice stays 左小右大") << QList<Panel>{Panel::Fields, Panel::Works} << Mode::LeftSmall;
    QTest::newRow("all four") << QList<Panel>{Panel::Fields, Panel::Works, Panel::Monitor, Panel::Continuation}
                              << Mode::BothSmall;
}

void TestLayout::pressSequences()
{
    QFETCH(QList<Panel>, presses);
    QFETCH(Mode, expected);
    // Each press starts from the mode the one before it left, so the order in a row matters.
    Mode mode = Mode::Maximised;
    for (Panel p : presses)
        mode = afterPress(mode, p);
    QCOMPARE(mode, expected);
    // The four-panel mode is left alone by every button.
    for (Panel p : presses)
        QCOMPARE(afterPress(Mode::FourPanels, p), Mode::FourPanels);
}

void TestLayout::fourPanelsHalveTheHeight_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("auxiliary");
    QTest::addColumn<QList<QRect>>("expected"); // fields, works, monitor, continuation, editor
    // H/2 = 398.5: the halves are cut after the arithmetic.
    QTest::newRow("odd height") << kWindow << false
                                << QList<QRect>{QRect(10, 60, 250, 338), QRect(10, 403, 250, 289),
                                                QRect(1009, 60, 250, 338), QRect(1009, 403, 250, 289),
                                                QRect(270, 60, 729, 632)};
    // Works with 797 - 180 = 617, whose half is 308.5, so the upper panels are 248 high and the
    // lower ones start at 313.
    QTest::newRow("auxiliary open: H - 180") << kWindow << true
                                             << QList<QRect>{QRect(10, 60, 250, 248), QRect(10, 313, 250, 199),
                                                             QRect(1009, 60, 250, 248), QRect(1009, 313, 250, 199),
                                                             QRect(270, 60, 729, 452)};
    // With an even height nothing is cut, and the lower panels end at 355 + 241 = 596, one pixel
    // below the editor's 595. At odd heights the two ends meet.
    QTest::newRow("even size") << QSize(1000, 700) << false
                               << QList<QRect>{QRect(10, 60, 250, 290), QRect(10, 355, 250, 241),
                                               QRect(725, 60, 250, 290), QRect(725, 355, 250, 241),
                                               QRect(270, 60, 445, 535)};
}

void TestLayout::fourPanelsHalveTheHeight()
{
    QFETCH(QSize, window);
    QFETCH(bool, auxiliary);
    QFETCH(QList<QRect>, expected);
    const FourPanels p = fourPanels(window, auxiliary);
    // The extra parentheses keep the commas in the braces from being read as further macro
    // arguments.
    QCOMPARE((QList<QRect>{p.fields, p.works, p.monitor, p.continuation, p.editor}), expected);
}

void TestLayout::innerControlsFollowTheirFrame()
{
    const QSize frame(1229, 632);
    QCOMPARE(editorInFrame(frame, ButtonBarSize::Small), QRect(6, 25, 1217, 601));
    // The larger button bar pushes the top down by 15 and takes the same 15 from the height, so
    // the bottom stays at 626, 6 above the frame's end.
    QCOMPARE(editorInFrame(frame, ButtonBarSize::Large), QRect(6, 40, 1217, 586));
    const QSize side(250, 632);
    // The insets differ from control to control: this tree ends 5 before the frame's right edge,
    // the monitor 6 and the continuation 9.
    QCOMPARE(fieldTreeInFrame(side), QRect(27, 25, 218, 599));
    QCOMPARE(fieldContentLabelLeft(side), 110);
    QCOMPARE(worksTreeSize(side), QSize(214, 601));
    QCOMPARE(monitorInFrame(side), QRect(30, 25, 214, 601));
    QCOMPARE(continuationInFrame(side), QRect(30, 25, 211, 601));
}

void TestLayout::auxiliaryAndStrip()
{
    // The panel starts 260 above the window's bottom and is 180 high, which leaves 80 free below
    // it.
    QCOMPARE(auxiliaryPanel(kWindow), QRect(0, 537, 1284, 180));
    Input in;
    in.window = kWindow;
    in.stripWidth = 300;
    in.statusBarTop = 750;
    in.auxiliary = false;
    // Centred across the window, (1284 - 300) / 2 = 492, and 23 above the status bar's top.
    QCOMPARE(stripPosition(in), QPoint(492, 727));
    in.auxiliary = true;
    // With the auxiliary panel open the strip sits 23 above that panel instead, 537 - 23 = 514,
    // and the status bar no longer counts.
    QCOMPARE(stripPosition(in), QPoint(492, 514));
    in.stripWidth = 301; // centring cuts the half pixel
    QCOMPARE(stripPosition(in).x(), 491);
}

void TestLayout::auxiliaryAdjustmentShortensVisiblePanelsOnly()
{
    Input in;
    in.window = kWindow;
    in.mode = Mode::LeftSmall;
    in.visible.fields = true;
    in.auxiliary = true;
    Frames current;
    current.editor = QRect(276, 60, 973, 632);
    current.fields = QRect(10, 60, 250, 632);
    current.monitor = QRect(1009, 60, 250, 632); // hidden: untouched
    Frames f = auxiliaryAdjustment(in, current);
    // Only the height gives way: 632 - 180 = 452, with position and width kept.
    QCOMPARE(f.editor, QRect(276, 60, 973, 452));
    QCOMPARE(f.fields, QRect(10, 60, 250, 452));
    QCOMPARE(f.monitor, QRect(1009, 60, 250, 632));
    in.auxiliary = false;
    // The shortened frames go back in as the current ones, so closing the panel must restore
    // exactly what opening it took.
    f = auxiliaryAdjustment(in, f);
    QCOMPARE(f.editor, QRect(276, 60, 973, 632));
    QCOMPARE(f.fields, QRect(10, 60, 250, 632));
}

void TestLayout::relayoutPlacesOnlyVisibleSidePanels()
{
    const QSize window(1000, 700);
    Input in;
    in.window = window;
    in.mode = Mode::LeftSmall;
    in.visible.fields = true;
    Frames current;
    current.fields = QRect(10, 60, 250, 632);
    current.works = QRect(40, 40, 100, 100); // hidden: keeps its place
    const Frames f = relayout(in, current);
    // Both sides follow the smaller window: 1000 - 276 - 35 = 689 wide and 700 - 165 = 535 high.
    QCOMPARE(f.editor, QRect(276, 60, 689, 535));
    QCOMPARE(f.fields, QRect(10, 60, 250, 535));
    QCOMPARE(f.works, QRect(40, 40, 100, 100));
    // The auxiliary panel gets its frame although the editor's full height shows that it takes up
    // no room.
    QCOMPARE(f.auxiliary, QRect(0, 440, 1000, 180));

    in.mode = Mode::BothSmall;
    in.visible.continuation = true;
    const Frames g = relayout(in, current);
    QCOMPARE(g.editor, QRect(270, 60, 445, 535));
    // A panel that has just become visible needs no earlier frame: its place is worked out from
    // the window, 1000 - 275 = 725.
    QCOMPARE(g.continuation, QRect(725, 60, 250, 535));
}

void TestLayout::relayoutInFourPanelModeWithAuxiliary()
{
    Input in;
    in.window = kWindow;
    in.mode = Mode::FourPanels;
    in.auxiliary = true;
    // No panel is marked visible and the current frames are empty, yet the side panels are placed:
    // in this mode the visibility flags do not decide.
    const Frames f = relayout(in, Frames());
    QCOMPARE(f.editor, QRect(270, 60, 729, 452));
    QCOMPARE(f.fields, QRect(10, 60, 250, 248));
    QCOMPARE(f.continuation, QRect(1009, 313, 250, 199));
}

void TestLayout::handlesAroundAPanel()
{
    // Odd sizes show where the halves are cut.
    const auto p = handlePositions(QRect(20, 60, 1229, 633), QSize(8, 8));
    // The right and bottom handles start at x + width and y + height. QRect's right() and bottom()
    // are one less, so using them would shift the handles by a pixel.
    QCOMPARE(p[int(Handle::BottomRight)], QPoint(1249, 693));
    QCOMPARE(p[int(Handle::Right)], QPoint(1249, 372));   // 60 + 316.5 - 4
    QCOMPARE(p[int(Handle::TopRight)], QPoint(1249, 52));
    // The middle handles do not share one rule: the right one goes back by half its size, the
    // others by the full 8. Making them alike would break these values.
    QCOMPARE(p[int(Handle::Bottom)], QPoint(626, 693));   // 20 + 614.5 - 8
    QCOMPARE(p[int(Handle::BottomLeft)], QPoint(12, 693));
    QCOMPARE(p[int(Handle::Left)], QPoint(12, 368));      // 60 + 316.5 - 8
    // Handles on the left and top lie wholly outside the panel, their own size before its edge: 20
    // - 8 and 60 - 8.
    QCOMPARE(p[int(Handle::TopLeft)], QPoint(12, 52));
    QCOMPARE(p[int(Handle::Top)], QPoint(626, 52));
    QCOMPARE(handleName(Handle::TopLeft), QStringLiteral("外形框_左上"));
    QCOMPARE(handleName(Handle::Left), QStringLiteral("外形框_左"));
}

void TestLayout::barrierAndBackdrop()
{
    // The barrier is moved by 2 up and left and keeps its size, whereas the backdrop is drawn in
    // by 2 on all four sides and so loses 4 in each direction.
    QCOMPARE(barrierBehind(QRect(26, 124, 1217, 586)), QRect(24, 122, 1217, 586));
    QCOMPARE(backdropFor(QRect(50, 50, 1284, 797)), QRect(52, 52, 1280, 793));
}

void TestLayout::firstWindowFitsTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("window");
    const QRect design(50, 50, 1284, 797);
    QTest::newRow("large screen: the design") << QRect(0, 0, 1600, 1000) << QMargins() << design;
    QTest::newRow("large screen with a frame") << QRect(0, 0, 1600, 1000) << QMargins(4, 30, 4, 4) << design;
    // Too wide and too high, so the size is cut to the area, and the position then has to fall
    // back to its corner.
    QTest::newRow("1280x720: the whole area") << QRect(0, 0, 1280, 720) << QMargins() << QRect(0, 0, 1280, 720);
    // The frame counts against the area: the height is 741 - 30 - 4 = 707 and the top 27 + 30 =
    // 57. The width still fits, as 50 + 1284 + 4 = 1338 is within 1366.
    QTest::newRow("1366x768 under a panel, with a frame")
        << QRect(0, 27, 1366, 741) << QMargins(4, 30, 4, 4) << QRect(50, 57, 1284, 707);
    // Each direction is fitted by itself: the width is cut and moved to the screen's left edge,
    // while the top stays at 50.
    QTest::newRow("a second screen to the right") << QRect(1920, 0, 1280, 1024) << QMargins()
                                                   << QRect(1920, 50, 1280, 797);
    // An empty area must not shrink the window to nothing.
    QTest::newRow("no screen known: the design") << QRect() << QMargins() << design;
}

void TestLayout::firstWindowFitsTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(QRect, window);
    QCOMPARE(fitToScreen(QRect(50, 50, 1284, 797), available, frame), window);
}

void TestLayout::rightAnchoredControls_data()
{
    QTest::addColumn<PanelControl>("control");
    QTest::addColumn<std::optional<int>>("left");
    // Each control keeps its own distance from the right edge, here 1284 - 1154 = 130.
    QTest::newRow("字段库列表框") << PanelControl::FieldLibraryList << std::optional(1154);
    QTest::newRow("自动备份浏览框") << PanelControl::BackupPreview << std::optional(599);
    QTest::newRow("字段解释编辑框") << PanelControl::AnnotationBox << std::optional(954);
    QTest::newRow("监控采集预览框") << PanelControl::CollectionPreview << std::optional(504);
    QTest::newRow("集合模版生成") << PanelControl::TemplateOutput << std::optional(794);
    QTest::newRow("目录列表框") << PanelControl::WorksList << std::optional(879);
    QTest::newRow("高速框") << PanelControl::QuickReplacementBox << std::optional(789);
    // An empty optional says that the control is not anchored, which differs from a left of 0.
    QTest::newRow("a side panel's control") << PanelControl::FieldTree << std::optional<int>();
}

void TestLayout::rightAnchoredControls()
{
    QFETCH(PanelControl, control);
    QFETCH(std::optional<int>, left);
    QCOMPARE(rightAnchoredLeft(control, 1284), left);
}

// The template output (480 wide, 490 from the right) beside controls that
// end at x = 739 on rows 4-105 of its page; the works list (125 wide, 405
// from the right) beside a list and a button that end at x = 769.
void TestLayout::anchoredControlStopsBesideItsNeighbours_data()
{
    QTest::addColumn<PanelControl>("control");
    QTest::addColumn<int>("ownWidth");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<QList<QRect>>("onItsLeft");
    QTest::addColumn<QRect>("placed");
    const auto output = PanelControl::TemplateOutput;
    const QList<QRect> groups{QRect(530, 4, 150, 48), QRect(530, 57, 210, 48), QRect(400, 4, 90, 26)};
    QTest::newRow("roomy: its own place") << output << 480 << 1284 << groups << QRect(794, 4, 480, 142);
    // The furthest neighbour covers 530 + 210 = 740 pixels, and a gap of 6 gives 746. The
    // control's own place, 1236 - 490, is exactly that, so nothing moves.
    QTest::newRow("just room") << output << 480 << 1236 << groups << QRect(746, 4, 480, 142);
    // Its own place, 577, would overlap, so it moves to 746 and is narrowed to end 10 before the
    // panel's edge: 1057 - 746 = 311.
    QTest::newRow("narrow: beside the groups, narrower") << output << 480 << 1067 << groups << QRect(746, 4, 311, 142);
    QTest::newRow("a control below its rows is no obstacle")
        << output << 480 << 1067 << QList<QRect>{QRect(530, 150, 300, 20)} << QRect(577, 4, 480, 142);
    // Beside the groups only 770 - 746 = 24 would remain, so overlapping at the usual place is
    // preferred to a sliver.
    QTest::newRow("no room at all: keeps its place") << output << 480 << 780 << groups << QRect(290, 4, 480, 142);
    const QList<QRect> works{QRect(485, 4, 200, 140), QRect(690, 4, 80, 26)};
    // Moved from 662 to 770 + 6 = 776, it still ends at 901, well before 1057, and so keeps its
    // full width.
    QTest::newRow("narrow: beside them, its own width")
        << PanelControl::WorksList << 125 << 1067 << works << QRect(776, 4, 125, 142);
    // For a control without an anchor the given rectangle comes back unchanged, whatever lies
    // beside it.
    QTest::newRow("a side panel's control stays") << PanelControl::FieldTree << 480 << 1067 << groups
                                                  << QRect(0, 4, 480, 142);
}

void TestLayout::anchoredControlStopsBesideItsNeighbours()
{
    QFETCH(PanelControl, control);
    QFETCH(int, ownWidth);
    QFETCH(int, panelWidth);
    QFETCH(QList<QRect>, onItsLeft);
    QFETCH(QRect, placed);
    // The rectangle starts at x = 0 on purpose, so the left edge in an anchored row's result comes
    // from the calculation and not from the input.
    QCOMPARE(rightAnchored(control, QRect(0, 4, ownWidth, 142), ownWidth, panelWidth, onItsLeft), placed);
}

void TestLayout::modeNamesRoundTrip()
{
    // A new mode has to be added to this list by hand, or its name goes unchecked.
    for (Mode m : {Mode::Maximised, Mode::LeftSmall, Mode::RightSmall, Mode::BothSmall, Mode::FourPanels})
        QCOMPARE(modeFromName(modeName(m)), m);
    QCOMPARE(modeName(Mode::FourPanels), QStringLiteral("界面四格模式"));
    // An unknown name gives an empty result and does not fall back to some mode, so the caller
    // must handle it.
    QVERIFY(!modeFromName(QStringLiteral("全屏")).has_value());
}

QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
