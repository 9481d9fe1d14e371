#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace wensi::shell {

// A button drawn as a picture: the normal picture, and the second one while
// the mouse is over it (or, for a toggle, while it is pressed in).
class PictureButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PictureButton(QWidget *parent = nullptr);

    // A missing file leaves the button without that picture.
    void setPictures(const QString &normalFile, const QString &secondFile);
    // Which picture is drawn now: 0 normal, 1 the second.
    int shownPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_second;
    bool m_hovered = false;
};

} // namespace wensi::shell
