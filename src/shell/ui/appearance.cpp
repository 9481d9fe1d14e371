/*
 * Handles the look of the main window: the editor's background colour, the line around the field
 * panel, the transparent window background and the picture settings window. The constructor finds
 * its controls by object name and connects them to the methods here; a missing panel, menu or
 * action just leaves its feature unwired. Colour changes go through the window's KeyColour object,
 * and an editor colour is handed to the backdrop's barrier as well, so the two stay in step.
 */
#include "appearance.h"

#include "backdrop.h"
#include "backgroundwindow.h"
#include "keycolour.h"
#include "mainwindow.h"
#include "panelarranger.h"
#include "pictureareas.h"

#include "common/random.h"
#include "document/ui/colourpicker.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>

namespace wensi::shell {

namespace {

// Also the mark by which toggleBackground recognises a plain background, so the value it paints
// and the value it compares have to be the same.
const QColor kFormGrey(128, 128, 128);

// The frame line of a panel in a chosen pen style, drawn over the panel's
// edge; it lets every mouse event through to the panel.
class FrameLine : public QWidget
{
public:
    explicit FrameLine(QWidget *frame)
        : QWidget(frame)
    {
        setObjectName(QStringLiteral("外边框线"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(frame->rect());
        // The line is a child without a layout, so it watches the panel to learn of size changes.
        frame->installEventFilter(this);
    }

    void setStyle(Qt::PenStyle style)
    {
        m_style = style;
        raise();
        show();
        update();
    }

protected:
    // A resize refits the line to the panel. A child added later would be stacked above the line,
    // hence the raise. Returning false lets the panel still handle the event itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget *>(watched)->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        if (m_style == Qt::NoPen)
            return;
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1, m_style));
        // With a one-pixel pen drawRect covers one column and one row more than the rectangle's
        // size, so without the -1 the right and bottom lines would fall outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    Qt::PenStyle m_style = Qt::NoPen;
};

// The position in this table is the LineStyle value: wireFrameStyles casts the index and
// setFieldFrameStyle uses it to look up the row. Reordering must be matched in the enum, and the
// texts must equal the menu items.
constexpr std::pair<const char16_t *, Qt::PenStyle> kLineStyles[] = {
    {u"无边", Qt::NoPen},   {u"直线", Qt::SolidLine},      {u"划线", Qt::DashLine},
    {u"点线", Qt::DotLine}, {u"点划线", Qt::DashDotLine}, {u"双点划线", Qt::DashDotDotLine},
};

} // namespace

Appearance::Appearance(MainWindow &window)
    : QObject(&window)
    , m_window(window)
{
    // After the event: making the background transparent installs a paint
    // filter on it, which must not happen while its filters are running.
    connect(&window, &MainWindow::backgroundDoubleClicked, this, &Appearance::toggleBackground, Qt::QueuedConnection);
    if (QWidget *colours = window.frame(QStringLiteral("颜色外形框")))
        buildColourControls(colours);
    wireFrameStyles();
    if (QAction *background = window.toolbarAction(QStringLiteral("底纹")))
        connect(background, &QAction::triggered, this, &Appearance::openBackgroundWindow);
}

void Appearance::buildColourControls(QWidget *frame)
{
    // The right part of the colour panel; the text colours have the left.
    m_editorColour = new document::ColourPicker(m_window.dialogs(), QStringLiteral("编辑背景颜色选择器"), frame);
    m_editorColour->setGeometry(164, 3, 28, 20);
    m_editorColour->setColour(QColor(255, 255, 255));
    connect(m_editorColour, &document::ColourPicker::colourChosen, this, &Appearance::setEditorBackground);
    auto *random = new QPushButton(QStringLiteral("随"), frame);
    random->setObjectName(QStringLiteral("背景颜色随机按钮"));
    random->setFocusPolicy(Qt::NoFocus);
    random->setGeometry(196, 3, 28, 20);
    connect(random, &QPushButton::clicked, this, &Appearance::randomEditorBackground);
    auto *barrier = new QCheckBox(QStringLiteral("屏障"), frame);
    barrier->setObjectName(QStringLiteral("屏障选择框"));
    barrier->setGeometry(164, 24, 64, 20);
    // Set before the signal is connected, so showing the present state does not call setBarrierOn.
    barrier->setChecked(m_window.arranger()->barrierOn());
    connect(barrier, &QCheckBox::toggled, this, [this](bool on) { m_window.arranger()->setBarrierOn(on); });
    m_window.addTip(m_editorColour, QStringLiteral("编辑框背景颜色！"));
    m_window.addTip(random, QStringLiteral("随机编辑框背景颜色！"));
    m_window.addTip(barrier, QStringLiteral("编辑框后的屏障底纹！"));
}

// Menu items are matched by their text; those not in kLineStyles stay as they are. The exclusive
// group keeps one style checked at a time.
void Appearance::wireFrameStyles()
{
    QMenu *outer = m_window.menu(QStringLiteral("外边框设置"));
    QWidget *frame = m_window.frame(QStringLiteral("字段插入外形框"));
    if (!outer || !frame)
        return;
    auto *group = new QActionGroup(outer);
    group->setExclusive(true);
    for (QAction *item : outer->actions()) {
        for (int i = 0; i < int(std::size(kLineStyles)); ++i) {
            if (item->text() != QString::fromUtf16(kLineStyles[i].first))
                continue;
            item->setCheckable(true);
            group->addAction(item);
            m_styleItems.append(item);
            connect(item, &QAction::triggered, this, [this, i] { setFieldFrameStyle(LineStyle(i)); });
        }
    }
}

void Appearance::setFieldFrameStyle(LineStyle style)
{
    auto *frame = qobject_cast<QFrame *>(m_window.frame(QStringLiteral("字段插入外形框")));
    if (!frame)
        return;
    // Created at the first choice and reused, so a panel never carries two lines. It is owned by
    // the panel.
    if (!m_frameLine)
        m_frameLine = new FrameLine(frame);
    // The chosen line replaces the panel's own raised edge.
    frame->setFrameShape(QFrame::NoFrame);
    static_cast<FrameLine *>(m_frameLine)->setStyle(kLineStyles[int(style)].second);
    const QString text = QString::fromUtf16(kLineStyles[int(style)].first);
    // Sets the check marks from the style in force, so they are also right when the call does not
    // come from the menu.
    for (QAction *item : std::as_const(m_styleItems))
        item->setChecked(item->text() == text);
}

void Appearance::toggleBackground()
{
    QWidget *surface = m_window.findChild<QWidget *>(QStringLiteral("主窗口背景"));
    auto *tabs = m_window.findChild<QTabBar *>(QStringLiteral("下类选择夹"));
    if (!surface)
        return;
    KeyColour *key = m_window.keyColour();
    bool transparent;
    // A transparent background returns to grey, and a grey one becomes transparent. With another
    // colour the double click does nothing, so a background coloured otherwise is kept.
    if (key->isTransparent(surface))
        transparent = false;
    else if (surface->palette().color(QPalette::Window) == kFormGrey)
        transparent = true;
    else
        return;
    key->setTransparent(surface, transparent, kFormGrey);
    // The tab strip takes the state decided for the surface rather than its own, so both change
    // together.
    if (tabs)
        key->setTransparent(tabs, transparent, kFormGrey);
}

void Appearance::setEditorBackground(const QColor &colour)
{
    // Any colour but the key colour makes the editor opaque in it.
    m_window.keyColour()->setTransparent(m_window.editor(), colour == KeyColour::colour(), colour);
    // The barrier lies behind the editor and gets the same colour, even when that is the key
    // colour; the backdrop is then told that its pictures changed.
    pictureareas::setColour(m_window.backdrop()->barrier(), colour);
    m_window.backdrop()->picturesChanged();
}

void Appearance::randomEditorBackground()
{
    const QColor colour = document::colourFromBgr(quint32(random(0, 160000)));
    setEditorBackground(colour);
    // setEditorBackground leaves the picker alone, so its swatch is updated here to show the drawn
    // colour.
    if (m_editorColour)
        m_editorColour->setColour(colour);
}

// One window is made on first use and kept. Raising and activating it brings it forward when it is
// already open behind others.
void Appearance::openBackgroundWindow()
{
    if (!m_backgroundWindow)
        m_backgroundWindow = new BackgroundWindow(m_window.runDir(), m_window.dialogs(), m_window.backdrop(), &m_window);
    m_backgroundWindow->show();
    m_backgroundWindow->raise();
    m_backgroundWindow->activateWindow();
}

} // namespace wensi::shell
