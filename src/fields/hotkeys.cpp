/*
 * Stores each key combination spread over four ini sections, one for each modifier and one for the
 * character key, with the hotkey's number as the entry name in all of them. Reading and writing
 * must therefore keep the same section for the same part.
 */
#include "hotkeys.h"

#include "common/ini.h"

namespace wensi::fields {

namespace {

// 快捷键1 .. 快捷键4 in GBK.
Gbk section(int i)
{
    return QByteArrayLiteral("\xBF\xEC\xBD\xDD\xBC\xFC") + QByteArray::number(i);
}

} // namespace

Gbk hotkeyFile()
{
    return QByteArrayLiteral("\\db\\kuaijie.ini");
}

QString HotkeyCombination::displayText() const
{
    QString text;
    if (ctrl)
        text += QStringLiteral("Ctrl+");
    if (shift)
        text += QStringLiteral("Shift+");
    if (alt)
        text += QStringLiteral("Alt+");
    return text + decode(key);
}

HotkeyCombination readHotkey(const QString &file, const Gbk &number)
{
    HotkeyCombination c;
    c.ctrl = ini::read(file, section(1), number) == "Ctrl";
    c.shift = ini::read(file, section(2), number) == "Shift";
    c.alt = ini::read(file, section(3), number) == "Alt";
    c.key = ini::read(file, section(4), number);
    return c;
}

bool writeHotkey(const QString &file, const Gbk &number, const HotkeyCombination &c)
{
    // A modifier that is off is written as empty, so that a word left from an earlier combination
    // does not switch it on again.
    bool ok = ini::write(file, section(1), number, c.ctrl ? Gbk("Ctrl") : Gbk());
    // The write stands before "&& ok" so that it runs even after an earlier one failed; the other
    // way round, the remaining parts would be skipped.
    ok = ini::write(file, section(2), number, c.shift ? Gbk("Shift") : Gbk()) && ok;
    ok = ini::write(file, section(3), number, c.alt ? Gbk("Alt") : Gbk()) && ok;
    return ini::write(file, section(4), number, c.key) && ok;
}

} // namespace wensi::fields
