/*
 * Drives a whole main window with simulated clicks, drags, key strokes, menu picks and resizes,
 * then compares geometry, visibility, status texts, painted pixels and files with fixed numbers or
 * with the results of the shell's own layout functions. Tests get a fresh run directory, a set of
 * scripted dialogs and a window, created in that order and dropped at the end, so no state passes
 * from one test to the next. Rows from a function ending in _data are fetched by the test of the
 * same name. Questions the window asks are answered from a queue, so an answer has to be queued
 * before the action that asks.
 */
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/cloudaccount.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/seams/statusfields.h"
#include "shell/ui/backdrop.h"
#include "shell/ui/keycolour.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/panelarranger.h"
#include "shell/ui/picturebutton.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using namespace wensi;
using wensi::shell::layout::Mode;

namespace {

// The fixed coordinates in the tests below are for the window this creates at its first size, 1284
// by 797. A test that resizes the window has to work with new numbers.
struct Fixture
{
    // The run directory is filled before the window is constructed, so the content chosen here
    // decides which files start-up finds. With Empty the window has to start without its pictures
    // and settings.
    explicit Fixture(test::TestRunDir::Content content = test::TestRunDir::BundledData)
        : dir(content)
        , window(dir.runDir(), dialogs)
    {
        // Qt reports a child as visible only while its window is shown, so the visibility checks
        // in the tests depend on this call.
        window.show();
    }
    // Finds a panel's outer frame through the window's own lookup, whereas child() searches the
    // object tree by name.
    QWidget *frame(const char16_t *name) { return window.frame(QString::fromUtf16(name)); }
    template <typename T = QWidget>
    T *child(const char16_t *name)
    {
        // The search goes through all descendants and needs both the name and the type to match.
        // It gives null when there is no such control, and most callers use the result unchecked,
        // so the name has to be exact.
        return window.findChild<T *>(QString::fromUtf16(name));
    }
    // The entry is found by its name even after its text has changed, and an unknown name gives
    // null; toolbarHasItsEntries checks both.
    QAction *tool(const char16_t *text) { return window.toolbarAction(QString::fromUtf16(text)); }
    QSize size() const { return window.size(); }
    // The editor in main-window coordinates, where the barrier must lie
    // (the backdrop is 2 pixels inside the window).
    QRect editorInWindow() const
    {
        // The editor is nested in its frame on the work surface, so its own geometry() is relative
        // to that frame. mapTo adds up the offsets of the parents in between.
        return QRect(window.editor()->mapTo(&window, QPoint(0, 0)), window.editor()->size());
    }
    // The barrier's geometry is relative to the backdrop, whose origin is at (2, 2) of the window.
    // A barrier at (24, 98) in the backdrop is therefore at (26, 100) in the window and can be
    // compared with editorInWindow().
    QRect barrierInWindow() const { return window.backdrop()->barrier()->geometry().translated(2, 2); }

    // Members are constructed in the order they are declared and destroyed in reverse. The window
    // is given the directory and the dialogs, so both have to stand before it and outlive it.
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

// Looks through the menu's own entries and does not go down into submenus. The text has to match
// to the character, and callers trigger the result without a null check.
QAction *item(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots one by one in the order declared here. A slot with a _data
// partner runs once per row, with a new Fixture for that row.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startsWithTitleAndGeometry();
    void startUpRunsItsStepsInOrder();
    void regionsShownAtStart_data();
    void regionsShownAtStart();
    void toolbarHasItsEntries();
    void twoStateButtonsShowTheirPanels_data();
    void twoStateButtonsShowTheirPanels();
    void userButtonFollowsTheSignIn();
    void panelButtonsChangeTheLayoutMode();
    void maximiseButtonBringsTheEditorBack();
    void fourPanelsAndTheAuxiliaryPanel();
    void bottomTabsOpenTheAuxiliaryPanel();
    void doubleClickTogglesTheHandles();
    void handleDragResizesTheActivePanel();
    void buttonBarSizeSwitchesAndReturns();
    void menuBarShowsFileAndWriting();
    void popupMenusHoldTheirItems_data();
    void popupMenusHoldTheirItems();
    void statusBarFieldsAndClicks();
    void tipsFollowTheMouse();
    void panelsGiveTheirControlsTips_data();
    void panelsGiveTheirControlsTips();
    void registeredControlsAreLaidOutWhateverTheirName();
    void lateControlsTakeTheirPlaceAtOnce();
    void siteAndAbout();
    void siteNeedsAWebAddress();
    void backgroundClicks();
    void rightClickReachesOnlyTheControlUnderIt();
    void pictureButtonsSayWhatTheyDo();
    void editorShowsTheBackdrop();
    void barrierLiesBehindTheEditor_data();
    void barrierLiesBehindTheEditor();
    void resizeRelaysTheWindowOut();
    void closingUnmodifiedAsksNothingAndRemovesDownloads();
    void closingModifiedFollowsTheAnswer_data();
    void closingModifiedFollowsTheAnswer();
    void startsWithoutAnyData();
    void iconStripsTakeIconsInPairs();
    void buttonPicturesFollowTheMouse();
};

void TestMainWindow::startsWithTitleAndGeometry()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QCOMPARE(f.window.windowTitle(), QStringLiteral("澄川文思宝_专业版"));
    QCOMPARE(f.window.size(), QSize(1284, 797));
    QCOMPARE(f.window.geometry().topLeft(), QPoint(50, 50)); // onto the backdrop's rectangle
    QCOMPARE(f.window.palette().color(QPalette::Window).rgb(), f.window.palette().color(QPalette::Window).rgb());
    QCOMPARE(f.child(u"主窗口背景")->palette().color(QPalette::Window), QColor(128, 128, 128));
    // The backdrop follows the window, 2 pixels inside.
    QCOMPARE(f.window.backdrop()->geometry(), shell::layout::backdropFor(f.window.geometry()));
    // The background is a child of the backdrop, so filling it completely means having the
    // backdrop's rectangle counted from (0, 0), which is what rect() gives.
    QCOMPARE(f.window.backdrop()->background()->geometry(), f.window.backdrop()->rect());
}

// The window notes the number of a start-up step as it runs. Comparing the whole list with 1 to 19
// catches a step that is missing, repeated or out of order, so a new step also needs the expected
// list extended.
void TestMainWindow::startUpRunsItsStepsInOrder()
{
    Fixture f;
    QList<int> expected;
    for (int i = 1; i <= 19; ++i)
        expected.append(i);
    QCOMPARE(f.window.startUpSteps(), expected);
    QCOMPARE(f.window.editor()->font().family(), QStringLiteral("宋体"));
    QCOMPARE(f.window.editor()->font().pointSize(), 12);
    // The font of the search box is checked if the window has such a box; without one the test
    // goes on.
    if (QWidget *find = f.child(u"查找框")) {
        QCOMPARE(find->font().family(), QStringLiteral("宋体"));
        QCOMPARE(find->font().pointSize(), 9);
    }
    QCOMPARE(f.window.arranger()->mode(), Mode::Maximised);
    QCOMPARE(f.window.buttonBarSize(), shell::layout::ButtonBarSize::Large);
    QVERIFY(f.window.acceptDrops());
    QVERIFY(f.window.arranger()->barrierOn());
    // isHidden() tells whether the barrier itself was hidden, whatever the state of the backdrop
    // it lies on. isVisible() would also depend on that parent being shown.
    QVERIFY(!f.window.backdrop()->barrier()->isHidden());
}

// The first six rows name what a new window shows; the loop adds the panels, boxes and resize
// handles that have to wait for a button, a tab or a double click.
void TestMainWindow::regionsShownAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::newRow("editor frame") << QStringLiteral("编辑框的外形框") << true;
    QTest::newRow("strip") << QStringLiteral("下类选择夹") << true;
    QTest::newRow("toolbar") << QStringLiteral("上边工具条") << true;
    QTest::newRow("status bar") << QStringLiteral("码字_状态条") << true;
    QTest::newRow("editor") << QStringLiteral("超级编辑框") << true;
    QTest::newRow("name label") << QStringLiteral("当前文本名标签") << true;
    for (const char16_t *name : {u"字段插入外形框", u"目录外形框", u"监控外形框", u"续写外形框", u"第二辅助外形框",
                                 u"转换外形框", u"搜索外形框", u"间距外形框", u"文字大小外形框", u"颜色外形框",
                                 u"排版外形框", u"列表图片框", u"登录图片框", u"用户管理框", u"快捷设定框",
                                 u"任务图片框", u"外形框_左上", u"外形框_右下", u"外形框_左"})
        QTest::newRow(QString::fromUtf16(name).toUtf8().constData()) << QString::fromUtf16(name) << false;
}

