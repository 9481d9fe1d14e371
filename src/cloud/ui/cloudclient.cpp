#include "cloudclient.h"

#include "clientparts.h"

#include "common/ui/dialogs.h"
#include "common/ui/seams/firstshown.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace wensi::cloud {

using namespace clientparts;

CloudClient::CloudClient(Workbench &workbench, QObject *parent)
    : CloudClient(workbench, Settings::read(workbench.runDir()), parent)
{
}

CloudClient::CloudClient(Workbench &workbench, Settings settings, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_settings(std::move(settings))
{
    // The controls of the four panels are built when the first of them
    // shows (or at once, see WhenNeeded): until then nobody signed in and no
    // pack is chosen, so the services need none of them.
    QList<QWidget *> panels;
    for (const char16_t *name : {u"登录图片框", u"用户管理框", u"列表图片框", u"续写外形框"})
        panels.append(workbench.frame(QString::fromUtf16(name)));
    m_controls = new WhenNeeded(panels, this, [this] {
        buildSignIn();
        buildAccountPanel();
        buildPages();
        buildLauncher();
        buildContinuationPanel();
    });
    workbench.provide<CloudAccount>(this);
    workbench.provide<CloudLibrary>(this);
    workbench.provide<ContinuationFollower>(this);

    // The menu 用户, where the shell has one: "注册登录" and the account panel
    // item after it.
    if (QMenu *menu = workbench.menu(QStringLiteral("用户"))) {
        const QList<QAction *> actions = menu->actions();
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (actions.at(i)->text() != QStringLiteral("注册登录"))
                continue;
            connect(actions.at(i), &QAction::triggered, this, [this] {
                if (m_signedIn) {
                    m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("已经登录！"));
                } else if (QWidget *panel = m_workbench.frame(QStringLiteral("登录图片框"))) {
                    panel->show();
                    panel->raise();
                }
            });
            if (i + 1 < actions.size()) {
                connect(actions.at(i + 1), &QAction::triggered, this, [this] {
                    if (!m_signedIn) {
                        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("请先登录用户账户！"));
                    } else if (QWidget *panel = m_workbench.frame(QStringLiteral("用户管理框"))) {
                        panel->show();
                        panel->raise();
                    }
                });
            }
        }
    }
}

CloudClient::~CloudClient() = default;

Http &CloudClient::http()
{
    if (!m_http)
        m_http = std::make_unique<Http>(m_settings);
    return *m_http;
}

QByteArray CloudClient::get(const Gbk &url)
{
    const Reply reply = http().get(url);
    // Only an oversized reply is reported here. The outcome is not passed on, so callers have just
    // the body to judge by.
    if (reply.outcome == Outcome::TooLarge)
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("服务器发来的内容过大，已放弃下载！"));
    return reply.body;
}

} // namespace wensi::cloud
