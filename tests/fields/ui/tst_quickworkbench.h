#pragma once

// A main window stand-in for the field panel's widget tests: the shared test
// workbench plus the editor menu, field tree, import box and option buttons
// that the quick replacement and insertion widgets find by name, without the
// whole shell.

#include "fields/treemodel.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "testworkbench.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeView>

namespace wensi::test {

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
        m_editorMenu = addMenu(QStringLiteral("编辑框右键"));

        // The field panel's tree, as the field library builds it.
        m_tree = new QTreeView(ownTree ? m_frames.value(QStringLiteral("字段插入外形框")) : &m_spare);
        m_tree->setObjectName(QStringLiteral("字段树型框"));
        m_tree->setGeometry(6, 60, 238, 500);
        m_tree->setHeaderHidden(true);
        m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_tree->setModel(&m_model);

        // The order buttons of the "模板" page, as the tag options build them.
        QWidget *page = m_auxiliary->widget(1);
        for (const char16_t *name : {u"同序选框", u"乱序选框", u"无序选框"}) {
            auto *b = new QRadioButton(page);
            b->setObjectName(QString::fromUtf16(name));
        }
        page->findChild<QRadioButton *>(QStringLiteral("无序选框"))->setChecked(true);
        auto *working = new QListWidget(page);
        working->setObjectName(QStringLiteral("执行变量列表框"));
        auto *find = new QComboBox(&m_window);
        find->setEditable(true);
        find->setObjectName(QStringLiteral("查找框"));
        auto *findIn = new QLineEdit(&m_window);
        findIn->setObjectName(QStringLiteral("指定查找框"));
    }

    TestRunDir &dir() { return m_dir; }
    ScriptedDialogs &scripted() { return m_scripted; }
    fields::TreeModel &model() { return m_model; }
    QTreeView *tree() { return m_tree; }
    QPlainTextEdit *importBox() { return m_importBox; }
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
    QWidget m_spare;
    QPlainTextEdit *m_importBox = nullptr;
    QMenu *m_editorMenu = nullptr;
    QTreeView *m_tree = nullptr;
};

} // namespace wensi::test
