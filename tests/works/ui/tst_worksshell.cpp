// The works directory, the hotkey box and the background window as the
// main window's start-up wires them.
#include "fields/treemodel.h"
#include "fields/ui/fieldtree.h"
#include "scripteddialogs.h"
#include "shell/ui/mainwindow.h"
#include "testrundir.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

using namespace wensi;

class TstWorksShell : public QObject
{
    Q_OBJECT

private slots:
    void startUpWiresTheWorksAndHotkeys();
};

void TstWorksShell::startUpWiresTheWorksAndHotkeys()
{
    test::TestRunDir dir(test::TestRunDir::BundledData);
    dir.put(QByteArray("\\db\\mulu\\") + encode(u"长夜"_qs) + ".txt", gbkPath(dir.root() + u"/books"_qs));
    dir.put("\\books\\1.txt", "a");
    test::ScriptedDialogs dialogs;
    shell::MainWindow window(dir.runDir(), dialogs);
    window.show();

    // Step 12 filled the works list; step 19 gave the chapter tree its icons.
    auto *works = window.findChild<QListWidget *>(u"目录列表框"_qs);
    QVERIFY(works);
    QCOMPARE(works->count(), 1);
    auto *tree = window.findChild<fields::FieldTree *>(u"目录树型框"_qs);
    QVERIFY(tree);
    QVERIFY(!window.worksIcons().isEmpty());
    QCOMPARE(tree->icons().size(), window.worksIcons().size());
    QVERIFY(tree->parentWidget() == window.frame(u"目录外形框"_qs));

    // Step 15: the letters are in the hotkey box, which 快捷 shows.
    window.toolbarAction(u"快捷"_qs)->trigger();
    QWidget *box = window.frame(u"快捷设定框"_qs);
    QVERIFY(box->isVisible());
    QVERIFY(box->findChild<QListWidget *>(u"快捷列表框"_qs));
    QCOMPARE(box->findChild<QComboBox *>(u"快捷组合框"_qs)->count(), 26);

    // 底纹 opens the background window, once.
    window.toolbarAction(u"底纹"_qs)->trigger();
    window.toolbarAction(u"底纹"_qs)->trigger();
    const QList<QWidget *> opened = window.findChildren<QWidget *>(u"背景配置窗口"_qs);
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first()->isVisible());
    QCOMPARE(opened.first()->windowTitle(), u"背景以及透明配置"_qs);

    // The works list activates through the panel, and 目录 shows the tree.
    works->setCurrentRow(0);
    window.toolbarAction(u"目录"_qs)->trigger();
    QVERIFY(tree->isVisible());
    QCOMPARE(tree->treeModel()->count(), 1);
}

QTEST_MAIN(TstWorksShell)
#include "tst_worksshell.moc"
