// The start as the program makes it: the first window paints before the
// steps that fill the hidden panels, which then run in their order, and no
// input reaches a window whose panels are still to come.
#include "shell/ui/backdrop.h"
#include "shell/ui/keycolour.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/panelarranger.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include "common/gbk.h"
#include "common/ui/seams/templatepacks.h"

#include <QAction>
#include <QLabel>
#include <QCoreApplication>
#include <QDir>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <functional>

using namespace wensi;
using StartOrder = shell::MainWindow::StartOrder;

namespace {

QList<int> steps(int from, int to)
{
    QList<int> list;
    for (int i = from; i <= to; ++i)
        list.append(i);
    return list;
}

struct Fixture
{
    Fixture()
        : dir(test::TestRunDir::BundledData)
        , window(dir.runDir(), dialogs, nullptr, StartOrder::WindowFirst)
    {
    }

    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

} // namespace

class TestWindowFirst : public QObject
{
    Q_OBJECT
private slots:
    void firstWindowComesBeforeThePanels();
    void panelsFollowTheFirstPaintInOrder();
    void firstInputWaitsForThePanels_data();
    void firstInputWaitsForThePanels();
    void aNamedChapterMeetsThePanels();
    void hiddenPanelsAreBuiltWhenFirstShown();
    void aServiceBuildsItsPanelFirst();
    void bothOrdersEndAlike();
};

void TestWindowFirst::firstWindowComesBeforeThePanels()
{
    Fixture f;
    QCOMPARE(f.window.startUpSteps(), steps(1, 4));
    QVERIFY(!f.window.isStartedUp());
    // What the first window shows is there: the editor on the backdrop, the
    // barrier, the large button bar, the toolbar's pictures.
    QVERIFY(f.window.keyColour()->isTransparent(f.window.editor()));
    QVERIFY(f.window.arranger()->barrierOn());
    QCOMPARE(f.window.buttonBarSize(), shell::layout::ButtonBarSize::Large);
    QVERIFY(!f.window.toolbarAction(QStringLiteral("服务"))->icon().isNull());
    QVERIFY(f.window.toolbarAction(QStringLiteral("激活"))->isChecked());
    // The hidden panels are not built yet.
    QVERIFY(!f.window.findChild<QWidget *>(QStringLiteral("字段树型框")));

    // Nothing on the first window moves when they come.
    QWidget *editorFrame = f.window.frame(QStringLiteral("编辑框的外形框"));
    const QRect frameBefore = editorFrame->geometry();
    const QRect editorBefore = f.window.editor()->geometry();
    const QRect barrierBefore = f.window.backdrop()->barrier()->geometry();
    f.window.finishStartUp();
    QCOMPARE(editorFrame->geometry(), frameBefore);
    QCOMPARE(f.window.editor()->geometry(), editorBefore);
    QCOMPARE(f.window.backdrop()->barrier()->geometry(), barrierBefore);
}

void TestWindowFirst::panelsFollowTheFirstPaintInOrder()
{
    Fixture f;
    QSignalSpy started(&f.window, &shell::MainWindow::startedUp);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(started.wait());
    QCOMPARE(started.count(), 1);
    QVERIFY(f.window.isStartedUp());
    QCOMPARE(f.window.startUpSteps(), steps(1, 19));
    QVERIFY(f.window.findChild<QWidget *>(QStringLiteral("字段树型框")));
    QVERIFY(!f.window.worksIcons().isEmpty());
    // Once: asking again runs nothing.
    f.window.finishStartUp();
    QCOMPARE(f.window.startUpSteps().size(), 19);
    QCOMPARE(started.count(), 1);
}

void TestWindowFirst::firstInputWaitsForThePanels_data()
{
    QTest::addColumn<std::function<void(shell::MainWindow &)>>("input");
    QTest::newRow("a key with text in the editor") << std::function<void(shell::MainWindow &)>([](shell::MainWindow &w) {
        QTest::sendKeyEvent(QTest::Click, w.editor(), Qt::Key_unknown, QStringLiteral("天"), Qt::NoModifier);
        QCOMPARE(w.editor()->toPlainText(), QStringLiteral("天"));
    });
    QTest::newRow("a click on the editor") << std::function<void(shell::MainWindow &)>([](shell::MainWindow &w) {
        QTest::mouseClick(w.editor()->viewport(), Qt::LeftButton);
    });
    QTest::newRow("closing the window") << std::function<void(shell::MainWindow &)>([](shell::MainWindow &w) {
        QVERIFY(w.close());
    });
}

void TestWindowFirst::firstInputWaitsForThePanels()
{
    QFETCH(std::function<void(shell::MainWindow &)>, input);
    Fixture f;
    QCOMPARE(f.window.startUpSteps().size(), 4);
    // Before any paint: the input itself runs the later steps first.
    input(f.window);
    QVERIFY(f.window.isStartedUp());
    QCOMPARE(f.window.startUpSteps(), steps(1, 19));
}

void TestWindowFirst::aNamedChapterMeetsThePanels()
{
    Fixture f;
    QVERIFY(f.dir.put(QByteArray("\\chapter.txt"), QByteArray("\xcc\xec\xcf\xc2")));
    f.window.openWhenStarted(f.dir.root() + QStringLiteral("/chapter.txt"));
    QTRY_COMPARE(f.window.editor()->toPlainText(), QStringLiteral("天下"));
    QCOMPARE(f.window.startUpSteps(), steps(1, 19));
}

void TestWindowFirst::hiddenPanelsAreBuiltWhenFirstShown()
{
    Fixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.window.finishStartUp();
    QWidget *signIn = f.window.frame(QStringLiteral("登录图片框"));
    QVERIFY(!signIn->findChild<QWidget *>(QStringLiteral("账号编辑框")));
    QVERIFY(!f.window.findChild<QWidget *>(QStringLiteral("模板包选择框")));

    // The toolbar's 用户 shows the sign-in panel, with its controls.
    f.window.toolbarAction(QStringLiteral("用户"))->trigger();
    QVERIFY(signIn->isVisible());
    QWidget *account = signIn->findChild<QWidget *>(QStringLiteral("账号编辑框"));
    QVERIFY(account);
    QVERIFY(account->isVisible());
    // So are the continuation panel's, which the same client builds.
    QVERIFY(f.window.findChild<QTextEdit *>(QStringLiteral("续写框")));

    // The bottom tab 模板 shows the generator's page, built as it shows.
    f.window.showAuxiliary(1);
    auto *packs = f.window.findChild<QComboBox *>(QStringLiteral("模板包选择框"));
    QVERIFY(packs);
    QVERIFY(packs->isVisible());
    QVERIFY(packs->findText(QStringLiteral("示例武侠")) >= 0);

    // The monitor panel: typing while it is hidden builds nothing; once
    // shown, its box follows the typing.
    QTextEdit *editor = f.window.editor();
    editor->setFocus();
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("天"), Qt::NoModifier);
    QVERIFY(!f.window.findChild<QWidget *>(QStringLiteral("监控框")));
    f.window.toolbarAction(QStringLiteral("监控"))->trigger();
    auto *monitorBox = f.window.findChild<QWidget *>(QStringLiteral("监控框"));
    QVERIFY(monitorBox);
    QVERIFY(monitorBox->isVisible());
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("下"), Qt::NoModifier);
    QTRY_VERIFY(!f.window.findChild<QLabel *>(QStringLiteral("监控类标签"))->text().isEmpty());

    // The collection page: its categories listed as the start lists them,
    // the first highlighted.
    QVERIFY(!f.window.findChild<QWidget *>(QStringLiteral("采集目录列表框")));
    f.window.showAuxiliary(4);
    auto *categories = f.window.findChild<QListWidget *>(QStringLiteral("采集目录列表框"));
    QVERIFY(categories);
    QVERIFY(categories->isVisible());
    QCOMPARE(categories->count(), QDir(f.dir.path("\\db\\caiji")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    QVERIFY(categories->count() > 0);
    QCOMPARE(categories->currentRow(), 0);
}

void TestWindowFirst::aServiceBuildsItsPanelFirst()
{
    // A pack opened from the cloud list before the generator's page ever
    // showed.
    Fixture f;
    f.window.finishStartUp();
    auto *packs = f.window.service<TemplatePacks>();
    QVERIFY(packs);
    packs->openPack(encode(QStringLiteral("示例武侠")));
    auto *templates = f.window.findChild<QListWidget *>(QStringLiteral("标签模板列表框"));
    QVERIFY(templates);
    QVERIFY(templates->count() > 0);
    QCOMPARE(templates->currentRow(), 0);
}

void TestWindowFirst::bothOrdersEndAlike()
{
    // The same controls, lists and menus whichever order the start took,
    // once the author has opened the panels built when first shown.
    Fixture first;
    test::ScriptedDialogs dialogs;
    test::TestRunDir dir(test::TestRunDir::BundledData);
    shell::MainWindow atOnce(dir.runDir(), dialogs);
    for (shell::MainWindow *window : {&first.window, &atOnce}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->finishStartUp();
        for (const char16_t *name : {u"登录图片框", u"续写外形框"})
            window->frame(QString::fromUtf16(name))->show();
        window->showAuxiliary(1);
        window->showAuxiliary(4);
        window->toolbarAction(QStringLiteral("监控"))->trigger();
    }
    // Each control by name, and whether it shows.
    const auto names = [](const QWidget &w) {
        QStringList list;
        for (const QObject *o : w.findChildren<QObject *>()) {
            const auto *widget = qobject_cast<const QWidget *>(o);
            list.append(o->objectName() + (widget && widget->isVisible() ? QStringLiteral(" shown") : QString()));
        }
        list.sort();
        return list;
    };
    // The one-off watchers of the panels shown are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(names(first.window), names(atOnce));
    // A box built when its panel showed lies where the layout puts it.
    for (const QString &box : {QStringLiteral("监控框"), QStringLiteral("续写框"), QStringLiteral("监控采集框")})
        QCOMPARE(first.window.findChild<QWidget *>(box)->geometry(), atOnce.findChild<QWidget *>(box)->geometry());
    const auto *works = first.window.findChild<QListWidget *>(QStringLiteral("目录列表框"));
    QVERIFY(works);
    QCOMPARE(works->count(), atOnce.findChild<QListWidget *>(QStringLiteral("目录列表框"))->count());
    for (const QString &title : {QStringLiteral("写作"), QStringLiteral("编辑框右键"), QStringLiteral("透明模式")}) {
        QStringList ours;
        QStringList theirs;
        for (const QAction *a : first.window.menu(title)->actions())
            ours.append(a->text() + (a->isChecked() ? QStringLiteral(" ✓") : QString()));
        for (const QAction *a : atOnce.menu(title)->actions())
            theirs.append(a->text() + (a->isChecked() ? QStringLiteral(" ✓") : QString()));
        QCOMPARE(ours, theirs);
    }
    QCOMPARE(first.window.toolbarAction(QStringLiteral("激活"))->isChecked(),
             atOnce.toolbarAction(QStringLiteral("激活"))->isChecked());
}

QTEST_MAIN(TestWindowFirst)
#include "tst_windowfirst.moc"