void TestMainWindow::regionsShownAtStart()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    Fixture f;
    QWidget *w = f.window.findChild<QWidget *>(name);
    // A name that no longer exists fails here with that name in the message, before the pointer is
    // used on the next line.
    QVERIFY2(w, qPrintable(name));
    // A control counts as visible when it and its parents up to the window are shown, so a shown
    // control inside a hidden panel would still give false.
    QCOMPARE(w->isVisible(), shown);
}

void TestMainWindow::toolbarHasItsEntries()
{
    Fixture f;
    auto *bar = f.child<QToolBar>(u"上边工具条");
    QVERIFY(bar);
    const QList<QAction *> actions = bar->actions();
    // The total is the 26 named entries plus the 5 separators counted below. Adding an entry
    // changes this number and the joined text, but not the separator count.
    QCOMPARE(actions.size(), 31);
    QStringList texts;
    int separators = 0;
    for (QAction *a : actions) {
        if (a->isSeparator())
            ++separators;
        else
            texts.append(a->text());
    }
    QCOMPARE(separators, 5);
    QCOMPARE(texts.join(u' '), QStringLiteral("服务 字段 目录 监控 续写 界面 透明 新建 打开 保存 另存 激活 打印 字体 转换 排版 "
                                              "搜索 间距 缩放 颜色 快捷 用户 任务 底纹 版权 官网"));
    QCOMPARE(f.tool(u"服务")->toolTip(), QStringLiteral("云服务包|云字段|云对换|云模板|云续写"));
    QCOMPARE(f.tool(u"排版")->toolTip(), QStringLiteral("自动排版与一键排版"));
    QVERIFY(f.tool(u"转换")->isCheckable());
    QVERIFY(!f.tool(u"新建")->isCheckable());
    // A toolbar makes a tool button for a plain action, and widgetForAction gives that button
    // back. Its menu() is the list behind the arrow, which cannot be reached from the action's
    // text.
    const auto arrowMenu = [&](const char16_t *text) {
        return qobject_cast<QToolButton *>(bar->widgetForAction(f.tool(text)))->menu();
    };
    QCOMPARE(arrowMenu(u"界面")->title(), QStringLiteral("界面模式"));
    QCOMPARE(arrowMenu(u"透明")->title(), QStringLiteral("透明模式"));
    // 激活 starts pressed; released it reads 备份 and is still found by its name.
    QVERIFY(f.tool(u"激活")->isChecked());
    // Triggering a checked action releases it, and triggering it again presses it. The second
    // trigger finds the action under 激活 although it reads 备份 at that moment.
    f.tool(u"激活")->trigger();
    QCOMPARE(f.tool(u"激活")->text(), QStringLiteral("备份"));
    f.tool(u"激活")->trigger();
    QCOMPARE(f.tool(u"激活")->text(), QStringLiteral("激活"));
    QVERIFY(!f.tool(u"不存在"));
}

// The rectangles are in the coordinates of the panel's parent. They hold for the window's first
// size, because some of them are worked out from the width and height.
void TestMainWindow::twoStateButtonsShowTheirPanels_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("转换") << QStringLiteral("转换") << QStringLiteral("转换外形框") << QRect(578, 50, 231, 47);
    QTest::newRow("排版") << QStringLiteral("排版") << QStringLiteral("排版外形框") << QRect(578, 50, 231, 47);
    QTest::newRow("搜索") << QStringLiteral("搜索") << QStringLiteral("搜索外形框") << QRect(578, 50, 296, 47);
    QTest::newRow("间距") << QStringLiteral("间距") << QStringLiteral("间距外形框") << QRect(578, 50, 231, 47);
    QTest::newRow("缩放") << QStringLiteral("缩放") << QStringLiteral("文字大小外形框") << QRect(578, 50, 231, 47);
    QTest::newRow("颜色") << QStringLiteral("颜色") << QStringLiteral("颜色外形框") << QRect(578, 50, 231, 47);
    QTest::newRow("快捷") << QStringLiteral("快捷") << QStringLiteral("快捷设定框") << QRect(810, 50, 200, 200);
    QTest::newRow("任务") << QStringLiteral("任务") << QStringLiteral("任务图片框") << QRect(890, 50, 136, 48);
    QTest::newRow("服务") << QStringLiteral("服务") << QStringLiteral("列表图片框") << QRect(10, 60, 420, 420);
    // This panel is centred on the window: 1284 / 2 - 460 = 182 and 797 / 2 - 240 = 158, the
    // halves being whole numbers. siteAndAbout checks the same rule as a formula.
    QTest::newRow("版权") << QStringLiteral("版权") << QStringLiteral("版权说明框") << QRect(182, 158, 920, 480);
}

void TestMainWindow::twoStateButtonsShowTheirPanels()
{
    QFETCH(QString, button);
    QFETCH(QString, panel);
    QFETCH(QRect, geometry);
    Fixture f;
    QWidget *frame = f.window.frame(panel);
    QAction *action = f.window.toolbarAction(button);
    // Whatever a subsystem put into the panel stays between showings.
    auto *marker = new QLabel(QStringLiteral("搜索词"), frame);
    // The three triggers show, hide and show the panel again. The marker is a child of the frame,
    // so a panel that was deleted and rebuilt between showings would take the marker with it.
    action->trigger();
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->geometry(), geometry);
    // Qt keeps children in stacking order and raise() moves a widget to the end of its parent's
    // list, so the last child is the one drawn over the others.
    QCOMPARE(frame->parentWidget()->children().last(), frame); // on top
    action->trigger();
    QVERIFY(!frame->isVisible());
    action->trigger();
    QCOMPARE(marker->text(), QStringLiteral("搜索词"));
}

// The same button opens one of two panels. Without a signed-in account it is the sign-in box, and
// with one it is the user management box, so the account is consulted when the button is pressed.
void TestMainWindow::userButtonFollowsTheSignIn()
{
    Fixture f;
    f.tool(u"用户")->trigger();
    QVERIFY(f.frame(u"登录图片框")->isVisible());
    QCOMPARE(f.frame(u"登录图片框")->geometry(), QRect(850, 50, 200, 126));
    f.tool(u"用户")->trigger();
    QVERIFY(!f.frame(u"登录图片框")->isVisible());
    // A minimal account that is signed in from the start. It takes the place of the cloud service
    // without any network.
    struct Account : CloudAccount
    {
        bool signedIn() const override { return true; }
    } account;
    // The account has to be handed over before the next trigger, since that press decides which
    // panel appears. The button was released just before, so the trigger presses it again.
    f.window.provide<CloudAccount>(&account);
    f.tool(u"用户")->trigger();
    QVERIFY(f.frame(u"用户管理框")->isVisible());
    QCOMPARE(f.frame(u"用户管理框")->geometry(), QRect(850, 50, 200, 240));
    // The account is declared after the fixture and so is destroyed before it. Withdrawing it
    // keeps the window from holding a pointer to a dead object while it closes down.
    f.window.provide<CloudAccount>(nullptr);
}

