#pragma once

#include <QByteArray>
#include <QFrame>
#include <QPixmap>

namespace wensi::fields {

// A picture area that keeps the bytes it was given, so that a picture is
// stored again exactly as it was loaded or dropped in, whatever its format,
// and shows it in one of four display modes.
class PictureBox : public QFrame
{
    Q_OBJECT
public:
    // The display modes, in the order a click steps through them.
    enum Mode : int { TopLeft, Stretched, Centred, Tiled };
    static constexpr int kModes = 4;

    explicit PictureBox(QWidget *parent = nullptr);

    // Empty bytes empty the box.
    void setPicture(const QByteArray &bytes);
    const QByteArray &bytes() const { return m_bytes; }
    bool hasPicture() const { return !m_bytes.isEmpty(); }
    const QPixmap &pixmap() const { return m_pixmap; }

    int mode() const { return m_mode; }
    void setMode(int mode);
    // 0, 1, 2, 3 and back to 0.
    void nextMode();

signals:
    void leftClicked();
    void rightClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QByteArray m_bytes;
    QPixmap m_pixmap;
    int m_mode = TopLeft;
};

} // namespace wensi::fields
