/*
 * Drives the swap page through its widgets: a test fills the table box and the editor, clicks a
 * button and reads back the editor, the progress bar and the recorded dialogs. init() builds a
 * fresh folder, dialogs, workbench and panel for each test and each data row, and cleanup() takes
 * them down again. Controls are looked up by objectName, so those names are part of what is
 * tested. Two tests leave out a service the page relies on and expect a message instead.
 */
#include "../../document/ui/fakeworkbench.h"

#include "common/ui/editorops.h"
#include "common/ui/seams/importbox.h"
#include "scripteddialogs.h"
#include "swap/ui/swappanel.h"
#include "testrundir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

using namespace wensi;
using wensi::test::FakeWorkbench;
using wensi::test::ScriptedDialogs;
using wensi::test::TestRunDir;

class TestSwapPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pageControls();
    void convert_data();
    void convert();
    void conversionIsOneUndoStep();
    void emptyTableChangesNothing();
    void toFieldGroupThroughTheImportBox();
    void toFieldGroupWithoutFieldLibrary();
    void fetchWithoutCloud();

private:
    template<typename T>
    T *control(const QString &name) const { return m_bench->control<T>(name); }
    void click(const QString &name) const { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    // Members are destroyed in reverse order, so even without cleanup() the workbench goes before
    // the dialogs it was given.
    std::unique_ptr<TestRunDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeWorkbench> m_bench;
};

void TestSwapPanel::init()
{
    // The order matters: the workbench is built from the folder and the dialogs, and the panel
    // from the workbench.
    m_dir = std::make_unique<TestRunDir>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_bench = std::make_unique<FakeWorkbench>(m_dir->runDir(), *m_dialogs);
    // No pointer is kept, because the tests reach the panel only through the controls it puts into
    // the workbench.
    new swap::SwapPanel(*m_bench, m_bench->mainWindow());
    m_bench->mainWindow()->show();
}

void TestSwapPanel::cleanup()
{
    // The reverse of init(): the workbench was handed the dialogs by reference and must be gone
    // before them. Qt Test calls this after a failed test as well.
    m_bench.reset();
    m_dialogs.reset();
    m_dir.reset();
}

void TestSwapPanel::pageControls()
{
    QWidget *page = m_bench->cloudPage(2);
    QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("对换词表导入按钮"))->text(), QStringLiteral("导入"));
    QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("对换文字按钮"))->text(), QStringLiteral("转换执行"));
    QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("对换转字段按钮"))->text(), QStringLiteral("转字段组"));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("通用标签10"))->text(),
             QStringLiteral("云对换词库| 输入对应的名称即可导入指定的内容"));
    QVERIFY(page->findChild<QLineEdit *>(QStringLiteral("云对换词名框")));
    QVERIFY(page->findChild<QProgressBar *>(QStringLiteral("转换进度条")));
}

// The lines column counts every line of the table, including those that are no pair, since the
// progress bar counts them too.
void TestSwapPanel::convert_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("lines");
    QTest::newRow("甲|乙 then 乙|甲") << QStringLiteral("甲|乙\n乙|甲") << QStringLiteral("甲乙丙") << QStringLiteral("甲甲丙") << 2;
    // The third word keeps the names apart: 张三见李四 becomes ＃见李四, then ＃见张三, then 李四见张三. Without it
    // both names would end up the same.
    QTest::newRow("names swapped through a third word") << QStringLiteral("张三|＃\n李四|张三\n＃|李四")
                                                       << QStringLiteral("张三见李四。\n李四笑。") << QStringLiteral("李四见张三。\n张三笑。") << 3;
    // The first line has two bars and is passed over, so the single a stays, but it still counts
    // towards the 2 lines of progress.
    QTest::newRow("two bars and case") << QStringLiteral("a|b|c\ncat|dog") << QStringLiteral("a cat Cat") << QStringLiteral("a dog Cat") << 2;
}

void TestSwapPanel::convert()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, lines);
    m_bench->editor()->setPlainText(text);
    control<QPlainTextEdit>(QStringLiteral("对换词表框"))->setPlainText(table);
    click(QStringLiteral("对换文字按钮"));
    QCOMPARE(m_bench->editor()->toPlainText(), expected);
    auto *progress = control<QProgressBar>(QStringLiteral("转换进度条"));
    // The bar takes its range from the number of table lines and must end full.
    QCOMPARE(progress->maximum(), lines);
    QCOMPARE(progress->value(), lines);
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestSwapPanel::conversionIsOneUndoStep()
{
    m_bench->editor()->setPlainText(QStringLiteral("甲乙"));
    // The spy is created after the text is loaded, so it counts only the changes made by the
    // click.
    QSignalSpy changes(m_bench->editor(), &QTextEdit::textChanged);
    control<QPlainTextEdit>(QStringLiteral("对换词表框"))->setPlainText(QStringLiteral("甲|丙\n乙|丁\n丙|戊"));
    click(QStringLiteral("对换文字按钮"));
    QCOMPARE(m_bench->editor()->toPlainText(), QStringLiteral("戊丁"));
    // Three pairs take 甲乙 through 丙乙 and 丙丁 to 戊丁, yet the editor may change only once. Writing
    // each step into it would leave the author three steps to undo.
    QCOMPARE(changes.size(), 1);
    // This also rules out writing the result with setPlainText(), which clears the undo history.
    m_bench->editor()->undo();
    QCOMPARE(m_bench->editor()->toPlainText(), QStringLiteral("甲乙"));
}

void TestSwapPanel::emptyTableChangesNothing()
{
    m_bench->editor()->setPlainText(QStringLiteral("甲乙"));
    QSignalSpy changes(m_bench->editor(), &QTextEdit::textChanged);
    // The table box is left untouched. A click then must not rewrite the editor even with
    // identical text, as that would add an undo step.
    click(QStringLiteral("对换文字按钮"));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(control<QProgressBar>(QStringLiteral("转换进度条"))->maximum(), 0);
}

void TestSwapPanel::toFieldGroupThroughTheImportBox()
{
    // What the field library offers: its import box, which keeps the text
    // it had when the import ran.
    struct Box : ImportBox
    {
        Gbk text() const override { return content; }
        void setText(const Gbk &text) override { content = text; }
        void importFields() override { imported = content; }
        Gbk content;
        Gbk imported;
    } box;
    // The box lives on this function's stack while the workbench lasts until cleanup(), hence the
    // withdrawal with nullptr at the end.
    m_bench->provide<ImportBox>(&box);
    control<QPlainTextEdit>(QStringLiteral("对换词表框"))->setPlainText(QStringLiteral("甲|乙\n说明"));
    click(QStringLiteral("对换转字段按钮"));
    // The import sees what the box held when it was called, so the panel must set the text first.
    // The table arrives as GBK with CR LF line ends, and 说明 is passed on although it is no pair.
    QCOMPARE(box.imported, encode(QStringLiteral("甲|乙\r\n说明")));
    m_bench->provide<ImportBox>(nullptr);
}

void TestSwapPanel::toFieldGroupWithoutFieldLibrary()
{
    // init() provides no ImportBox, so the panel has to notice its absence at the click and tell
    // the author.
    click(QStringLiteral("对换转字段按钮"));
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("提示|字段导入尚不可用，无法转为字段组！")});
}

void TestSwapPanel::fetchWithoutCloud()
{
    click(QStringLiteral("对换词表导入按钮"));
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("提示|请先登录账户！")});
}

// Widgets need a QApplication, which QTEST_MAIN creates in a program that uses Qt Widgets.
QTEST_MAIN(TestSwapPanel)
#include "tst_swappanel.moc"
