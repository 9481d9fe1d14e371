#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>

class QWidget;

namespace wensi::shell {

class Backdrop;

// The transparent key colour (red 255, green 255, blue 254): a region set
// to it shows the backdrop's pictures. The platform gives no colour-keyed
// windows here, so such a region leaves its own background unpainted and
// draws the part of the backdrop that lies under it first.
class KeyColour : public QObject
{
    Q_OBJECT
public:
    static QColor colour() { return QColor(255, 255, 254); }

    KeyColour(Backdrop *backdrop, QWidget *mainWindow, QObject *parent = nullptr);

    // Paints the region in the key colour (transparent) or in an opaque
    // colour. For a scroll area the viewport is the region.
    void setTransparent(QWidget *region, bool transparent, const QColor &opaque);
    bool isTransparent(const QWidget *region) const;

    // Repaints every transparent region after the backdrop changed.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QWidget *surfaceOf(QWidget *region);

    QPointer<Backdrop> m_backdrop;
    QWidget *m_mainWindow;
    QSet<QObject *> m_transparent;
    // The backdrop as last drawn, while it shows pictures; made again after
    // it changed.
    QPixmap m_picture;
};

} // namespace wensi::shell
