/*
 * Keeps two labels, a background and a barrier, as the picture of a window and reports changes to
 * them through the one signal changed(). The placing and showing methods emit it themselves, while
 * an event filter on both labels catches palette changes, added or removed children and update
 * requests. A listener can then call drawPlain, which paints the two areas as flat fills or
 * returns false when they hold more than that.
 */
#include "backdrop.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <optional>

namespace wensi::shell {

Backdrop::Backdrop(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_background(new QLabel(this))
    , m_barrier(new QLabel(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("背景窗口"));
    setWindowTitle(QStringLiteral("澄川文思宝_专业版"));
    setGeometry(50, 50, 1251, 801);

    m_background->setObjectName(QStringLiteral("背景框"));
    m_background->setAutoFillBackground(true);
    m_background->setPalette(QPalette(QColor(236, 236, 236)));
    m_background->setGeometry(rect());

    // Both labels are children of the window, and the barrier is created second, so it stacks
    // above the background.
    m_barrier->setObjectName(QStringLiteral("屏障框"));
    m_barrier->setAutoFillBackground(true);
    m_barrier->setPalette(QPalette(QColor(255, 255, 255)));
    m_barrier->hide();

    for (const char16_t *name : {u"动画物体1", u"动画物体2"}) {
        auto *object = new QLabel(name == std::u16string_view(u"动画物体1") ? m_background : m_barrier);
        object->setObjectName(QString::fromUtf16(name));
        object->hide();
    }
    m_timer->setObjectName(QStringLiteral("动画计时器"));

    for (QWidget *w : {static_cast<QWidget *>(m_background), static_cast<QWidget *>(m_barrier)})
        w->installEventFilter(this);
}

void Backdrop::place(const QRect &geometry)
{
    setGeometry(geometry);
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent cannot
    // be relied on to size the label here.
    m_background->setGeometry(0, 0, geometry.width(), geometry.height());
    emit changed();
}

void Backdrop::placeBarrier(const QRect &geometry)
{
    if (m_barrier->geometry() == geometry)
        return;
    m_barrier->setGeometry(geometry);
    emit changed();
}

void Backdrop::showBarrier(bool shown)
{
    // isHidden() is the opposite of shown when a change is needed: hidden and shown = false gives
    // true != false, so nothing is emitted.
    if (m_barrier->isHidden() != shown)
        return;
    m_barrier->setVisible(shown);
    emit changed();
}

namespace {

// The colour an area fills itself with, while that is all it shows.
std::optional<QColor> plainFill(const QLabel *area)
{
    const QBrush brush = area->palette().brush(QPalette::Window);
    if (!area->autoFillBackground() || brush.style() != Qt::SolidPattern || !area->pixmap().isNull() || area->movie())
        return std::nullopt;
    return brush.color();
}

} // namespace

bool Backdrop::drawPlain(QPainter &painter, const QRect &source, const QPoint &target) const
{
    const std::optional<QColor> background = plainFill(m_background);
    const std::optional<QColor> barrier = plainFill(m_barrier);
    if (!background || !barrier)
        return false;
    // A moving picture, or anything else put on the areas, is drawn from a
    // picture of the whole backdrop.
    for (const QLabel *area : {m_background, m_barrier}) {
        for (const QObject *child : area->children()) {
            // isHidden() reads the child's own flag; isVisible() would be false for each child
            // while the window itself is not shown.
            if (child->isWidgetType() && !static_cast<const QWidget *>(child)->isHidden() && child != m_barrier)
                return false;
        }
    }
    // Maps backdrop to painter coordinates: with source at (100, 50) and target (0, 0), a barrier
    // at (120, 80) is painted at (20, 30).
    const QPoint offset = target - source.topLeft();
    painter.fillRect(m_background->geometry().intersected(source).translated(offset), *background);
    if (!m_barrier->isHidden())
        painter.fillRect(m_barrier->geometry().intersected(source).translated(offset), *barrier);
    return true;
}

void Backdrop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(0, 0, width(), height());
    emit changed();
}

bool Backdrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::PaletteChange:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::UpdateRequest:
        emit changed();
        break;
    default: break;
    }
    // The base filter returns false, so the label still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace wensi::shell
