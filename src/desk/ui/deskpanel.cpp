#include "deskpanel.h"

#include "checkwindow.h"
#include "conversionactions.h"

#include "common/ui/workbench.h"

#include <QAction>
#include <QMenu>

namespace wensi::desk {

DeskPanel::DeskPanel(Workbench &workbench, QObject *parent, const QString &profileFolder)
    : QObject(parent)
    , m_workbench(workbench)
{
    QMenu *writing = workbench.menu(QStringLiteral("写作"));
    if (!writing)
        return;
    QMenu *conversion = writing->addMenu(QStringLiteral("繁简转换"));
    conversion->setObjectName(QStringLiteral("繁简转换"));
    new ConversionActions(workbench, conversion, profileFolder, this);
    QAction *check = writing->addAction(QStringLiteral("发布前检查"));
    check->setObjectName(QStringLiteral("发布前检查"));
    connect(check, &QAction::triggered, this, &DeskPanel::openCheck);
}

CheckWindow *DeskPanel::checkWindow() const
{
    return m_checkWindow;
}

void DeskPanel::openCheck()
{
    // The window is made when first asked for; it belongs to the main
    // window and goes with it.
    if (!m_checkWindow)
        m_checkWindow = new CheckWindow(m_workbench);
    m_checkWindow->show();
    m_checkWindow->raise();
    // The keys go to the window that just opened: arrows walk the list,
    // Escape closes it.
    m_checkWindow->activateWindow();
    m_checkWindow->runCheck();
}

} // namespace wensi::desk
