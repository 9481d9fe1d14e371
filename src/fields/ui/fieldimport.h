#pragma once

#include "common/ui/seams/fieldcaptionexport.h"
#include "common/ui/seams/importbox.h"

#include <QObject>

class QPlainTextEdit;
class QRadioButton;

namespace wensi {
class Workbench;
}

namespace wensi::fields {

class FieldTree;

// The page "字段" of the cloud panel: the import box 导入用编辑框 with the
// export and import buttons and the two import modes. Fields travel as one
// caption per line. Offers the box to the other subsystems as the ImportBox,
// and its export as the FieldCaptionExport.
class FieldImport : public QObject, public ImportBox, public FieldCaptionExport
{
    Q_OBJECT
public:
    FieldImport(Workbench &workbench, FieldTree &tree, QObject *parent = nullptr);

    QPlainTextEdit *importBox() const { return m_box; }

    // Replaces the box's text with the captions of the tree, in pre-order.
    void exportFields();
    void exportCaptions() override { exportFields(); }
    // Adds one field per line of the box, as the mode buttons say.
    void importFields() override;

    Gbk text() const override;
    void setText(const Gbk &text) override;

private:
    Workbench &m_workbench;
    FieldTree &m_tree;
    QPlainTextEdit *m_box = nullptr;
    QRadioButton *m_flat = nullptr;
    QRadioButton *m_children = nullptr;
};

} // namespace wensi::fields
