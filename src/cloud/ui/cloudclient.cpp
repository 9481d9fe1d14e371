#include "cloudclient.h"

#include "cloud/continuation.h"
#include "cloud/protocol.h"
#include "cloud/unpack.h"

#include "assist/scrambler.h"
#include "common/events.h"
#include "common/files.h"
#include "common/listers.h"
#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/importbox.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/seams/statusfields.h"
#include "common/ui/seams/templatepacks.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

namespace wensi::cloud {

namespace {

// The launcher's types in button order, and the account lists' types.
struct PackType
{
    const char *code;
    const char16_t *caption;
    const char16_t *button;
};
constexpr PackType kTypes[] = {
    {"zi", u"字段", u"字段载入按钮"}, {"hu", u"对换", u"对换载入按钮"}, {"xu", u"续写", u"续写载入按钮"},
    {"mo", u"模板", u"模板载入按钮"}, {"fa", u"范例", u"范例载入按钮"},
};
constexpr int kFields = 0, kSwaps = 1, kContinuations = 2, kTemplates = 3, kSamples = 4;
constexpr int kSlots = 20;

// Colours as the launcher gives them (blue, silver, the neutral grey).
const QColor kBlue(0, 0, 255);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kNeutral(0xEC, 0xEC, 0xEC);

const QString kUsageNote = QStringLiteral(
    "#续写包使用须知\n\n#续写包采用云同步数据包，使用时候需要先预载\n\n#如果电脑配置不好或者网络链接不佳，载入周期会较长并有卡顿现象\n\n"
    "#续写包被载入成功后，选择激活即可使用\n\n#使用续写包就如监控一般，输入文字，如果有对应数据就会有调出\n\n"
    "#当有调出内容，请选择适合的点击即可将其插入文本中，如该数据有下一句将会自动展现下一句。\n\n#如果不懂使用续写包，请到官网反复查看对应的演示视频");

template<typename T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QPushButton *button(QWidget *parent, const char16_t *name, const char16_t *text)
{
    return named(new QPushButton(QString::fromUtf16(text), parent), QString::fromUtf16(name));
}

// A row of controls below whatever the page already holds.
// Puts the row of an account list on its page. Another panel may have
// placed its controls on the same page (the field import on "字段", the swap
// table on "对换"): the rows go below the lowest of them.
void addRow(QWidget *page, QWidget *row)
{
    if (!page->layout()) {
        int top = 0;
        for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child != row && !child->isWindow() && !child->isHidden())
                top = qMax(top, child->geometry().bottom() + 1);
        }
        auto *rows = new QVBoxLayout(page);
        rows->setContentsMargins(5, top + 4, 5, 5);
        rows->addStretch();
    }
    if (auto *grid = qobject_cast<QGridLayout *>(page->layout()))
        grid->addWidget(row, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
    else if (auto *box = qobject_cast<QBoxLayout *>(page->layout()))
        box->insertWidget(box->count() > 0 && box->itemAt(box->count() - 1)->spacerItem() ? box->count() - 1 : -1, row);
    else
        row->setParent(page);
}

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace

CloudClient::CloudClient(Workbench &workbench, QObject *parent)
    : CloudClient(workbench, Settings::read(workbench.runDir()), parent)
{
}

CloudClient::CloudClient(Workbench &workbench, Settings settings, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_http(std::make_unique<Http>(std::move(settings)))
{
    buildSignIn();
    buildAccountPanel();
    buildPages();
    buildLauncher();
    buildContinuationPanel();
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

QByteArray CloudClient::get(const Gbk &url)
{
    const Reply reply = m_http->get(url);
    if (reply.outcome == Outcome::TooLarge)
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("服务器发来的内容过大，已放弃下载！"));
    return reply.body;
}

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
    m_signInEntry = {m_accountBox, m_passwordBox, accountLabel, passwordLabel, registration};

    connect(m_signInButton, &QPushButton::clicked, this, &CloudClient::signIn);
    connect(registration, &QLabel::linkActivated, this, [this] {
        m_workbench.dialogs().openUrl(QUrl::fromEncoded(encodeUrl(m_http->settings().registration)));
    });
}

void CloudClient::signIn()
{
    if (!m_signInButton)
        return;
    const Gbk account = encode(m_accountBox->text());
    const Gbk password = encode(m_passwordBox->text());
    m_signInButton->setEnabled(false);
    m_signInProgress->setRange(0, 10);
    m_signInProgress->setValue(1);
    m_signInProgress->setValue(3);
    m_signInText->setText(QStringLiteral("用户登录验证中"));
    const QByteArray digest = get(recordQueryUrl(m_http->settings().baseUrl(), account, "sn"));
    const bool right = passwordMatches(digest, password);
    if (right) {
        m_signInProgress->setValue(4);
        m_signInText->setText(QStringLiteral("密码验证成功"));
    } else {
        m_signInText->setText(QStringLiteral("密码验证失败"));
    }
    m_signInProgress->setValue(10);
    m_signInButton->setEnabled(true);
    if (!right)
        return;

    m_signInButton->hide();
    for (QWidget *w : std::as_const(m_signInEntry))
        w->hide();
    m_signedIn = true;
    m_account = account;
    if (auto *status = m_workbench.service<StatusFields>())
        status->setField(StatusField::User, decode(account));
    refreshAll();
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
    struct Step
    {
        int type;
        int position;
        const char16_t *text;
    };
    static constexpr Step steps[] = {
        {kFields, 3, u"更新已开通字段服务包"},
        {kTemplates, 5, u"更新已开通模板服务包"},
        {kContinuations, 8, u"更新已开通续写服务包"},
        {kSwaps, 10, u"更新已开通对换服务包"},
    };
    for (const Step &step : steps) {
        if (m_signInProgress) {
            m_signInProgress->setValue(step.position);
            m_signInText->setText(QString::fromUtf16(step.text));
        }
        refreshList(step.type);
    }
}

void CloudClient::refreshList(int type)
{
    QByteArray reply = get(accountListUrl(m_http->settings().baseUrl(), m_account, kTypes[type].code));
    if (isErrorReply(reply)) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("该账号无任何开通服务包"));
        reply.clear();
    }
    QListWidget *list = m_lists.at(size_t(type));
    if (!list)
        return;
    list->clear();
    for (const Gbk &name : accountPackNames(reply))
        list->addItem(decode(name));
}

