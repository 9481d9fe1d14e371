#pragma once

// A main window stand-in for the field panel's widget tests: the shared test
// workbench plus the editor menu, the field tree and the import box of the
// field library, the real tag options of the template page, and search
// boxes that keep what they are given, without the whole shell.

#include "common/ui/editorops.h"
#include "common/ui/seams/importbox.h"
#include "common/ui/seams/searchboxes.h"
#include "fields/treemodel.h"
#include "scripteddialogs.h"
#include "templates/ui/tagoptions.h"
#include "testrundir.h"
#include "testworkbench.h"

#include <QPlainTextEdit>
#include <QTreeView>

namespace wensi::test {

// The search boxes of the editor tools: the text they were last given.
struct KeptSearchBoxes : SearchBoxes
{
    Gbk searchText() const override { return text; }
    void setSearchText(const Gbk &t) override { text = t; }
    Gbk text;
};

// The field library's import box on a plain text box; an import only counts.
struct PlainImportBox : ImportBox
{
    Gbk text() const override { return editorops::fromEditorText(box->toPlainText()); }
    void setText(const Gbk &t) override { box->setPlainText(editorops::toEditorText(t)); }
    void importFields() override { ++imports; }
    QPlainTextEdit *box = nullptr;
    int imports = 0;
};

// What the workbench hands out and shows, made before it and gone after it.
struct QuickWorkbenchState
{
    explicit QuickWorkbenchState(TestRunDir::Content content)
        : m_dir(content)
    {
    }
    TestRunDir m_dir;
    ScriptedDialogs m_scripted;
    fields::TreeModel m_model; // outlives the view that shows it
};

class QuickWorkbench : private QuickWorkbenchState, public TestWorkbench
{
public:
    // ownTree: a plain tree view stands in for the field panel's tree.
    explicit QuickWorkbench(TestRunDir::Content content = TestRunDir::Empty, bool ownTree = true)
        : QuickWorkbenchState(content)
        , TestWorkbench(m_dir.runDir(), m_scripted)
    {
        m_window.setObjectName(QStringLiteral("主窗口"));
        m_importBox = new QPlainTextEdit(m_cloud->widget(1));
        m_importBox->setObjectName(QStringLiteral("导入用编辑框"));
        m_import.box = m_importBox;
        provide<ImportBox>(&m_import);
        provide<SearchBoxes>(&m_searchBoxes);
        m_editorMenu = addMenu(QStringLiteral("编辑框右键"));

        // The field panel's tree, as the field library builds it.
        m_tree = new QTreeView(ownTree ? m_frames.value(QStringLiteral("字段插入外形框")) : &m_spare);
        m_tree->setObjectName(QStringLiteral("字段树型框"));
        m_tree->setGeometry(6, 60, 238, 500);
        m_tree->setHeaderHidden(true);
        m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_tree->setModel(&m_model);

        // The order buttons and the working list of the "模板" page.
        new templates::TagOptions(*this, &m_window);
    }

    TestRunDir &dir() { return m_dir; }
    ScriptedDialogs &scripted() { return m_scripted; }
    fields::TreeModel &model() { return m_model; }
    QTreeView *tree() { return m_tree; }
    QPlainTextEdit *importBox() { return m_importBox; }
    int imports() const { return m_import.imports; }
    // What selecting a field put into the search boxes.
    Gbk searchText() const { return m_searchBoxes.text; }
    QMenu *editorMenu() { return m_editorMenu; }

    void setFields(const QList<Gbk> &captions)
    {
        QList<fields::TreeRecord> records;
        for (const Gbk &c : captions) {
            fields::TreeRecord r;
            r.caption = c;
            records.append(r);
        }
        m_model.setRecords(records);
    }

private:
    KeptSearchBoxes m_searchBoxes;
    PlainImportBox m_import;
    QWidget m_spare;
    QPlainTextEdit *m_importBox = nullptr;
    QMenu *m_editorMenu = nullptr;
    QTreeView *m_tree = nullptr;
};

} // namespace wensi::test