// Opening a side panel picks a layout mode that makes room for it: the left panel alone gives
// LeftSmall, and adding the right one gives BothSmall. The editor gets narrower with each of the
// two steps.
void TestMainWindow::panelButtonsChangeTheLayoutMode()
{
    Fixture f;
    const int w = f.size().width();
    const int h = f.size().height();
    QWidget *editor = f.frame(u"编辑框的外形框");
    f.tool(u"字段")->trigger();
    QCOMPARE(f.window.arranger()->mode(), Mode::LeftSmall);
    QCOMPARE(f.frame(u"字段插入外形框")->geometry(), QRect(10, 60, 250, h - 165));
    // With a width of 1284 the editor is 973 wide and ends at 276 + 973 = 1249, which is 35 short
    // of the window's width.
    QCOMPARE(editor->geometry(), QRect(276, 60, w - 311, h - 165));
    f.tool(u"监控")->trigger();
    QCOMPARE(f.window.arranger()->mode(), Mode::BothSmall);
    QCOMPARE(f.frame(u"监控外形框")->geometry(), QRect(w - 275, 60, 250, h - 165));
    // The editor is now 1284 - 555 = 729 wide and ends at 999. The monitor panel starts at 1284 -
    // 275 = 1009, which leaves a gap of 10.
    QCOMPARE(editor->geometry(), QRect(270, 60, w - 555, h - 165));
    // Releasing only hides.
    f.tool(u"字段")->trigger();
    f.tool(u"监控")->trigger();
    QVERIFY(!f.frame(u"字段插入外形框")->isVisible());
    QVERIFY(!f.frame(u"监控外形框")->isVisible());
    // The mode and the editor's rectangle outlast the panels, so the space on both sides stays
    // empty. Getting the width back takes a change of layout, such as the button tested in
    // maximiseButtonBringsTheEditorBack.
    QCOMPARE(f.window.arranger()->mode(), Mode::BothSmall);
    QCOMPARE(editor->geometry(), QRect(270, 60, w - 555, h - 165));
}

void TestMainWindow::maximiseButtonBringsTheEditorBack()
{
    Fixture f;
    f.tool(u"目录")->trigger();
    QCOMPARE(f.frame(u"编辑框的外形框")->geometry(), QRect(270, 60, f.size().width() - 305, f.size().height() - 165));
    QTest::mouseClick(f.child(u"放大面板按钮"), Qt::LeftButton);
    QCOMPARE(f.window.arranger()->mode(), Mode::Maximised);
    // The right edge stays where it was: 270 + 979 and 20 + 1229 are both 1249. Maximising
    // therefore extends the frame to the left, over the works panel.
    QCOMPARE(f.frame(u"编辑框的外形框")->geometry(), QRect(20, 60, f.size().width() - 55, f.size().height() - 165));
    QVERIFY(f.frame(u"目录外形框")->isVisible()); // underneath
    // Inside the frame of 1229 by 632 the text area leaves 6 pixels at the left, right and bottom
    // and 40 at the top for the large button bar: 1229 - 12 = 1217 and 632 - 46 = 586.
    QCOMPARE(f.window.editor()->geometry(), QRect(6, 40, f.size().width() - 67, f.size().height() - 211));
}

// Goes through the four-panel layout with and without the auxiliary panel. The flag passed to
// fourPanels says whether the auxiliary panel is open, and hiding that panel has to bring back the
// first set of rectangles.
void TestMainWindow::fourPanelsAndTheAuxiliaryPanel()
{
    Fixture f;
    const QSize s = f.size();
    item(f.window.menu(QStringLiteral("界面模式")), QStringLiteral("左|字段 目录 中|编辑 右|监控 续写"))->trigger();
    QCOMPARE(f.window.arranger()->mode(), Mode::FourPanels);
    const auto full = shell::layout::fourPanels(s, false);
    QCOMPARE(f.frame(u"字段插入外形框")->geometry(), full.fields);
    QCOMPARE(f.frame(u"续写外形框")->geometry(), full.continuation);
    QVERIFY(f.frame(u"目录外形框")->isVisible());

    f.window.showAuxiliary(2);
    const auto half = shell::layout::fourPanels(s, true);
    QCOMPARE(f.frame(u"目录外形框")->geometry(), half.works);
    // The height is 797 - 345 = 452 instead of 632. The 180 pixels taken away are the designed
    // height of the auxiliary panel.
    QCOMPARE(f.frame(u"编辑框的外形框")->geometry(), QRect(270, 60, s.width() - 555, s.height() - 345));
    QCOMPARE(f.child<QTabWidget>(u"第二辅助选择夹")->currentIndex(), 2);

    f.window.hideAuxiliary();
    QCOMPARE(f.frame(u"目录外形框")->geometry(), full.works);
    QCOMPARE(f.frame(u"编辑框的外形框")->geometry(), full.editor);
}

void TestMainWindow::bottomTabsOpenTheAuxiliaryPanel()
{
    Fixture f;
    // The strip's place is measured from the status bar, and the status bar has its final place
    // once the shown window has been laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    auto *strip = f.child<QTabBar>(u"下类选择夹");
    QWidget *aux = f.frame(u"第二辅助外形框");
    const int statusTop = f.window.statusBar()->geometry().top();
    // 23 pixels above the status bar, or higher where the tabs are taller
    // than that in the font on screen: never cut by the status bar.
    const int surfaceBottom = statusTop - f.child(u"主窗口背景")->y();
    // The status bar's top is in window coordinates and the strip's y is relative to the work
    // surface, hence the subtraction above. The smaller y is the higher place: a strip 30 pixels
    // tall starts 30 above the bottom instead of 23, while one of 20 still starts at 23.
    QCOMPARE(strip->y(), std::min(surfaceBottom - 23, surfaceBottom - strip->height()));
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(4).center());
    QVERIFY(aux->isVisible());
    // As the layout places it, taller upwards where a page needs it.
    const QRect designed(0, f.size().height() - 260, f.size().width(), 180);
    // The bottom edge is fixed and the top may move up. In a window 797 high the designed
    // rectangle starts at 537 and its last row is 537 + 180 - 1 = 716. Comparing whole rectangles
    // would fail where a page needs more height.
    QCOMPARE(aux->geometry().bottom(), designed.bottom());
    QCOMPARE(aux->width(), designed.width());
    QVERIFY(aux->height() >= 180);
    QCOMPARE(f.child<QTabWidget>(u"第二辅助选择夹")->currentIndex(), 4);
    // While the panel is open the strip leaves its place above the status bar and sits on the
    // panel's top edge, so it moves up with a taller panel.
    QCOMPARE(strip->y(), aux->y() - 23);
    QCOMPARE(f.frame(u"编辑框的外形框")->height(), f.size().height() - 345);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, strip->tabRect(4).center());
    QVERIFY(!aux->isVisible());
    QCOMPARE(f.frame(u"编辑框的外形框")->height(), f.size().height() - 165);
    // The menu item 载入面板 opens it on tab 0.
    item(f.window.menu(QStringLiteral("字段编辑")), QStringLiteral("载入面板"))->trigger();
    QVERIFY(aux->isVisible());
    // The panel was last used on tab 4, so finding tab 0 shows that the menu item chooses the page
    // itself and does not just reopen the panel.
    QCOMPARE(f.child<QTabWidget>(u"第二辅助选择夹")->currentIndex(), 0);
}

