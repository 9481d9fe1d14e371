/*
 * Builds the sign-in panel and the account panel of CloudClient, checks a sign-in and fills the
 * lists of packs opened for the account. A click leads to signIn(), which fetches the account's
 * record, compares the password with it and, on a match, stores the account and calls
 * refreshAll(). That runs refreshList() for four pack types; the refresh button of the account
 * panel starts the same run later. The methods share m_account, which has to be set before a
 * refresh, and the progress bar and text of the sign-in panel.
 */
#include "cloudclient.h"

#include "clientparts.h"

#include "common/ui/seams/firstshown.h"

#include "cloud/protocol.h"

#include "common/ui/dialogs.h"
#include "common/ui/seams/statusfields.h"
#include "common/ui/workbench.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

namespace wensi::cloud {

using namespace clientparts;

// ---- Sign-in ---------------------------------------------------------------

void CloudClient::buildSignIn()
{
    QWidget *panel = m_workbench.frame(QStringLiteral("登录图片框"));
    if (!panel)
        return;
    auto *grid = new QGridLayout(panel);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    auto *accountLabel = named(new QLabel(QStringLiteral("用户名："), panel), QStringLiteral("登录标签1"));
    m_accountBox = named(new QLineEdit(panel), QStringLiteral("账号编辑框"));
    auto *passwordLabel = named(new QLabel(QStringLiteral("密  码："), panel), QStringLiteral("登录标签2"));
    m_passwordBox = named(new QLineEdit(panel), QStringLiteral("密码编辑框"));
    m_passwordBox->setEchoMode(QLineEdit::Password);
    m_signInButton = button(panel, u"登录按钮", u"账号登录");
    m_signInProgress = named(new QProgressBar(panel), QStringLiteral("登录进度条"));
    // Ten steps serve both phases: signIn() sets 1, 3, 4 and 10, then refreshAll() goes back to 3
    // and climbs through 5 and 8 to 10.
    m_signInProgress->setRange(0, 10);
    m_signInProgress->setValue(0);
    m_signInProgress->setTextVisible(false);
    m_signInText = named(new QLabel(QStringLiteral("登录信息"), panel), QStringLiteral("登录标签3"));
    auto *registration = named(new QLabel(QStringLiteral("<a href=\"#\">注册</a>"), panel), QStringLiteral("注册链接框"));
    grid->addWidget(accountLabel, 0, 0);
    grid->addWidget(m_accountBox, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(m_passwordBox, 1, 1);
    grid->addWidget(m_signInButton, 2, 0);
    grid->addWidget(registration, 2, 1);
    grid->addWidget(m_signInProgress, 3, 0, 1, 2);
    grid->addWidget(m_signInText, 4, 0, 1, 2);
    // What signIn() hides after a match. The progress bar and text stay out of this list because
    // refreshAll() still reports through them.
    m_signInEntry = {m_accountBox, m_passwordBox, accountLabel, passwordLabel, registration};

    connect(m_signInButton, &QPushButton::clicked, this, &CloudClient::signIn);
    // The "#" target only makes the label clickable; the address is read from the settings at the
    // click.
    connect(registration, &QLabel::linkActivated, this, [this] {
        m_workbench.dialogs().openUrl(QUrl::fromEncoded(encodeUrl(m_settings.registration)));
    });
}

void CloudClient::signIn()
{
    m_controls->ensure();
    // Without its frame buildSignIn() creates no widgets, so there are no boxes to read.
    if (!m_signInButton)
        return;
    const Gbk account = encode(m_accountBox->text());
    const Gbk password = encode(m_passwordBox->text());
    m_signInButton->setEnabled(false);
    m_signInProgress->setRange(0, 10);
    m_signInProgress->setValue(1);
    m_signInProgress->setValue(3);
    m_signInText->setText(QStringLiteral("用户登录验证中"));
    const QByteArray digest = get(recordQueryUrl(m_settings.baseUrl(), account, "sn"));
    const bool right = passwordMatches(digest, password);
    if (right) {
        m_signInProgress->setValue(4);
        m_signInText->setText(QStringLiteral("密码验证成功"));
    } else {
        m_signInText->setText(QStringLiteral("密码验证失败"));
    }
    m_signInProgress->setValue(10);
    // Enabled again after either outcome, so that a failed sign-in can be repeated.
    m_signInButton->setEnabled(true);
    if (!right)
        return;

    m_signInButton->hide();
    for (QWidget *w : std::as_const(m_signInEntry))
        w->hide();
    m_signedIn = true;
    // Must precede refreshAll(), whose requests are built from m_account.
    m_account = account;
    if (auto *status = m_workbench.service<StatusFields>())
        status->setField(StatusField::User, decode(account));
    refreshAll();
    // Hidden last, since the refresh above shows its steps in this panel.
    if (QWidget *panel = m_workbench.frame(QStringLiteral("登录图片框")))
        panel->hide();
}

// ---- Account lists -----------------------------------------------------------

void CloudClient::buildAccountPanel()
{
    QWidget *panel = m_workbench.frame(QStringLiteral("用户管理框"));
    if (!panel)
        return;
    auto *box = new QVBoxLayout(panel);
    box->setSizeConstraint(QLayout::SetNoConstraint);
    QPushButton *refresh = button(panel, u"刷新服务按钮", u"刷新服务包");
    box->addWidget(refresh);
    box->addWidget(new QLabel(QStringLiteral("刷新会卡顿片刻"), panel));
    box->addStretch();
    connect(refresh, &QPushButton::clicked, this, &CloudClient::refreshAll);
}

void CloudClient::refreshAll()
{
    m_controls->ensure();
    struct Step
    {
        int type;
        int position;
        const char16_t *text;
    };
    // The first member selects the list, the second is the bar position shown before that list is
    // fetched.
    static constexpr Step steps[] = {
        {kFields, 3, u"更新已开通字段服务包"},
        {kTemplates, 5, u"更新已开通模板服务包"},
        {kContinuations, 8, u"更新已开通续写服务包"},
        {kSwaps, 10, u"更新已开通对换服务包"},
    };
    for (const Step &step : steps) {
        // The lists are refreshed even when there is no sign-in panel to show progress in.
        if (m_signInProgress) {
            m_signInProgress->setValue(step.position);
            m_signInText->setText(QString::fromUtf16(step.text));
        }
        refreshList(step.type);
    }
}

void CloudClient::refreshList(int type)
{
    m_controls->ensure();
    QByteArray reply = get(accountListUrl(m_settings.baseUrl(), m_account, kTypes[type].code));
    // An error reply counts as "no packs": clearing it empties the list below instead of leaving
    // old names. The message comes once per type, so one refreshAll() can show it four times.
    if (isErrorReply(reply)) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("该账号无任何开通服务包"));
        reply.clear();
    }
    QListWidget *list = m_lists.at(size_t(type));
    if (!list)
        return;
    // Emptied first, so that a repeated refresh replaces the names rather than adding them twice.
    list->clear();
    for (const Gbk &name : accountPackNames(reply))
        list->addItem(decode(name));
}

} // namespace wensi::cloud
