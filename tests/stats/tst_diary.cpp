// The diary: streaks against the target, the SQLite file written and read
// back, and a write that fails keeping the figures for the next try.
#include "stats/diary.h"

#include "testrundir.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace wensi;
using namespace wensi::stats;

namespace {

// A fixed date that the tests count their days from, so no result hangs on the clock of the
// machine or on midnight passing during a run.
const QDate kToday(2026, 3, 14);
const QString kNight = QStringLiteral("长夜");
const QString kSong = QStringLiteral("短歌");

// Noon leaves hours on both sides: the offsets added to it below, 600 seconds at the largest, stay
// within the same day.
QDateTime noonOf(QDate day)
{
    return QDateTime(day, QTime(12, 0));
}

QString databaseIn(const test::TestRunDir &dir)
{
    return dir.path("\\db\\rigeng.db");
}

// One day's writing: net characters of one work, days before today.
struct Writing
{
    int daysAgo;
    QString work;
    // Negative when the day took away more than it added; streaks() splits it into the two counts
    // that edit() takes.
    qint64 net;
};

} // namespace

// QFETCH takes the list out of a QVariant, so its element type is declared as a meta-type; the
// macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(Writing)

class TestDiary : public QObject
{
    Q_OBJECT
private slots:
    void streaks_data();
    void streaks();
    void aDayKeepsTheTargetItWasWrittenUnder();
    void worksAreKeptApart();
    void roundTripThroughTheFile();
    void twoDiariesOnOneFileAddUp();
    void theFileIsMadeByTheFirstFigures();
    void aFailedWriteKeepsTheFiguresForTheNextTry();
    void daysListsEveryDayOldestFirst();
};

void TestDiary::streaks_data()
{
    QTest::addColumn<QList<Writing>>("writing");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("streak");
    QTest::addColumn<int>("longest");

    QTest::newRow("nominal: three days met up to today")
        << QList<Writing>{{2, kNight, 3000}, {1, kNight, 3500}, {0, kNight, 3000}} << 3000 << 3 << 3;
    // Today has 100 of 3000, which neither counts nor breaks the run: the two days before it still
    // give 2.
    QTest::newRow("today not yet met continues yesterday's streak")
        << QList<Writing>{{2, kNight, 3000}, {1, kNight, 3000}, {0, kNight, 100}} << 3000 << 2 << 2;
    // Days 5, 4 and 3 make the longest run of 3. Day 2 is missing, so only yesterday is left for
    // the current streak, with today still open.
    QTest::newRow("a day without writing ends a streak")
        << QList<Writing>{{5, kNight, 3000}, {4, kNight, 3000}, {3, kNight, 3000}, {1, kNight, 3000}} << 3000 << 1 << 3;
    // 2999 is one short of 3000, so the run restarts after it: yesterday and today give 2, and the
    // day before the gap stands alone.
    QTest::newRow("a day short of the target ends a streak")
        << QList<Writing>{{3, kNight, 3000}, {2, kNight, 2999}, {1, kNight, 3000}, {0, kNight, 3000}} << 3000 << 2 << 2;
    QTest::newRow("works of one day add up to meet the target")
        << QList<Writing>{{1, kNight, 2000}, {1, kSong, 1000}, {0, kSong, 3000}} << 3000 << 2 << 2;
    // The day's total is 5000 - 3000 = 2000 across both works, below the target although one work
    // alone passes it.
    QTest::newRow("deleting more than written is no day met")
        << QList<Writing>{{1, kNight, 5000}, {1, kSong, -3000}} << 3000 << 0 << 0;
    QTest::newRow("without a target there is no streak") << QList<Writing>{{1, kNight, 5000}, {0, kNight, 5000}} << 0 << 0 << 0;
    QTest::newRow("nothing written") << QList<Writing>{} << 3000 << 0 << 0;
}

void TestDiary::streaks()
{
    QFETCH(QList<Writing>, writing);
    QFETCH(int, target);
    QFETCH(int, streak);
    QFETCH(int, longest);

    test::TestRunDir dir;
    Diary diary(databaseIn(dir));
    // A target holds from the day it is set for, so it starts 30 days back, well before the oldest
    // writing in the table, 5 days ago.
    diary.setTarget(target, kToday.addDays(-30));
    for (const Writing &w : writing) {
        const QDateTime when = noonOf(kToday.addDays(-w.daysAgo));
        // One of the two counts is always 0: a net of -3000 goes in as 0 added and 3000 removed,
        // and 2000 as 2000 added and 0 removed.
        diary.edit(when, w.work, std::max<qint64>(w.net, 0), std::max<qint64>(-w.net, 0));
    }
    QCOMPARE(diary.streak(kToday), streak);
    QCOMPARE(diary.longestStreak(), longest);
    // The same after the figures went to the file.
    QVERIFY(diary.flush());
    QCOMPARE(diary.streak(kToday), streak);
    QCOMPARE(diary.longestStreak(), longest);
}