void CloudClient::buildPages()
{
    static constexpr const char16_t *listNames[] = {u"云字段列表框", u"云对换列表框", u"云续写列表框", u"云模板列表框"};
    static constexpr const char16_t *refreshNames[] = {u"刷新已开通字段按钮", u"云续写服务刷新按钮1", u"云续写服务刷新按钮",
                                                       u"云续写服务刷新按钮2"};
    static constexpr const char16_t *refreshTexts[] = {u"刷新已开通字段", u"刷新已开通对换", u"刷新已开通续写",
                                                       u"刷新已开通模板"};
    for (int type = 0; type < 4; ++type) {
        QWidget *page = m_workbench.cloudPage(type + 1);
        if (!page)
            continue;
        auto *row = new QWidget(page);
        auto *grid = new QGridLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        auto *list = named(new QListWidget(row), QString::fromUtf16(listNames[type]));
        list->setMaximumHeight(90);
        m_lists.at(size_t(type)) = list;
        QPushButton *refresh = button(row, refreshNames[type], refreshTexts[type]);
        if (type == kFields) {
            m_fieldPackName = named(new QLineEdit(row), QStringLiteral("云字段名框"));
            QPushButton *import = button(row, u"字段组导入", u"导入");
            grid->addWidget(m_fieldPackName, 0, 0);
            grid->addWidget(import, 0, 1);
            connect(import, &QPushButton::clicked, this, &CloudClient::importFieldPack);
        }
        if (type == kContinuations) {
            m_continuationName = named(new QLineEdit(row), QStringLiteral("续写类型框"));
            m_continuationButton = button(row, u"云续写载入按钮", u"导入");
            m_continuationPacks = named(new QListWidget(row), QStringLiteral("续写类型列表框"));
            m_continuationPacks->setMaximumHeight(90);
            m_activeLabel = named(new QLabel(row), QStringLiteral("续写包当前激活标签"));
            m_progressFrame = named(new QFrame(page), QStringLiteral("进度条外形框"));
            m_progressFrame->setGeometry(10, 150, 380, 30);
            m_syncProgress = named(new QProgressBar(m_progressFrame), QStringLiteral("同步进度条"));
            m_syncProgress->setGeometry(5, 5, 370, 20);
            m_progressFrame->hide();
            grid->addWidget(m_continuationName, 0, 0);
            grid->addWidget(m_continuationButton, 0, 1);
            grid->addWidget(m_continuationPacks, 1, 0, 1, 2);
            grid->addWidget(new QLabel(QStringLiteral("当前激活："), row), 2, 0);
            grid->addWidget(m_activeLabel, 2, 1);
            connect(m_continuationButton, &QPushButton::clicked, this, &CloudClient::downloadContinuation);
            connect(m_continuationPacks, &QListWidget::currentTextChanged, this, [this](const QString &pack) {
                if (pack.isEmpty() || !m_continuationPacks->currentItem() || !m_continuationPacks->currentItem()->isSelected())
                    return;
                if (m_packLabel)
                    m_packLabel->setText(pack);
                m_activeLabel->setText(pack);
            });
            connect(m_continuationPacks, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
                if (m_packLabel)
                    m_packLabel->setText(item->text());
                m_activeLabel->setText(item->text());
            });
        }
        grid->addWidget(list, 3, 0);
        grid->addWidget(refresh, 3, 1, Qt::AlignTop);
        addRow(page, row);

        if (type != kTemplates)
            connect(refresh, &QPushButton::clicked, this, [this, type] { refreshList(type); });
        connect(list, &QListWidget::currentTextChanged, this, [this, type](const QString &name) {
            if (name.isEmpty())
                return;
            if (type == kFields && m_fieldPackName)
                m_fieldPackName->setText(name);
            else if (type == kContinuations && m_continuationName)
                m_continuationName->setText(name);
            else if (type == kSwaps) {
                if (auto *swaps = m_workbench.service<SwapPage>())
                    swaps->setPackName(name);
            }
        });
    }
}

