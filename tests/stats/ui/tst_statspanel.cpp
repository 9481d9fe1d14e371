// The daily figures as the author meets them: typing and saving in the
// editor counts for the day and the work, today's progress beside the status
// bar, the quiet notice at the target, the menu 写作, the statistics window's
// chart and table, and the CSV export.
#include "stats/ui/statspanel.h"

#include "common/files.h"
#include "common/ui/seams/activework.h"
#include "common/ui/seams/documentchrome.h"
#include "common/ui/seams/statusbarwidgets.h"
#include "document/ui/documentcontroller.h"
#include "scripteddialogs.h"
#include "stats/diary.h"
#include "testrundir.h"
#include "testworkbench.h"

#include <QAbstractSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

using namespace wensi;
using namespace wensi::stats;
using test::ScriptedDialogs;
using test::TestRunDir;

namespace {

// The fixture's clock starts on this day and the expected dates are worked out from it, so the
// results do not hang on the real date.
const QDate kToday(2026, 3, 14);

// Ignores what it is told and reports autosave as off, even after a request to turn it on.
struct Chrome : DocumentChrome
{
    void setNameLabel(const QString &) override {}
    void setSaveButtonShown(bool) override {}
    bool autoSave() const override { return false; }
    void setAutoSave(bool) override {}
};

// Both fields start empty, which stands for no work activated. They are read at call time, so a
// test may fill them in after the fixture is built.
struct Work : ActiveWork
{
    Gbk folder() const override { return path; }
    Gbk name() const override { return title; }
    Gbk path;
    Gbk title;
};

// The test window with the menu 写作 and a status bar of its own.
class StatsBench : public test::TestWorkbench, public StatusBarWidgets
{
public:
    StatsBench(RunDir runDir, Dialogs &dialogs)
        : TestWorkbench(std::move(runDir), dialogs)
    {
        addMenu(QStringLiteral("写作"));
        // The window is the parent and deletes the bar.
        m_statusBar = new QStatusBar(&m_window);
        m_statusBar->setObjectName(QStringLiteral("码字_状态条"));
        m_statusBar->setGeometry(0, 770, 1284, 24);
        provide<StatusBarWidgets>(this);
    }
    void addToStatusBar(QWidget *widget) override { m_statusBar->addPermanentWidget(widget); }

private:
    QStatusBar *m_statusBar;
};

struct Fixture
{
    // The seams are provided before the document controller and the panel are built, since both
    // receive the bench in their constructors.
    explicit Fixture(bool blockDatabase = false)
        : bench(dir.runDir(), dialogs)
        , now(kToday, QTime(10, 0))
    {
        // A folder standing at the path of the figures' file keeps that file from being written.
        // It is made before the panel exists, so the panel meets it from the start.
        if (blockDatabase)
            QDir().mkpath(dir.path("\\db\\rigeng.db"));
        bench.provide<DocumentChrome>(&chrome);
        bench.provide<ActiveWork>(&work);
        doc = new document::DocumentController(bench, bench.mainWindow());
        // The clock reads the member at each call, so a test moves the panel's time just by
        // changing now.
        panel = new StatsPanel(bench, bench.mainWindow(), [this] { return now; });
        bench.mainWindow()->show();
        bench.editor()->setFocus();
    }
    // Leaves the text marked unmodified, so that teardown starts without unsaved changes.
    ~Fixture() { bench.editor()->document()->setModified(false); }

