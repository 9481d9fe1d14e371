// The main window on the screen the test runs on (its size and scale come
// from the environment: ctest runs this program on a large screen, on a
// 1280x720 one and at a scale of 2): the first window fits the screen, and
// in every panel and page the window can show, no visible control lies
// partly outside its parent or is smaller than its text needs, and no two
// visible controls side by side cover each other.

#include "common/ui/seams/auxiliarypanel.h"
#include "shell/ui/mainwindow.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace wensi;

namespace {

struct Fixture
{
    Fixture()
        : dir(test::TestRunDir::BundledData)
        , window(dir.runDir(), dialogs)
    {
        window.fitToScreen(window.screen()->availableGeometry());
        window.show();
    }
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

// Controls whose insides the toolkit lays out itself, or that scroll.
bool managedByItsParent(const QWidget *w, const QWidget *top)
{
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QTabBar *>(p) || qobject_cast<const QToolBar *>(p)
            || p->inherits("QAbstractSpinBox"))
            return true;
    }
    return false;
}

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

// What the control's text needs, or an empty size when it has none to check.
QSize textNeeds(const QWidget *w)
{
    const QFontMetrics metrics = w->fontMetrics();
    const auto lines = [](const QString &text) { return int(text.count(u'\n')) + 1; };
    if (const auto *check = qobject_cast<const QCheckBox *>(w); check && !check->text().isEmpty()) {
        const int box = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
        return QSize(box + 1 + widestLine(metrics, check->text()), qMax(metrics.height(), box));
    }
    if (const auto *radio = qobject_cast<const QRadioButton *>(w); radio && !radio->text().isEmpty()) {
        const int box = w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w);
        return QSize(box + 1 + widestLine(metrics, radio->text()), qMax(metrics.height(), box));
    }
    if (const auto *button = qobject_cast<const QPushButton *>(w); button && !button->text().isEmpty())
        return QSize(widestLine(metrics, button->text()) + 4, lines(button->text()) * metrics.height());
    if (const auto *label = qobject_cast<const QLabel *>(w);
        label && !label->text().isEmpty() && label->textFormat() != Qt::RichText && !label->wordWrap()) {
        const int frame = 2 * label->frameWidth() + 2 * label->margin();
        return QSize(widestLine(metrics, label->text()) + frame, lines(label->text()) * metrics.height() + frame);
    }
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w))
        return QSize(0, metrics.height() + 2);
    if (const auto *group = qobject_cast<const QGroupBox *>(w); group && !group->title().isEmpty())
        return QSize(widestLine(metrics, group->title()) + 8, metrics.height());
    return {};
}

// Every visible control of the window that is cut, one line each.
QStringList cutControls(const QWidget *top)
{
    QStringList cut;
    for (const QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || managedByItsParent(w, top))
            continue;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                         : w->objectName();
        const QWidget *parent = w->parentWidget();
        if (parent && !w->geometry().isEmpty() && !parent->rect().contains(w->geometry()))
            cut << QStringLiteral("%1 at (%2,%3 %4x%5) outside %6 (%7x%8)")
                       .arg(name)
                       .arg(w->x())
                       .arg(w->y())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(parent->objectName())
                       .arg(parent->width())
                       .arg(parent->height());
        const QSize needs = textNeeds(w);
        if (needs.isValid() && (w->width() < needs.width() || w->height() < needs.height()))
            cut << QStringLiteral("%1 is %2x%3, its text needs %4x%5")
                       .arg(name)
                       .arg(w->width())
                       .arg(w->height())
                       .arg(needs.width())
                       .arg(needs.height());
    }
    return cut;
}

// A plain surface: a frame or bare widget with no text of its own, on which
// other controls are meant to lie (a panel's background, a picture frame).
bool isSurface(const QWidget *w)
{
    if (qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
        || qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QGroupBox *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || w->inherits("QAbstractSpinBox") || w->inherits("QProgressBar") || w->inherits("QTabWidget")
        || w->inherits("QTabBar") || w->inherits("QStackedWidget") || w->inherits("QToolBar")
        || w->inherits("QStatusBar"))
        return false;
    return w->metaObject() == &QWidget::staticMetaObject || w->metaObject() == &QFrame::staticMetaObject
        || !w->findChildren<const QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
}

// A panel the author moves and stacks over the others: a surface on the
// window's work surface (the parent of the editor frame), or the tab strip
// that rides on the auxiliary panel's top edge.
bool floatingPanel(const QWidget *w)
{
    const QWidget *editorFrame = w->window()->findChild<const QWidget *>(QStringLiteral("编辑框的外形框"));
    if (!editorFrame || w->parentWidget() != editorFrame->parentWidget())
        return false;
    return isSurface(w) || w->objectName() == QStringLiteral("下类选择夹");
}

// Whether a stretch of a toolbar (in its parent's coordinates) is only its
// background, clear of every button on it.
bool coversNoButton(const QWidget *bar, const QRect &stretch)
{
    if (!qobject_cast<const QToolBar *>(bar))
        return false;
    const QRect inBar = stretch.translated(-bar->pos());
    for (const QWidget *button : bar->findChildren<const QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (button->isVisible() && button->geometry().intersects(inBar))
            return false;
    }
    return true;
}

