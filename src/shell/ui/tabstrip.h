#pragma once

#include <QPixmap>
#include <QTabBar>

namespace wensi::shell {

// The bottom tab strip. It lies over the editor's last lines, so every key
// typed there repaints it: once it is repainted unchanged, it keeps its own
// drawing as a picture and draws that again until anything happens to it
// but a repaint (a hover, a click, a new palette, font or size, a tab
// added, moved or renamed, another tab chosen).
class TabStrip : public QTabBar
{
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void tabLayoutChange() override;

private:
    void changed();
    void takePicture();

    QPixmap m_picture; // none until the strip is repainted unchanged, and after a change
    bool m_pictureDue = false;
    int m_plainPaints = 0; // since the last change
    bool m_drawing = false;
};

} // namespace wensi::shell