// ---- Launcher ----------------------------------------------------------------

void CloudClient::buildLauncher()
{
    QWidget *page = m_workbench.cloudPage(0);
    if (!page)
        return;
    auto *box = new QVBoxLayout(page);
    box->setSizeConstraint(QLayout::SetNoConstraint);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(1);
    auto *types = new QHBoxLayout;
    for (int t = 0; t < 5; ++t) {
        QPushButton *b = button(page, kTypes[t].button, kTypes[t].caption);
        types->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, t] { showType(t); });
    }
    m_series = named(new QLineEdit(QStringLiteral("1"), page), QStringLiteral("序号类型框"));
    m_series->setMaximumWidth(40);
    types->addWidget(m_series);
    QPushButton *previous = button(page, u"前页按钮", u"前页");
    QPushButton *next = button(page, u"后页按钮", u"后页");
    types->addWidget(previous);
    types->addWidget(next);
    box->addLayout(types);
    connect(previous, &QPushButton::clicked, this, &CloudClient::previousPage);
    connect(next, &QPushButton::clicked, this, &CloudClient::nextPage);

    // Slots 1 to 10 lie in 层框1 to 层框10, 11 to 20 in 层框13 and 层框17 to 层框25.
    auto *slotGrid = new QGridLayout;
    slotGrid->setSpacing(1);
    for (int k = 0; k < kSlots; ++k) {
        const int frameNumber = k < 10 ? k + 1 : (k == 10 ? 13 : k + 6);
        auto *frame = named(new QFrame(page), QStringLiteral("层框%1").arg(frameNumber));
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        m_bars.at(size_t(k)) = named(new QFrame(frame), QStringLiteral("前色框%1").arg(k + 1));
        m_bars.at(size_t(k))->setFixedWidth(6);
        m_descriptions.at(size_t(k)) = named(new QLineEdit(frame), QStringLiteral("说明框%1").arg(k + 1));
        m_descriptions.at(size_t(k))->setReadOnly(true);
        m_slotButtons.at(size_t(k)) = named(new QPushButton(QStringLiteral("启动"), frame), QStringLiteral("启动按钮%1").arg(k + 1));
        row->addWidget(m_bars.at(size_t(k)));
        row->addWidget(m_descriptions.at(size_t(k)), 1);
        row->addWidget(m_slotButtons.at(size_t(k)));
        slotGrid->addWidget(frame, k % 10, k / 10);
        setBackground(m_bars.at(size_t(k)), kNeutral);
        connect(m_slotButtons.at(size_t(k)), &QPushButton::clicked, this, [this, k] { launchSlot(k + 1); });
    }
    box->addLayout(slotGrid, 1);
}

