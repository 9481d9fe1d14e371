// The main window on the screen the test runs on (its size and scale come
// from the environment: ctest runs this program on a large screen, on a
// 1280x720 one and at a scale of 2): the first window fits the screen, and
// in every panel and page the window can show, no visible control lies
// partly outside its parent or is smaller than its text needs.

#include "common/ui/seams/auxiliarypanel.h"
#include "shell/ui/mainwindow.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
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

} // namespace

class TestEveryScreen : public QObject
{
    Q_OBJECT
private slots:
    void firstWindowFitsTheScreen();
    void nothingIsCut();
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
    const auto tool = [&f](const char16_t *text) { return f.window.toolbarAction(QString::fromUtf16(text)); };
    QList<std::pair<QString, std::function<void()>>> views{{QStringLiteral("start"), [] {}}};
    for (const char16_t *panel : {u"字段", u"目录", u"监控", u"续写", u"转换", u"排版", u"搜索", u"间距", u"缩放",
                                  u"颜色", u"快捷", u"任务", u"服务", u"版权"}) {
        views.append({QString::fromUtf16(panel), [tool, panel] {
                          QAction *action = tool(panel);
                          if (!action->isChecked())
                              action->trigger();
                      }});
    }
    auto *auxiliary = f.window.service<AuxiliaryPanel>();
    for (int page = 0; page < 7; ++page)
        views.append({QStringLiteral("page %1").arg(page), [auxiliary, page] { auxiliary->showPage(page); }});

    // Each cut control once, with the first view that shows it.
    QStringList found;
    QStringList problems;
    for (const auto &[view, show] : views) {
        show();
        QCoreApplication::processEvents();
        for (const QString &line : cutControls(&f.window)) {
            if (problems.contains(line))
                continue;
            problems << line;
            found << view + QStringLiteral(": ") + line;
        }
    }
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

QTEST_MAIN(TestEveryScreen)
#include "tst_everyscreen.moc"
