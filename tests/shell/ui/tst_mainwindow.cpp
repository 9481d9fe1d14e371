#include "shell/ui/mainwindow.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QTest>

using namespace wensi;

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startsWithTitleAndGeometry();
};

void TestMainWindow::startsWithTitleAndGeometry()
{
    test::TestRunDir dir(test::TestRunDir::BundledData);
    test::ScriptedDialogs dialogs;
    shell::MainWindow window(dir.runDir(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("澄川文思宝_专业版"));
    QCOMPARE(window.size(), QSize(1284, 797));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
