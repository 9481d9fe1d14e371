#pragma once

// A stand-in for the main window in panel tests: the editor, the named
// frames, the auxiliary and cloud tab pages, and whatever toolbar buttons
// and menus a test adds. Panels fill it exactly as they fill the shell. Like
// the shell it offers the auxiliary panel and the status fields; a test adds
// the services of other subsystems with provide().

#include "common/ui/dialogs.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/statusfields.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QFrame>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace wensi::test {

class TestWorkbench : public Workbench, public AuxiliaryPanel, public StatusFields
{
public:
    TestWorkbench(RunDir runDir, Dialogs &dialogs)
        : m_runDir(std::move(runDir))
        , m_dialogs(&dialogs)
    {
        m_window.resize(1284, 797);
        m_editor = new QTextEdit(&m_window);
        m_editor->setObjectName(QStringLiteral("超级编辑框"));
        m_editor->setAcceptRichText(false);
        m_editor->setGeometry(300, 60, 900, 400);
        addFrame(QStringLiteral("字段插入外形框"), QRect(10, 60, 250, 632));
        for (const char16_t *name : {u"转换外形框", u"排版外形框", u"间距外形框", u"文字大小外形框", u"颜色外形框"})
            addFrame(QString::fromUtf16(name), QRect(578, 50, 231, 47));
        addFrame(QStringLiteral("搜索外形框"), QRect(578, 50, 296, 47));
        QWidget *auxiliary = addFrame(QStringLiteral("第二辅助外形框"), QRect(0, 537, 1284, 180));
        m_auxiliary = new QTabWidget(auxiliary);
        m_auxiliary->setObjectName(QStringLiteral("第二辅助选择夹"));
        m_auxiliary->setGeometry(0, 0, 1284, 180);
        for (const char16_t *name : {u"字段表", u"模板", u"注释", u"备份", u"采集", u"目录", u"替换"})
            m_auxiliary->addTab(new QWidget, QString::fromUtf16(name));
        QWidget *cloud = addFrame(QStringLiteral("列表图片框"), QRect(10, 60, 420, 420));
        m_cloud = new QTabWidget(cloud);
        m_cloud->setObjectName(QStringLiteral("列表选择夹"));
        m_cloud->setGeometry(5, 30, 410, 385);
        for (const char16_t *name : {u"信息", u"字段", u"对换", u"续写", u"模板"})
            m_cloud->addTab(new QWidget, QString::fromUtf16(name));
        // Pages get their size when shown; panels lay out against it.
        for (int i = 0; i < m_auxiliary->count(); ++i)
            m_auxiliary->widget(i)->resize(1280, 150);
        for (int i = 0; i < m_cloud->count(); ++i)
            m_cloud->widget(i)->resize(400, 355);
        provide<AuxiliaryPanel>(this);
        provide<StatusFields>(this);
    }

    QWidget &window() { return m_window; }

    // A control of the window by its objectName; a test that asks for one
    // that is not there stops at once.
    template<typename T>
    T *control(const QString &name) const
    {
        auto *found = m_window.findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    const RunDir &runDir() const override { return m_runDir; }
    Dialogs &dialogs() const override { return *m_dialogs; }
    QWidget *mainWindow() const override { return const_cast<QWidget *>(&m_window); }
    QTextEdit *editor() const override { return m_editor; }
    QWidget *frame(const QString &name) const override { return m_frames.value(name); }
    QWidget *auxiliaryPage(int index) const override { return m_auxiliary->widget(index); }
    QWidget *cloudPage(int index) const override { return m_cloud->widget(index); }
    QAction *toolbarAction(const QString &text) const override { return m_actions.value(text); }
    void setDescription(const QString &text) override { description = text; }
    void addTip(QWidget *, const QString &) override {}
    QMenu *menu(const QString &title) const override { return m_menus.value(title); }

    // The auxiliary panel: its frame, shown on a page of its tab control.
    void showPage(int page) override
    {
        if (shownPage() == page) {
            for (const auto &[context, reopened] : m_reopenWatchers) {
                if (context)
                    reopened(page);
            }
        }
        QWidget *panel = m_frames.value(QStringLiteral("第二辅助外形框"));
        panel->show();
        panel->raise();
        m_auxiliary->setCurrentIndex(page);
    }
    int shownPage() const override
    {
        return m_frames.value(QStringLiteral("第二辅助外形框"))->isHidden() ? -1 : m_auxiliary->currentIndex();
    }
    void watchReopening(QObject *context, std::function<void(int page)> reopened) override
    {
        m_reopenWatchers.emplace_back(context, std::move(reopened));
    }

    void setField(StatusField field, const QString &text) override
    {
        if (field == StatusField::Description)
            description = text;
        else
            m_fields[size_t(field)] = text;
    }
    QString field(StatusField field) const override
    {
        return field == StatusField::Description ? description : m_fields[size_t(field)];
    }

    // The last text written into the status bar's description field.
    QString description;

protected:
    QWidget *addFrame(const QString &name, const QRect &geometry)
    {
        auto *frame = new QFrame(&m_window);
        frame->setObjectName(name);
        frame->setGeometry(geometry);
        m_frames.insert(name, frame);
        return frame;
    }

    QAction *addAction(const QString &text)
    {
        auto *action = new QAction(text, &m_window);
        m_actions.insert(text, action);
        return action;
    }

    QMenu *addMenu(const QString &title)
    {
        auto *menu = new QMenu(title, &m_window);
        menu->setObjectName(title);
        m_menus.insert(title, menu);
        return menu;
    }

    void setDialogs(Dialogs &dialogs) { m_dialogs = &dialogs; }

    RunDir m_runDir;
    Dialogs *m_dialogs;
    QWidget m_window;
    QTextEdit *m_editor = nullptr;
    QTabWidget *m_auxiliary = nullptr;
    QTabWidget *m_cloud = nullptr;
    QHash<QString, QWidget *> m_frames;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    std::array<QString, size_t(StatusField::Description) + 1> m_fields;
    std::vector<std::pair<QPointer<QObject>, std::function<void(int)>>> m_reopenWatchers;
};

} // namespace wensi::test