void CloudClient::resetPage()
{
    for (int k = 0; k < kSlots; ++k) {
        m_descriptions.at(size_t(k))->clear();
        setTextColour(m_descriptions.at(size_t(k)), Qt::black);
        m_blue.at(size_t(k)) = false;
        setBackground(m_bars.at(size_t(k)), kNeutral);
        m_slotButtons.at(size_t(k))->setText(QStringLiteral("导入"));
    }
}

void CloudClient::fillPage()
{
    for (int k = 0; k < kSlots; ++k) {
        const qsizetype line = m_offset + k;
        const bool filled = line < m_catalogue.size();
        if (filled)
            m_descriptions.at(size_t(k))->setText(decode(m_catalogue.at(line)));
        if (m_type != kSamples)
            setBackground(m_bars.at(size_t(k)), filled ? kBlue : kSilver);
    }
}

void CloudClient::listLocalTemplates()
{
    m_localTemplates = listers::folders(m_workbench.runDir().path("\\moban\\m\\"));
}

void CloudClient::markLocalTemplates()
{
    for (int k = 0; k < kSlots; ++k) {
        const Gbk description = encode(m_descriptions.at(size_t(k))->text());
        const bool local = !description.isEmpty() && m_localTemplates.contains(description);
        m_blue.at(size_t(k)) = local;
        setTextColour(m_descriptions.at(size_t(k)), local ? kBlue : QColor(Qt::black));
    }
}

void CloudClient::showType(int type)
{
    if (!m_series)
        return;
    resetPage();
    m_type = type;
    m_catalogue = catalogueEntries(get(catalogueUrl(m_http->settings().baseUrl(), kTypes[type].code, encode(m_series->text()))));
    m_offset = 0;
    if (type == kTemplates)
        listLocalTemplates();
    fillPage();
    if (type == kTemplates)
        markLocalTemplates();
}

void CloudClient::nextPage()
{
    if (m_offset + kSlots >= m_catalogue.size()) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("已经到页末"));
        return;
    }
    m_offset += kSlots;
    resetPage();
    fillPage();
    if (m_type == kTemplates)
        markLocalTemplates();
}

void CloudClient::previousPage()
{
    if (m_offset == 0) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("已经到首页"));
        return;
    }
    m_offset -= kSlots;
    resetPage();
    fillPage();
    if (m_type == kTemplates)
        markLocalTemplates();
}

void CloudClient::launchSlot(int slot)
{
    if (slot < 1 || slot > kSlots || m_type < 0)
        return;
    const Gbk description = encode(m_descriptions.at(size_t(slot - 1))->text());
    if (description.isEmpty())
        return;
    const Gbk code = packCode(description);
    auto *tabs = m_workbench.cloudPage(0) ? qobject_cast<QTabWidget *>(m_workbench.cloudPage(0)->parentWidget()->parentWidget())
                                          : nullptr;
    const auto showPage = [&](int index) {
        if (tabs)
            tabs->setCurrentIndex(index);
    };
    switch (m_type) {
    case kFields:
        showPage(1);
        if (m_fieldPackName)
            m_fieldPackName->setText(decode(code));
        importFieldPack();
        break;
    case kSwaps:
        showPage(2);
        if (auto *swaps = m_workbench.service<SwapPage>())
            swaps->fetchPack(decode(code));
        break;
    case kContinuations:
        showPage(3);
        if (m_continuationName)
            m_continuationName->setText(decode(code));
        downloadContinuation();
        break;
    case kTemplates:
        importTemplate(slot);
        break;
    default:
        break;
    }
}

