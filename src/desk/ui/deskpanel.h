#pragma once

#include <QObject>
#include <QPointer>

namespace wensi {
class Workbench;
}

namespace wensi::desk {

class CheckWindow;

// The author's desk in the menu 写作: the submenu 繁简转换 and 发布前检查,
// which opens the check window and checks the chapter.
class DeskPanel : public QObject
{
    Q_OBJECT
public:
    // profileFolder: where the conversion profiles are looked for; empty
    // for OpenCC's own data folder.
    explicit DeskPanel(Workbench &workbench, QObject *parent = nullptr, const QString &profileFolder = {});

    void openCheck();
    // The check window once it was opened, nullptr before.
    CheckWindow *checkWindow() const;

private:
    Workbench &m_workbench;
    QPointer<CheckWindow> m_checkWindow;
};

} // namespace wensi::desk