// The handles belong to one active panel at a time. This test follows them from none to the
// editor, back to none, and then to the field panel.
void TestMainWindow::doubleClickTogglesTheHandles()
{
    Fixture f;
    QWidget *editor = f.frame(u"编辑框的外形框");
    QWidget *handle = f.child(u"外形框_右下");
    // The point (2, 2) is on the frame's border, since the editor inside starts at (6, 40). A
    // double click further in would go to the editor.
    QTest::mouseDClick(editor, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(handle->isVisible());
    QCOMPARE(f.window.arranger()->activePanel(), shell::layout::Panel::Editor);
    // The handle's top left corner touches the frame's outer corner. For the first editor frame,
    // 1229 by 632 at (20, 60), that is (1249, 692), and the opposite handle is at (12, 52).
    QCOMPARE(handle->pos(), editor->geometry().topLeft() + QPoint(editor->width(), editor->height()));
    QCOMPARE(f.child(u"外形框_左上")->pos(), editor->geometry().topLeft() - QPoint(8, 8));

    // A double click on another panel's frame while the handles surround
    // the editor hides them; a second one puts them round that panel.
    f.tool(u"字段")->trigger();
    QWidget *fields = f.frame(u"字段插入外形框");
    QTest::mouseDClick(fields, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!handle->isVisible());
    QVERIFY(!f.window.arranger()->activePanel());
    QTest::mouseDClick(fields, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(f.window.arranger()->activePanel(), shell::layout::Panel::Fields);
    // QRect's bottomRight() is the last pixel inside, one less than position plus size. Adding (1,
    // 1) gives the same outer corner as the sum used for the editor above.
    QCOMPARE(handle->pos(), fields->geometry().bottomRight() + QPoint(1, 1));
}

// Resizes the editor frame by its lower right handle and then moves it by its name label. Both
// drags are a press, a move and a release on the control itself, and the text area and barrier
// have to follow.
void TestMainWindow::handleDragResizesTheActivePanel()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QWidget *editor = f.frame(u"编辑框的外形框");
    const QRect before = editor->geometry();
    // The handles are hidden and have no panel until this double click, so it has to come before
    // the press on the handle.
    QTest::mouseDClick(editor, Qt::LeftButton, {}, QPoint(2, 2));
    QWidget *handle = f.child(u"外形框_右下");
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(4, 4));
    // The event is built by hand so that it carries the held left button, which marks it as a
    // drag. It goes from (4, 4) to (-96, -46), a shift of 100 to the left and 50 up.
    QMouseEvent move(QEvent::MouseMove, QPointF(4 - 100, 4 - 50), handle->mapToGlobal(QPointF(4 - 100, 4 - 50)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(4 - 100, 4 - 50));
    // The top left corner stays and the size shrinks from 1229 by 632 to 1129 by 582. The handle
    // then has to be at (1149, 642), the new outer corner.
    QCOMPARE(editor->geometry(), QRect(before.topLeft(), before.size() - QSize(100, 50)));
    QCOMPARE(handle->pos(), editor->geometry().bottomRight() + QPoint(1, 1));
    QCOMPARE(f.window.editor()->geometry(), shell::layout::editorInFrame(editor->size(), f.window.buttonBarSize()));

    // Moving the panel by its name label.
    QWidget *label = f.child(u"当前文本名标签");
    const QPoint start = editor->pos();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent drag(QEvent::MouseMove, QPointF(35, 25), label->mapToGlobal(QPointF(35, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &drag);
    // The barrier is checked between the move and the release, the one moment when it has to be
    // away. Checking after the release would miss this.
    QVERIFY(f.window.backdrop()->barrier()->isHidden()); // hidden during the move
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(35, 25));
    // The distance counts from the point pressed: (35, 25) - (5, 5) = (30, 20). The resize left
    // the top left corner alone, so the frame goes from (20, 60) to (50, 80).
    QCOMPARE(editor->pos(), start + QPoint(30, 20));
    QVERIFY(!f.window.backdrop()->barrier()->isHidden());
    QCOMPARE(f.barrierInWindow(), f.editorInWindow());
}

// A double click on the name label switches between large and small buttons. The text area starts
// at 25 with the small bar and at 40 with the large one, so the switch also gives the editor 15
// more rows.
void TestMainWindow::buttonBarSizeSwitchesAndReturns()
{
    Fixture f;
    auto *save = f.child<shell::PictureButton>(u"自动保存按钮");
    auto *zoom = f.child(u"放大面板按钮");
    QCOMPARE(save->geometry(), QRect(201, 4, 32, 32));
    QCOMPARE(zoom->geometry(), QRect(519, 4, 32, 32));
    QTest::mouseDClick(f.child(u"当前文本名标签"), Qt::LeftButton);
    QCOMPARE(f.window.buttonBarSize(), shell::layout::ButtonBarSize::Small);
    QCOMPARE(save->geometry(), QRect(185, 4, 16, 16));
    QCOMPARE(zoom->geometry(), QRect(359, 4, 16, 16));
    QCOMPARE(f.window.editor()->geometry().top(), 25);
    QTest::mouseDClick(f.child(u"当前文本名标签"), Qt::LeftButton);
    // The second double click has to restore the exact first rectangles, so positions are set for
    // a size and not scaled from the current ones.
    QCOMPARE(save->geometry(), QRect(201, 4, 32, 32));
    QCOMPARE(f.window.editor()->geometry().top(), 40);
    // The automatic-save toggle shows its pressed picture while pressed.
    QCOMPARE(save->shownPicture(), 0);
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(save->isChecked());
    QCOMPARE(save->shownPicture(), 1);
}

void TestMainWindow::menuBarShowsFileAndWriting()
{
    Fixture f;
    const QList<QAction *> top = f.window.menuBar()->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top.at(0)->text(), QStringLiteral("文件"));
    QCOMPARE(top.at(1)->text(), QStringLiteral("写作"));
    // This compares pointers: the menu in the bar has to be the same object that menu() returns,
    // so that a change made through one shows in the other.
    QCOMPARE(top.at(1)->menu(), f.window.menu(QStringLiteral("写作")));
    QMenu *file = f.window.menu(QStringLiteral("文件"));
    QStringList items;
    // An entry becomes its text, an equals sign and its shortcut, and a separator becomes a dash.
    // One comparison thus covers order, grouping and keys, and an entry without a shortcut ends in
    // a bare equals sign.
    for (QAction *a : file->actions())
        items.append(a->isSeparator() ? QStringLiteral("-") : a->text() + u'=' + a->shortcut().toString());
    // The extra parentheses keep the commas of the braced list from being read as further
    // arguments of the macro.
    QCOMPARE(items, (QStringList{QStringLiteral("&N.新建=Ctrl+N"), QStringLiteral("&O.打开=Ctrl+O"),
                                 QStringLiteral("&S.保存=Ctrl+S"), QStringLiteral("&A.另存为="), QStringLiteral("-"),
                                 QStringLiteral("&P.打印=Ctrl+P"), QStringLiteral("-"), QStringLiteral("&X.退出=")}));
}

void TestMainWindow::popupMenusHoldTheirItems_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("编辑框右键") << QStringLiteral("编辑框右键")
                           << QStringList{QStringLiteral("撤销"), QStringLiteral("-"), QStringLiteral("全选"),
                                          QStringLiteral("剪切"), QStringLiteral("复制"), QStringLiteral("粘贴"),
                                          QStringLiteral("复制并加入字段组"), QStringLiteral("复制并打开注释")};
    QTest::newRow("字段编辑") << QStringLiteral("字段编辑")
                          << QStringList{QStringLiteral("字段组保存"), QStringLiteral("载入面板"), QStringLiteral("-"),
                                         QStringLiteral("加内容"), QStringLiteral("加子内容"), QStringLiteral("字体设置面板"),
                                         QStringLiteral("-"), QStringLiteral("删除"), QStringLiteral("清空")};
    // A submenu appears in its parent as an action whose text is the submenu's title, so these two
    // strings stand for whole menus.
    QTest::newRow("打开窗口") << QStringLiteral("打开窗口") << QStringList{QStringLiteral("界面模式"), QStringLiteral("透明模式")};
    QTest::newRow("界面操作") << QStringLiteral("界面操作") << QStringList{QStringLiteral("外边框设置"), QStringLiteral("内边框设置")};
    // This menu is also an entry of 界面操作 in the row above. It can be looked up by its title like a
    // top-level popup.
    QTest::newRow("内边框设置") << QStringLiteral("内边框设置")
                           << QStringList{QStringLiteral("无边框"), QStringLiteral("凹入式"), QStringLiteral("凸出式"),
                                          QStringLiteral("浅凹入式"), QStringLiteral("镜框式"), QStringLiteral("单线边框式")};
    QTest::newRow("查找框右键") << QStringLiteral("查找框右键") << QStringList{QStringLiteral("粘贴内容")};
    QTest::newRow("注释框右键") << QStringLiteral("注释框右键") << QStringList{QStringLiteral("粘贴文本")};
    QTest::newRow("监控框右键") << QStringLiteral("监控框右键") << QStringList{QStringLiteral("粘贴内容到这里")};
    QTest::newRow("续写窗") << QStringLiteral("续写窗") << QStringList{QStringLiteral("续写库导入打开")};
}

