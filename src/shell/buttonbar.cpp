/*
 * Holds the fixed table of the editor's picture buttons and derives a button's rectangle and
 * picture path from the bar size. The table is the only state, built on the first call and shared
 * by reference afterwards.
 */
#include "buttonbar.h"

namespace wensi::shell::buttonbar {

const QList<Button> &buttons()
{
    static const QList<Button> table = [] {
        const auto s = [](const char16_t *t) { return QString::fromUtf16(t); };
        return QList<Button>{
            {s(u"文本保存按钮"), s(u"/cun.ico"), s(u"/cun1.ico"), 168, 168, false},
            // The automatic-save button shows its state, not the mouse.
            {s(u"自动保存按钮"), s(u"/zicun1.ico"), s(u"/zicun.ico"), 185, 201, true},
            {s(u"打开文件按钮"), s(u"/dakai.ico"), s(u"/dakai1.ico"), 202, 234, false},
            {s(u"撤销按钮"), s(u"/ce.ico"), s(u"/ce1.ico"), 224, 272, false},
            {s(u"剪切按钮"), s(u"/jianq.ico"), s(u"/jianq1.ico"), 246, 310, false},
            {s(u"复制按钮"), s(u"/fu.ico"), s(u"/fu1.ico"), 263, 343, false},
            {s(u"粘贴按钮"), s(u"/zhang.ico"), s(u"/zhang1.ico"), 280, 376, false},
            {s(u"段落左按钮"), s(u"/zuo.ico"), s(u"/zuo1.ico"), 302, 415, false},
            {s(u"段落中按钮"), s(u"/zhong.ico"), s(u"/zhong1.ico"), 319, 448, false},
            {s(u"段落右按钮"), s(u"/you.ico"), s(u"/you1.ico"), 336, 481, false},
            {s(u"放大面板按钮"), s(u"/quan.ico"), s(u"/quan1.ico"), 359, 519, false},
        };
    }();
    return table;
}

// Neighbouring left edges must differ by at least the button's width: the second button ends at
// 185 + 16 = 201 when small, before the next at 202, and at 201 + 32 = 233 when large, before 234.
QRect geometry(const Button &button, layout::ButtonBarSize size)
{
    if (size == layout::ButtonBarSize::Small)
        return QRect(button.leftSmall, 4, 16, 16);
    return QRect(button.leftLarge, 4, 32, 32);
}

QString picturePath(const QString &runDir, layout::ButtonBarSize size, const QString &file)
{
    // The enum's number becomes part of the folder name, so renumbering ButtonBarSize would change
    // the paths. The file brings its own leading slash.
    return runDir + QStringLiteral("/img/pz/bianji") + QString::number(static_cast<int>(size)) + file;
}

} // namespace wensi::shell::buttonbar
