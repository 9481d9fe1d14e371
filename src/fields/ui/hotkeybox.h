#pragma once

#include "fields/hotkeys.h"

#include <QObject>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

namespace wensi {
class Workbench;
}

namespace wensi::fields {

class SystemHotkeys;
class TreeModel;

// The hotkey settings box 快捷设定框 and the twenty field hotkeys: number k
// inserts the caption of the field tree's item k - 1 through the clipboard,
// unexpanded, without moving the keyboard focus.
class HotkeyBox : public QObject
{
    Q_OBJECT
public:
    HotkeyBox(Workbench &workbench, TreeModel &fields, std::unique_ptr<SystemHotkeys> hotkeys,
              QObject *parent = nullptr);
    ~HotkeyBox() override;

    // Start-up: the letters "A" to "Z" into 快捷组合框, then numbers 1 to 20
    // registered from "\db\kuaijie.ini".
    void registerAll();
    // The button "确定".
    void setHotkey();
    // A registered combination was pressed.
    void hotkeyPressed(int id);

    // The identifier registered for number k (1 to 20), 0 for none.
    int slot(int number) const { return m_slots.at(size_t(number - 1)); }

private:
    void build(QWidget *frame);
    QString settingsFile() const;
    int registerCombination(const HotkeyCombination &combination);

    Workbench &m_workbench;
    TreeModel &m_fields;
    std::unique_ptr<SystemHotkeys> m_hotkeys;
    std::array<int, kHotkeyCount> m_slots{};
    bool m_registered = false;
    QListWidget *m_numbers = nullptr;
    QCheckBox *m_ctrl = nullptr;
    QCheckBox *m_shift = nullptr;
    QCheckBox *m_alt = nullptr;
    QComboBox *m_key = nullptr;
    QCheckBox *m_save = nullptr;
    QLabel *m_feedback = nullptr;
};

} // namespace wensi::fields
