#include "fakeworkbench.h"

#include "common/ini.h"
#include "common/ui/editorops.h"
#include "document/ui/backuppanel.h"
#include "scripteddialogs.h"
#include "testrundir.h"

#include "gbkliteral.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

using namespace wensi;
using wensi::test::FakeWorkbench;
using wensi::test::ScriptedDialogs;
using wensi::test::TestRunDir;

namespace {
using test::g;
const Gbk kPei = QByteArrayLiteral("\\db\\bei\\pei.ini");
} // namespace

class TestBackupPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startSelectsTheNextFolder();
    void typingWritesOneFilePerChange();
    void switchedOffWritesNothing();
    void toolbarButtonMirrorsTheBox();
    void restoreIntoPreviewOrEditor();
    void resetDuringRunContinuesCounting();
    void choosingAFolderListsIt();
    void monitorDrivenWritesOnlyWhenCalled();
    void openingTheTabListsAgain();

private:
    template<typename T>
    T *control(const QString &name) const { return m_bench->control<T>(name); }
    void type(const QString &character) const
    {
        QTest::sendKeyEvent(QTest::Click, m_bench->editor(), Qt::Key_unknown, character, Qt::NoModifier);
    }
    QStringList listed() const
    {
        QStringList names;
        auto *files = control<QListWidget>(QStringLiteral("自动备份列表框"));
        for (int i = 0; i < files->count(); ++i)
            names.append(files->item(i)->text());
        names.sort();
        return names;
    }
    void clickFile(const QString &name) const
    {
        auto *files = control<QListWidget>(QStringLiteral("自动备份列表框"));
        const auto items = files->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(items.first()).center());
    }

    std::unique_ptr<TestRunDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeWorkbench> m_bench;
    document::BackupPanel *m_panel = nullptr;
};

void TestBackupPanel::init()
{
    m_dir = std::make_unique<TestRunDir>();
    QVERIFY(m_dir->put(kPei, "[" + g(u"自动备份") + "]\r\n" + g(u"目录") + "=2\r\n"));
    QVERIFY(m_dir->put("\\db\\bei\\3\\0.txt", g(u"旧的")));
    QVERIFY(m_dir->put("\\db\\bei\\5\\7.txt", g(u"第五")));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_bench = std::make_unique<FakeWorkbench>(m_dir->runDir(), *m_dialogs);
    m_panel = new document::BackupPanel(*m_bench, m_bench->mainWindow());
    m_panel->advanceRotation();
    m_bench->mainWindow()->show();
    m_bench->editor()->setFocus();
}

void TestBackupPanel::cleanup()
{
    m_bench.reset();
    m_dialogs.reset();
    m_dir.reset();
}

void TestBackupPanel::startSelectsTheNextFolder()
{
    QCOMPARE(control<QListWidget>(QStringLiteral("备份目录列表框"))->count(), 10);
    QCOMPARE(control<QListWidget>(QStringLiteral("备份目录列表框"))->currentRow(), 3);
    QCOMPARE(listed(), QStringList{QStringLiteral("0")});
    QCOMPARE(ini::read(m_dir->path(kPei), g(u"自动备份"), g(u"目录")), QByteArray("3"));
    QVERIFY(control<QCheckBox>(QStringLiteral("自动备份激活框"))->isChecked());
    QVERIFY(control<QRadioButton>(QStringLiteral("在浏览区恢复框"))->isChecked());
    QCOMPARE(control<QLabel>(QStringLiteral("最近备份标签"))->text(), QString());
}

void TestBackupPanel::typingWritesOneFilePerChange()
{
    type(QStringLiteral("天"));
    type(QStringLiteral("下"));
    type(QStringLiteral("无"));
    QCOMPARE(m_dir->get("\\db\\bei\\3\\0.txt"), g(u"天"));
    QCOMPARE(m_dir->get("\\db\\bei\\3\\1.txt"), g(u"天下"));
    QCOMPARE(m_dir->get("\\db\\bei\\3\\2.txt"), g(u"天下无"));
    QCOMPARE(control<QLabel>(QStringLiteral("最近备份标签"))->text(), QStringLiteral("3-3"));
}

