#pragma once

#include "common/gbk.h"

#include <QObject>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace wensi {
class Workbench;
}

namespace wensi::templates {

// The settings table 设定位置框 of the "模板" page: the settings of the
// current pack, each edited as text (设定表内容框) or chosen from its
// defaults (选择列表框), saved into the list it names.
class SettingsPanel : public QObject
{
    Q_OBJECT
public:
    SettingsPanel(Workbench &workbench, QWidget *page, QObject *parent = nullptr);

    // Fills 设定框 with the settings of pack and places the controls.
    void fill(const Gbk &pack);

private:
    void choose();
    void saveText(const Gbk &text, bool choice);
    void restoreDefaults();
    void pickDefault(const QListWidgetItem *item);
    void endEdit(bool choice);

    Workbench &m_workbench;
    Gbk m_pack;
    // The setting chosen last; kept when another pack is opened.
    Gbk m_target;
    Gbk m_section;
    Gbk m_defaults;
    QGroupBox *m_box = nullptr;
    QListWidget *m_settings = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_restore = nullptr;
    QLineEdit *m_chosen = nullptr;
    QListWidget *m_choices = nullptr;
    QPushButton *m_saveChoice = nullptr;
};

} // namespace wensi::templates
