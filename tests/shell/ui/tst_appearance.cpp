/*
 * Drives a real main window, built over a run directory of bundled data with scripted dialogs, and
 * checks how its look changes: key-colour transparency, frame lines, the editor's colour, and the
 * still and moving pictures behind it. A test builds its own fixture, finds controls by object
 * name or menu text, triggers them as a user would, and reads the outcome from the key colour
 * object, the picture areas or the pixels drawn. Background window tests must open that window
 * first and usually pick a target radio button, because the picture and mode buttons do nothing
 * without one. Data slots supply the rows for the longer tables.
 */
#include "shell/ui/appearance.h"

#include "common/random.h"
#include "document/ui/colourpicker.h"
#include "scripteddialogs.h"
#include "shell/ui/backdrop.h"
#include "shell/ui/backgroundwindow.h"
#include "shell/ui/keycolour.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/pictureareas.h"
#include "testrundir.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace wensi;
using shell::pictures::DisplayMode;

namespace {

// The opaque colour of the main window background and of the tab bar. Tests compare it exactly, so
// a changed default has to be changed here too.
const QColor kGrey(128, 128, 128);
// The opaque colour of the editor and of the frames and tree boxes in the transparency table.
const QColor kLight(236, 236, 236);

// One window with its own run directory, so a test that removes files or changes settings does not
// disturb the next one.
struct Fixture
{
    Fixture()
        : dir(test::TestRunDir::BundledData)
        , window(dir.runDir(), dialogs)
    {
        window.show();
    }
    // Searches all descendants for both the type and the object name. An unknown name aborts the
    // whole run through qFatal, so callers use the pointer without checking it.
    template<typename T = QWidget>
    T *child(const QString &name) const
    {
        auto *found = window.findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // Matches the visible text exactly and returns the first hit. qFatal does not return, which is
    // why no return statement follows it.
    QAction *item(const QString &menu, const QString &text) const
    {
        for (QAction *a : window.menu(menu)->actions()) {
            if (a->text() == text)
                return a;
        }
        qFatal("no item %s", qPrintable(text));
    }
    // The lookup runs straight after the trigger, so the window has to exist as a descendant of
    // the main window by the time trigger() returns.
    shell::BackgroundWindow *openBackgroundWindow()
    {
        window.toolbarAction(QStringLiteral("底纹"))->trigger();
        return child<shell::BackgroundWindow>(QStringLiteral("背景配置窗口"));
    }
    // Returns void because QVERIFY leaves the function with a bare return. A button that is not
    // found therefore ends this helper and marks the test failed, but the calling test goes on
    // with its next line.
    void click(QWidget *parent, const char16_t *name) const
    {
        auto *button = parent->findChild<QAbstractButton *>(QString::fromUtf16(name));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The background colour a region holds: the key colour when transparent.
    static QColor held(const QWidget *region) { return region->property("backgroundColour").value<QColor>(); }

    // The order of these members matters: the window is built from the directory and the dialogs,
    // so both come before it, and it is destroyed before either of them.
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

} // namespace

class TstAppearance : public QObject
{
    Q_OBJECT

private slots:
    void transparencyItemsToggle_data();
    void transparencyItemsToggle();
    void doubleClickTogglesTheBackground();
    void frameLineStyles_data();
    void frameLineStyles();
    void editorBackgroundColour();
    void barrierBox();
    void stillPictures_data();
    void stillPictures();
    void displayModes();
    void movingPictureTilesAndCoolsDown();
    void pictureFoldersOpen();
};

// Pairs each menu item with the region it controls and that region's opaque colour. The editor's
// row is the one that starts ticked, so it runs through the cycle from the other end.
void TstAppearance::transparencyItemsToggle_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QColor>("opaque");
    QTest::addColumn<bool>("tickedAtStart");
    QTest::newRow("背景透明") << u"背景透明"_qs << u"主窗口背景"_qs << kGrey << false;
    QTest::newRow("编辑框透明") << u"编辑框透明"_qs << u"超级编辑框"_qs << kLight << true;
    QTest::newRow("编辑框外框透明") << u"编辑框外框透明"_qs << u"编辑框的外形框"_qs << kLight << false;
    QTest::newRow("字段框透明") << u"字段框透明"_qs << u"字段树型框"_qs << kLight << false;
    QTest::newRow("字段外框透明") << u"字段外框透明"_qs << u"字段插入外形框"_qs << kLight << false;
    QTest::newRow("目录框透明") << u"目录框透明"_qs << u"目录树型框"_qs << kLight << false;
    QTest::newRow("目录外框透明") << u"目录外框透明"_qs << u"目录外形框"_qs << kLight << false;
    QTest::newRow("监控外框透明") << u"监控外框透明"_qs << u"监控外形框"_qs << kLight << false;
    QTest::newRow("续写外框透明") << u"续写外框透明"_qs << u"续写外形框"_qs << kLight << false;
}

void TstAppearance::transparencyItemsToggle()
{
    QFETCH(QString, item);
    QFETCH(QString, region);
    QFETCH(QColor, opaque);
    QFETCH(bool, tickedAtStart);
    Fixture f;
    QAction *action = f.item(u"透明模式"_qs, item);
    QWidget *target = f.child(region);
    // Tick and region must agree before anything is triggered, otherwise the flips below would
    // start from a mismatch. For the editor both are true: the first trigger gives kLight, the
    // second the key colour again. For the other rows the order is reversed.
    QCOMPARE(action->isChecked(), tickedAtStart);
    QCOMPARE(f.window.keyColour()->isTransparent(target), tickedAtStart);
    // Each selection flips tick and colour; two bring it back.
    action->trigger();
    QCOMPARE(action->isChecked(), !tickedAtStart);
    QCOMPARE(Fixture::held(target), tickedAtStart ? opaque : shell::KeyColour::colour());
    action->trigger();
    QCOMPARE(action->isChecked(), tickedAtStart);
    QCOMPARE(Fixture::held(target), tickedAtStart ? shell::KeyColour::colour() : opaque);
}

void TstAppearance::doubleClickTogglesTheBackground()
{
    Fixture f;
    QWidget *surface = f.child(u"主窗口背景"_qs);
    auto *tabs = f.child<QTabBar>(u"下类选择夹"_qs);
    // A point near the lower left corner, taken from the current height: a surface 600 pixels high
    // gives (5, 560).
    const QPoint spot(5, surface->height() - 40);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, spot);
    // QTRY_VERIFY keeps the event loop running while it polls, so the change may come after the
    // double click has returned. The tab bar is then checked without waiting, so it has to change
    // no later than the surface.
    QTRY_VERIFY(f.window.keyColour()->isTransparent(surface));
    QVERIFY(f.window.keyColour()->isTransparent(tabs));
    QTest::mouseDClick(surface, Qt::LeftButton, {}, spot);
    QTRY_VERIFY(!f.window.keyColour()->isTransparent(surface));
    QCOMPARE(Fixture::held(surface), kGrey);
    QCOMPARE(Fixture::held(tabs), kGrey);
    // The menu item is not touched by the double click.
    QVERIFY(!f.item(u"透明模式"_qs, u"背景透明"_qs)->isChecked());
}

void TstAppearance::frameLineStyles_data()
{
    // A solid line must darken all 100 sampled pixels and no line must darken none. Dashes and
    // dots get a range, since the count depends on how their pattern falls within the sample.
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("minimumDark"); // of 100 pixels along the top edge
    QTest::addColumn<int>("maximumDark");
    QTest::newRow("无边") << u"无边"_qs << 0 << 0;
    QTest::newRow("直线") << u"直线"_qs << 100 << 100;
    QTest::newRow("划线") << u"划线"_qs << 40 << 90;
    QTest::newRow("点线") << u"点线"_qs << 20 << 70;
}

void TstAppearance::frameLineStyles()
{
    QFETCH(QString, item);
    QFETCH(int, minimumDark);
    QFETCH(int, maximumDark);
    Fixture f;
    f.window.toolbarAction(u"字段"_qs)->trigger();
    QWidget *frame = f.window.frame(u"字段插入外形框"_qs);
    // Starting from the solid line gives the row without a border something to remove. In the
    // solid row the same item is triggered twice and must stay ticked rather than toggle off.
    f.item(u"外边框设置"_qs, u"直线"_qs)->trigger();
    f.item(u"外边框设置"_qs, item)->trigger();
    // Only the chosen item is ticked.
    for (QAction *a : f.window.menu(u"外边框设置"_qs)->actions())
        QCOMPARE(a->isChecked(), a->text() == item);
    const QImage shot = frame->grab().toImage();
    int dark = 0;
    // Samples x from 40 to 139 in the top pixel row, clear of the left corner. A grey value below
    // 60 counts as dark, so the frame's own fill of 236 never does.
    for (int x = 40; x < 140; ++x)
        dark += qGray(shot.pixel(x, 0)) < 60 ? 1 : 0;
    QVERIFY2(dark >= minimumDark && dark <= maximumDark, qPrintable(QString::number(dark)));
}

void TstAppearance::editorBackgroundColour()
{
    Fixture f;
    QWidget *editor = f.window.editor();
    QLabel *barrier = f.window.backdrop()->barrier();
    // The answer is queued before the click because the picker asks for a colour while the click
    // is being handled.
    f.dialogs.colors.enqueue(QColor(10, 20, 30));
    QTest::mouseClick(f.child<QWidget>(u"编辑背景颜色选择器"_qs), Qt::LeftButton);
    QCOMPARE(Fixture::held(editor), QColor(10, 20, 30));
    QVERIFY(!f.window.keyColour()->isTransparent(editor));
    QCOMPARE(shell::pictureareas::colour(barrier), QColor(10, 20, 30));

    // A random colour value in blue-green-red order, up to 160000.
    Random::instance().seed(7);
    // Seeding with 7 before both draws makes the button draw the number the test has just drawn.
    // This holds as long as the button's first draw after seeding has the same range, 0 to 160000.
    const qint64 value = random(0, 160000);
    // The low byte is red. For example 160000 is 0x27100, which gives red 0, green 0x71 or 113,
    // and blue 2.
    const QColor expected(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
    Random::instance().seed(7);
    f.click(&f.window, u"背景颜色随机按钮");
    QCOMPARE(Fixture::held(editor), expected);
    QCOMPARE(shell::pictureareas::colour(barrier), expected);
    QCOMPARE(f.child<document::ColourPicker>(u"编辑背景颜色选择器"_qs)->colour(), expected);
    // 160000 shifted right by 16 bits is 2, so no value in the range can give more blue than that.
    QVERIFY(expected.blue() <= 2);
}

void TstAppearance::barrierBox()
{
    Fixture f;
    auto *box = f.child<QCheckBox>(u"屏障选择框"_qs);
    QLabel *barrier = f.window.backdrop()->barrier();
    // isHidden() is used instead of isVisible() because it tells whether the label itself was
    // hidden, whatever the state of its parents.
    QVERIFY(box->isChecked());
    QVERIFY(!barrier->isHidden());
    box->click();
    QVERIFY(barrier->isHidden());
    box->click();
    QVERIFY(!barrier->isHidden());
}

void TstAppearance::stillPictures_data()
{
    QTest::addColumn<QString>("target"); // radio button, empty for none
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("randomly");
    QTest::addColumn<bool>("emptyFolder");
    QTest::addColumn<QSize>("picture"); // of the target; empty: none
    // The expected sizes tell the files apart by kind: the jpg and png rows expect 640 by 400, the
    // gif 160 by 100. A row with QSize() expects no new picture.
    QTest::newRow("nominal: jpg 2 on the backdrop") << u"单选框背景"_qs << u"单选框jpg"_qs << u"2"_qs << false << false << QSize(640, 400);
    QTest::newRow("nominal: png 1 on the barrier") << u"单选框屏障"_qs << u"单选框png"_qs << u"1"_qs << false << false << QSize(640, 400);
    QTest::newRow("nominal: a gif as a still picture") << u"单选框背景"_qs << u"单选框gif"_qs << u"1"_qs << false << false << QSize(160, 100);
    QTest::newRow("edge: no target does nothing") << QString() << u"单选框jpg"_qs << u"2"_qs << false << false << QSize();
    QTest::newRow("error: a missing number leaves no picture") << u"单选框背景"_qs << u"单选框jpg"_qs << u"9"_qs << false << false << QSize();
    // The random box overrides the typed 5, and with nothing to choose from the number field must
    // end at 0.
    QTest::newRow("edge: random over an empty folder gives 0 and no picture")
        << u"单选框背景"_qs << u"单选框png"_qs << u"5"_qs << true << true << QSize();
}

void TstAppearance::stillPictures()
{
    QFETCH(QString, target);
    QFETCH(QString, type);
    QFETCH(QString, number);
    QFETCH(bool, randomly);
    QFETCH(bool, emptyFolder);
    QFETCH(QSize, picture);
    Fixture f;
    // Done before the window opens, so the window never sees the png files. The folder itself goes
    // too, not just its contents.
    if (emptyFolder)
        QVERIFY(QDir(f.dir.path("\\img\\ditu\\jingtai\\png")).removeRecursively());
    auto *w = f.openBackgroundWindow();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), u"背景以及透明配置"_qs);
    QCOMPARE(w->findChild<QListWidget *>(u"静态jpg列表框"_qs)->count(), 3);
    // The row without a target leaves the radio buttons as the window opened them, which is the
    // state under test.
    if (!target.isEmpty())
        w->findChild<QRadioButton *>(target)->setChecked(true);
    w->findChild<QRadioButton *>(type)->setChecked(true);
    w->findChild<QLineEdit *>(u"底纹框1"_qs)->setText(number);
    w->findChild<QCheckBox *>(u"随机底纹选择框1"_qs)->setChecked(randomly);
    // A picture from before is replaced (or removed) by the new one.
    shell::pictureareas::setPicture(f.window.backdrop()->background(), QPixmap(8, 8));
    f.click(w, u"按钮7");
    // With no target this falls back to the background, where the 8 by 8 picture was placed.
    QLabel *area = target == u"单选框屏障"_qs ? f.window.backdrop()->barrier() : f.window.backdrop()->background();
    // Without a target the earlier picture must survive. Otherwise an invalid expected size is
    // turned into 0 by 0, the size of a null pixmap, because QSize() itself is -1 by -1 and would
    // not compare equal.
    if (target.isEmpty())
        QCOMPARE(shell::pictureareas::picture(area).size(), QSize(8, 8));
    else
        QCOMPARE(shell::pictureareas::picture(area).size(), picture.isValid() ? picture : QSize(0, 0));
    if (randomly)
        QCOMPARE(w->findChild<QLineEdit *>(u"底纹框1"_qs)->text(), u"0"_qs);
}

