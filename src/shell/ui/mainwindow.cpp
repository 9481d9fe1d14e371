#include "mainwindow.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>

namespace wensi::shell {

namespace {

const char16_t *const kAuxiliaryTabs[] = {u"字段表", u"模板", u"注释", u"备份", u"采集", u"目录", u"替换"};
const char16_t *const kCloudTabs[] = {u"信息", u"字段", u"对换", u"续写", u"模板"};

} // namespace

MainWindow::MainWindow(RunDir runDir, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent)
    , m_runDir(std::move(runDir))
    , m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("澄川文思宝_专业版"));
    setGeometry(50, 50, 1284, 797);
    createRegions();
}

QWidget *MainWindow::addFrame(const QString &objectName, const QRect &geometry, bool visible)
{
    auto *frame = new QFrame(m_surface);
    frame->setObjectName(objectName);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(geometry);
    frame->setVisible(visible);
    m_frames.insert(objectName, frame);
    return frame;
}

void MainWindow::createRegions()
{
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("主窗口背景"));
    setCentralWidget(m_surface);

    QWidget *editorFrame = addFrame(QStringLiteral("编辑框的外形框"), QRect(20, 60, 1229, 632), true);
    m_editor = new QTextEdit(editorFrame);
    m_editor->setObjectName(QStringLiteral("超级编辑框"));
    m_editor->setAcceptRichText(false);
    m_editor->setGeometry(6, 40, 1217, 586);

    for (const char16_t *name : {u"字段插入外形框", u"目录外形框", u"监控外形框", u"续写外形框"})
        addFrame(QString::fromUtf16(name), QRect(10, 60, 250, 632), false);
    for (const char16_t *name : {u"转换外形框", u"排版外形框", u"间距外形框", u"文字大小外形框", u"颜色外形框"})
        addFrame(QString::fromUtf16(name), QRect(578, 50, 231, 47), false);
    addFrame(QStringLiteral("搜索外形框"), QRect(578, 50, 296, 47), false);
    addFrame(QStringLiteral("快捷设定框"), QRect(810, 50, 200, 200), false);
    addFrame(QStringLiteral("登录图片框"), QRect(850, 50, 200, 126), false);
    addFrame(QStringLiteral("用户管理框"), QRect(850, 50, 200, 240), false);
    addFrame(QStringLiteral("任务图片框"), QRect(890, 50, 136, 48), false);
    addFrame(QStringLiteral("放大画框"), QRect(300, 100, 400, 400), false);

    QWidget *cloudFrame = addFrame(QStringLiteral("列表图片框"), QRect(10, 60, 420, 420), false);
    m_cloudTabs = new QTabWidget(cloudFrame);
    m_cloudTabs->setObjectName(QStringLiteral("列表选择夹"));
    m_cloudTabs->setGeometry(5, 30, 410, 385);
    for (const char16_t *name : kCloudTabs)
        m_cloudTabs->addTab(new QWidget, QString::fromUtf16(name));

    QWidget *auxiliary = addFrame(QStringLiteral("第二辅助外形框"), QRect(0, 797 - 260, 1284, 180), false);
    m_auxiliaryTabs = new QTabWidget(auxiliary);
    m_auxiliaryTabs->setObjectName(QStringLiteral("第二辅助选择夹"));
    m_auxiliaryTabs->setGeometry(0, 0, 1284, 180);
    for (const char16_t *name : kAuxiliaryTabs)
        m_auxiliaryTabs->addTab(new QWidget, QString::fromUtf16(name));

    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("说明字段"));
    m_description->setMinimumWidth(400);
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("码字_状态条"));
    bar->addWidget(m_description);
    setStatusBar(bar);
}

QWidget *MainWindow::frame(const QString &objectName) const
{
    return m_frames.value(objectName);
}

QWidget *MainWindow::auxiliaryPage(int index) const
{
    return m_auxiliaryTabs->widget(index);
}

QWidget *MainWindow::cloudPage(int index) const
{
    return m_cloudTabs->widget(index);
}

QAction *MainWindow::toolbarAction(const QString &) const
{
    return nullptr;
}

void MainWindow::setDescription(const QString &text)
{
    m_description->setText(text);
}

void MainWindow::addTip(QWidget *control, const QString &tip)
{
    m_tips.insert(control, tip);
    control->setMouseTracking(true);
    control->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        const auto tip = m_tips.constFind(watched);
        if (tip != m_tips.constEnd())
            setDescription(*tip);
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace wensi::shell