    // One key with text, ten seconds after the last.
    void type(const QString &text)
    {
        // The clock moves before the key is sent, so the first character of a fresh fixture comes
        // at 10:00:10. The loop walks UTF-16 units, which is enough for the characters used here.
        for (const QChar c : text) {
            now = now.addSecs(10);
            // These characters have no key code of their own; the text of the event carries them
            // into the editor.
            QTest::sendKeyEvent(QTest::Click, bench.editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void backspace()
    {
        now = now.addSecs(10);
        QTest::keyClick(bench.editor(), Qt::Key_Backspace);
    }
    QLabel *progress() const { return bench.control<QLabel>(QStringLiteral("日更进度标签")); }
    // Matches the whole text, the ellipsis included. Callers use the result unchecked, so a
    // renamed item has to be renamed in the tests too.
    QAction *menuItem(const QString &text) const
    {
        for (QAction *action : bench.menu(QStringLiteral("写作"))->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // Visibility counts as well as the name, so a window that exists but is hidden or closed gives
    // null.
    QWidget *statsWindow() const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("日更统计窗口") && w->isVisible())
                return w;
        }
        return nullptr;
    }
    // Needs the statistics window open, because neither it nor the chart view is checked for null.
    // A series of the right name but another type gives null.
    QLineSeries *series(const QString &name) const
    {
        auto *view = statsWindow()->findChild<QChartView *>(QStringLiteral("日更图表"));
        for (QAbstractSeries *s : view->chart()->series()) {
            if (s->name() == name)
                return qobject_cast<QLineSeries *>(s);
        }
        return nullptr;
    }

    // Members are built in this order: bench takes dir and dialogs in its constructor, so both
    // must stand above it. They also outlive it, so the folder is still there while the window
    // goes.
    TestRunDir dir;
    ScriptedDialogs dialogs;
    StatsBench bench;
    Chrome chrome;
    Work work;
    QDateTime now;
    document::DocumentController *doc = nullptr;
    StatsPanel *panel = nullptr;
};

// Finds a day by its local midnight in milliseconds. Comparing with == is exact, as whole
// milliseconds of this size fit a qreal without rounding. The result -1 means the day has no
// point, as against 0 for a day without writing.
qreal yAt(const QLineSeries *series, QDate day)
{
    const qreal x = qreal(day.startOfDay().toMSecsSinceEpoch());
    for (const QPointF &p : series->points()) {
        if (p.x() == x)
            return p.y();
    }
    return -1;
}

} // namespace

// Each test builds its own Fixture with a new run folder, so no figures carry over from one to the
// next.
class TestStatsPanel : public QObject
{
    Q_OBJECT
private slots:
    void menuHoldsTheItems();
    void typingCountsWhatCameAndWent();
    void loadingAChapterIsNoWriting();
    void editsCountForTheWorkWritten_data();
    void editsCountForTheWorkWritten();
    void saveCountsAChapterAndWritesTheFile();
    void aFileThatCannotBeWrittenDisturbsNothing();
    void targetReachedIsSaidOnceInTheStatusBar();
    void chartShowsTheDaysAgainstTheTarget();
    void openWindowFollowsTheTyping();
    void tableAndCsvExport();
    void csvExportThatFailsSaysSo();
};

void TestStatsPanel::menuHoldsTheItems()
{
    Fixture f;
    QStringList texts;
    for (QAction *action : f.bench.menu(QStringLiteral("写作"))->actions())
        texts.append(action->text());
    // The lists are compared whole, so the order and number of the items count too.
    QCOMPARE(texts, (QStringList{QStringLiteral("日更统计…"), QStringLiteral("日更目标…")}));
    f.menuItem(QStringLiteral("日更统计…"))->trigger();
    QVERIFY(f.statsWindow());
}

void TestStatsPanel::typingCountsWhatCameAndWent()
{
    Fixture f;
    f.type(QStringLiteral("天下 a"));
    f.backspace();
    // Six keys ran from 10:00:10 to 10:01:00, which makes 50000 ms between the first and the last.
    // The keys for the space count as time though the space is no character.
    f.backspace();
    // 天 下 a came (the space does not count), a went.
    QCOMPARE(f.panel->diary().figures(kToday, unfiledWork()), (Figures{3, 1, 50000, 0}));
    // Polled for, as the label may follow the keys with a delay. 3 added less 1 removed gives 2,
    // against the 3000 that holds when no target was set.
    QTRY_COMPARE(f.progress()->text(), QStringLiteral("今日 2/3000 字"));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestStatsPanel::loadingAChapterIsNoWriting()
{
    Fixture f;
    const QString path = f.dir.root() + QStringLiteral("/chapter.txt");
    QVERIFY(writeFileAtomically(path, encode(QStringLiteral("第一章\r\n天下无双"))));
    QVERIFY(f.doc->load(path));
    // Loading fills the same document that typing does, yet must leave no entry at all, not even
    // one of zeros.
    QVERIFY(f.panel->diary().book().isEmpty());
    // Select all and delete: the whole chapter went.
    QTest::keyClick(f.bench.editor(), Qt::Key_A, Qt::ControlModifier);
    f.backspace();
    // Seven characters: the line end is none.
    QCOMPARE(f.panel->diary().figures(kToday, unfiledWork()).removed, 7);
    // New leaves no figure behind either.
    f.type(QStringLiteral("字"));
    // With unsaved text newDocument could ask first, and the empty answer script would reply
    // Cancel.
    f.bench.editor()->document()->setModified(false);
    f.doc->newDocument();
    QCOMPARE(f.bench.editor()->toPlainText(), QString());
    // The 字 thrown away by New is not added to the 7 removed. The 10000 ms lie between the
    // deletion and the one key typed after it.
    QCOMPARE(f.panel->diary().figures(kToday, unfiledWork()), (Figures{1, 7, 10000, 0}));
}

void TestStatsPanel::editsCountForTheWorkWritten_data()
{
    QTest::addColumn<bool>("worksMode");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("work");

    // A work is set in this row too, which shows that file mode pays it no heed.
    QTest::newRow("file mode is unfiled") << false << QStringLiteral("/books/长夜/") << QStringLiteral("长夜") << unfiledWork();
    // The folder ends in 正文 while the name is 长夜, so taking the name from the folder would give
    // another entry.
    QTest::newRow("works mode counts for the activated work by its name, not its folder")
        << true << QStringLiteral("/books/长夜/正文/") << QStringLiteral("长夜") << QStringLiteral("长夜");
    QTest::newRow("works mode before any work is activated is unfiled") << true << QString() << QString() << unfiledWork();
}

void TestStatsPanel::editsCountForTheWorkWritten()
{
    QFETCH(bool, worksMode);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, work);

    Fixture f;
    // An empty folder stays an empty Gbk, as before any activation; others are placed below the
    // run folder.
    f.work.path = folder.isEmpty() ? Gbk() : gbkPath(f.dir.root() + folder);
    f.work.title = encode(name);
    if (worksMode)
        f.doc->setWorksMode(QStringLiteral("1.txt"));
    f.type(QStringLiteral("夜色"));
    // The whole list is compared, so a second entry under another name would fail as well.
    QCOMPARE(f.panel->diary().works(), QStringList{work});
    QCOMPARE(f.panel->diary().figures(kToday, work).added, 2);
}

void TestStatsPanel::saveCountsAChapterAndWritesTheFile()
{
    Fixture f;
    f.type(QStringLiteral("天下无双"));
    // The path must be queued before saveAs, which asks for it at once; an empty queue counts as
    // cancelled.
    f.dialogs.paths.enqueue(f.dir.root() + QStringLiteral("/chapter.txt"));
    f.doc->saveAs();
    QCOMPARE(f.panel->diary().figures(kToday, unfiledWork()).chapters, 1);
    // The save wrote the figures at once.
    QVERIFY(!f.panel->diary().hasUnwritten());
    // A second Diary reads the file while the panel still lives, so the figures must come from
    // disk and not from the panel's memory.
    Diary onDisk(f.dir.path("\\db\\rigeng.db"));
    // Four keys ten seconds apart span 30000 ms.
    QCOMPARE(onDisk.figures(kToday, unfiledWork()), (Figures{4, 0, 30000, 1}));
}

void TestStatsPanel::aFileThatCannotBeWrittenDisturbsNothing()
{
    Fixture f(true);
    f.type(QStringLiteral("天下"));
    f.dialogs.paths.enqueue(f.dir.root() + QStringLiteral("/chapter.txt"));
    f.doc->saveAs();
    QVERIFY(QFile::exists(f.dir.root() + QStringLiteral("/chapter.txt")));
    // The failure shows only in the return value. The text, the label and the saved chapter stay
    // as they would be without it.
    QVERIFY(!f.panel->flush());
    QCOMPARE(f.bench.editor()->toPlainText(), QStringLiteral("天下"));
    QTRY_COMPARE(f.progress()->text(), QStringLiteral("今日 2/3000 字"));
    QCOMPARE(f.dialogs.shown.size(), 1); // the file name asked for
    QCOMPARE(f.panel->diary().figures(kToday, unfiledWork()).chapters, 1);
    // The figures remain marked as unwritten, so they are not lost from memory after the failed
    // attempt.
    QVERIFY(f.panel->diary().hasUnwritten());
}

void TestStatsPanel::targetReachedIsSaidOnceInTheStatusBar()
{
    Fixture f;
    f.menuItem(QStringLiteral("日更目标…"))->trigger();
    auto *dialog = f.bench.mainWindow()->window()->findChild<QDialog *>(QStringLiteral("日更目标窗口"));
    if (!dialog) {
        // findChild sees only descendants of the window, so a dialog standing on its own is looked
        // for among the top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("日更目标窗口"))
                dialog = qobject_cast<QDialog *>(w);
        }
    }
    QVERIFY(dialog && dialog->isVisible());
    auto *box = dialog->findChild<QSpinBox *>(QStringLiteral("日更目标框"));
    QCOMPARE(box->value(), 3000);
    box->setValue(5);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("日更目标确定按钮")), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.panel->diary().target(), 5);

    f.type(QStringLiteral("一二三四"));
    // Refreshes the progress now instead of waiting. The check for an empty description below
    // means something only once the refresh has run.
    f.panel->showProgress();
    QCOMPARE(f.progress()->text(), QStringLiteral("今日 4/5 字"));
    QCOMPARE(f.bench.description, QString());
    // The fifth character brings the day from 4 to 5, exactly the target, which is already enough.
    f.type(QStringLiteral("五"));
    QTRY_COMPARE(f.bench.description, QStringLiteral("今日日更目标 5 字已完成，连续达标 1 天。"));
    QCOMPARE(f.progress()->text(), QStringLiteral("今日 5/5 字 连续1天"));
    // Said once a day, and never in a box.
    f.bench.description.clear();
    // Goes down to 4 and up to 6, so the target is crossed a second time on the same day.
    f.backspace();
    f.type(QStringLiteral("五六"));
    f.panel->showProgress();
    QCOMPARE(f.bench.description, QString());
    QVERIFY(f.dialogs.shown.isEmpty());
    // The next day is news again.
    f.now = QDateTime(kToday.addDays(1), QTime(9, 0));
    // Four characters leave the new day one short, and the next key reaches 5. The day before
    // ended at 6 of 5, so the run is two days.
    f.type(QStringLiteral("明天再写"));
    f.type(QStringLiteral("一"));
    QTRY_COMPARE(f.bench.description, QStringLiteral("今日日更目标 5 字已完成，连续达标 2 天。"));
}

