#pragma once

#include <QWidget>

class QLabel;
class QPainter;
class QTimer;

namespace wensi::shell {

// The backdrop window: the background pictures 背景框 and the barrier
// 屏障框 behind the main window. The main window draws it as its bottom
// layer wherever a region is painted in the transparent key colour, so the
// pictures show through on any X11 server, with or without a compositor.
class Backdrop : public QWidget
{
    Q_OBJECT
public:
    explicit Backdrop(QWidget *parent = nullptr);

    QLabel *background() const { return m_background; }

    // Moves and sizes the backdrop; 背景框 always fills it.
    void place(const QRect &geometry);

    // To be called after a picture of 背景框 or 屏障框 changed (a new
    // picture, a frame of a moving one): the main window draws the backdrop
    // again. Palette changes are noticed without it.
    void picturesChanged() { emit changed(); }
    QLabel *barrier() const { return m_barrier; }

    // The barrier's place (backdrop coordinates) and visibility. The
    // backdrop is never shown, so its controls get no move, resize, show or
    // hide events: these say that the main window must draw it again.
    void placeBarrier(const QRect &geometry);
    void showBarrier(bool shown);

    // While 背景框 and the barrier hold plain colours and nothing moves on
    // them: draws the part source of the backdrop at target and says true.
    // The main window then keeps no copy of a backdrop that two fills
    // describe (a window-sized picture the first paint would otherwise
    // make and keep).
    bool drawPlain(QPainter &painter, const QRect &source, const QPoint &target) const;

signals:
    // Something the main window draws from the backdrop changed.
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_background;
    QLabel *m_barrier;
    QTimer *m_timer;
};

} // namespace wensi::shell
