// The bottom tab strip draws a picture of itself again between changes: it
// must look, at every step, as a plain tab bar in its place would.

#include "shell/ui/tabstrip.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTest>

#include <cstdlib>
#include <functional>

using namespace wensi;

namespace {

struct Strips
{
    QWidget window;
    shell::TabStrip *strip = new shell::TabStrip(&window);
    QTabBar *plain = new QTabBar(&window);

    Strips()
    {
        for (QTabBar *bar : {static_cast<QTabBar *>(strip), plain}) {
            bar->setShape(QTabBar::RoundedSouth);
            bar->setExpanding(false);
            bar->setDrawBase(false);
            for (const char16_t *name : {u"字段", u"模板", u"注释", u"备份", u"采集", u"目录", u"替换"})
                bar->addTab(QString::fromUtf16(name));
            bar->setCurrentIndex(-1);
        }
        auto *row = new QHBoxLayout(&window);
        row->addWidget(strip);
        row->addWidget(plain);
        window.show();
    }
    void fitAndSettle()
    {
        for (QTabBar *bar : {static_cast<QTabBar *>(strip), plain})
            bar->setFixedSize(bar->sizeHint());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    // Painted twice with nothing changed: from then on the strip draws its
    // picture.
    void repaintUnchanged()
    {
        for (int i = 0; i < 2; ++i) {
            strip->repaint();
            QCoreApplication::processEvents();
        }
    }
    // Alike to the eye: a pixel the tabs only partly cover is blended once
    // into the picture and once more into the window, which may round it by
    // a level.
    bool alike()
    {
        const QImage a = strip->grab().toImage();
        const QImage b = plain->grab().toImage();
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                for (int shift : {0, 8, 16, 24}) {
                    if (std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)) > 2)
                        return false;
                }
            }
        }
        return true;
    }
};

} // namespace

class TestTabStrip : public QObject
{
    Q_OBJECT
private slots:
    void looksAsAPlainTabBar_data();
    void looksAsAPlainTabBar();
};

void TestTabStrip::looksAsAPlainTabBar_data()
{
    QTest::addColumn<std::function<void(QTabBar *)>>("change");
    QTest::newRow("as built") << std::function<void(QTabBar *)>([](QTabBar *) {});
    QTest::newRow("a tab chosen") << std::function<void(QTabBar *)>([](QTabBar *bar) { bar->setCurrentIndex(4); });
    QTest::newRow("a tab renamed") << std::function<void(QTabBar *)>([](QTabBar *bar) { bar->setTabText(1, QStringLiteral("模板很长")); });
    QTest::newRow("a tab added") << std::function<void(QTabBar *)>([](QTabBar *bar) { bar->addTab(QStringLiteral("新")); });
    QTest::newRow("disabled") << std::function<void(QTabBar *)>([](QTabBar *bar) { bar->setEnabled(false); });
    QTest::newRow("another palette") << std::function<void(QTabBar *)>([](QTabBar *bar) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 254));
        palette.setColor(QPalette::WindowText, Qt::darkRed);
        bar->setPalette(palette);
    });
}

void TestTabStrip::looksAsAPlainTabBar()
{
    QFETCH(std::function<void(QTabBar *)>, change);
    Strips s;
    s.fitAndSettle();
    QVERIFY(s.alike());
    s.repaintUnchanged();
    QVERIFY(s.alike());
    change(s.strip);
    change(s.plain);
    // Drawn anew at once, then from its picture once the events have run.
    QVERIFY(s.alike());
    s.fitAndSettle();
    QVERIFY(s.alike());
    s.repaintUnchanged();
    QVERIFY(s.alike());
}

QTEST_MAIN(TestTabStrip)
#include "tst_tabstrip.moc"
