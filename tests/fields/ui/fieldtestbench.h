#pragma once

// A small stand-in for the main window: the frames and tab pages the field
// panel fills, and the dialog seam of the test.

#include "common/ui/workbench.h"

#include <QFrame>
#include <QHash>
#include <QTabWidget>
#include <QTextEdit>

namespace wensi::test {

class FieldTestBench : public Workbench
{
public:
    FieldTestBench(RunDir runDir, Dialogs &dialogs)
        : m_runDir(std::move(runDir))
        , m_dialogs(dialogs)
    {
        m_window.resize(1284, 797);
        m_editor = new QTextEdit(&m_window);
        m_editor->setObjectName(QStringLiteral("超级编辑框"));
        addFrame(QStringLiteral("字段插入外形框"), QRect(10, 60, 250, 632));
        QWidget *aux = addFrame(QStringLiteral("第二辅助外形框"), QRect(0, 537, 1284, 180));
        m_auxTabs = new QTabWidget(aux);
        m_auxTabs->setObjectName(QStringLiteral("第二辅助选择夹"));
        m_auxTabs->setGeometry(0, 0, 1284, 180);
        for (const char16_t *t : {u"字段表", u"模板", u"注释", u"备份", u"采集", u"目录", u"替换"})
            m_auxTabs->addTab(new QWidget, QString::fromUtf16(t));
        QWidget *cloud = addFrame(QStringLiteral("列表图片框"), QRect(10, 60, 420, 420));
        m_cloudTabs = new QTabWidget(cloud);
        m_cloudTabs->setObjectName(QStringLiteral("列表选择夹"));
        m_cloudTabs->setGeometry(5, 30, 410, 385);
        for (const char16_t *t : {u"信息", u"字段", u"对换", u"续写", u"模板"})
            m_cloudTabs->addTab(new QWidget, QString::fromUtf16(t));
        // Pages get their size when shown; the panel lays out against it.
        m_auxTabs->widget(0)->resize(1280, 150);
        m_cloudTabs->widget(1)->resize(400, 355);
    }

    QWidget &window() { return m_window; }

    const RunDir &runDir() const override { return m_runDir; }
    Dialogs &dialogs() const override { return m_dialogs; }
    QWidget *mainWindow() const override { return const_cast<QWidget *>(&m_window); }
    QTextEdit *editor() const override { return m_editor; }
    QWidget *frame(const QString &name) const override { return m_frames.value(name); }
    QWidget *auxiliaryPage(int i) const override { return m_auxTabs->widget(i); }
    QWidget *cloudPage(int i) const override { return m_cloudTabs->widget(i); }
    QAction *toolbarAction(const QString &) const override { return nullptr; }
    void setDescription(const QString &) override {}
    void addTip(QWidget *, const QString &) override {}

private:
    QWidget *addFrame(const QString &name, const QRect &geometry)
    {
        auto *f = new QFrame(&m_window);
        f->setObjectName(name);
        f->setGeometry(geometry);
        m_frames.insert(name, f);
        return f;
    }

    RunDir m_runDir;
    Dialogs &m_dialogs;
    QWidget m_window;
    QTextEdit *m_editor = nullptr;
    QTabWidget *m_auxTabs = nullptr;
    QTabWidget *m_cloudTabs = nullptr;
    QHash<QString, QWidget *> m_frames;
};

} // namespace wensi::test
