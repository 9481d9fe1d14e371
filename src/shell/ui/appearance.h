#pragma once

#include "backgroundwindow.h"

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace wensi::document {
class ColourPicker;
}

namespace wensi::shell {

class MainWindow;

// The looks of the main window that the author changes and that last until
// the program closes: the main window's background by double click, the
// line style of the field panel's frame (外边框设置), the editor's and the
// barrier's background colour, the barrier on or off (屏障选择框), and the
// background configuration window opened by 底纹.
class Appearance : public QObject
{
    Q_OBJECT
public:
    explicit Appearance(MainWindow &window);

    // Line styles of 外边框设置, in the order of its items.
    enum class LineStyle { None, Solid, Dashed, Dotted, DashDot, DashDotDot };
    void setFieldFrameStyle(LineStyle style);

    void toggleBackground();
    void setEditorBackground(const QColor &colour);
    void randomEditorBackground();
    void openBackgroundWindow();

    BackgroundWindow *backgroundWindow() const { return m_backgroundWindow; }

private:
    void buildColourControls(QWidget *frame);
    void wireFrameStyles();

    MainWindow &m_window;
    document::ColourPicker *m_editorColour = nullptr;
    QList<QAction *> m_styleItems;
    QWidget *m_frameLine = nullptr;
    QPointer<BackgroundWindow> m_backgroundWindow;
};

} // namespace wensi::shell
