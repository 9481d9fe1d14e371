// The about panel (版权) and the maker's web site (官网).
#include "mainwindow.h"

#include "common/ui/dialogs.h"
#include "shell/housekeeping.h"

#include <QTextBrowser>

namespace wensi::shell {

namespace {

QString aboutText()
{
    return QStringLiteral(
        "<h2>澄川文思宝_专业版</h2>"
        "<p>一款为网络连载小说作者准备的写作助手：大编辑框写章节，四周的面板让码字更快。</p>"
        "<ul>"
        "<li>字段树：常用片段双击即可插入，也可用全局快捷键插入，并可经标签语言随机取词。</li>"
        "<li>监控与续写：根据光标前的文字，从你的词库、素材和续写包中给出候选。</li>"
        "<li>模板生成、对换表、快速替换、一键排版、查找替换与自动备份。</li>"
        "<li>作品目录：管理小说与章节文件。</li>"
        "</ul>"
        "<p>所有资料都以 GBK 文本保存在程序所在文件夹下面；云端资料库为可选功能。</p>"
        "<p>本程序按原样提供，不附带任何明示或暗示的担保。请经常备份你的作品。</p>"
        "<p>版权所有 © 澄川文思宝开发组</p>");
}

} // namespace

// The page is built on the first showing and found again by its object name later; the panel owns
// it as its parent.
void MainWindow::showAbout(bool shown)
{
    QWidget *panel = frame(QStringLiteral("版权说明框"));
    if (!shown) {
        panel->hide();
        return;
    }
    auto *page = panel->findChild<QTextBrowser *>(QStringLiteral("版权说明页"));
    if (!page) {
        page = new QTextBrowser(panel);
        page->setObjectName(QStringLiteral("版权说明页"));
        // Keeps the browser from following a link by itself and replacing the text.
        page->setOpenLinks(false);
        page->setHtml(aboutText());
    }
    const int w = width();
    const int h = height();
    // 460 and 240 are half the panel's size, which centres it: a window 1200 wide gives a left of
    // 140. This is worked out at each showing, not on a resize.
    panel->setGeometry(w / 2 - 460, h / 2 - 240, 920, 480);
    page->setGeometry(7, 7, panel->width() - 14, panel->height() - 14);
    panel->raise();
    panel->show();
}

// A missing, malformed or non-web address opens nothing and puts a message in the description
// field.
void MainWindow::openSite()
{
    if (const std::optional<QUrl> url = siteAddress(m_runDir))
        m_dialogs.openUrl(*url);
    else
        setDescription(QStringLiteral("配置.ini 中没有有效的官网地址！"));
}

} // namespace wensi::shell
