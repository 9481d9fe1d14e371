#pragma once

#include "common/gbk.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;

namespace wensi {
class Workbench;
}

namespace wensi::desk {

// The window 发布前检查: the findings of the check on the chapter in the
// editor, one a line; a click selects the finding in the editor, 全部修正
// mends the mechanical ones as one undoable step. The indent and the
// paragraph limit are set here and kept in the check's settings file.
// Escape closes it, as it does a dialog.
class CheckWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CheckWindow(Workbench &workbench);

    // Checks the chapter as it is now and lists the findings.
    void runCheck();
    void fixAll();
    void selectFinding(QListWidgetItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void saveSettings();

    Workbench &m_workbench;
    QLabel *m_summary;
    QListWidget *m_list;
    QPushButton *m_recheck;
    QPushButton *m_fix;
    QSpinBox *m_indentCount;
    QComboBox *m_indentKind;
    QSpinBox *m_limit;
    // The text the listed findings were found in: their places are byte
    // offsets into it.
    Gbk m_checked;
};

} // namespace wensi::desk
