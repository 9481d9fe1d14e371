/*
 * Draws a button from two pictures that are loaded in advance and chosen between at paint time.
 * The mouse events only record hovering and ask for a repaint. The painting then picks by the
 * checked state or by that flag.
 */
#include "picturebutton.h"

#include <QIcon>
#include <QPainter>

namespace wensi::shell {

namespace {

QPixmap loadPicture(const QString &file, QSize size)
{
    const QIcon icon(file);
    // An icon made from a file name can be non-null yet hold no image, so its sizes are checked
    // too.
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return QPixmap();
    return icon.pixmap(size);
}

} // namespace

PictureButton::PictureButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::setPictures(const QString &normalFile, const QString &secondFile)
{
    // Loaded for the size at this call; after a later resize, paintEvent stretches them.
    m_normal = loadPicture(normalFile, size());
    m_second = loadPicture(secondFile, size());
    update();
}

int PictureButton::shownPicture() const
{
    // A checkable button ignores hovering.
    return (isCheckable() ? isChecked() : m_hovered) ? 1 : 0;
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Falls back to the normal picture when the second is missing.
    const QPixmap &picture = shownPicture() == 1 && !m_second.isNull() ? m_second : m_normal;
    if (!picture.isNull()) {
        painter.drawPixmap(rect(), picture);
        return;
    }
    // Without its pictures the button still shows where it is.
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(shownPicture() == 1 ? palette().color(QPalette::Midlight) : palette().color(QPalette::Button));
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 3, 3);
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace wensi::shell
