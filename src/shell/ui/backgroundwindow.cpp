/*
 * Builds the window's controls in code and applies a picture or a display mode to one of the two
 * areas of the backdrop. A button click leads to stillPicture(), movingPicture() or
 * setDisplayMode(), which first ask target() for the area and do nothing while neither area is
 * chosen. The picture number comes from a text box, which a random draw may overwrite first.
 * Starting a moving picture also starts the timer, whose ticks fill the progress bar and then
 * release the button.
 */
#include "backgroundwindow.h"

#include "backdrop.h"
#include "pictureareas.h"

#include "common/listers.h"
#include "common/random.h"
#include "common/rundir.h"
#include "common/ui/dialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

namespace wensi::shell {

namespace {

// T needs a constructor taking a text and a parent, as the button classes used here have. The
// parent owns the control, so the returned pointer must not be deleted separately.
template<typename T>
T *make(QWidget *parent, const char16_t *name, const QString &caption, const QRect &geometry)
{
    auto *w = new T(caption, parent);
    w->setObjectName(QString::fromUtf16(name));
    w->setGeometry(geometry);
    return w;
}

QLineEdit *numberBox(QWidget *parent, const char16_t *name, const QRect &geometry)
{
    auto *box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QString::fromUtf16(name));
    box->setGeometry(geometry);
    return box;
}

// The list is a store of file names, not something to click: the random draws read its count.
QListWidget *hiddenList(QWidget *parent, const char16_t *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QString::fromUtf16(name));
    list->hide();
    return list;
}

void fill(QListWidget *list, const QList<Gbk> &names)
{
    list->clear();
    for (const Gbk &name : names)
        list->addItem(decode(name));
}

} // namespace

BackgroundWindow::BackgroundWindow(const RunDir &runDir, Dialogs &dialogs, Backdrop *backdrop, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_runDir(runDir)
    , m_dialogs(dialogs)
    , m_backdrop(backdrop)
{
    setObjectName(QStringLiteral("背景配置窗口"));
    setWindowTitle(QStringLiteral("背景以及透明配置"));
    setFixedSize(565, 216);

    // Radio buttons with the same parent exclude each other, so this pair and the three type
    // buttons in their group box are chosen independently. Neither of this pair is checked at
    // first.
    m_toBackground = make<QRadioButton>(this, u"单选框背景", QStringLiteral("背景底纹"), QRect(12, 8, 100, 22));
    m_toBarrier = make<QRadioButton>(this, u"单选框屏障", QStringLiteral("屏障底纹"), QRect(120, 8, 100, 22));

    auto *moving = new QGroupBox(QStringLiteral("动态平铺"), this);
    moving->setGeometry(8, 34, 270, 140);
    m_movingButton = make<QPushButton>(moving, u"按钮8", QStringLiteral("动态平铺"), QRect(8, 22, 70, 24));
    m_movingRandom = make<QCheckBox>(moving, u"随机底纹选择框", QStringLiteral("随机"), QRect(84, 22, 52, 24));
    m_movingNumber = numberBox(moving, u"底纹框", QRect(138, 22, 40, 24));
    auto *viewMoving = make<QPushButton>(moving, u"按钮13", QStringLiteral("查看动态图"), QRect(182, 22, 80, 24));
    m_progress = new QProgressBar(moving);
    m_progress->setObjectName(QStringLiteral("进度条1"));
    m_progress->setGeometry(8, 52, 254, 16);
    m_progress->setRange(0, kCoolDownSeconds);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    auto *warning = new QLabel(QStringLiteral("# 动态平铺不稳定，可能会导致软件崩溃，使用前请先保存好文本。 进度条为减轻缓冲。"), moving);
    warning->setWordWrap(true);
    warning->setGeometry(8, 72, 254, 60);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("时钟1"));
    m_timer->setInterval(1000);

    auto *still = new QGroupBox(QStringLiteral("静态平铺"), this);
    still->setGeometry(287, 34, 270, 140);
    auto *stillButton = make<QPushButton>(still, u"按钮7", QStringLiteral("静态平铺"), QRect(8, 22, 70, 24));
    m_stillRandom = make<QCheckBox>(still, u"随机底纹选择框1", QStringLiteral("随机"), QRect(84, 22, 52, 24));
    m_stillNumber = numberBox(still, u"底纹框1", QRect(138, 22, 40, 24));
    m_jpg = make<QRadioButton>(still, u"单选框jpg", QStringLiteral("jpg"), QRect(8, 56, 50, 22));
    m_png = make<QRadioButton>(still, u"单选框png", QStringLiteral("png"), QRect(62, 56, 50, 22));
    m_gif = make<QRadioButton>(still, u"单选框gif", QStringLiteral("gif"), QRect(116, 56, 50, 22));
    // One type is checked from the start; jpg is also what the type tests fall back to.
    m_jpg->setChecked(true);
    auto *viewStill = make<QPushButton>(still, u"按钮14", QStringLiteral("查看静态图"), QRect(182, 56, 80, 24));

    const std::tuple<const char16_t *, const char16_t *, pictures::DisplayMode> modes[] = {
        {u"按钮1", u"平铺", pictures::DisplayMode::Tiled},
        {u"按钮3", u"左上", pictures::DisplayMode::TopLeft},
        {u"按钮2", u"居中 ", pictures::DisplayMode::Centred},
        {u"按钮4", u"缩放", pictures::DisplayMode::Stretched},
    };
    int x = 8;
    for (const auto &[name, caption, mode] : modes) {
        auto *b = make<QPushButton>(this, name, QString::fromUtf16(caption), QRect(x, 182, 70, 26));
        // mode refers into the local array, which is gone when a click arrives, so each lambda
        // holds its own copy.
        connect(b, &QPushButton::clicked, this, [this, m = mode] { setDisplayMode(m); });
        x += 76;
    }

    m_movingList = hiddenList(this, u"动态列表框");
    m_jpgList = hiddenList(this, u"静态jpg列表框");
    m_pngList = hiddenList(this, u"静态png列表框");
    m_gifList = hiddenList(this, u"静态gif列表框");

    connect(m_movingButton, &QPushButton::clicked, this, &BackgroundWindow::movingPicture);
    connect(stillButton, &QPushButton::clicked, this, &BackgroundWindow::stillPicture);
    connect(m_timer, &QTimer::timeout, this, &BackgroundWindow::tick);
    connect(viewMoving, &QPushButton::clicked, this,
            [this] { m_dialogs.openFolder(m_runDir.path(pictures::movingFolder())); });
    connect(viewStill, &QPushButton::clicked, this, [this] {
        const Gbk type = m_png->isChecked() ? "png" : m_gif->isChecked() ? "gif" : "jpg";
        m_dialogs.openFolder(m_runDir.path(pictures::stillFolder(type)));
    });
    fillLists();
}

