/*
 * Checks the tag option controls that TagOptions provides on a workbench page: two groups of radio
 * buttons, a depth box with plus and minus buttons, and a list of tags. Each test makes a stub
 * workbench, then constructs TagOptions on it, and finds the widgets by object name. State is set
 * through the widgets and read back through static functions that take the page, or through the
 * FieldTagOptions service obtained from the workbench. The page's widgets are therefore the state
 * shared by both ways of access.
 */
#include "templates/ui/tagoptions.h"

#include "common/ui/workbench.h"
#include "scripteddialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace wensi;
using namespace wensi::templates;

namespace {

// A minimal workbench with one real page, returned both as the main window and as auxiliary page
// 1; other widget lookups give null. It must be declared before the TagOptions that refers to it,
// so that it is destroyed after it.
class Bench final : public Workbench
{
public:
    Bench() { m_page.setObjectName(QStringLiteral("模板")); }
    const RunDir &runDir() const override { return m_runDir; }
    Dialogs &dialogs() const override { return m_dialogs; }
    // The interface asks for a non-const widget from a const method, hence the cast; the page
    // itself is not a const object. The dialogs are mutable for the same reason.
    QWidget *mainWindow() const override { return const_cast<QWidget *>(&m_page); }
    QTextEdit *editor() const override { return nullptr; }
    QWidget *frame(const QString &) const override { return nullptr; }
    QWidget *auxiliaryPage(int i) const override { return i == 1 ? const_cast<QWidget *>(&m_page) : nullptr; }
    QWidget *cloudPage(int) const override { return nullptr; }
    QAction *toolbarAction(const QString &) const override { return nullptr; }
    QMenu *menu(const QString &) const override { return nullptr; }
    void setDescription(const QString &) override {}
    void addTip(QWidget *, const QString &) override {}

    QWidget m_page;
    RunDir m_runDir{QStringLiteral("/nonexistent")};
    mutable test::ScriptedDialogs m_dialogs;
};

// Gives null if no radio button has that name. Callers use the result at once, so the names here
// must match the object names exactly.
QRadioButton *radio(QWidget &page, const char16_t *name)
{
    return page.findChild<QRadioButton *>(QString::fromUtf16(name));
}

} // namespace

class TestTagOptions : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void modes();
    void depth_data();
    void depth();
    void workingList();
    void depthButtons();
};

void TestTagOptions::initialState()
{
    Bench b;
    TagOptions options(b);
    QCOMPARE(radio(b.m_page, u"同序选框")->text(), QStringLiteral("同"));
    QCOMPARE(radio(b.m_page, u"乱序选框")->text(), QStringLiteral("乱"));
    QCOMPARE(radio(b.m_page, u"无序选框")->text(), QStringLiteral("无"));
    QVERIFY(radio(b.m_page, u"无序选框")->isChecked());
    QVERIFY(radio(b.m_page, u"分类无序选框")->isChecked());
    QCOMPARE(b.m_page.findChild<QLineEdit *>(QStringLiteral("层级框1"))->text(), QStringLiteral("10"));
    // The page is never shown in this test, so isVisible() would be false for every widget on it.
    // isHidden() tells whether the list itself was hidden.
    QVERIFY(b.m_page.findChild<QListWidget *>(QStringLiteral("执行变量列表框"))->isHidden());
    // The starting values are read again through the static functions, which ties the checked
    // buttons to the modes they stand for.
    QCOMPARE(TagOptions::generatorMode(&b.m_page), OrderMode::Free);
    QVERIFY(!TagOptions::categorySameOrder(&b.m_page));
    QCOMPARE(TagOptions::categoryDepth(&b.m_page), 10);
}