void TstAppearance::displayModes()
{
    Fixture f;
    auto *w = f.openBackgroundWindow();
    QLabel *barrier = f.window.backdrop()->barrier();
    QLabel *background = f.window.backdrop()->background();
    f.click(w, u"按钮2"); // no target: nothing
    QCOMPARE(shell::pictureareas::mode(background), DisplayMode::Tiled);
    QCOMPARE(shell::pictureareas::mode(barrier), DisplayMode::Tiled);
    w->findChild<QRadioButton *>(u"单选框屏障"_qs)->setChecked(true);
    // Both areas start tiled, so Tiled comes last: the first click is then a real change, and the
    // way back from Stretched is covered as well.
    const std::pair<const char16_t *, DisplayMode> buttons[] = {
        {u"按钮3", DisplayMode::TopLeft}, {u"按钮2", DisplayMode::Centred}, {u"按钮4", DisplayMode::Stretched},
        {u"按钮1", DisplayMode::Tiled}};
    f.click(w, u"按钮7"); // jpg 0 is missing: no picture, the mode still applies
    // Set directly so that the barrier has a picture to show. Without it the label's pixmap would
    // be null in every mode and the check in the loop would mean nothing.
    shell::pictureareas::setPicture(barrier, QPixmap(f.dir.path("\\img\\ditu\\jingtai\\jpg\\1.jpg")));
    for (const auto &[button, mode] : buttons) {
        f.click(w, button);
        QCOMPARE(shell::pictureareas::mode(barrier), mode);
        // A tiled picture is the background brush, the others the label's own.
        QCOMPARE(barrier->pixmap().isNull(), mode == DisplayMode::Tiled);
    }
    // The barrier was the target throughout, so none of the clicks may have reached the
    // background.
    QCOMPARE(shell::pictureareas::mode(background), DisplayMode::Tiled);
}

