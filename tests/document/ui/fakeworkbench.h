#pragma once

// A stand-in for the main window with what the editor tools use: the
// editor, the named frames, the auxiliary and cloud pages and the toolbar
// buttons they connect to.

#include "common/ui/dialogs.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <memory>

namespace wensi::test {

class FakeWorkbench final : public Workbench
{
public:
    FakeWorkbench(RunDir runDir, Dialogs &dialogs)
        : m_runDir(std::move(runDir))
        , m_dialogs(dialogs)
        , m_window(std::make_unique<QWidget>())
    {
        m_window->resize(1284, 797);
        m_editor = new QTextEdit(m_window.get());
        m_editor->setObjectName(QStringLiteral("超级编辑框"));
        m_editor->setAcceptRichText(false);
        m_editor->setGeometry(20, 100, 800, 400);
        for (const char16_t *name : {u"转换外形框", u"排版外形框", u"间距外形框", u"文字大小外形框", u"颜色外形框"})
            addFrame(QString::fromUtf16(name), QRect(578, 50, 231, 47));
        addFrame(QStringLiteral("搜索外形框"), QRect(578, 50, 296, 47));
        m_auxiliary = new QTabWidget(m_window.get());
        m_auxiliary->setGeometry(0, 520, 1284, 180);
        for (int i = 0; i < 7; ++i)
            m_auxiliary->addTab(new QWidget, QString::number(i));
        m_cloud = new QTabWidget(m_window.get());
        m_cloud->setGeometry(850, 100, 420, 420);
        for (int i = 0; i < 5; ++i)
            m_cloud->addTab(new QWidget, QString::number(i));
        for (const char16_t *text : {u"激活", u"字体", u"转换", u"排版", u"搜索", u"间距", u"缩放", u"颜色"}) {
            auto *action = new QAction(QString::fromUtf16(text), m_window.get());
            m_actions.insert(action->text(), action);
        }
        m_actions.value(QStringLiteral("激活"))->setCheckable(true);
        m_actions.value(QStringLiteral("激活"))->setChecked(true);
        auto *findMenu = new QMenu(QStringLiteral("查找框右键"), m_window.get());
        findMenu->setObjectName(findMenu->title());
        findMenu->addAction(QStringLiteral("粘贴内容"));
        m_menus.insert(findMenu->title(), findMenu);
    }

    const RunDir &runDir() const override { return m_runDir; }
    Dialogs &dialogs() const override { return m_dialogs; }
    QWidget *mainWindow() const override { return m_window.get(); }
    QTextEdit *editor() const override { return m_editor; }
    QWidget *frame(const QString &name) const override { return m_frames.value(name); }
    QWidget *auxiliaryPage(int index) const override { return m_auxiliary->widget(index); }
    QWidget *cloudPage(int index) const override { return m_cloud->widget(index); }
    QAction *toolbarAction(const QString &text) const override { return m_actions.value(text); }
    void setDescription(const QString &text) override { description = text; }
    void addTip(QWidget *, const QString &) override {}
    QMenu *menu(const QString &title) const override { return m_menus.value(title); }

    QString description;

private:
    void addFrame(const QString &name, const QRect &geometry)
    {
        auto *frame = new QWidget(m_window.get());
        frame->setObjectName(name);
        frame->setGeometry(geometry);
        m_frames.insert(name, frame);
    }

    RunDir m_runDir;
    Dialogs &m_dialogs;
    std::unique_ptr<QWidget> m_window;
    QTextEdit *m_editor = nullptr;
    QTabWidget *m_auxiliary = nullptr;
    QTabWidget *m_cloud = nullptr;
    QHash<QString, QWidget *> m_frames;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
};

} // namespace wensi::test
