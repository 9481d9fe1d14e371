// The main toolbar 上边工具条 of the main window.
#include "mainwindow.h"

#include "panelarranger.h"

#include "common/ui/seams/cloudaccount.h"
#include "shell/toolbarentries.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace wensi::shell {

// Makes one action for each entry that is not a separator and files it in m_toolbarActions under
// the entry's text. That key must stay the table's text and not the action's own, because the 激活
// button changes its caption while the program runs.
void MainWindow::createToolbar()
{
    m_toolbar = new QToolBar(m_surface);
    m_toolbar->setObjectName(QStringLiteral("上边工具条"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setAutoFillBackground(true);
    m_toolbar->setPalette(QPalette(QColor(236, 236, 236)));

    for (const ToolbarEntry &entry : toolbarEntries()) {
        if (entry.kind == ToolbarEntry::Separator) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction *action = m_toolbar->addAction(entry.text);
        action->setObjectName(entry.text);
        action->setToolTip(entry.tooltip);
        action->setCheckable(entry.kind == ToolbarEntry::TwoState);
        m_toolbarActions.insert(entry.text, action);
        if (entry.kind == ToolbarEntry::TwoState) {
            const QString text = entry.text;
            // The lambda holds its own copy of the text, so it hands over the table's name even
            // while the button reads 备份. toggled also fires when code changes the checked state,
            // so unchecking the action from elsewhere hides the panel as a click does.
            connect(action, &QAction::toggled, this, [this, text](bool pressed) { toggleToolbarPanel(text, pressed); });
        }
    }
    // Connected after the loop, because the action is made there.
    connect(toolbarAction(QStringLiteral("官网")), &QAction::triggered, this, &MainWindow::openSite);
}

// Shows or hides what belongs to a two-state button. The side panels go to m_arranger, 激活 and 版权
// are dealt with and return early, and the rest end as a frame with a fixed place that the common
// code at the end shows or hides.
void MainWindow::toggleToolbarPanel(const QString &text, bool pressed)
{
    using layout::Panel;
    static const QHash<QString, Panel> sidePanels = {
        {QStringLiteral("字段"), Panel::Fields},
        {QStringLiteral("目录"), Panel::Works},
        {QStringLiteral("监控"), Panel::Monitor},
        {QStringLiteral("续写"), Panel::Continuation},
    };
    const auto side = sidePanels.constFind(text);
    if (side != sidePanels.constEnd()) {
        m_arranger->pressPanel(*side, pressed);
        return;
    }
    if (text == QStringLiteral("激活")) {
        // The caption says which state automatic backups are in; the backup
        // panel ticks its own box 自动备份激活框 with the button.
        toolbarAction(text)->setText(pressed ? QStringLiteral("激活") : QStringLiteral("备份"));
        return;
    }
    if (text == QStringLiteral("版权")) {
        showAbout(pressed);
        return;
    }
    QWidget *panel = nullptr;
    QRect geometry;
    if (text == QStringLiteral("用户")) {
        // The panel that was shown is the one to hide, whatever the
        // sign-in did meanwhile.
        if (!pressed) {
            frame(QStringLiteral("用户管理框"))->hide();
            frame(QStringLiteral("登录图片框"))->hide();
            return;
        }
        const auto *account = service<CloudAccount>();
        // Without an account service the user counts as signed out and gets 登录图片框.
        const bool signedIn = account && account->signedIn();
        panel = frame(signedIn ? QStringLiteral("用户管理框") : QStringLiteral("登录图片框"));
        geometry = signedIn ? QRect(850, 50, 200, 240) : QRect(850, 50, 200, 126);
    } else if (text == QStringLiteral("服务")) {
        panel = frame(QStringLiteral("列表图片框"));
        // Keeps the size the frame has, so only its position is set.
        geometry = QRect(QPoint(10, 60), panel->size());
    } else {
        for (const ToolbarEntry &entry : toolbarEntries()) {
            if (entry.text == text) {
                panel = frame(entry.panel);
                geometry = entry.panelGeometry;
            }
        }
    }
    // Still null when the text matched no entry or no frame came back for it.
    if (!panel)
        return;
    if (!pressed) {
        panel->hide();
        return;
    }
    panel->setGeometry(geometry);
    panel->raise();
    panel->show();
    // Its check box 快捷保存选择框 belongs to the hotkeys, which enable it
    // with the panel.
    if (text == QStringLiteral("快捷"))
        panel->setEnabled(true);
}

} // namespace wensi::shell