void TstAppearance::movingPictureTilesAndCoolsDown()
{
    Fixture f;
    auto *w = f.openBackgroundWindow();
    QCOMPARE(w->findChild<QListWidget *>(u"动态列表框"_qs)->count(), 2);
    auto *button = w->findChild<QPushButton *>(u"按钮8"_qs);
    auto *timer = w->findChild<QTimer *>(u"时钟1"_qs);
    auto *bar = w->findChild<QProgressBar *>(u"进度条1"_qs);
    f.click(w, u"按钮8"); // no target: nothing
    // A click without a target must not start the cool-down, or the button would be disabled for
    // the real click that follows.
    QVERIFY(button->isEnabled());
    QVERIFY(!timer->isActive());

    w->findChild<QRadioButton *>(u"单选框背景"_qs)->setChecked(true);
    w->findChild<QLineEdit *>(u"底纹框"_qs)->setText(u"1"_qs);
    f.click(w, u"按钮8");
    shell::MovingTiles *tiles = w->moving(0);
    QVERIFY(tiles && tiles->isValid());
    QCOMPARE(tiles->pictureSize(), QSize(160, 100));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Integer division plus one covers the remainder at the right and bottom edges. A screen of
    // 1920 by 1080 needs 13 columns and 11 rows, so 143 copies, and the label below measures 2080
    // by 1100.
    QCOMPARE(tiles->positions().size(), (screen.width() / 160 + 1) * (screen.height() / 100 + 1));
    auto *object = f.window.backdrop()->background()->findChild<QLabel *>(u"动画物体1"_qs);
    QVERIFY(!object->isHidden());
    QCOMPARE(object->size(), QSize((screen.width() / 160 + 1) * 160, (screen.height() / 100 + 1) * 100));
    QVERIFY(!button->isEnabled());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // Slot 0 belongs to the background, the chosen target. The other slot has to stay empty.
    QVERIFY(w->moving(1) == nullptr);

    // The copies follow the frames of the one decoder.
    const QImage before = object->pixmap().toImage();
    // The first image is taken before the spy starts, and the wait fails after two seconds without
    // a new frame.
    QSignalSpy frames(tiles->movie(), &QMovie::frameChanged);
    QVERIFY(frames.wait(2000));
    QTRY_VERIFY(object->pixmap().toImage() != before);

    // The bar runs full, then the button comes back and the bar goes to 0.
    timer->setInterval(1);
    QTRY_VERIFY(button->isEnabled());
    QCOMPARE(bar->value(), 0);
    QVERIFY(!timer->isActive());

    // A still picture clears the moving objects first.
    f.click(w, u"按钮7");
    QVERIFY(w->moving(0) == nullptr);
    QVERIFY(object->isHidden());
}

void TstAppearance::pictureFoldersOpen()
{
    Fixture f;
    auto *w = f.openBackgroundWindow();
    // The chosen type decides which still-picture folder the first button opens. The second click
    // opens the folder of moving pictures.
    w->findChild<QRadioButton *>(u"单选框png"_qs)->setChecked(true);
    f.click(w, u"按钮14");
    f.click(w, u"按钮13");
    // Checked first, since a failed comparison leaves the test before at() could read past the end
    // of the list.
    QCOMPARE(f.dialogs.openedFolders.size(), 2);
    // cleanPath removes doubled and trailing slashes, so the comparison is about the folder and
    // not how its path was put together.
    QCOMPARE(QDir::cleanPath(f.dialogs.openedFolders.at(0)), f.dir.root() + u"/img/ditu/jingtai/png"_qs);
    QCOMPARE(QDir::cleanPath(f.dialogs.openedFolders.at(1)), f.dir.root() + u"/img/ditu/dongtai"_qs);
}

// QTEST_MAIN creates the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstAppearance)
#include "tst_appearance.moc"