void TestDiary::aDayKeepsTheTargetItWasWrittenUnder()
{
    test::TestRunDir dir;
    Diary diary(databaseIn(dir));
    diary.setTarget(2000, kToday.addDays(-1));
    // Yesterday's figures are not written yet when the target changes.
    diary.edit(noonOf(kToday.addDays(-1)), kNight, 2500, 0);
    diary.setTarget(4000, kToday);
    diary.edit(noonOf(kToday), kNight, 3000, 0);

    // The first pass asks while everything is still unwritten, the second after the flush; the
    // answers must not differ.
    for (const bool written : {false, true}) {
        if (written)
            QVERIFY(diary.flush());
        QCOMPARE(diary.targetOn(kToday.addDays(-1)), 2000);
        QCOMPARE(diary.targetOn(kToday), 4000);
        QVERIFY(diary.met(kToday.addDays(-1)));
        QVERIFY(!diary.met(kToday));
        // Yesterday's 2500 meets its own 2000. Judged by the new 4000 it would fail and the streak
        // would be 0; today's 3000 falls short of 4000 but is not over yet.
        QCOMPARE(diary.streak(kToday), 1);
    }
    // A fresh diary knows only what the file holds, so the earlier target must have been stored
    // beside the later one.
    QCOMPARE(Diary(databaseIn(dir)).targetOn(kToday.addDays(-1)), 2000);
}

void TestDiary::worksAreKeptApart()
{
    test::TestRunDir dir;
    Diary diary(databaseIn(dir));
    diary.edit(noonOf(kToday), kNight, 10, 2);
    diary.edit(noonOf(kToday).addSecs(60), kSong, 4, 0);
    diary.saved(noonOf(kToday).addSecs(70), kSong);
    diary.edit(noonOf(kToday).addSecs(90), unfiledWork(), 1, 0);

    QCOMPARE(diary.works(), (QStringList{unfiledWork(), kSong, kNight}));
    QCOMPARE(diary.figures(kToday, kNight), (Figures{10, 2, 0, 0}));
    // The 60000 ms are the gap since the edit of the other work, credited to the work being edited
    // when the gap ends. The save at 70 seconds raises the save count and adds no time.
    QCOMPARE(diary.figures(kToday, kSong), (Figures{4, 0, 60000, 1}));
    // Counted from the last edit at 60 seconds, not from the save at 70: 90 - 60 gives 30000 ms.
    QCOMPARE(diary.figures(kToday, unfiledWork()), (Figures{1, 0, 30000, 0}));
    QCOMPARE(diary.dayTotal(kToday), (Figures{15, 2, 90000, 1}));
}

void TestDiary::roundTripThroughTheFile()
{
    test::TestRunDir dir;
    Book before;
    {
        Diary diary(databaseIn(dir));
        diary.setTarget(2500, kToday.addDays(-1));
        diary.edit(noonOf(kToday.addDays(-1)), kNight, 2600, 100);
        diary.edit(noonOf(kToday.addDays(-1)).addSecs(30), kNight, 2, 0);
        diary.saved(noonOf(kToday.addDays(-1)).addSecs(40), kNight);
        // A flush halfway: the one below must add only what came after it, or yesterday's figures
        // would be doubled in the file.
        QVERIFY(diary.flush());
        diary.setTarget(1800, kToday);
        diary.edit(noonOf(kToday), kSong, 1900, 0);
        // The last figures go to the file when the program ends.
        QVERIFY(diary.flush());
        QVERIFY(!diary.hasUnwritten());
        before = diary.book();
    }
    Diary again(databaseIn(dir));
    QVERIFY(again.isOpen());
    QCOMPARE(again.book(), before);
    // 2600 + 2 added, 100 removed, 30 seconds between the two edits, one save.
    QCOMPARE(again.figures(kToday.addDays(-1), kNight), (Figures{2602, 100, 30000, 1}));
    QCOMPARE(again.target(), 1800);
    QCOMPARE(again.targetOn(kToday.addDays(-1)), 2500);
    // Yesterday's net 2502 meets 2500 and today's 1900 meets 1800, each day held against its own
    // target.
    QCOMPARE(again.streak(kToday), 2);
}

void TestDiary::twoDiariesOnOneFileAddUp()
{
    // A second window of the program writes into the same file: each adds
    // what it recorded, neither overwrites the other.
    test::TestRunDir dir;
    Diary first(databaseIn(dir));
    // Both are opened before either writes, so neither has seen the other's figures when it
    // flushes.
    Diary second(databaseIn(dir));
    first.edit(noonOf(kToday), kNight, 100, 0);
    second.edit(noonOf(kToday), kNight, 20, 5);
    QVERIFY(first.flush());
    QVERIFY(second.flush());
    // Flushing again adds nothing twice.
    QVERIFY(first.flush());
    QCOMPARE(Diary(databaseIn(dir)).figures(kToday, kNight), (Figures{120, 5, 0, 0}));

    // Each reads what the other wrote, and keeps what it has not written yet.
    first.edit(noonOf(kToday), kSong, 7, 0);
    // Until it reloads, a diary shows its own 100 only, even though the file already holds 120.
    QCOMPARE(first.figures(kToday, kNight), (Figures{100, 0, 0, 0}));
    QVERIFY(first.reload());
    QCOMPARE(first.figures(kToday, kNight), (Figures{120, 5, 0, 0}));
    // These 7 characters are not in the file yet; a reload that simply replaced the figures in
    // memory would lose them.
    QCOMPARE(first.figures(kToday, kSong), (Figures{7, 0, 0, 0}));
    QVERIFY(first.flush());
    QVERIFY(second.reload());
    // 120 - 5 from the first work and 7 from the second make 122.
    QCOMPARE(second.dayTotal(kToday).net(), 122);
}