void TestStatsPanel::chartShowsTheDaysAgainstTheTarget()
{
    Fixture f;
    Diary &diary = f.panel->diary();
    // In force from forty days back, so the days before today are measured against 1000 even after
    // the change to 2000 below.
    diary.setTarget(1000, kToday.addDays(-40));
    const QString night = QStringLiteral("长夜");
    const QString song = QStringLiteral("短歌");
    // Two days ago: half an hour on 长夜, 1200 characters net.
    const QDateTime twoDaysAgo(kToday.addDays(-2), QTime(20, 0));
    diary.edit(twoDaysAgo, night, 600, 0);
    // Thirty edits of 20 add 600 to the first 600. The gaps of a minute each count as typing, 30
    // minutes in all.
    for (int minute = 1; minute <= 30; ++minute)
        diary.edit(twoDaysAgo.addSecs(60 * minute), night, 20, 0);
    diary.edit(twoDaysAgo.addSecs(3600), song, 300, 100);
    // Forty days ago, only in the year's chart.
    diary.edit(QDateTime(kToday.addDays(-40), QTime(8, 0)), song, 777, 0);
    diary.setTarget(2000, kToday);
    diary.edit(QDateTime(kToday, QTime(9, 0)), night, 50, 0);

    f.menuItem(QStringLiteral("日更统计…"))->trigger();
    QVERIFY(f.statsWindow());
    // These pointers are used again after the work and the range change, so the panel has to
    // refill the same series and not replace them.
    QLineSeries *characters = f.series(QStringLiteral("每日字数"));
    QLineSeries *target = f.series(QStringLiteral("日更目标"));
    QLineSeries *speed = f.series(QStringLiteral("时速(字/小时)"));
    QVERIFY(characters && target && speed);
    // The range at opening is 30 days with today included, so the first point lies 29 days back.
    QCOMPARE(characters->count(), 30);
    QCOMPARE(characters->at(0).x(), qreal(kToday.addDays(-29).startOfDay().toMSecsSinceEpoch()));
    QCOMPARE(yAt(characters, kToday.addDays(-2)), 1400.0);
    QCOMPARE(yAt(characters, kToday.addDays(-1)), 0.0);
    QCOMPARE(yAt(characters, kToday), 50.0);
    // Each day against the target in force then.
    QCOMPARE(yAt(target, kToday.addDays(-2)), 1000.0);
    QCOMPARE(yAt(target, kToday.addDays(-1)), 1000.0);
    QCOMPARE(yAt(target, kToday), 2000.0);
    // 1200 characters in half an hour on 长夜: 2400 an hour; with 短歌's 200
    // net in no typing time, 2800 for the day.
    QCOMPARE(yAt(speed, kToday.addDays(-2)), 2800.0);

    auto *works = f.statsWindow()->findChild<QComboBox *>(QStringLiteral("日更作品框"));
    // One entry for all works together and one for each of the two.
    QCOMPARE(works->count(), 3);
    works->setCurrentText(night);
    QCOMPARE(yAt(characters, kToday.addDays(-2)), 1200.0);
    QCOMPARE(yAt(speed, kToday.addDays(-2)), 2400.0);
    works->setCurrentText(song);
    QCOMPARE(yAt(characters, kToday.addDays(-2)), 200.0);
    // Forty days back is outside the 30 days, so there is no point, which is not the same as a
    // point at 0.
    QCOMPARE(yAt(characters, kToday.addDays(-40)), -1.0);

    auto *range = f.statsWindow()->findChild<QComboBox *>(QStringLiteral("日更范围框"));
    range->setCurrentText(QStringLiteral("最近365天"));
    QCOMPARE(characters->count(), 365);
    QCOMPARE(yAt(characters, kToday.addDays(-40)), 777.0);
    // Only the day with 1400 of 1000 reached its target: 777 of 1000 and 50 of 2000 fall short.
    // That makes the longest run 1 and the current one 0.
    QCOMPARE(f.statsWindow()->findChild<QLabel *>(QStringLiteral("日更连续标签"))->text(),
             QStringLiteral("今日 50 字　连续达标 0 天　最长 1 天"));
}

