#include "tabstrip.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

namespace wensi::shell {

TabStrip::TabStrip(QWidget *parent)
    : QTabBar(parent)
{
    connect(this, &QTabBar::currentChanged, this, &TabStrip::changed);
}

bool TabStrip::event(QEvent *event)
{
    if (event->type() != QEvent::Paint)
        changed();
    return QTabBar::event(event);
}

void TabStrip::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    if (m_drawing || m_picture.isNull() || m_picture.size() != size() * ratio || m_picture.devicePixelRatio() != ratio) {
        QTabBar::paintEvent(event);
        // Only a strip painted again unchanged is worth a picture (the
        // first paint after a change is not: a window that stands idle
        // keeps no picture). It is made after this paint, outside it: a
        // widget cannot be drawn into a picture while it is being painted.
        if (!m_drawing && ++m_plainPaints >= 2 && !std::exchange(m_pictureDue, true))
            QMetaObject::invokeMethod(this, &TabStrip::takePicture, Qt::QueuedConnection);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void TabStrip::changed()
{
    // Whatever the strip does while its picture is being drawn (a layout
    // done late) is in the picture already.
    if (m_drawing)
        return;
    m_picture = QPixmap();
    m_plainPaints = 0;
}

void TabStrip::takePicture()
{
    m_pictureDue = false;
    if (!isVisible() || size().isEmpty())
        return;
    // The tabs alone, on nothing: what lies beneath is drawn by whoever owns
    // it, as for any strip.
    const qreal ratio = devicePixelRatioF();
    m_picture = QPixmap(size() * ratio);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    m_drawing = true;
    render(&m_picture, QPoint(), QRegion(), RenderFlags(DrawChildren));
    m_drawing = false;
}

void TabStrip::tabInserted(int index)
{
    changed();
    QTabBar::tabInserted(index);
}

void TabStrip::tabRemoved(int index)
{
    changed();
    QTabBar::tabRemoved(index);
}

void TabStrip::tabLayoutChange()
{
    changed();
    QTabBar::tabLayoutChange();
}

} // namespace wensi::shell