void TestDiary::theFileIsMadeByTheFirstFigures()
{
    test::TestRunDir dir;
    Diary diary(databaseIn(dir));
    // Nothing to read yet: no file, the defaults, and nothing made by a
    // look for figures another window wrote.
    QVERIFY(!diary.isOpen());
    QCOMPARE(diary.target(), Diary::kDefaultTarget);
    QCOMPARE(diary.dayTotal(kToday).net(), 0);
    // With nothing to write, a flush succeeds without creating the file, and so does a reload with
    // nothing to read.
    QVERIFY(diary.flush());
    QVERIFY(diary.reload());
    QVERIFY(!QFileInfo::exists(databaseIn(dir)));

    // Another window writes first: the next look reads it.
    {
        Diary other(databaseIn(dir));
        other.edit(noonOf(kToday), kNight, 30, 0);
        QVERIFY(other.flush());
    }
    QVERIFY(QFileInfo::exists(databaseIn(dir)));
    QVERIFY(diary.reload());
    QVERIFY(diary.isOpen());
    QCOMPARE(diary.figures(kToday, kNight), (Figures{30, 0, 0, 0}));
    diary.edit(noonOf(kToday), kNight, 5, 0);
    QVERIFY(diary.flush());
    // The diary had read 30 and typed 5. Writing its whole view of 35 on top of the stored 30
    // would give 65, so only the 5 may be added.
    QCOMPARE(Diary(databaseIn(dir)).figures(kToday, kNight), (Figures{35, 0, 0, 0}));
}

void TestDiary::aFailedWriteKeepsTheFiguresForTheNextTry()
{
    test::TestRunDir dir;
    // A folder where the database should be: nothing can open it.
    QVERIFY(QDir().mkpath(databaseIn(dir)));
    Diary diary(databaseIn(dir));
    QVERIFY(!diary.isOpen());
    diary.setTarget(1000, kToday);
    diary.edit(noonOf(kToday), kNight, 700, 0);
    QVERIFY(!diary.flush());
    diary.edit(noonOf(kToday).addSecs(60), kNight, 400, 0);
    QVERIFY(!diary.flush());
    QVERIFY(diary.hasUnwritten());
    // The two failed flushes neither drop nor repeat anything: 700 + 400 added, with 60 seconds
    // between the edits.
    QCOMPARE(diary.figures(kToday, kNight), (Figures{1100, 0, 60000, 0}));
    QVERIFY(diary.met(kToday));

    // Once the way is free the next flush writes everything, once.
    QVERIFY(QDir(databaseIn(dir)).removeRecursively());
    QVERIFY(diary.flush());
    QVERIFY(!diary.hasUnwritten());
    // A second flush in a row would bring 2200 into the file if the first had left its figures
    // marked as unwritten.
    QVERIFY(diary.flush());
    Diary again(databaseIn(dir));
    QCOMPARE(again.figures(kToday, kNight), (Figures{1100, 0, 60000, 0}));
    QCOMPARE(again.target(), 1000);
}

void TestDiary::daysListsEveryDayOldestFirst()
{
    test::TestRunDir dir;
    Diary diary(databaseIn(dir));
    diary.setTarget(500, kToday.addDays(-5));
    diary.edit(noonOf(kToday.addDays(-2)), kNight, 30, 0);
    diary.edit(noonOf(kToday.addDays(-2)).addSecs(600), kSong, 12, 2);
    diary.edit(noonOf(kToday), kSong, 8, 0);

    // Three days ending with today, so the first row is two days ago; yesterday gets a row though
    // nothing was written.
    const QList<DayRow> all = diary.days(kToday, 3);
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).day, kToday.addDays(-2));
    // Both works together: 30 + 12 - 2.
    QCOMPARE(all.at(0).figures.net(), 40);
    QCOMPARE(all.at(1).figures, Figures());
    // A day without writing still carries the target in force, here the one set five days ago.
    QCOMPARE(all.at(1).target, 500);
    QCOMPARE(all.at(2).day, kToday);

    const QList<DayRow> song = diary.days(kToday, 3, kSong);
    // Limited to one work, the same day gives 12 - 2 and leaves out the other work's 30.
    QCOMPARE(song.at(0).figures.net(), 10);
    QCOMPARE(song.at(2).figures.net(), 8);
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestDiary)
#include "tst_diary.moc"