void CloudClient::importTemplate(int slot)
{
    const Gbk description = encode(m_descriptions.at(size_t(slot - 1))->text());
    if (m_blue.at(size_t(slot - 1))) {
        if (auto *packs = m_workbench.service<TemplatePacks>())
            packs->openPack(description);
        if (QWidget *page = m_workbench.cloudPage(4)) {
            if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
                tabs->setCurrentIndex(4);
        }
        return;
    }
    if (!isSingleName(description))
        return;
    const QString folder = m_workbench.runDir().path("\\moban\\m\\" + description + "\\");
    QDir().mkpath(folder);
    const QString archive = folder + QStringLiteral("xu.tmp");
    const QByteArray bytes = get(templatePackUrl(m_http->settings().baseUrl(), packCode(description)));
    if (writeFileAtomically(archive, bytes) && QFileInfo(archive).isFile()) {
        const UnpackResult result = unpackArchive(archive, folder, {}, [this](int done, int total) {
            if (m_syncProgress) {
                m_syncProgress->setRange(0, total);
                m_syncProgress->setValue(done);
            }
            letPendingEventsRun();
        });
        QFile::remove(archive);
        if (result.outcome == UnpackOutcome::TooLarge)
            m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("模板包解压后过大，已放弃！"));
    } else {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("查询无数据记录！"));
    }
    listLocalTemplates();
    markLocalTemplates();
}

// ---- Field and swap packs ------------------------------------------------------

namespace {

// The pack is fetched into the download file and read back from it, as
// every pack of this kind; the server's error page means no such pack.
Gbk fetchScrambled(CloudClient &client, const RunDir &runDir, const QByteArray &body, assist::ScrambleKey key)
{
    Q_UNUSED(client);
    QDir().mkpath(runDir.path("\\tmp\\"));
    const QString file = runDir.path("\\tmp\\linshi.txt");
    writeFileAtomically(file, body);
    const QByteArray stored = readFile(file).value_or(QByteArray());
    if (isErrorReply(stored))
        return encode(QStringLiteral("无查询数据"));
    return assist::decipher(stored, assist::scrambleKey(runDir, key));
}

} // namespace

void CloudClient::importFieldPack()
{
    if (!m_signedIn) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("请先登录账户！"));
        return;
    }
    const Gbk name = m_fieldPackName ? encode(m_fieldPackName->text()) : Gbk();
    const QByteArray body = get(fieldPackUrl(m_http->settings().baseUrl(), name));
    const Gbk text = fetchScrambled(*this, m_workbench.runDir(), body, assist::ScrambleKey::FieldPack);
    if (auto *box = m_workbench.service<ImportBox>())
        box->setText(text);
}

Gbk CloudClient::swapPack(const Gbk &name)
{
    const QByteArray body = get(swapPackUrl(m_http->settings().baseUrl(), name));
    return fetchScrambled(*this, m_workbench.runDir(), body, assist::ScrambleKey::SwapPack);
}

Gbk CloudClient::annotationFor(const Gbk &caption)
{
    return annotationFrom(get(annotationUrl(m_http->settings().baseUrl(), caption)), caption);
}

// ---- Continuation packs ---------------------------------------------------------

void CloudClient::buildContinuationPanel()
{
    QWidget *panel = m_workbench.frame(QStringLiteral("续写外形框"));
    if (!panel)
        return;
    auto *grid = new QGridLayout(panel);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(2, 2, 2, 2);
    m_packLabel = named(new QLabel(panel), QStringLiteral("续写包名标签"));
    QPushButton *undo = button(panel, u"撤回按钮", u"撤");
    QPushButton *close = button(panel, u"续写取消按钮", u"关");
    m_continuationBox = named(new QTextEdit(panel), QStringLiteral("续写框"));
    m_continuationBox->setReadOnly(true);
    m_continuationBox->setPlainText(kUsageNote);
    grid->addWidget(m_packLabel, 0, 0);
    grid->addWidget(undo, 0, 1);
    grid->addWidget(close, 0, 2);
    grid->addWidget(m_continuationBox, 1, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    if (auto *controls = m_workbench.service<PanelControls>()) {
        controls->registerControl(PanelControl::ContinuationBox, m_continuationBox);
        controls->registerControl(PanelControl::ContinuationTitle, m_packLabel);
    }
    m_continuationBox->viewport()->installEventFilter(this);
    if (QTextEdit *editor = m_workbench.editor())
        editor->viewport()->installEventFilter(this);

    connect(undo, &QPushButton::clicked, this, [this] { m_continuationBox->setPlainText(editorops::toEditorText(m_undoText)); });
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_continuationPacks) {
            m_continuationPacks->clearSelection();
            m_continuationPacks->setCurrentItem(nullptr);
        }
        m_packLabel->clear();
    });
}