// Visible controls of one parent that cover each other, one line a pair.
//
// Two controls overlap when both are visible, neither is a window, their
// parent lays out neither itself (scroll areas, tool bars, combo and spin
// boxes), and their rectangles share at least one pixel. Deliberate stacks
// are left out:
// - pages of a stack or tab control: only the current one is visible, so a
//   hidden page never takes part;
// - a control lying wholly on a plain surface (isSurface: a frame or bare
//   widget without text), such as a caption over the frame it names, or a
//   panel's handle over its backdrop;
// - the window's floating panels, which the author moves and stacks at
//   will: any two children of the work surface that are themselves panels
//   (a surface that holds controls) are free to lie over one another, as
//   is the tab strip that rides on the auxiliary panel's top edge;
// - a panel that drops down from the toolbar onto the toolbar's empty
//   lower margin: only covering one of its buttons counts.
QStringList overlappingControls(const QWidget *top)
{
    QStringList found;
    const auto name = [](const QWidget *w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    const auto takesPart = [top](const QWidget *w) {
        return w->isVisible() && !w->isWindow() && !w->geometry().isEmpty() && !managedByItsParent(w, top);
    };
    QList<const QWidget *> parents{top};
    parents += top->findChildren<const QWidget *>();
    for (const QWidget *parent : std::as_const(parents)) {
        if (!parent->isVisible() || (parent != top && managedByItsParent(parent, top)) || parent->layout())
            continue;
        QList<const QWidget *> shown;
        for (const QWidget *w : parent->findChildren<const QWidget *>(Qt::FindDirectChildrenOnly))
            if (takesPart(w))
                shown << w;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                const QWidget *a = shown[i];
                const QWidget *b = shown[j];
                const QRect both = a->geometry() & b->geometry();
                if (both.isEmpty())
                    continue;
                if ((isSurface(a) && a->geometry().contains(b->geometry()))
                    || (isSurface(b) && b->geometry().contains(a->geometry())))
                    continue;
                if (floatingPanel(a) && floatingPanel(b))
                    continue;
                if (coversNoButton(a, both) || coversNoButton(b, both))
                    continue;
                found << QStringLiteral("%1 (%2,%3 %4x%5) and %6 (%7,%8 %9x%10) overlap in %11")
                             .arg(name(a))
                             .arg(a->x())
                             .arg(a->y())
                             .arg(a->width())
                             .arg(a->height())
                             .arg(name(b))
                             .arg(b->x())
                             .arg(b->y())
                             .arg(b->width())
                             .arg(b->height())
                             .arg(name(parent));
            }
        }
    }
    return found;
}

// The views the window can show: the start, every toolbar panel, every page.
QList<std::pair<QString, std::function<void()>>> everyView(shell::MainWindow &window)
{
    const auto tool = [&window](const char16_t *text) { return window.toolbarAction(QString::fromUtf16(text)); };
    QList<std::pair<QString, std::function<void()>>> views{{QStringLiteral("start"), [] {}}};
    for (const char16_t *panel : {u"字段", u"目录", u"监控", u"续写", u"转换", u"排版", u"搜索", u"间距", u"缩放",
                                  u"颜色", u"快捷", u"任务", u"服务", u"版权"}) {
        views.append({QString::fromUtf16(panel), [tool, panel] {
                          QAction *action = tool(panel);
                          if (!action->isChecked())
                              action->trigger();
                      }});
    }
    auto *auxiliary = window.service<AuxiliaryPanel>();
    for (int page = 0; page < 7; ++page)
        views.append({QStringLiteral("page %1").arg(page), [auxiliary, page] { auxiliary->showPage(page); }});
    return views;
}

// Walks every view and lists each line a check finds once, with the first
// view that shows it.
QStringList walk(shell::MainWindow &window, const std::function<QStringList(const QWidget *)> &check)
{
    QStringList found;
    QStringList seen;
    for (const auto &[view, show] : everyView(window)) {
        show();
        QCoreApplication::processEvents();
        for (const QString &line : check(&window)) {
            if (seen.contains(line))
                continue;
            seen << line;
            found << view + QStringLiteral(": ") + line;
        }
    }
    return found;
}

} // namespace

class TestEveryScreen : public QObject
{
    Q_OBJECT
private slots:
    void firstWindowFitsTheScreen();
    void nothingIsCut();
    void nothingOverlaps();
};

void TestEveryScreen::firstWindowFitsTheScreen()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const QRect available = f.window.screen()->availableGeometry();
    QVERIFY(available.contains(f.window.geometry()));
    if (available.width() >= 1284 + 50 && available.height() >= 797 + 50)
        QCOMPARE(f.window.geometry(), QRect(50, 50, 1284, 797));
    // The window's own bars lie inside it: nothing behind the screen's edge.
    for (const QWidget *bar : {static_cast<QWidget *>(f.window.statusBar()),
                               f.window.findChild<QWidget *>(QStringLiteral("下类选择夹"))}) {
        QVERIFY(bar->isVisible());
        const QRect inWindow(bar->mapTo(&f.window, QPoint(0, 0)), bar->size());
        QVERIFY2(f.window.rect().contains(inWindow), qPrintable(bar->objectName()));
    }
}

void TestEveryScreen::nothingIsCut()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QStringList found = walk(f.window, cutControls);
    // The toolbar shows every button: none is put away behind its ».
    for (const QToolBar *bar : f.window.findChildren<QToolBar *>()) {
        for (const QToolButton *more : bar->findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            if (more->isVisible())
                found << QStringLiteral("%1 hides buttons behind its extension").arg(bar->objectName());
    }
    for (const QString &line : std::as_const(found))
        qWarning().noquote() << line;
    QVERIFY2(found.isEmpty(), "controls are cut, listed above");
}

void TestEveryScreen::nothingOverlaps()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const QStringList found = walk(f.window, overlappingControls);
    for (const QString &line : found)
        qWarning().noquote() << line;
    QVERIFY2(found.isEmpty(), "controls cover each other, listed above");
}

QTEST_MAIN(TestEveryScreen)
#include "tst_everyscreen.moc"
