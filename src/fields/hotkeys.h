#pragma once

#include "common/gbk.h"

#include <QString>

// The field hotkeys: twenty numbered combinations of Ctrl, Shift and Alt
// with one character key, kept in "\db\kuaijie.ini". Number k inserts the
// caption of the field tree's item k - 1, whatever group is loaded.
namespace wensi::fields {

inline constexpr int kHotkeyCount = 20;

// "\db\kuaijie.ini".
Gbk hotkeyFile();

struct HotkeyCombination
{
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    Gbk key; // the character key as chosen ("A"); its first byte is the key code

    bool hasModifier() const { return ctrl || shift || alt; }
    // The key code: the first byte of key, 0 when key is empty.
    int keyCode() const { return key.isEmpty() ? 0 : int(quint8(key.at(0))); }
    // "Ctrl+Shift+A": the ticked modifiers in this order, then the key.
    QString displayText() const;

    friend bool operator==(const HotkeyCombination &, const HotkeyCombination &) = default;
};

// The combination of number (its decimal text, "1" to "20") from the four
// sections "快捷键1" to "快捷键4": a modifier counts only when its value is
// exactly "Ctrl", "Shift" or "Alt".
HotkeyCombination readHotkey(const QString &file, const Gbk &number);

// Writes the combination under number: "Ctrl" or empty, "Shift" or empty,
// "Alt" or empty, and the key.
bool writeHotkey(const QString &file, const Gbk &number, const HotkeyCombination &combination);

} // namespace wensi::fields
