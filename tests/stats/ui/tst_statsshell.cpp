// The daily figures as the main window's start-up wires them: the menu 写作,
// today's progress at the right end of 码字_状态条, typing in 超级编辑框
// counted, and the figures written when the window goes.
#include "scripteddialogs.h"
#include "shell/ui/mainwindow.h"
#include "stats/diary.h"
#include "testrundir.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace wensi;

class TstStatsShell : public QObject
{
    Q_OBJECT

private slots:
    void startUpWiresTheDailyFigures();
};

void TstStatsShell::startUpWiresTheDailyFigures()
{
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    auto window = std::make_unique<shell::MainWindow>(dir.runDir(), dialogs);
    window->show();

    QStringList items;
    for (QAction *action : window->menu(u"写作"_qs)->actions())
        items.append(action->text());
    QVERIFY(items.contains(u"日更统计…"_qs));
    QVERIFY(items.contains(u"日更目标…"_qs));

    auto *statusBar = window->findChild<QStatusBar *>(u"码字_状态条"_qs);
    auto *progress = window->findChild<QLabel *>(u"日更进度标签"_qs);
    QVERIFY(statusBar && progress);
    QVERIFY(statusBar->isAncestorOf(progress));
    QVERIFY(progress->isVisible());

    QTextEdit *editor = window->editor();
    editor->setFocus();
    for (const QChar c : u"天下无双"_qs)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTRY_COMPARE(progress->text(), u"今日 4/3000 字"_qs);

    editor->document()->setModified(false);
    window.reset();
    const stats::Diary written(dir.path("\\db\\rigeng.db"));
    QCOMPARE(written.dayTotal(QDate::currentDate()).added, 4);
}

QTEST_MAIN(TstStatsShell)
#include "tst_statsshell.moc"
