/*
 * Holds the help texts of the shell's own controls in one table, built on the first call and
 * shared by reference afterwards.
 */
#include "tips.h"

namespace wensi::shell {

// The first string must equal the control's objectName: 编辑框的外形框, for example, is the name
// layout::frameName gives the editor's frame. A renamed control needs its row changed too.
const QList<QPair<QString, QString>> &tips()
{
    static const QList<QPair<QString, QString>> table = [] {
        const auto s = [](const char16_t *t) { return QString::fromUtf16(t); };
        return QList<QPair<QString, QString>>{
            {s(u"编辑框的外形框"), s(u"编辑区域的边框，双击边框可以激活自由变化大小！")},
            {s(u"超级编辑框"), s(u"编辑区域，写作内容在此！")},
            {s(u"当前文本名标签"), s(u"当前编辑中的文本名称！双击这里可改变工具条大小！")},
            {s(u"文本保存按钮"), s(u"保存当前文本按钮！")},
            {s(u"自动保存按钮"), s(u"激活可以自动保存，但自动保存有风险，建议注意备份！")},
            {s(u"打开文件按钮"), s(u"打开一个新的文本！")},
            {s(u"撤销按钮"), s(u"返回上一个动作！")},
            {s(u"剪切按钮"), s(u"剪切选定区域的文本！")},
            {s(u"复制按钮"), s(u"复制选定区域的文本！")},
            {s(u"粘贴按钮"), s(u"粘贴选定区域的文本！")},
            {s(u"段落左按钮"), s(u"当前行靠左！")},
            {s(u"段落中按钮"), s(u"当前行居中！")},
            {s(u"段落右按钮"), s(u"当前行靠右！")},
            {s(u"放大面板按钮"), s(u"编辑区域最大化！")},
        };
    }();
    return table;
}

} // namespace wensi::shell
