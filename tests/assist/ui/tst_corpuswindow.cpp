// The collection page inside the real main window, on the bundled data.

#include "shell/ui/mainwindow.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QListView>
#include <QTextEdit>

using namespace wensi;

// Runs the collection page of the real main window on the bundled data: one test types into the
// editor and checks which lines are found, the other resizes the window and checks that the
// controls stay apart. Both build their own run directory, scripted dialogs and window, so nothing
// carries over between them. Both bring up auxiliary page 4 and reach the controls by object name.
class TestCorpusWindow : public QObject
{
    Q_OBJECT
private slots:
    void bundledCategoryFollowsTheTyping();
    void notesKeepClearOfTheBoxesAtAnyWidth();
};

void TestCorpusWindow::bundledCategoryFollowsTheTyping()
{
    test::TestRunDir dir(test::TestRunDir::BundledData);
    test::ScriptedDialogs dialogs;
    shell::MainWindow window(dir.runDir(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *categories = window.findChild<QListWidget *>(QStringLiteral("采集目录列表框"));
    auto *results = window.findChild<QListView *>(QStringLiteral("监控采集框"));
    QVERIFY(categories && results);
    QCOMPARE(categories->currentItem()->text(), QStringLiteral("写景"));

    window.showAuxiliary(4);
    // The click is aimed at the drawn rectangle of item 0, so the page has to be showing first.
    QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, categories->visualItemRect(categories->item(0)).center());
    window.findChild<QComboBox *>(QStringLiteral("取字框"))->setCurrentText(QStringLiteral("2"));
    for (const QChar c : QStringLiteral("天空"))
        QTest::sendKeyEvent(QTest::Click, window.editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("采集内容标签"))->text(), QStringLiteral("天空"));
    // The minimum of three rows keeps the loop below from passing on an empty list.
    QVERIFY(results->model()->rowCount() >= 3);
    for (int row = 0; row < results->model()->rowCount(); ++row) {
        const QString line = results->model()->index(row, 0).data().toString();
        QVERIFY2(line.contains(QStringLiteral("天空")), qPrintable(line));
    }
}

void TestCorpusWindow::notesKeepClearOfTheBoxesAtAnyWidth()
{
    test::TestRunDir dir(test::TestRunDir::BundledData);
    test::ScriptedDialogs dialogs;
    shell::MainWindow window(dir.runDir(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showAuxiliary(4);
    auto *notes = window.findChild<QLabel *>(QStringLiteral("采集内容标签1"));
    auto *results = window.findChild<QListView *>(QStringLiteral("监控采集框"));
    auto *preview = window.findChild<QTextEdit *>(QStringLiteral("监控采集预览框"));
    QVERIFY(notes && results && preview);
    for (const int width : {1200, 1600}) {
        window.resize(width, window.height());
        // QRect::right() is left + width - 1, so four pixels stay free: in a parent 1000 wide the
        // label ends at pixel 995 and 996 to 999 are empty. The comparison is retried because the
        // layout may settle only after the resize.
        QTRY_COMPARE(notes->geometry().right(), notes->parentWidget()->width() - 5);
        QVERIFY(!notes->geometry().intersects(results->geometry()));
        QVERIFY(!notes->geometry().intersects(preview->geometry()));
        QVERIFY(!results->geometry().intersects(preview->geometry()));
    }
}

QTEST_MAIN(TestCorpusWindow)
#include "tst_corpuswindow.moc"
