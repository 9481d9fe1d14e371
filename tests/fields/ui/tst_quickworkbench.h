#pragma once

// A main window stand-in for the field panel's widget tests: the frames,
// tab pages, editor and field tree that the quick replacement and insertion
// widgets find by name, without the whole shell.

#include "common/ui/workbench.h"
#include "fields/treemodel.h"
#include "scripteddialogs.h"
#include "testrundir.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

namespace wensi::test {

class QuickWorkbench : public Workbench
{
public:
    // ownTree: a plain tree view stands in for the field panel's tree.
    explicit QuickWorkbench(TestRunDir::Content content = TestRunDir::Empty, bool ownTree = true)
        : m_dir(content)
        , m_runDir(m_dir.runDir())
    {
        m_window.setObjectName(QStringLiteral("主窗口"));
        m_window.resize(1284, 797);
        m_editor = new QTextEdit(&m_window);
        m_editor->setObjectName(QStringLiteral("超级编辑框"));
        m_editor->setAcceptRichText(false);
        m_editor->setGeometry(300, 60, 900, 400);
        addFrame(QStringLiteral("字段插入外形框"), QRect(10, 60, 250, 632));
        QWidget *auxiliary = addFrame(QStringLiteral("第二辅助外形框"), QRect(0, 540, 1284, 180));
        m_auxiliary = new QTabWidget(auxiliary);
        m_auxiliary->setObjectName(QStringLiteral("第二辅助选择夹"));
        m_auxiliary->setGeometry(0, 0, 1284, 180);
        for (const char16_t *name : {u"字段表", u"模板", u"注释", u"备份", u"采集", u"目录", u"替换"})
            m_auxiliary->addTab(new QWidget, QString::fromUtf16(name));
        QWidget *cloud = addFrame(QStringLiteral("列表图片框"), QRect(10, 60, 420, 420));
        m_cloud = new QTabWidget(cloud);
        m_cloud->setObjectName(QStringLiteral("列表选择夹"));
        for (const char16_t *name : {u"信息", u"字段", u"对换", u"续写", u"模板"})
            m_cloud->addTab(new QWidget, QString::fromUtf16(name));
        m_importBox = new QPlainTextEdit(m_cloud->widget(1));
        m_importBox->setObjectName(QStringLiteral("导入用编辑框"));
        m_editorMenu = new QMenu(&m_window);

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

    const RunDir &runDir() const override { return m_runDir; }
    Dialogs &dialogs() const override { return m_dialogs; }
    QWidget *mainWindow() const override { return const_cast<QWidget *>(&m_window); }
    QTextEdit *editor() const override { return m_editor; }
    QWidget *frame(const QString &name) const override { return m_frames.value(name); }
    QWidget *auxiliaryPage(int index) const override { return m_auxiliary->widget(index); }
    QWidget *cloudPage(int index) const override { return m_cloud->widget(index); }
    QAction *toolbarAction(const QString &) const override { return nullptr; }
    void setDescription(const QString &) override {}
    void addTip(QWidget *, const QString &) override {}
    QMenu *menu(const QString &title) const override
    {
        return title == QStringLiteral("编辑框右键") ? m_editorMenu : nullptr;
    }

    TestRunDir &dir() { return m_dir; }
    ScriptedDialogs &scripted() { return m_dialogs; }
    fields::TreeModel &model() { return m_model; }
    QTreeView *tree() { return m_tree; }
    QWidget &window() { return m_window; }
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
    QWidget *addFrame(const QString &name, const QRect &geometry)
    {
        auto *f = new QWidget(&m_window);
        f->setObjectName(name);
        f->setGeometry(geometry);
        m_frames.insert(name, f);
        return f;
    }

    TestRunDir m_dir;
    RunDir m_runDir;
    mutable ScriptedDialogs m_dialogs;
    fields::TreeModel m_model; // outlives the view that shows it
    QWidget m_window;
    QWidget m_spare;
    QTextEdit *m_editor = nullptr;
    QTabWidget *m_auxiliary = nullptr;
    QTabWidget *m_cloud = nullptr;
    QPlainTextEdit *m_importBox = nullptr;
    QMenu *m_editorMenu = nullptr;
    QTreeView *m_tree = nullptr;
    QHash<QString, QWidget *> m_frames;
};

} // namespace wensi::test
