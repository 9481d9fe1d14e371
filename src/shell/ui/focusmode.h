#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAction;
class QShortcut;
class QWidget;

namespace wensi::shell {

class MainWindow;

// 专注模式 (写作 menu, F11): the window full screen with only the chapter, in
// a centred column whose width Ctrl+Alt+Left and Right change; toolbar,
// menus, panels and status bar hidden. F9 shows the typing monitor's panel
// beside the column and hides it again. Esc or F11 leaves, and everything
// returns as it was.
class FocusMode : public QObject
{
    Q_OBJECT
public:
    explicit FocusMode(MainWindow &window);

    bool isOn() const { return m_on; }
    void enter();
    void leave();

    int columnWidth() const { return m_columnWidth; }
    void setColumnWidth(int width);
    void toggleMonitor();

    static constexpr int kMinColumn = 360;
    static constexpr int kColumnStep = 40;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Kept
    {
        QPointer<QWidget> widget;
        bool visible;
        QRect geometry;
    };
    void keep(QWidget *widget);
    void placeColumn();
    void placeColumnLater();

    MainWindow &m_window;
    QAction *m_action = nullptr;
    QList<QShortcut *> m_shortcuts;
    QList<Kept> m_kept;
    Qt::WindowStates m_states;
    QRect m_geometry;
    bool m_on = false;
    bool m_monitorShown = false;
    int m_columnWidth = 860;
};

} // namespace wensi::shell
