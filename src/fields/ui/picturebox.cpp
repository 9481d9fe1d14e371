/*
 * Shows a picture held both as raw bytes and as a decoded pixmap, and reports clicks on it.
 * Setting bytes or mode stores state and schedules a repaint, which then reads the pixmap and the
 * mode. The click signals change nothing here, so whoever connects to them decides what a click
 * does.
 */
#include "picturebox.h"

#include <QMouseEvent>
#include <QPainter>

namespace wensi::fields {

PictureBox::PictureBox(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::Box);
}

void PictureBox::setPicture(const QByteArray &bytes)
{
    m_bytes = bytes;
    // Bytes that are no picture Qt can read are kept all the same and show
    // as an empty area.
    m_pixmap = QPixmap();
    if (!bytes.isEmpty())
        m_pixmap.loadFromData(bytes);
    update();
}

void PictureBox::setMode(int mode)
{
    // The double modulo wraps negative modes too: -1 becomes 3, while 4 becomes 0.
    m_mode = ((mode % kModes) + kModes) % kModes;
    update();
}

void PictureBox::nextMode()
{
    setMode(m_mode + 1);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    switch (m_mode) {
    case TopLeft:
        painter.drawPixmap(area.topLeft(), m_pixmap);
        break;
    case Stretched:
        painter.drawPixmap(area, m_pixmap);
        break;
    case Centred: {
        QRect placed(QPoint(), m_pixmap.size());
        placed.moveCenter(area.center());
        painter.drawPixmap(placed.topLeft(), m_pixmap);
        break;
    }
    case Tiled:
        painter.drawTiledPixmap(area, m_pixmap);
        break;
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the box after a press inside emits nothing, so dragging away cancels the
    // click.
    if (rect().contains(event->position().toPoint())) {
        if (event->button() == Qt::LeftButton)
            emit leftClicked();
        else if (event->button() == Qt::RightButton)
            emit rightClicked();
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace wensi::fields
