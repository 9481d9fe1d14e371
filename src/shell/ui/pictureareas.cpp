/*
 * Keeps a picture area's colour, picture and display mode as properties on the label itself and
 * redraws the label from all three after each change. A moving picture is decoded by one QMovie;
 * the size of its first frame fixes the tile grid once. Each later frame is then composed into a
 * single pixmap holding all the copies. The backdrop is told after each such repaint, and once
 * more when the tiles are destroyed.
 */
#include "pictureareas.h"

#include "backdrop.h"

#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPainter>

#include <algorithm>

namespace wensi::shell {

namespace pictureareas {

namespace {

constexpr const char *kColour = "areaColour";
constexpr const char *kPicture = "areaPicture";
constexpr const char *kMode = "areaMode";

// Shows colour, picture and mode together: a tiled picture is the area's
// background brush, the others are the label's own picture.
void apply(QLabel *area)
{
    const QPixmap pixmap = picture(area);
    const pictures::DisplayMode m = mode(area);
    QPalette palette = area->palette();
    if (!pixmap.isNull() && m == pictures::DisplayMode::Tiled)
        palette.setBrush(QPalette::Window, QBrush(pixmap));
    else
        palette.setBrush(QPalette::Window, colour(area));
    area->setAutoFillBackground(true);
    area->setPalette(palette);
    if (pixmap.isNull() || m == pictures::DisplayMode::Tiled) {
        // A picture left from another mode would otherwise still cover the brush.
        area->clear();
        return;
    }
    // Set on each call, since scaling would persist from an earlier Stretched mode. The remaining
    // mode shows the picture unscaled at the top left.
    area->setScaledContents(m == pictures::DisplayMode::Stretched);
    area->setAlignment(m == pictures::DisplayMode::Centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    area->setPixmap(pixmap);
}

} // namespace

void setColour(QLabel *area, const QColor &c)
{
    area->setProperty(kColour, c);
    apply(area);
}

QColor colour(const QLabel *area)
{
    const QVariant stored = area->property(kColour);
    return stored.isValid() ? stored.value<QColor>() : area->palette().color(QPalette::Window);
}

void setPicture(QLabel *area, const QPixmap &p)
{
    // Stores the colour before apply can put a pixmap brush into the Window role; afterwards the
    // palette would yield the brush's colour, not the area's.
    if (!area->property(kColour).isValid())
        area->setProperty(kColour, area->palette().color(QPalette::Window));
    area->setProperty(kPicture, p);
    apply(area);
}

QPixmap picture(const QLabel *area)
{
    return area->property(kPicture).value<QPixmap>();
}

void setMode(QLabel *area, pictures::DisplayMode m)
{
    if (!area->property(kColour).isValid())
        area->setProperty(kColour, area->palette().color(QPalette::Window));
    area->setProperty(kMode, int(m));
    apply(area);
}

pictures::DisplayMode mode(const QLabel *area)
{
    const QVariant stored = area->property(kMode);
    return stored.isValid() ? pictures::DisplayMode(stored.toInt()) : pictures::DisplayMode::Tiled;
}

} // namespace pictureareas

MovingTiles::MovingTiles(Backdrop *backdrop, QLabel *animationObject, const QString &file, QSize screen)
    : m_backdrop(backdrop)
    , m_object(animationObject)
    , m_movie(new QMovie(file, QByteArray(), this))
{
    // m_size stays empty here, so isValid is false and paintFrame does nothing.
    if (!m_movie->isValid())
        return;
    // Decoded frames are kept only while all of them fit the budget; a
    // longer or larger picture is decoded as it plays, one frame at a time.
    const QSize canvas = QImageReader(file).size();
    // An unknown size counts as 1 by 1. At 800 by 600 a frame takes 1,920,000 bytes, so 34 frames
    // fit the 67,108,864 byte budget and 35 do not.
    const qint64 frameBytes = qint64(std::max(canvas.width(), 1)) * std::max(canvas.height(), 1) * 4;
    if (m_movie->frameCount() > 0 && frameBytes * m_movie->frameCount() <= kMovingPictureCache)
        m_movie->setCacheMode(QMovie::CacheAll);
    // Without a decoded frame currentPixmap would have no size to build the grid from.
    m_movie->jumpToFrame(0);
    m_size = m_movie->currentPixmap().size();
    m_grid = pictures::tileGrid(screen, m_size);
    m_positions = pictures::tilePositions(screen, m_size);
    connect(m_movie, &QMovie::frameChanged, this, &MovingTiles::paintFrame);
    // The jump came before the connection, so the first frame is painted by hand.
    paintFrame();
    m_movie->start();
}

MovingTiles::~MovingTiles()
{
    // Either pointer is null if its target was destroyed first.
    if (m_object) {
        m_object->clear();
        m_object->hide();
    }
    if (m_backdrop)
        m_backdrop->picturesChanged();
}

bool MovingTiles::isValid() const
{
    return !m_size.isEmpty();
}

void MovingTiles::paintFrame()
{
    if (!m_object || m_size.isEmpty())
        return;
    const int w = m_size.width();
    const int h = m_size.height();
    // A partly filled last column adds one tile of width: 3 full columns plus a partial one, 100
    // pixels each, give 400.
    const int width = (m_grid.columns + (m_grid.lastColumnRows > 0 ? 1 : 0)) * w;
    QPixmap copies(width, m_grid.rows * h);
    // The space below a short last column stays transparent.
    copies.fill(Qt::transparent);
    {
        // One tiled fill for all full columns, whatever their number.
        QPainter painter(&copies);
        const QPixmap frame = m_movie->currentPixmap();
        painter.drawTiledPixmap(QRect(0, 0, m_grid.columns * w, m_grid.rows * h), frame);
        if (m_grid.lastColumnRows > 0)
            painter.drawTiledPixmap(QRect(m_grid.columns * w, 0, w, m_grid.lastColumnRows * h), frame);
    }
    // The painter's block has ended, so the pixmap is no longer being painted on.
    m_object->setPixmap(copies);
    m_object->setGeometry(0, 0, copies.width(), copies.height());
    m_object->show();
    if (m_backdrop)
        m_backdrop->picturesChanged();
}

} // namespace wensi::shell
