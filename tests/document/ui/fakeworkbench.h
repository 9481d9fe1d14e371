#pragma once

// The main window stand-in of the editor tools' tests: the shared test
// workbench with the toolbar buttons and the search box menu the tools
// connect to.

#include "scripteddialogs.h"
#include "testrundir.h"
#include "testworkbench.h"

#include <QTextEdit>

namespace wensi::test {

class FakeWorkbench final : public TestWorkbench
{
public:
    FakeWorkbench(RunDir runDir, Dialogs &dialogs)
        : TestWorkbench(std::move(runDir), dialogs)
    {
        m_editor->setGeometry(20, 100, 800, 400);
        for (const char16_t *text : {u"激活", u"字体", u"转换", u"排版", u"搜索", u"间距", u"缩放", u"颜色"})
            addAction(QString::fromUtf16(text));
        QAction *backups = toolbarAction(QStringLiteral("激活"));
        backups->setCheckable(true);
        backups->setChecked(true);
        addMenu(QStringLiteral("查找框右键"))->addAction(QStringLiteral("粘贴内容"));
    }
};

// What each editor-tool test starts from, made in this order and taken
// apart in reverse: a run directory of its own, the scripted dialogs and the
// workbench. A test puts its files, makes its panels, then shows the window.
struct DocumentFixture
{
    TestRunDir dir;
    ScriptedDialogs dialogs;
    FakeWorkbench bench{dir.runDir(), dialogs};

    // The window shown and active, with the keyboard in the editor.
    void show()
    {
        bench.mainWindow()->show();
        bench.mainWindow()->activateWindow();
        bench.editor()->setFocus();
    }
};

} // namespace wensi::test