void TestStatsPanel::openWindowFollowsTheTyping()
{
    Fixture f;
    f.menuItem(QStringLiteral("日更统计…"))->trigger();
    QLineSeries *characters = f.series(QStringLiteral("每日字数"));
    QCOMPARE(yAt(characters, kToday), 0.0);
    f.type(QStringLiteral("夜色如水"));
    // The window was opened before the typing and is not touched again, so the chart has to follow
    // by itself.
    QTRY_COMPARE(yAt(characters, kToday), 4.0);
    auto *table = f.statsWindow()->findChild<QTableWidget *>(QStringLiteral("日更统计表"));
    // Days without writing get no row, though the chart has a point for them.
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("4"));
}

void TestStatsPanel::tableAndCsvExport()
{
    Fixture f;
    Diary &diary = f.panel->diary();
    diary.setTarget(1000, kToday.addDays(-5));
    const QDateTime yesterday(kToday.addDays(-1), QTime(22, 0));
    diary.edit(yesterday, QStringLiteral("长夜"), 1500, 0);
    // Five minutes after the first edit, which gives 5.0 minutes of typing. 1700 net in that time
    // is 20400 an hour.
    diary.edit(yesterday.addSecs(300), QStringLiteral("长夜"), 300, 100);
    // Counts a chapter but no time: ten seconds more would show as 5.2 minutes.
    diary.saved(yesterday.addSecs(310), QStringLiteral("长夜"));
    // A single edit has no typing time, and the speed is then given as 0. The comma in the name is
    // there for the quoting below.
    diary.edit(QDateTime(kToday, QTime(9, 0)), QStringLiteral("短歌, 外传"), 12, 0);

    f.menuItem(QStringLiteral("日更统计…"))->trigger();
    auto *table = f.statsWindow()->findChild<QTableWidget *>(QStringLiteral("日更统计表"));
    QCOMPARE(table->rowCount(), 2);
    // The newest day comes first.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("2026-03-14"));
    QCOMPARE(table->item(1, 4)->text(), QStringLiteral("1700"));

    const QString path = f.dir.root() + QStringLiteral("/日更.csv");
    f.dialogs.paths.enqueue(path);
    QTest::mouseClick(f.statsWindow()->findChild<QPushButton *>(QStringLiteral("导出CSV按钮")), Qt::LeftButton);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The export starts with the UTF-8 byte order mark and ends its lines with CRLF. Days without
    // writing are left out.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
        + QStringLiteral("日期,作品,新增字数,删除字数,净增字数,码字时间(分钟),时速(字/小时),保存章节,日更目标,达标\r\n"
                         "2026-03-14,全部作品,12,0,12,0.0,0,0,1000,否\r\n"
                         "2026-03-13,全部作品,1800,100,1700,5.0,20400,1,1000,是\r\n")
              .toUtf8();
    QCOMPARE(file.readAll(), expected);
    // A successful export shows nothing beyond the request for the file name.
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.first().kind, QStringLiteral("save"));

    // One work: a name with a comma is quoted.
    f.statsWindow()->findChild<QComboBox *>(QStringLiteral("日更作品框"))->setCurrentText(QStringLiteral("短歌, 外传"));
    // The same path again, so the second export has to replace the first.
    f.dialogs.paths.enqueue(path);
    QTest::mouseClick(f.statsWindow()->findChild<QPushButton *>(QStringLiteral("导出CSV按钮")), Qt::LeftButton);
    // Opened anew, because the handle from before the second export may still show the old
    // content.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith(QStringLiteral("\r\n2026-03-14,\"短歌, 外传\",12,0,12,0.0,0,0,1000,否\r\n").toUtf8()));
}

void TestStatsPanel::csvExportThatFailsSaysSo()
{
    Fixture f;
    f.menuItem(QStringLiteral("日更统计…"))->trigger();
    // A folder where the file should go.
    const QString path = f.dir.root() + QStringLiteral("/taken.csv");
    QVERIFY(QDir().mkpath(path));
    f.dialogs.paths.enqueue(path);
    QTest::mouseClick(f.statsWindow()->findChild<QPushButton *>(QStringLiteral("导出CSV按钮")), Qt::LeftButton);
    // The first entry ends in a bare bar because file dialogs are recorded without a text.
    QCOMPARE(f.dialogs.messages(), (QStringList{QStringLiteral("导出日更统计|"), QStringLiteral("错误|导出失败，无法写入文件：") + path}));
}

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestStatsPanel)
#include "tst_statspanel.moc"