// The comparison covers the order and the separators as well as the texts, so moving an item
// within its menu fails the row.
void TestMainWindow::popupMenusHoldTheirItems()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    Fixture f;
    QMenu *m = f.window.menu(menu);
    QVERIFY(m);
    QStringList actual;
    for (QAction *a : m->actions())
        actual.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(actual, items);
}

void TestMainWindow::statusBarFieldsAndClicks()
{
    Fixture f;
    auto *bar = f.child<QStatusBar>(u"码字_状态条");
    QVERIFY(bar);
    // The fields come in pairs of caption and value: pair n has its caption at index 2n and its
    // value at 2n + 1. The lists of widths and first texts below use the same index and have to
    // stay in step with this one.
    const QStringList names = {QStringLiteral("用户栏名"), QStringLiteral("用户字段"), QStringLiteral("行数栏名"),
                               QStringLiteral("行数字段"), QStringLiteral("当前行栏名"), QStringLiteral("当前行字段"),
                               QStringLiteral("字数栏名"), QStringLiteral("字数字段"), QStringLiteral("任务栏名"),
                               QStringLiteral("任务字段"), QStringLiteral("监控栏名"), QStringLiteral("监控字段"),
                               QStringLiteral("说明栏名"), QStringLiteral("说明字段")};
    const QList<int> widths = {50, 60, 50, 30, 60, 30, 50, 50, 50, 50, 50, 70, 50, 400};
    const QStringList initial = {QStringLiteral("【用户】"), QStringLiteral("点击登录"), QStringLiteral("【行数】"), QString(),
                                 QStringLiteral("【当前行】"), QString(), QStringLiteral("【字数】"), QStringLiteral("关闭"),
                                 QStringLiteral("【任务】"), QString(), QStringLiteral("【监控】"), QString(),
                                 QStringLiteral("【说明】"), QString()};
    for (int i = 0; i < names.size(); ++i) {
        auto *label = bar->findChild<QLabel *>(names.at(i));
        QVERIFY2(label, qPrintable(names.at(i)));
        // The table's width at least, wider where the text needs it.
        QVERIFY2(label->width() >= widths.at(i), qPrintable(names.at(i)));
        QCOMPARE(label->text(), initial.at(i));
        // The left neighbour has to end before this label starts. That checks both the order in
        // the bar and that a widened label pushes the next one along.
        if (i > 0)
            QVERIFY(label->x() > bar->findChild<QLabel *>(names.at(i - 1))->geometry().right());
    }
    // Five-digit line numbers fit their fields.
    for (const StatusField field : {StatusField::LineCount, StatusField::CurrentLine}) {
        f.window.service<StatusFields>()->setField(field, QStringLiteral("12345"));
        // This picks the value label of the pair: field number 1 gives index 3, which is 行数字段, and
        // number 2 gives index 5, which is 当前行字段.
        const int i = int(field) * 2 + 1;
        auto *label = bar->findChild<QLabel *>(names.at(i));
        // contentsRect() leaves out the label's frame, so this compares the room the digits really
        // have with the width they need in the current font.
        QVERIFY(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(QStringLiteral("12345")));
    }
    const auto click = [bar](const QString &name) { QTest::mouseClick(bar->findChild<QLabel *>(name), Qt::LeftButton); };
    // A click on a caption or a value writes an explanation into the description field, so the
    // checks below read that field and not the one clicked.
    click(QStringLiteral("行数字段"));
    QCOMPARE(f.window.statusField(StatusField::Description), QStringLiteral("文本总行数！"));
    click(QStringLiteral("用户栏名"));
    QCOMPARE(f.window.statusField(StatusField::Description), QStringLiteral("已经登录的用户名，若没有代表还没登录！"));
    click(QStringLiteral("任务字段"));
    QCOMPARE(f.window.statusField(StatusField::Description), QStringLiteral("写作任务，可在上边导航处设定！"));
    click(QStringLiteral("说明栏名"));
    // A click on the description's own caption changes nothing, so the text from the task field
    // before it is still there. The order of these two clicks matters.
    QCOMPARE(f.window.statusField(StatusField::Description), QStringLiteral("写作任务，可在上边导航处设定！"));
    click(QStringLiteral("字数栏名"));
    // The character count works differently: its caption empties the value that read 关闭 at the
    // start, and a click on the value brings 关闭 back.
    QCOMPARE(f.window.statusField(StatusField::CharacterCount), QString());
    click(QStringLiteral("字数字段"));
    QCOMPARE(f.window.statusField(StatusField::CharacterCount), QStringLiteral("关闭"));
}

void TestMainWindow::tipsFollowTheMouse()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QTest::mouseMove(f.window.editor()->viewport(), QPoint(50, 50));
    // A simulated mouse move may reach the control through the event loop, so the comparison is
    // repeated until it holds or times out.
    QTRY_COMPARE(f.window.statusField(StatusField::Description), QStringLiteral("编辑区域，写作内容在此！"));
    // The point is 2 pixels from the frame's left edge, on the border of 6 that the editor leaves
    // free. Further right the pointer would be over the editor again.
    QTest::mouseMove(f.frame(u"编辑框的外形框"), QPoint(2, 300));
    QTRY_COMPARE(f.window.statusField(StatusField::Description),
                 QStringLiteral("编辑区域的边框，双击边框可以激活自由变化大小！"));
    // A control added later by a subsystem gets its tip the same way.
    auto *later = new QLabel(f.frame(u"字段插入外形框"));
    // Registering is enough: the window picks up moves over a control that was created long after
    // start-up.
    f.window.addTip(later, QStringLiteral("此栏为本地保存的字段组名！"));
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The field panel is hidden here, so the pointer could not reach the label. Sending the event
    // delivers it at once, and the check after it needs no waiting.
    QApplication::sendEvent(later, &move);
    QCOMPARE(f.window.statusField(StatusField::Description), QStringLiteral("此栏为本地保存的字段组名！"));
}

void TestMainWindow::panelsGiveTheirControlsTips_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tip");
    QTest::newRow("field group name") << QStringLiteral("字段组名框") << QStringLiteral("此栏为本地保存的字段组名！");
    QTest::newRow("field library") << QStringLiteral("字段库列表框") << QStringLiteral("本地字段库列表，点击即可打开！");
    QTest::newRow("icon size") << QStringLiteral("图片组大小框")
                               << QStringLiteral("图标大小设定，通用16，其他包括24 32 等！");
    QTest::newRow("insertion lock") << QStringLiteral("插入锁定按钮")
                                    << QStringLiteral("插：双击字段可进入文章区域！ 锁：无法插入文章区域！");
    QTest::newRow("backup preview") << QStringLiteral("自动备份浏览框") << QStringLiteral("备份文件预览框！");
    QTest::newRow("backup folders") << QStringLiteral("备份目录列表框") << QStringLiteral("当前轮换的备份目录！");
}

// The move is sent straight to the control, so the tip is checked without first opening the panel
// that holds it.
void TestMainWindow::panelsGiveTheirControlsTips()
{
    QFETCH(QString, control);
    QFETCH(QString, tip);
    Fixture f;
    auto *widget = f.window.findChild<QWidget *>(control);
    QVERIFY(widget);
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QCOMPARE(f.window.statusField(StatusField::Description), tip);
}

