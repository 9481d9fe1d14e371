/*
 * Makes chosen regions look see-through by painting the matching piece of the backdrop beneath
 * them. setTransparent() turns off a region's own fill and puts an event filter on its surface,
 * and the filter draws the backdrop before the widget's own paint event runs. The backdrop is
 * grabbed once into m_picture and reused until refresh() clears it and repaints the surfaces.
 */
#include "keycolour.h"

#include "backdrop.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>

namespace wensi::shell {

KeyColour::KeyColour(Backdrop *backdrop, QWidget *mainWindow, QObject *parent)
    : QObject(parent)
    , m_backdrop(backdrop)
    , m_mainWindow(mainWindow)
{
    connect(backdrop, &Backdrop::changed, this, &KeyColour::refresh);
}

// A scroll area paints its content on its viewport, so the filter, the fill and the entry in
// m_transparent belong there; another widget is its own surface.
QWidget *KeyColour::surfaceOf(QWidget *region)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(region))
        return area->viewport();
    return region;
}

void KeyColour::setTransparent(QWidget *region, bool transparent, const QColor &opaque)
{
    QWidget *surface = surfaceOf(region);
    QPalette palette = region->palette();
    const QColor fill = transparent ? QColor(Qt::transparent) : opaque;
    palette.setColor(QPalette::Window, fill);
    palette.setColor(QPalette::Base, fill);
    region->setPalette(palette);
    surface->setPalette(palette);
    // The key colour is what the region holds as its background; drawing it
    // is the backdrop's job.
    region->setProperty("backgroundColour", transparent ? colour() : opaque);
    if (transparent) {
        surface->setAutoFillBackground(false);
        region->setAutoFillBackground(false);
        if (!m_transparent.contains(surface)) {
            m_transparent.insert(surface);
            surface->installEventFilter(this);
        }
    } else {
        surface->setAutoFillBackground(true);
        region->setAutoFillBackground(true);
        m_transparent.remove(surface);
        surface->removeEventFilter(this);
    }
    surface->update();
}

bool KeyColour::isTransparent(const QWidget *region) const
{
    return m_transparent.contains(surfaceOf(const_cast<QWidget *>(region)));
}

void KeyColour::refresh()
{
    m_picture = QPixmap();
    for (QObject *o : std::as_const(m_transparent))
        static_cast<QWidget *>(o)->update();
}

bool KeyColour::eventFilter(QObject *watched, QEvent *event)
{
    // m_backdrop turns null when the main window deletes the backdrop at shutdown; nothing is
    // drawn here from then on.
    if (event->type() == QEvent::Paint && m_backdrop && m_transparent.contains(watched)) {
        auto *surface = static_cast<QWidget *>(watched);
        const auto *paint = static_cast<QPaintEvent *>(event);
        // The backdrop lies 2 pixels inside the main window.
        const QPoint inMain = surface->mapTo(m_mainWindow, QPoint(0, 0));
        // A surface at (100, 60) in the main window starts at (98, 58) in the backdrop.
        const QPoint inBackdrop = inMain - QPoint(2, 2);
        const QRect source = paint->rect().translated(inBackdrop);
        QPainter painter(surface);
        painter.fillRect(paint->rect(), QColor(128, 128, 128));
        if (m_backdrop->drawPlain(painter, source, paint->rect().topLeft())) {
            m_picture = QPixmap();
            return QObject::eventFilter(watched, event);
        }
        if (m_picture.isNull())
            m_picture = m_backdrop->grab();
        // The grabbed picture has the screen's pixels: at a scale other than
        // 1 its pixels are not the window's, and the source is scaled to
        // them.
        const qreal scale = m_picture.devicePixelRatio();
        // At scale 2 a source of 200 by 30 at (100, 50) is read as 400 by 60 at (200, 100).
        painter.drawPixmap(QRectF(paint->rect()), m_picture,
                           QRectF(QPointF(source.topLeft()) * scale, QSizeF(source.size()) * scale));
    }
    // The event is passed on, so the widget still paints its own content over the backdrop.
    return QObject::eventFilter(watched, event);
}

} // namespace wensi::shell
