#pragma once

#include "common/gbk.h"
#include "templates/tagpass.h"

#include <QObject>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace wensi {
class Workbench;
}

namespace wensi::fields {

// The quick replacement library: the "替换" page of the auxiliary panel
// (library list, name and text boxes, save, one-key code field, folder, pass
// count), the conversion button "换" with its two progress bars on the field
// panel, and "导入替换" on the cloud panel's field page.
class QuickPanel : public QObject
{
    Q_OBJECT
public:
    QuickPanel(Workbench &workbench, QObject *parent = nullptr);

    // The library list from "\tihuan\" (start-up and after a save).
    void fillList();
    void showLibrary(const Gbk &entry);
    void saveLibrary();
    void createCodeField();
    void convert();
    void takeImportText();

    // Draws a line of the library reference for an insertion: seeds the
    // generator, shows the library in 高速框 and, when it gives no line,
    // the error message. Works through the controls found in the window.
    static Gbk drawAndShow(Workbench &workbench, const Gbk &reference);
    // The pass count of 高速层次组合框: 0 when it is not a number, at most
    // templates::kMaxPasses; a number beyond the bounds is shown as the
    // bound it counts as.
    static int passCount(QWidget *scope);
    // The tag order of fields and quick replacement: 同序 when 同序选框 is
    // selected, otherwise 无序 (乱序 acts as 无序 outside the generator).
    static templates::OrderMode orderMode(const Workbench &workbench);
    // Empties the working list 执行变量列表框 and lists tags in it.
    static void showWorkingList(const Workbench &workbench, const QList<Gbk> &tags);

protected:
    // The progress bars follow the field panel's height.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Workbench &m_workbench;
    QListWidget *m_list = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_passes = nullptr;
    QPushButton *m_convert = nullptr;
    QWidget *m_frame = nullptr;
    QProgressBar *m_lineProgress = nullptr;
    QProgressBar *m_passProgress = nullptr;
};

} // namespace wensi::fields
