#pragma once

#include "shell/backgroundpictures.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QMovie;

namespace wensi::shell {

class Backdrop;

// The picture areas of the backdrop (背景框 and the barrier 屏障框): a
// background colour, a background picture shown in one of four display
// modes, and the moving objects placed on them.
namespace pictureareas {

void setColour(QLabel *area, const QColor &colour);
QColor colour(const QLabel *area);
// A null picture removes the picture.
void setPicture(QLabel *area, const QPixmap &picture);
QPixmap picture(const QLabel *area);
void setMode(QLabel *area, pictures::DisplayMode mode);
pictures::DisplayMode mode(const QLabel *area);

} // namespace pictureareas

// The most memory the decoded frames of a moving picture may keep: a
// picture whose frames together need more decodes each frame as it plays.
inline constexpr qint64 kMovingPictureCache = qint64(64) * 1024 * 1024;

// A moving picture tiled over the screen on a picture area: its copies are
// painted as one tiled fill into the area's animation object (动画物体1 or
// 动画物体2), frame by frame, from one decoder.
class MovingTiles : public QObject
{
    Q_OBJECT
public:
    // Starts the picture of file on the animation object; nothing is shown
    // when the file holds no picture.
    MovingTiles(Backdrop *backdrop, QLabel *animationObject, const QString &file, QSize screen);
    ~MovingTiles() override;

    bool isValid() const;
    // The places of the copies (column by column from the left).
    QList<QPoint> positions() const { return m_positions; }
    QSize pictureSize() const { return m_size; }
    QMovie *movie() const { return m_movie; }

private:
    void paintFrame();

    QPointer<Backdrop> m_backdrop;
    QPointer<QLabel> m_object;
    QMovie *m_movie;
    QSize m_size;
    pictures::TileGrid m_grid;
    QList<QPoint> m_positions;
};

} // namespace wensi::shell