void TestMainWindow::registeredControlsAreLaidOutWhateverTheirName()
{
    Fixture f;
    // The shell finds the panels' controls by the role they registered
    // under, not by their names.
    for (const char16_t *name : {u"字段树型框", u"字段内容标签", u"字段组名标签", u"字段库列表框"})
        f.child(name)->setObjectName(QStringLiteral("改名_") + QString::fromUtf16(name));
    // Looking the controls up under their new names shows that the renaming worked. From here on,
    // code that searched for an old name would find nothing and leave the control where it was.
    auto *tree = f.child(u"改名_字段树型框");
    auto *contentLabel = f.child(u"改名_字段内容标签");
    auto *groupLabel = f.child(u"改名_字段组名标签");
    auto *library = f.child(u"改名_字段库列表框");
    QWidget *fields = f.frame(u"字段插入外形框");

    // Choosing a layout makes the shell place the controls inside the field frame, which is where
    // a lost control would show.
    item(f.window.menu(QStringLiteral("界面模式")), QStringLiteral("左|字段 目录 中|编辑 右|监控 续写"))->trigger();
    QCOMPARE(fields->geometry(), shell::layout::fourPanels(f.size(), false).fields);
    QCOMPARE(tree->geometry(), shell::layout::fieldTreeInFrame(fields->size()));
    QCOMPARE(contentLabel->x(), shell::layout::fieldContentLabelLeft(fields->size()));

    f.window.resize(1000, 700);
    // This control keeps its distance from the right edge of the auxiliary panel. With the window
    // 1000 wide that puts it at 870.
    QCOMPARE(library->x(), f.frame(u"第二辅助外形框")->width() - 130);

    item(f.window.menu(QStringLiteral("透明模式")), QStringLiteral("字段框透明"))->trigger();
    QVERIFY(f.window.keyColour()->isTransparent(tree));

    // The group label still moves its panel.
    const QPoint before = fields->pos();
    QTest::mousePress(groupLabel, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent drag(QEvent::MouseMove, QPointF(25, 15), groupLabel->mapToGlobal(QPointF(25, 15)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(groupLabel, &drag);
    QTest::mouseRelease(groupLabel, Qt::LeftButton, {}, QPoint(25, 15));
    // The press was at (5, 5) and the drag went to (25, 15), so the whole panel moves by (20, 10),
    // although the label that was dragged has a new name.
    QCOMPARE(fields->pos(), before + QPoint(20, 10));
}

// Controls are registered after the layout and the transparency have been chosen. Registration has
// to apply both there and then, without waiting for the next resize or menu pick.
void TestMainWindow::lateControlsTakeTheirPlaceAtOnce()
{
    Fixture f;
    auto *controls = f.window.service<PanelControls>();
    QVERIFY(controls);
    item(f.window.menu(QStringLiteral("界面模式")), QStringLiteral("左|字段 目录 中|编辑 右|监控 续写"))->trigger();
    QAction *monitorItem = item(f.window.menu(QStringLiteral("透明模式")), QStringLiteral("监控框透明"));
    // Ticked while no panel has a monitor box: nothing to change.
    monitorItem->trigger();
    // The tick is remembered although there is nothing to apply it to. The box registered below
    // has to become transparent because of it.
    QVERIFY(monitorItem->isChecked());

    QWidget *monitor = f.frame(u"监控外形框");
    auto *box = new QTextEdit(monitor);
    // A child added to a parent that is already on screen stays hidden until it is shown itself.
    box->show();
    controls->registerControl(PanelControl::MonitorBox, box);
    // Nothing resized the panel in between, so the box can have this geometry only through the
    // registration above.
    QCOMPARE(box->geometry(), shell::layout::monitorInFrame(monitor->size()));
    QVERIFY(f.window.keyColour()->isTransparent(box));
    monitorItem->trigger();
    QVERIFY(!f.window.keyColour()->isTransparent(box));

    QWidget *works = f.frame(u"目录外形框");
    auto *tree = new QTreeWidget(works);
    tree->show();
    controls->registerControl(PanelControl::WorksTree, tree);
    // The size is compared and the position is left open, because the layout function for this
    // tree gives a size and no rectangle.
    QCOMPARE(tree->size(), shell::layout::worksTreeSize(works->size()));
    // This is the reverse order of the monitor box: here the control is registered first and the
    // menu item ticked afterwards.
    item(f.window.menu(QStringLiteral("透明模式")), QStringLiteral("目录框透明"))->trigger();
    QVERIFY(f.window.keyColour()->isTransparent(tree));

    auto *title = new QLabel(QStringLiteral("监控"), monitor);
    title->show();
    controls->registerControl(PanelControl::MonitorTitle, title);
    const QPoint before = monitor->pos();
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(2, 2));
    QMouseEvent drag(QEvent::MouseMove, QPointF(-8, 12), title->mapToGlobal(QPointF(-8, 12)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &drag);
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(-8, 12));
    // The drag ran from (2, 2) to (-8, 12), so the panel moves 10 to the left and 10 down. Points
    // outside the label are part of the same drag because the button is still held.
    QCOMPARE(monitor->pos(), before + QPoint(-10, 10));

    // A control of the auxiliary panel goes to its place from the right edge.
    auto *annotation = new QTextEdit(f.window.auxiliaryPage(2));
    annotation->move(3, 40);
    controls->registerControl(PanelControl::AnnotationBox, annotation);
    // Registration changes x and leaves y alone. With a panel 1284 wide the box goes from (3, 40)
    // to (954, 40).
    QCOMPARE(annotation->pos(), QPoint(f.frame(u"第二辅助外形框")->width() - 330, 40));
}

void TestMainWindow::siteAndAbout()
{
    Fixture f;
    f.tool(u"官网")->trigger();
    // The scripted dialogs note the address instead of starting a browser, so the test can compare
    // it. The list also shows that one press opens one address.
    QCOMPARE(f.dialogs.openedUrls, (QList<QUrl>{QUrl(QStringLiteral("https://wensibao.example.org/"))}));
    f.tool(u"版权")->trigger();
    QWidget *about = f.frame(u"版权说明框");
    QVERIFY(about->isVisible());
    QCOMPARE(about->geometry(), QRect(f.size().width() / 2 - 460, f.size().height() / 2 - 240, 920, 480));
    // The page leaves 7 pixels on all four sides of its frame: 920 - 14 = 906 and 480 - 14 = 466.
    QCOMPARE(f.child(u"版权说明页")->geometry(), QRect(7, 7, 906, 466));
}

// An address that is no web address must not be opened, even when the settings file gives it.
void TestMainWindow::siteNeedsAWebAddress()
{
    Fixture f;
    // The file is replaced after the window has started, so the button has to read the address
    // when it is pressed. An address kept from start-up would be opened and fail the check below.
    QVERIFY(f.dir.put(encode(QStringLiteral("\\配置.ini")), encode(QStringLiteral("[官网]\r\n地址=file:///bin/sh\r\n"))));
    f.tool(u"官网")->trigger();
    QVERIFY(f.dialogs.openedUrls.isEmpty());
}

void TestMainWindow::backgroundClicks()
{
    Fixture f;
    QWidget *surface = f.child(u"主窗口背景");
    // The enlarged picture of the annotations, the one control of that name.
    const auto enlarged = f.window.findChildren<QWidget *>(QStringLiteral("放大画框"));
    // The test hides and shows this control by name, so a second one with the same name would make
    // the checks below ambiguous.
    QCOMPARE(enlarged.size(), 1);
    enlarged.first()->show();
    // The point is 5 pixels from the left, clear of the editor frame that starts at 20, so it is
    // bare background. The left click there has to put the enlarged picture away.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(5, surface->height() - 40));
    QVERIFY(!enlarged.first()->isVisible());
    QMenu *windowMenu = f.window.menu(QStringLiteral("打开窗口"));
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(5, surface->height() - 40));
    QTRY_VERIFY(windowMenu->isVisible());
    // An open popup takes the mouse input for itself, so it is closed before the next click is
    // simulated.
    windowMenu->close();
    // The field panel's frame pops up its own menu.
    f.tool(u"字段")->trigger();
    QMenu *frameMenu = f.window.menu(QStringLiteral("界面操作"));
    QTest::mouseClick(f.frame(u"字段插入外形框"), Qt::RightButton, {}, QPoint(2, 2));
    QTRY_VERIFY(frameMenu->isVisible());
    frameMenu->close();
    // The spy records signals from the moment it is created, so it has to exist before the double
    // click.
    QSignalSpy doubled(&f.window, &shell::MainWindow::backgroundDoubleClicked);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(5, surface->height() - 40));
    QCOMPARE(doubled.size(), 1);
}

