// Focus mode and the dark theme of the menu 写作, in the real main window.

#include "shell/ui/backdrop.h"
#include "shell/ui/keycolour.h"
#include "shell/ui/mainwindow.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include <cmath>

using namespace wensi;

namespace {

// Holds one real main window on its own run directory, with scripted answers in place of message
// boxes. Each test builds a fresh one, records how the window looks, switches a mode on through
// its menu action, checks the result, and switches it off to compare with the record. The members
// are constructed in the order they are declared, and the window takes both the directory and the
// dialogs, so it has to stay last; it is then also destroyed first.
struct Fixture
{
    Fixture()
        : dir(test::TestRunDir::BundledData)
        , window(dir.runDir(), dialogs)
    {
        window.show();
    }
    // Finds the action by its exact text, so a renamed menu entry gives null. The tests check for
    // that before they trigger it.
    QAction *item(const QString &text)
    {
        for (QAction *a : window.menu(QStringLiteral("写作"))->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    QWidget *frame(const char16_t *name) { return window.frame(QString::fromUtf16(name)); }
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The lighter colour goes on top whichever way round the arguments come, so the ratio is at least
// 1. Black on white gives 1.05 / 0.05 = 21, two equal colours give 1.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the window shows of its chrome and panels, to compare before and
// after a mode.
QStringList shown(Fixture &f)
{
    QStringList out;
    for (QWidget *w : f.window.centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        out << QStringLiteral("%1 %2 %3,%4 %5x%6")
                   .arg(w->objectName())
                   .arg(w->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"))
                   .arg(w->x())
                   .arg(w->y())
                   .arg(w->width())
                   .arg(w->height());
    // Raising a widget changes its place among its parent's children. Sorting keeps such a change
    // of order from looking like a change of layout.
    out.sort();
    out << QStringLiteral("status %1").arg(f.window.statusBar()->isHidden());
    out << QStringLiteral("menu %1").arg(f.window.menuBar()->isHidden());
    out << QStringLiteral("editor %1").arg(QString::number(f.window.editor()->geometry().width()));
    return out;
}

} // namespace

class TestWritingModes : public QObject
{
    Q_OBJECT
private slots:
    void focusModeShowsOnlyTheChapter();
    void darkThemeAndBack();
};

void TestWritingModes::focusModeShowsOnlyTheChapter()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // A panel is opened first, so that focus mode has something to hide and the way back has
    // something to restore.
    f.window.toolbarAction(QStringLiteral("字段"))->trigger();
    QVERIFY(f.frame(u"字段插入外形框")->isVisible());
    const QStringList before = shown(f);
    const QRect geometry = f.window.geometry();
    QAction *focus = f.item(QStringLiteral("专注模式"));
    QVERIFY(focus);
    QCOMPARE(focus->shortcut(), QKeySequence(Qt::Key_F11));

    focus->trigger();
    QVERIFY(f.window.windowState() & Qt::WindowFullScreen);
    // Going full screen may take a few rounds of the event loop, hence the retrying check here;
    // the ones right after it can then be immediate.
    QTRY_VERIFY(f.window.findChild<QToolBar *>()->isHidden());
    QVERIFY(f.window.statusBar()->isHidden());
    QVERIFY(f.window.menuBar()->isHidden());
    QVERIFY(f.frame(u"字段插入外形框")->isHidden());
    QVERIFY(f.window.findChild<QWidget *>(QStringLiteral("下类选择夹"))->isHidden());
    QWidget *column = f.frame(u"编辑框的外形框");
    QWidget *surface = f.window.centralWidget();
    QTRY_COMPARE(column->height(), surface->height());
    // The column is centred; the integer division matters when the space left over is an odd
    // number of pixels.
    QCOMPARE(column->x(), (surface->width() - column->width()) / 2);
    QCOMPARE(f.window.editor()->geometry(), column->rect());
    QVERIFY(f.window.findChild<QWidget *>(QStringLiteral("当前文本名标签"))->isHidden());

    // The column's width follows its keys; the monitor comes on a key.
    const int width = column->width();
    QTest::keyClick(f.window.editor(), Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
    // One key press is a step of 40 pixels, and the column stops at the width of the surface.
    QCOMPARE(column->width(), qMin(width + 40, surface->width()));
    QTest::keyClick(f.window.editor(), Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(f.window.editor(), Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    // One step right and two left end one step below the start: 800 goes to 840, 800, 760 where
    // there is room.
    QCOMPARE(column->width(), qMin(width, surface->width()) - 40);
    QWidget *monitor = f.frame(u"监控外形框");
    QTest::keyClick(f.window.editor(), Qt::Key_F9);
    QVERIFY(monitor->isVisible());
    // The monitor has to lie wholly on the surface, since nothing outside it is seen in full
    // screen.
    QVERIFY(surface->rect().contains(monitor->geometry()));
    // Typing still runs the monitor.
    QTest::keyClicks(f.window.editor(), QStringLiteral("a"));
    QCOMPARE(f.window.findChild<QLabel *>(QStringLiteral("监控类标签"))->text(), QStringLiteral("a"));

    // Esc: everything as it was.
    QTest::keyClick(f.window.editor(), Qt::Key_Escape);
    QVERIFY(!(f.window.windowState() & Qt::WindowFullScreen));
    QVERIFY(!focus->isChecked());
    // The old layout comes back with later events, so the snapshot is taken anew until it matches
    // the one from before.
    QTRY_COMPARE(shown(f), before);
    QCOMPARE(f.window.geometry(), geometry);
    // F11 goes in and out as well.
    QTest::keyClick(f.window.editor(), Qt::Key_F11);
    QVERIFY(focus->isChecked());
    QTest::keyClick(f.window.editor(), Qt::Key_F11);
    QTRY_COMPARE(shown(f), before);
}

void TestWritingModes::darkThemeAndBack()
{
    Fixture f;
    QWidget *page = f.window.backdrop()->barrier();
    QWidget *surface = f.window.centralWidget();
    auto *works = f.window.findChild<QListWidget *>(QStringLiteral("目录列表框"));
    QMenu *writing = f.window.menu(QStringLiteral("写作"));
    // The colours are copied by value before the switch; read afterwards, the palettes would
    // already be the dark ones.
    const QColor pageBefore = page->palette().color(QPalette::Window);
    const QColor surfaceBefore = surface->palette().color(QPalette::Window);
    const QColor textBefore = f.window.editor()->palette().color(QPalette::Text);
    const QColor listBefore = works->palette().color(QPalette::Base);
    const QPalette applicationBefore = QApplication::palette();

    QAction *dark = f.item(QStringLiteral("深色主题"));
    QVERIFY(dark);
    dark->trigger();
    // The chapter: light text on the dark page, 7:1 at least.
    const QColor text = f.window.editor()->palette().color(QPalette::Text);
    const QColor pageColour = page->palette().color(QPalette::Window);
    QVERIFY2(contrast(text, pageColour) >= 7.0, qPrintable(QString::number(contrast(text, pageColour))));
    QVERIFY(pageColour.lightness() < 60);
    QVERIFY(surface->palette().color(QPalette::Window).lightness() < 80);
    // The menu as it opens.
    writing->popup(QPoint(10, 10));
    QVERIFY(writing->isVisible());
    for (const QWidget *w : {static_cast<QWidget *>(works), static_cast<QWidget *>(writing)}) {
        const QPalette p = w->palette();
        // Lists and menus are judged by Text on Base, the page by the editor's Text on the page's
        // Window colour.
        QVERIFY2(contrast(p.color(QPalette::Text), p.color(QPalette::Base)) >= 7.0, qPrintable(w->objectName()));
        QVERIFY(p.color(QPalette::Base).lightness() < 60);
    }
    writing->close();
    // A dialog made now is dark too.
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 60);
    // The editor stays transparent onto the page.
    QVERIFY(f.window.keyColour()->isTransparent(f.window.editor()));

    // The same action switches the theme off again. The application palette belongs to the whole
    // process, so it too has to return to what it was.
    dark->trigger();
    QCOMPARE(page->palette().color(QPalette::Window), pageBefore);
    QCOMPARE(surface->palette().color(QPalette::Window), surfaceBefore);
    QCOMPARE(f.window.editor()->palette().color(QPalette::Text), textBefore);
    QCOMPARE(works->palette().color(QPalette::Base), listBefore);
    QCOMPARE(QApplication::palette().color(QPalette::Window), applicationBefore.color(QPalette::Window));
}

QTEST_MAIN(TestWritingModes)
#include "tst_writingmodes.moc"
