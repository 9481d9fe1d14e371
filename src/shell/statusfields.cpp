/*
 * Supplies the status bar's field table, the help text for a clicked pair and the on/off switch of
 * the character count. The table alternates label and value, and pairOf depends on that order, so
 * fields must be added two at a time.
 */
#include "statusfields.h"

namespace wensi::shell::statusfields {

const QList<Field> &fields()
{
    static const QList<Field> table = [] {
        const auto s = [](const char16_t *t) { return QString::fromUtf16(t); };
        return QList<Field>{
            {s(u"用户栏名"), 50, s(u"【用户】"), true},     {s(u"用户字段"), 60, s(u"点击登录"), false},
            {s(u"行数栏名"), 50, s(u"【行数】"), true},     {s(u"行数字段"), 30, QString(), false},
            {s(u"当前行栏名"), 60, s(u"【当前行】"), true}, {s(u"当前行字段"), 30, QString(), false},
            {s(u"字数栏名"), 50, s(u"【字数】"), true},     {s(u"字数字段"), 50, s(u"关闭"), false},
            {s(u"任务栏名"), 50, s(u"【任务】"), true},     {s(u"任务字段"), 50, QString(), false},
            {s(u"监控栏名"), 50, s(u"【监控】"), true},     {s(u"监控字段"), 70, QString(), false},
            {s(u"说明栏名"), 50, s(u"【说明】"), true},     {s(u"说明字段"), 400, QString(), false},
        };
    }();
    return table;
}

// Pairs 3 and 6 reach the default, as does a number out of range.
QString clickText(int pair)
{
    switch (pair) {
    case 0: return QStringLiteral("已经登录的用户名，若没有代表还没登录！");
    case 1: return QStringLiteral("文本总行数！");
    case 2: return QStringLiteral("当前文本行数！");
    case 4: return QStringLiteral("写作任务，可在上边导航处设定！");
    case 5: return QStringLiteral("当前监控内容！");
    default: return QString();
    }
}

// Anything but 关闭 counts as on: "1200" turns into 关闭, and the next click empties the field.
QString toggledCount(const QString &current)
{
    return current == QStringLiteral("关闭") ? QString() : QStringLiteral("关闭");
}

} // namespace wensi::shell::statusfields
