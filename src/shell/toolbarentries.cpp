#include "toolbarentries.h"

namespace wensi::shell {

namespace {

QList<ToolbarEntry> makeEntries()
{
    using K = ToolbarEntry;
    const auto s = [](const char16_t *text) { return QString::fromUtf16(text); };
    // The about panel is centred on the window by the shell, so it has no
    // fixed place here; nor do the four side panels, which follow the layout.
    QList<ToolbarEntry> entries = {
        {s(u"服务"), s(u"云服务包|云字段|云对换|云模板|云续写"), K::TwoState, -1, s(u"列表图片框"), QRect()},
        {s(u"字段"), s(u"打开字段面板"), K::TwoState, -1, s(u"字段插入外形框"), QRect()},
        {s(u"目录"), s(u"打开目录面板"), K::TwoState, -1, s(u"目录外形框"), QRect()},
        {s(u"监控"), s(u"打开监控面板"), K::TwoState, -1, s(u"监控外形框"), QRect()},
        {s(u"续写"), s(u"打开续写面板"), K::TwoState, -1, s(u"续写外形框"), QRect()},
        {QString(), QString(), K::Separator, -1, QString(), QRect()},
        {s(u"界面"), s(u"选择界面模式"), K::DropDown, -1, QString(), QRect()},
        {s(u"透明"), s(u"选择透明"), K::DropDown, -1, QString(), QRect()},
        {QString(), QString(), K::Separator, -1, QString(), QRect()},
        {s(u"新建"), s(u"新建文本"), K::Push, -1, QString(), QRect()},
        {s(u"打开"), s(u"打开文本"), K::Push, -1, QString(), QRect()},
        {s(u"保存"), s(u"保存文本"), K::Push, -1, QString(), QRect()},
        {s(u"另存"), s(u"另存文本"), K::Push, -1, QString(), QRect()},
        {s(u"激活"), s(u"自动备份"), K::TwoState, -1, QString(), QRect()},
        {s(u"打印"), s(u"打印文本"), K::Push, -1, QString(), QRect()},
        {QString(), QString(), K::Separator, -1, QString(), QRect()},
        {s(u"字体"), s(u"字体配置"), K::Push, -1, QString(), QRect()},
        {QString(), QString(), K::Separator, -1, QString(), QRect()},
        {s(u"转换"), s(u"文本内转换"), K::TwoState, -1, s(u"转换外形框"), QRect(578, 50, 231, 47)},
        {s(u"排版"), s(u"自动排版与一键排版"), K::TwoState, -1, s(u"排版外形框"), QRect(578, 50, 231, 47)},
        {s(u"搜索"), s(u"搜索替换"), K::TwoState, -1, s(u"搜索外形框"), QRect(578, 50, 296, 47)},
        {s(u"间距"), s(u"调节间距"), K::TwoState, -1, s(u"间距外形框"), QRect(578, 50, 231, 47)},
        {s(u"缩放"), s(u"缩放文本"), K::TwoState, -1, s(u"文字大小外形框"), QRect(578, 50, 231, 47)},
        {s(u"颜色"), s(u"更换颜色"), K::TwoState, -1, s(u"颜色外形框"), QRect(578, 50, 231, 47)},
        {QString(), QString(), K::Separator, -1, QString(), QRect()},
        {s(u"快捷"), s(u"设定快捷键面板"), K::TwoState, -1, s(u"快捷设定框"), QRect(810, 50, 200, 200)},
        // Which panel 用户 shows depends on the sign-in; the shell decides.
        {s(u"用户"), s(u"登录与用户管理"), K::TwoState, -1, QString(), QRect()},
        {s(u"任务"), s(u"任务设定"), K::TwoState, -1, s(u"任务图片框"), QRect(890, 50, 136, 48)},
        {s(u"底纹"), s(u"底纹配置"), K::Push, -1, QString(), QRect()},
        {s(u"版权"), s(u"版权说明"), K::TwoState, -1, s(u"版权说明框"), QRect()},
        {s(u"官网"), s(u"官网链接"), K::Push, -1, QString(), QRect()},
    };
    // Every button takes the next picture of the strip, except that picture
    // 23 is skipped before the last three.
    int icon = 0;
    for (ToolbarEntry &entry : entries) {
        if (entry.kind == K::Separator)
            continue;
        if (entry.text == s(u"底纹"))
            icon = 24;
        entry.icon = icon++;
    }
    return entries;
}

} // namespace

const QList<ToolbarEntry> &toolbarEntries()
{
    static const QList<ToolbarEntry> entries = makeEntries();
    return entries;
}

} // namespace wensi::shell