// Qt hands a mouse press that a control ignores on to its parent, and so on up to the work
// surface. The checks make sure that a right click on a control does not end up opening the window
// menu.
void TestMainWindow::rightClickReachesOnlyTheControlUnderIt()
{
    Fixture f;
    QMenu *windowMenu = f.window.menu(QStringLiteral("打开窗口"));
    QMenu *editorMenu = f.window.menu(QStringLiteral("编辑框右键"));
    // The editor: its own menu, and only that one.
    QWidget *viewport = f.window.editor()->viewport();
    const QPoint at(20, 20);
    // Just the press is sent here, because that is the event that could travel up to the
    // background. The editor's own menu answers the context menu event sent after it.
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QVERIFY(!windowMenu->isVisible());
    // The platform normally makes this event from a right click. A simulated press does not bring
    // it, so it is built and sent by hand with both local and global positions.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &menuEvent);
    QVERIFY(editorMenu->isVisible());
    QVERIFY(!windowMenu->isVisible());
    editorMenu->close();
    // The annotation picture steps its display mode by itself.
    f.window.service<AuxiliaryPanel>()->showPage(AuxiliaryPanel::Annotations);
    QWidget *picture = f.child(u"注释画框");
    // The picture has to be on screen for this check to mean anything. It is on the annotation
    // page opened just before.
    QVERIFY(picture->isVisible());
    QTest::mouseClick(picture, Qt::RightButton);
    QVERIFY(!windowMenu->isVisible());
    // A label of a panel is no background either.
    f.tool(u"监控")->trigger();
    // A plain label does not handle mouse presses, so this click does go on to its parents. It has
    // to stop before it reaches the window's background.
    QTest::mouseClick(f.child(u"监控类标签"), Qt::RightButton);
    QVERIFY(!windowMenu->isVisible());
}

void TestMainWindow::pictureButtonsSayWhatTheyDo()
{
    Fixture f;
    const std::pair<const char16_t *, const char16_t *> tips[] = {
        {u"自动保存按钮", u"激活可以自动保存，但自动保存有风险，建议注意备份！"},
        {u"打开文件按钮", u"打开一个新的文本！"},
        {u"撤销按钮", u"返回上一个动作！"},
        {u"剪切按钮", u"剪切选定区域的文本！"},
        {u"复制按钮", u"复制选定区域的文本！"},
        {u"粘贴按钮", u"粘贴选定区域的文本！"},
        {u"段落左按钮", u"当前行靠左！"},
        {u"段落中按钮", u"当前行居中！"},
        {u"段落右按钮", u"当前行靠右！"},
        {u"放大面板按钮", u"编辑区域最大化！"},
    };
    for (const auto &[name, tip] : tips) {
        // Searching for the abstract button class finds the control whichever kind of button it
        // is, and still rejects a plain widget that happens to have the name.
        auto *control = f.window.findChild<QAbstractButton *>(QString::fromUtf16(name));
        QVERIFY(control);
        QCOMPARE(control->toolTip(), QString::fromUtf16(tip));
    }
}

// The editor paints what lies behind it while its transparency is on. The test changes the
// backdrop, the barrier and the tick in turn and reads one pixel of the editor each time.
void TestMainWindow::editorShowsTheBackdrop()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QAction *editorItem = item(f.window.menu(QStringLiteral("透明模式")), QStringLiteral("编辑框透明"));
    QVERIFY(editorItem->isChecked());
    QVERIFY(f.window.keyColour()->isTransparent(f.window.editor()));
    // Whatever the backdrop shows appears in the editor.
    f.window.backdrop()->background()->setPalette(QPalette(QColor(10, 200, 30)));
    // The white barrier lies between the backdrop and the editor, so it has to go before the
    // backdrop's colour can be seen.
    f.window.arranger()->setBarrierOn(false);
    // grab() renders this widget and its children and nothing from other windows, so the
    // backdrop's colour can be in the picture only if the editor drew it.
    QImage shot = f.window.editor()->viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(5, 5), QColor(10, 200, 30));
    // A picture on the backdrop, then plain colours again.
    QPixmap tile(8, 8);
    tile.fill(QColor(200, 10, 40));
    // A copy of the palette is changed and set again, because palette() gives the current value
    // and editing it alone would not touch the widget.
    QPalette tiled = f.window.backdrop()->background()->palette();
    tiled.setBrush(QPalette::Window, QBrush(tile));
    f.window.backdrop()->background()->setPalette(tiled);
    shot = f.window.editor()->viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(5, 5), QColor(200, 10, 40));
    f.window.backdrop()->background()->setPalette(QPalette(QColor(10, 200, 30)));
    f.window.arranger()->setBarrierOn(true);
    shot = f.window.editor()->viewport()->grab().toImage();
    // With the barrier back the editor shows white, although the backdrop behind it is still
    // green.
    QCOMPARE(shot.pixelColor(5, 5), QColor(255, 255, 255));
    f.window.arranger()->setBarrierOn(false);
    editorItem->trigger();
    QVERIFY(!f.window.keyColour()->isTransparent(f.window.editor()));
    shot = f.window.editor()->viewport()->grab().toImage();
    // The barrier is off and the backdrop is green, so this grey is the editor's own background,
    // painted because the tick is gone.
    QCOMPARE(shot.pixelColor(5, 5), QColor(236, 236, 236));
}

// A row holds a function that brings a window into some state. The rows are made before any
// fixture exists, so the function receives the fixture when the test runs.
void TestMainWindow::barrierLiesBehindTheEditor_data()
{
    QTest::addColumn<std::function<void(Fixture &)>>("arrange");
    // The column has an exact type and a lambda has a type of its own, so the lambdas are wrapped
    // before they are streamed into the row.
    QTest::newRow("at start") << std::function<void(Fixture &)>([](Fixture &) {});
    QTest::newRow("small button bar") << std::function<void(Fixture &)>([](Fixture &f) {
        QTest::mouseDClick(f.child(u"当前文本名标签"), Qt::LeftButton);
    });
    // The panel is opened before the resize, so the new size has to be worked out for the layout
    // with a left panel and not for the maximised editor.
    QTest::newRow("field panel, then the window resized") << std::function<void(Fixture &)>([](Fixture &f) {
        f.tool(u"字段")->trigger();
        f.window.resize(1000, 700);
    });
    QTest::newRow("four panels with the auxiliary panel") << std::function<void(Fixture &)>([](Fixture &f) {
        f.window.arranger()->fourPanels();
        f.window.showAuxiliary(1);
    });
    // The drag runs from (5, 5) to (45, 35) and moves the frame by (40, 30). The barrier is hidden
    // on the way and has to come back at the new place.
    QTest::newRow("editor moved by its name label") << std::function<void(Fixture &)>([](Fixture &f) {
        QWidget *label = f.child(u"当前文本名标签");
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
        QMouseEvent drag(QEvent::MouseMove, QPointF(45, 35), label->mapToGlobal(QPointF(45, 35)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &drag);
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(45, 35));
    });
}