bool CloudClient::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && m_workbench.editor() && watched == m_workbench.editor()->viewport())
        m_follow = true;
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && m_continuationBox && watched == m_continuationBox->viewport()) {
        // The box moves its caret on the release first.
        const bool handled = QObject::eventFilter(watched, event);
        QMetaObject::invokeMethod(this, &CloudClient::clickContinuationLine, Qt::QueuedConnection);
        return handled;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

Gbk activePack(QListWidget *packs)
{
    if (!packs || !packs->currentItem() || !packs->currentItem()->isSelected())
        return {};
    return encode(packs->currentItem()->text());
}

} // namespace

void CloudClient::followTyping(const Gbk &preceding)
{
    if (!m_continuationBox || !m_follow)
        return;
    QWidget *panel = m_workbench.frame(QStringLiteral("续写外形框"));
    if (!panel || !panel->isVisible())
        return;
    const Gbk pack = activePack(m_continuationPacks);
    if (pack.isEmpty())
        return;
    // The last character: two bytes when it is a double-byte one.
    Gbk last;
    for (qsizetype i = 0; i < preceding.size();) {
        const qsizetype len = unitLength(preceding, i);
        last = preceding.mid(i, len);
        i += len;
    }
    m_continuationBox->setPlainText(editorops::toEditorText(lookUpByCharacter(m_workbench.runDir(), pack, last)));
}

void CloudClient::clickContinuationLine()
{
    if (!m_continuationBox)
        return;
    m_follow = false;
    const QTextBlock block = m_continuationBox->textCursor().block();
    const Gbk text = editorops::fromEditorText(block.text());
    QTextEdit *editor = m_workbench.editor();
    if (text.isEmpty()) {
        if (editor)
            editor->setFocus();
        return;
    }
    const Gbk line = block.next().isValid() ? text + "\r\n" : text;
    if (editor)
        editorops::insertThroughClipboard(editor, "\r\n" + line);
    const Gbk pack = activePack(m_continuationPacks);
    if (!pack.isEmpty()) {
        m_undoText = editorops::fromEditorText(m_continuationBox->toPlainText());
        m_continuationBox->setPlainText(editorops::toEditorText(lookUpNextSentences(m_workbench.runDir(), pack, line)));
    }
}

void CloudClient::setContinuationProgressShown(bool shown)
{
    if (!m_progressFrame)
        return;
    m_progressFrame->setVisible(shown);
    if (shown)
        m_progressFrame->raise();
}

void CloudClient::downloadContinuation()
{
    if (!m_signedIn) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("请先登录账户！"));
        return;
    }
    if (!m_continuationName)
        return;
    const Gbk pack = encode(m_continuationName->text());
    m_continuationButton->setEnabled(false);
    setContinuationProgressShown(true);
    m_syncProgress->setRange(0, 100);
    const DownloadOutcome outcome = cloud::downloadContinuation(*m_http, m_workbench.runDir(), pack, [this](int i, int n) {
        m_syncProgress->setRange(0, n);
        m_syncProgress->setValue(i);
        letPendingEventsRun();
    });
    if (outcome == DownloadOutcome::NoSuchPack)
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("查询无数据记录！"));
    setContinuationProgressShown(false);
    if (outcome == DownloadOutcome::Done)
        m_continuationPacks->addItem(decode(pack));
    m_continuationButton->setEnabled(true);
}

} // namespace wensi::cloud
