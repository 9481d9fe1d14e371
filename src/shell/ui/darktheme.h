#pragma once

#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>

class QAction;
class QWidget;

namespace wensi::shell {

class MainWindow;

// 深色主题 (写作 menu): the editor, panels, lists, menus and dialogs in dark
// colours, the chapter's text light on a dark page; switched off, every
// control has its colours back. The transparent key colour stays as it is,
// so the backdrop still shows where the author made a control transparent.
class DarkTheme : public QObject
{
    Q_OBJECT
public:
    explicit DarkTheme(MainWindow &window);

    bool isOn() const { return m_on; }
    void setOn(bool on);

    // The colour a colour of the light theme takes in the dark one: a
    // background (light) one darkened, a text (dark) one lightened.
    static QColor darkBackground(const QColor &light);
    static QColor lightText(const QColor &dark);
    static QPalette darkPalette();

private:
    void darken(QWidget *widget);

    MainWindow &m_window;
    QAction *m_action = nullptr;
    bool m_on = false;
    QPalette m_application;
    QList<std::pair<QPointer<QWidget>, QPalette>> m_saved;
};

} // namespace wensi::shell
