/*
 * Moves field captions between the field tree and a plain text box on a page of the cloud panel.
 * The export button replaces the box's text with the captions of the tree's model; the import
 * button sends the box's lines, the chosen mode and the tree's current item to importLines. The
 * object also registers itself with the workbench under two interfaces, so other code can read,
 * fill and import the box.
 */
#include "fieldimport.h"

#include "fieldtree.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/workbench.h"
#include "fields/fieldexchange.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace wensi::fields {

FieldImport::FieldImport(Workbench &workbench, FieldTree &tree, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_tree(tree)
{
    QWidget *page = workbench.cloudPage(1);
    if (!page) {
        page = new QWidget(&tree); // no cloud panel: the box still exists, unseen
        page->hide();
    }
    m_box = new QPlainTextEdit(page);
    m_box->setObjectName(QStringLiteral("导入用编辑框"));
    // The lower part of the page holds the cloud library's list of field packs.
    m_box->setGeometry(5, 5, 300, 215);
    auto *exportButton = new QPushButton(QStringLiteral("导出字段"), page);
    exportButton->setObjectName(QStringLiteral("导出字段按钮"));
    exportButton->setGeometry(310, 5, 85, 26);
    auto *importButton = new QPushButton(QStringLiteral("导入字段"), page);
    importButton->setObjectName(QStringLiteral("导入字段按钮"));
    importButton->setGeometry(310, 36, 85, 26);
    m_flat = new QRadioButton(QStringLiteral("导入为排列内容"), page);
    m_flat->setObjectName(QStringLiteral("单选组框"));
    m_flat->setGeometry(5, 224, 150, 22);
    // Radio buttons with the same parent exclude each other, so checking one at the start means a
    // mode is set before the user's first import.
    m_flat->setChecked(true);
    m_children = new QRadioButton(QStringLiteral("导入为当前组子内容"), page);
    m_children->setObjectName(QStringLiteral("单选子框"));
    m_children->setGeometry(160, 224, 170, 22);
    connect(exportButton, &QPushButton::clicked, this, &FieldImport::exportFields);
    connect(importButton, &QPushButton::clicked, this, &FieldImport::importFields);
    // Registered last, when the box and both mode buttons exist, because the services' methods use
    // them without a null check.
    workbench.provide<ImportBox>(this);
    workbench.provide<FieldCaptionExport>(this);
}

Gbk FieldImport::text() const
{
    return editorops::fromEditorText(m_box->toPlainText());
}

void FieldImport::setText(const Gbk &text)
{
    m_box->setPlainText(editorops::toEditorText(text));
}

void FieldImport::exportFields()
{
    // The fields:: prefix is needed: inside the class the plain name would find the member
    // exportCaptions, which calls this method.
    m_box->setPlainText(decode(fields::exportCaptions(*m_tree.treeModel())));
}

void FieldImport::importFields()
{
    // The box shows line ends as "\n"; the lines travel with "\r\n".
    QString text = m_box->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    const ImportMode mode = m_flat->isChecked() ? ImportMode::Flat
                            : m_children->isChecked() ? ImportMode::Children
                                                      : ImportMode::None;
    importLines(*m_tree.treeModel(), encode(text), mode, m_tree.currentItem());
    m_workbench.dialogs().information(QStringLiteral("信息："), QStringLiteral("导入结束！"));
}

} // namespace wensi::fields