void TestTagOptions::modes()
{
    Bench b;
    TagOptions options(b);
    // The simulated clicks need a page that is laid out and on screen, so it gets a size and is
    // shown first.
    b.m_page.resize(1100, 180);
    b.m_page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.m_page));
    QTest::mouseClick(radio(b.m_page, u"乱序选框"), Qt::LeftButton);
    // Distinct exists for the generator only: with the same button checked, the field mode reads
    // as Free. Same order is reported alike by both.
    QCOMPARE(TagOptions::generatorMode(&b.m_page), OrderMode::Distinct);
    QCOMPARE(TagOptions::fieldMode(&b.m_page), OrderMode::Free);
    // What the field library reads through the workbench.
    const FieldTagOptions *forFields = b.service<FieldTagOptions>();
    // The service must be this very object, so a later click is visible through the pointer
    // without fetching it again.
    QCOMPARE(forFields, &options);
    QVERIFY(!forFields->sameOrder());
    QTest::mouseClick(radio(b.m_page, u"同序选框"), Qt::LeftButton);
    QVERIFY(!radio(b.m_page, u"乱序选框")->isChecked());
    QCOMPARE(TagOptions::generatorMode(&b.m_page), OrderMode::Same);
    QCOMPARE(TagOptions::fieldMode(&b.m_page), OrderMode::Same);
    QVERIFY(forFields->sameOrder());
    // The category group is a group of its own.
    QVERIFY(radio(b.m_page, u"分类无序选框")->isChecked());
    // Radio buttons under one parent exclude each other by default, so the two sets need separate
    // grouping. Choosing 分类同序选框 must leave 同序选框 checked.
    QTest::mouseClick(radio(b.m_page, u"分类同序选框"), Qt::LeftButton);
    QVERIFY(TagOptions::categorySameOrder(&b.m_page));
    QVERIFY(radio(b.m_page, u"同序选框")->isChecked());
}

// Covers the range 0 to 99 and text that is no number. A number out of range is replaced in the
// box by the nearest bound, while empty or unreadable text counts as 0 but stays as typed.
void TestTagOptions::depth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("shown"); // the box afterwards
    QTest::newRow("number") << QStringLiteral("3") << 3 << QStringLiteral("3");
    QTest::newRow("empty counts 0") << QString() << 0 << QString();
    QTest::newRow("not a number counts 0") << QStringLiteral("abc") << 0 << QStringLiteral("abc");
    QTest::newRow("beyond the bound shows it") << QStringLiteral("2147483647") << 99 << QStringLiteral("99");
    QTest::newRow("negative shows 0") << QStringLiteral("-5") << 0 << QStringLiteral("0");
}

void TestTagOptions::depth()
{
    QFETCH(QString, text);
    QFETCH(int, depth);
    QFETCH(QString, shown);
    Bench b;
    TagOptions options(b);
    auto *box = b.m_page.findChild<QLineEdit *>(QStringLiteral("层级框1"));
    box->setText(text);
    // Reading the depth can also rewrite the box: 2147483647 returns 99 and leaves "99" behind.
    // The box must therefore be compared after this call, not before.
    QCOMPARE(TagOptions::categoryDepth(&b.m_page), depth);
    QCOMPARE(box->text(), shown);
}

void TestTagOptions::workingList()
{
    Bench b;
    TagOptions options(b);
    // Two tags go in by the static function, then one by the service. A final count of 1, not 3,
    // proves that a new list replaces the old one, whichever way it arrives. Tags are passed as
    // GBK bytes.
    TagOptions::showWorkingList(&b.m_page, {"&a-&", encode(QStringLiteral("&天-&"))});
    b.service<FieldTagOptions>()->listTags({"&b-&"});
    auto *list = b.m_page.findChild<QListWidget *>(QStringLiteral("执行变量列表框"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("&b-&"));
}

void TestTagOptions::depthButtons()
{
    Bench b;
    TagOptions options(b);
    b.m_page.resize(1100, 180);
    b.m_page.show();
    auto *box = b.m_page.findChild<QLineEdit *>(QStringLiteral("层级框1"));
    auto *more = b.m_page.findChild<QPushButton *>(QStringLiteral("增加按钮"));
    auto *less = b.m_page.findChild<QPushButton *>(QStringLiteral("减少按钮"));
    QCOMPARE(more->text(), QStringLiteral("+"));
    QCOMPARE(less->text(), QStringLiteral("-"));
    // The box starts at 10, so one step gives 11.
    QTest::mouseClick(more, Qt::LeftButton);
    QCOMPARE(box->text(), QStringLiteral("11"));
    // Setting the text directly shows that a click starts from what the box holds, not from a
    // counter kept elsewhere. From 1, two clicks down reach 0 and stay there.
    box->setText(QStringLiteral("1"));
    QTest::mouseClick(less, Qt::LeftButton);
    QTest::mouseClick(less, Qt::LeftButton);
    QCOMPARE(box->text(), QStringLiteral("0")); // never below 0
    box->setText(QStringLiteral("99"));
    QTest::mouseClick(more, Qt::LeftButton);
    QCOMPARE(box->text(), QStringLiteral("99")); // nor above the bound
    box->setText(QStringLiteral("abc"));
    QTest::mouseClick(more, Qt::LeftButton);
    QCOMPARE(box->text(), QStringLiteral("1")); // text that is no number counts 0
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestTagOptions)
#include "tst_tagoptions.moc"