void TestBackupPanel::switchedOffWritesNothing()
{
    control<QCheckBox>(QStringLiteral("自动备份激活框"))->setChecked(false);
    type(QStringLiteral("天"));
    QCOMPARE(m_dir->get("\\db\\bei\\3\\0.txt"), g(u"旧的"));
    QVERIFY(!QFile::exists(m_dir->path("\\db\\bei\\3\\1.txt")));
    control<QCheckBox>(QStringLiteral("自动备份激活框"))->setChecked(true);
    type(QStringLiteral("下"));
    QCOMPARE(m_dir->get("\\db\\bei\\3\\0.txt"), g(u"天下"));
}

void TestBackupPanel::toolbarButtonMirrorsTheBox()
{
    QAction *button = m_bench->toolbarAction(QStringLiteral("激活"));
    auto *box = control<QCheckBox>(QStringLiteral("自动备份激活框"));
    button->trigger();
    QVERIFY(!button->isChecked());
    QVERIFY(!box->isChecked());
    type(QStringLiteral("天"));
    QCOMPARE(m_dir->get("\\db\\bei\\3\\0.txt"), g(u"旧的"));
    box->setChecked(true);
    QVERIFY(button->isChecked());
}

void TestBackupPanel::restoreIntoPreviewOrEditor()
{
    control<QCheckBox>(QStringLiteral("自动备份激活框"))->setChecked(false);
    m_bench->editor()->setPlainText(QStringLiteral("正文"));
    clickFile(QStringLiteral("0"));
    QCOMPARE(control<QTextEdit>(QStringLiteral("自动备份浏览框"))->toPlainText(), QStringLiteral("旧的"));
    QCOMPARE(editorops::text(m_bench->editor()), g(u"正文"));

    control<QRadioButton>(QStringLiteral("在编辑区恢复框"))->setChecked(true);
    clickFile(QStringLiteral("0"));
    QCOMPARE(editorops::text(m_bench->editor()), g(u"旧的"));
    m_bench->editor()->undo();
    QCOMPARE(editorops::text(m_bench->editor()), g(u"正文"));
}

void TestBackupPanel::resetDuringRunContinuesCounting()
{
    type(QStringLiteral("天"));
    type(QStringLiteral("下"));
    QTest::mouseClick(control<QPushButton>(QStringLiteral("重置该目录按钮")), Qt::LeftButton);
    QCOMPARE(listed(), QStringList{});
    QVERIFY(!QFile::exists(m_dir->path("\\db\\bei\\3\\0.txt")));
    type(QStringLiteral("无"));
    QCOMPARE(m_dir->get("\\db\\bei\\3\\2.txt"), g(u"天下无"));
    QVERIFY(!QFile::exists(m_dir->path("\\db\\bei\\3\\0.txt")));
}

void TestBackupPanel::choosingAFolderListsIt()
{
    control<QListWidget>(QStringLiteral("备份目录列表框"))->setCurrentRow(5);
    QCOMPARE(listed(), QStringList{QStringLiteral("7")});
    clickFile(QStringLiteral("7"));
    QCOMPARE(control<QTextEdit>(QStringLiteral("自动备份浏览框"))->toPlainText(), QStringLiteral("第五"));
    control<QListWidget>(QStringLiteral("备份目录列表框"))->setCurrentRow(8);
    QCOMPARE(listed(), QStringList{});
}

void TestBackupPanel::monitorDrivenWritesOnlyWhenCalled()
{
    m_panel->setMonitorDriven(true);
    type(QStringLiteral("天"));
    QCOMPARE(m_dir->get("\\db\\bei\\3\\0.txt"), g(u"旧的"));
    m_panel->backUp(g(u"天"));
    QCOMPARE(m_dir->get("\\db\\bei\\3\\0.txt"), g(u"天"));
    QCOMPARE(control<QLabel>(QStringLiteral("最近备份标签"))->text(), QStringLiteral("3-1"));
}

void TestBackupPanel::openingTheTabListsAgain()
{
    auto *tabs = qobject_cast<QTabWidget *>(m_bench->auxiliaryPage(3)->parentWidget()->parentWidget());
    QVERIFY(tabs);
    tabs->setCurrentIndex(0);
    type(QStringLiteral("天"));
    type(QStringLiteral("下"));
    QCOMPARE(listed(), QStringList{QStringLiteral("0")});
    tabs->setCurrentIndex(3);
    QCOMPARE(listed(), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
}

QTEST_MAIN(TestBackupPanel)
#include "tst_backuppanel.moc"