// Defined here and not in the header, where MovingTiles is only declared: unique_ptr needs the
// complete type to delete it.
BackgroundWindow::~BackgroundWindow() = default;

// Runs once, from the constructor: a picture file added while the window exists does not change
// the counts used by the random draws.
void BackgroundWindow::fillLists()
{
    Random::instance().seedFromUptime();
    fill(m_movingList, listers::files(m_runDir.path(pictures::movingFolder()), "gif"));
    fill(m_jpgList, listers::files(m_runDir.path(pictures::stillFolder("jpg")), "jpg"));
    fill(m_pngList, listers::files(m_runDir.path(pictures::stillFolder("png")), "png"));
    fill(m_gifList, listers::files(m_runDir.path(pictures::stillFolder("gif")), "gif"));
}

int BackgroundWindow::target() const
{
    if (m_toBackground->isChecked())
        return 0;
    if (m_toBarrier->isChecked())
        return 1;
    return -1;
}

// Anything but 0 gives the barrier, -1 included, so callers must turn away a negative target
// first.
QLabel *BackgroundWindow::area(int target) const
{
    return target == 0 ? m_backdrop->background() : m_backdrop->barrier();
}

void BackgroundWindow::clearMoving(int target)
{
    // The empty scene "\img\pz\moren.s": no moving objects on the area.
    m_moving[target].reset();
}

void BackgroundWindow::stillPicture()
{
    const int t = target();
    if (t < 0)
        return;
    const Gbk type = m_png->isChecked() ? "png" : m_gif->isChecked() ? "gif" : "jpg";
    const QListWidget *list = type == "png" ? m_pngList : type == "gif" ? m_gifList : m_jpgList;
    // The drawn number goes into the box, so the picture's name is read from the box whether the
    // number was typed or drawn.
    if (m_stillRandom->isChecked())
        m_stillNumber->setText(QString::number(random(0, list->count())));
    // A moving picture on this area would otherwise stay alive beside the still one; the other
    // area keeps its own.
    clearMoving(t);
    // A missing file leaves the area without a picture.
    pictureareas::setPicture(area(t), QPixmap(m_runDir.path(pictures::stillPicture(type, encode(m_stillNumber->text())))));
    m_backdrop->picturesChanged();
}

void BackgroundWindow::movingPicture()
{
    const int t = target();
    if (t < 0)
        return;
    if (m_movingRandom->isChecked())
        m_movingNumber->setText(QString::number(random(0, m_movingList->count())));
    // Destroys the old tiles before new ones are built on the same label. The assignment below
    // would by itself do it the other way round: build first, destroy after.
    clearMoving(t);
    // Label 1 lies in the background and label 2 in the barrier, so asking an area for the other's
    // name would find nothing.
    auto *object = area(t)->findChild<QLabel *>(t == 0 ? QStringLiteral("动画物体1") : QStringLiteral("动画物体2"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1920, 1080);
    m_moving[t] = std::make_unique<MovingTiles>(
        m_backdrop, object, m_runDir.path(pictures::movingPicture(encode(m_movingNumber->text()))), screenSize);
    m_movingButton->setEnabled(false);
    m_timer->start();
}

void BackgroundWindow::tick()
{
    m_progress->setValue(m_progress->value() + 1);
    // The fifth tick brings the bar from 4 to 5, its maximum. The timer stops, and the bar goes
    // back to 0 so that the next cool-down counts in full.
    if (m_progress->value() >= m_progress->maximum()) {
        m_timer->stop();
        m_movingButton->setEnabled(true);
        m_progress->setValue(0);
    }
}

void BackgroundWindow::setDisplayMode(pictures::DisplayMode mode)
{
    const int t = target();
    if (t < 0)
        return;
    pictureareas::setMode(area(t), mode);
    m_backdrop->picturesChanged();
}

} // namespace wensi::shell