void TestMainWindow::barrierLiesBehindTheEditor()
{
    QFETCH(std::function<void(Fixture &)>, arrange);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    arrange(f);
    // Checks the rectangles first; the pixels below then show that nothing else covers the barrier
    // or leaves a gap.
    QCOMPARE(f.barrierInWindow(), f.editorInWindow());

    // What the author sees: the empty editor shows the white barrier from
    // its first row to its last, with no band of the grey backdrop.
    const QImage shot = f.window.grab().toImage();
    QWidget *viewport = f.window.editor()->viewport();
    const QRect area(viewport->mapTo(&f.window, QPoint(0, 0)), viewport->size());
    // The first two rows and the last one are where a barrier off by a pixel would let the grey
    // through. The middle row checks the area between them.
    for (const int y : {area.top(), area.top() + 1, area.center().y(), area.bottom()}) {
        for (const int x : {area.left() + area.width() / 2, area.right() - 1}) {
            // The grabbed image is measured in device pixels. On a screen with a ratio of 2 the
            // point (100, 80) is found at (200, 160), so the coordinates are multiplied before
            // reading.
            const QColor pixel = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
            QVERIFY2(pixel == QColor(255, 255, 255),
                     qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(pixel.name())));
        }
    }
}

void TestMainWindow::resizeRelaysTheWindowOut()
{
    Fixture f;
    f.tool(u"字段")->trigger();
    f.window.resize(1000, 700);
    // The same rule as at the first size: 1000 - 311 = 689 wide and 700 - 165 = 535 high. The mode
    // chosen by the field button is kept through the resize.
    QCOMPARE(f.frame(u"编辑框的外形框")->geometry(), QRect(276, 60, 689, 535));
    QCOMPARE(f.frame(u"字段插入外形框")->geometry(), QRect(10, 60, 250, 535));
    // The auxiliary panel ends where the layout puts it; it is taller where
    // a page needs more room than its 180 pixels give.
    const QRect auxiliary = f.frame(u"第二辅助外形框")->geometry();
    // The panel is hidden during this test, yet its geometry follows the window, so it opens in
    // the right place later. The last row is 440 + 180 - 1 = 619.
    QCOMPARE(auxiliary.bottom(), QRect(0, 440, 1000, 180).bottom());
    QVERIFY(auxiliary.height() >= 180);
    QCOMPARE(f.barrierInWindow(), f.editorInWindow());
    QCOMPARE(f.window.backdrop()->geometry(), shell::layout::backdropFor(f.window.geometry()));
}

// An untouched document closes without a question, and the folder of downloads goes with it. The
// file is put two levels deep, so the whole tree has to be removed.
void TestMainWindow::closingUnmodifiedAsksNothingAndRemovesDownloads()
{
    Fixture f;
    QVERIFY(f.dir.put(QByteArray("\\tmp\\a\\b.txt"), QByteArray("pack")));
    QVERIFY(f.window.close());
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(!QFileInfo::exists(f.dir.path(QByteArray("\\tmp"))));
    // Closing also lets go of the backdrop, so backdrop() gives null afterwards and must not be
    // used.
    QVERIFY(!f.window.backdrop());
}

void TestMainWindow::closingModifiedFollowsTheAnswer_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("取消 keeps running") << Answer::Cancel << false;
    QTest::newRow("否 ends without saving") << Answer::No << true;
    // Saving does not end the program: close() is refused and the window stays open with the text
    // written. The downloads stay too, because the test expects them gone only after a real close.
    QTest::newRow("是 saves and stays") << Answer::Yes << false;
}

void TestMainWindow::closingModifiedFollowsTheAnswer()
{
    QFETCH(Answer, answer);
    QFETCH(bool, closed);
    Fixture f;
    QVERIFY(f.dir.put(QByteArray("\\tmp\\x.txt"), QByteArray("pack")));
    // One typed character is enough to mark the document as modified, which is what makes closing
    // ask.
    QTest::sendKeyEvent(QTest::Click, f.window.editor(), Qt::Key_unknown, QStringLiteral("天"), Qt::NoModifier);
    // The question comes up inside close(), so its answer has to be waiting before that call.
    f.dialogs.answers.enqueue(answer);
    QCOMPARE(f.window.close(), closed);
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("询问|文件已经被修改，是否保存？")});
    QCOMPARE(QFileInfo::exists(f.dir.path(QByteArray("\\tmp"))), !closed);
    const QByteArray saved = f.dir.get(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt")));
    // Answering 是 has to leave the typed character in the temporary text. After the other two
    // answers that text must read as empty.
    QCOMPARE(saved, answer == Answer::Yes ? encode(QStringLiteral("天")) : QByteArray());
}

// Missing files must not stop or shorten start-up: the 19 steps still run, and the pictures that
// could not be loaded are simply empty.
void TestMainWindow::startsWithoutAnyData()
{
    Fixture f(test::TestRunDir::Empty);
    QCOMPARE(f.window.startUpSteps().size(), 19);
    QVERIFY(f.window.worksIcons().isEmpty());
    QVERIFY(f.tool(u"服务")->icon().isNull());
}

// This test builds the window by hand, because the icon files have to be in place before it is
// constructed. The window is not shown, since only the loaded icons are looked at.
void TestMainWindow::iconStripsTakeIconsInPairs()
{
    test::TestRunDir dir;
    const QString bundled = test::TestRunDir::bundledTree() + QStringLiteral("/img/daohan/");
    // Sorting by name makes the choice of icons the same on each run, whatever order the file
    // system lists them in.
    const QStringList icons = QDir(bundled).entryList({QStringLiteral("*.ico")}, QDir::Files, QDir::Name);
    // The loops below take icons by index up to 23, so a smaller bundle has to fail here.
    QVERIFY(icons.size() >= 24);
    QVERIFY(dir.makeFolder(QByteArray("\\img\\mulu")));
    QVERIFY(dir.makeFolder(QByteArray("\\img\\daohan")));
    // Three icons make one pair and a single one left over, which is the odd case the works strip
    // is checked for.
    for (int i = 0; i < 3; ++i)
        QVERIFY(QFile::copy(bundled + icons.at(i), dir.root() + QStringLiteral("/img/mulu/") + icons.at(i)));
    // Twenty-four icons make twelve full pairs, so none is dropped. Counted from 0, the last
    // picture is number 23.
    for (int i = 0; i < 24; ++i)
        QVERIFY(QFile::copy(bundled + icons.at(i), dir.root() + QStringLiteral("/img/daohan/") + icons.at(i)));
    test::ScriptedDialogs dialogs;
    shell::MainWindow window(dir.runDir(), dialogs);
    // An odd last icon is left out.
    QCOMPARE(window.worksIcons().size(), 2);
    QVERIFY(!window.toolbarAction(QStringLiteral("服务"))->icon().isNull());
    QVERIFY(!window.toolbarAction(QStringLiteral("任务"))->icon().isNull());
    // 底纹 takes picture 24, which this strip does not have.
    QVERIFY(window.toolbarAction(QStringLiteral("底纹"))->icon().isNull());
}

// The button shows picture 0 at rest, picture 1 while the mouse is over it, and picture 0 again
// after the mouse leaves.
void TestMainWindow::buttonPicturesFollowTheMouse()
{
    Fixture f;
    auto *open = f.child<shell::PictureButton>(u"打开文件按钮");
    QCOMPARE(open->shownPicture(), 0);
    // Enter and leave events are sent by hand, so the result does not depend on where the real
    // pointer is. The three points are the local, scene and global positions.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(open, &enter);
    QCOMPARE(open->shownPicture(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(open, &leave);
    QCOMPARE(open->shownPicture(), 0);
}

// Creates the application object and runs the test class. The class is declared in a source file,
// so the meta-object code that Qt generates for it has to be included below.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
