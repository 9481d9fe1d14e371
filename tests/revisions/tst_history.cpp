// The list of versions: backups by the time of their files, one a minute,
// beside the chapter's snapshots, newest first, with times as people say
// them; a version's text as the editor would hold it.
#include "revisions/history.h"
#include "revisions/snapshots.h"
#include "testrundir.h"

#include <QFile>
#include <QTest>

using namespace wensi;
using namespace wensi::revisions;

// Each test builds its own run directory, fills it with backups through putBackup() and snapshots
// through SnapshotStore, and then reads it back through backupEntries(), history() or
// versionText(). File times and snapshot times are set relative to kNow, so the expected order and
// labels do not depend on the clock.
class TstHistory : public QObject
{
    Q_OBJECT

private slots:
    void timeLabels_data();
    void timeLabels();
    void backupsByFileTimeOneAMinute();
    void snapshotsAndBackupsTogether();
    void versionTextAsTheEditorHoldsIt();
};

namespace {

// The text goes in first and the time is set afterwards, because writing would change the
// modification time again. Folder 3 and number 0 give \db\bei\3\0.txt. A failed QVERIFY here
// leaves only this helper; the calling test goes on.
void putBackup(const test::TestRunDir &dir, int folder, int number, const QByteArray &text, const QDateTime &time)
{
    const Gbk path = "\\db\\bei\\" + QByteArray::number(folder) + '\\' + QByteArray::number(number) + ".txt";
    QVERIFY(dir.put(path, text));
    QFile file(dir.path(path));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

const QDateTime kNow(QDate(2026, 12, 14), QTime(21, 30));

} // namespace

void TstHistory::timeLabels_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("label");
    // Seconds are dropped, not rounded: 21:14:59 stays 21:14.
    QTest::newRow("today") << QDateTime(QDate(2026, 12, 14), QTime(21, 14, 59)) << u"今天 21:14"_qs;
    QTest::newRow("just after midnight") << QDateTime(QDate(2026, 12, 14), QTime(0, 1)) << u"今天 00:01"_qs;
    // Calendar days decide, not hours: this is more than 36 hours before kNow and still yesterday.
    QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 13), QTime(9, 2)) << u"昨天 09:02"_qs;
    QTest::newRow("before") << QDateTime(QDate(2026, 12, 1), QTime(9, 2)) << u"2026-12-01 09:02"_qs;
    // The same day and month as yesterday's row, so a label that ignored the year would fail.
    QTest::newRow("last year") << QDateTime(QDate(2025, 12, 13), QTime(9, 2)) << u"2025-12-13 09:02"_qs;
}

void TstHistory::timeLabels()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, label);
    QCOMPARE(timeLabel(time, kNow), label);
}

void TstHistory::backupsByFileTimeOneAMinute()
{
    test::TestRunDir dir;
    // Folder 2 is the older run; within a minute only the latest counts.
    putBackup(dir, 2, 0, "a", kNow.addDays(-1));
    // 21:20:00 and, on the next line, 21:20:10: the same minute, so 3-0 gives way to 3-1.
    putBackup(dir, 3, 0, "ab", kNow.addSecs(-600));
    putBackup(dir, 3, 1, "abc", kNow.addSecs(-590));
    putBackup(dir, 3, 2, encode(u"天下 无双"_qs), kNow.addSecs(-60));
    // A file in a backup folder that is not a numbered text must not show up in the list.
    QVERIFY(dir.put("\\db\\bei\\3\\notes.ini", "x"));

    const QList<Entry> entries = backupEntries(dir.runDir());
    QStringList labels;
    for (const Entry &e : entries)
        labels.append(e.label + u':' + QString::number(e.characters));
    // Each label is folder and number, followed here by the character count. The newest backup has
    // 4, as its space is not counted.
    QCOMPARE(labels, (QStringList{u"3-2:4"_qs, u"3-1:3"_qs, u"2-0:1"_qs}));
    QCOMPARE(entries.at(0).kind, Entry::BackupEntry);
    QCOMPARE(entries.at(0).time, kNow.addSecs(-60));
    QCOMPARE(backupEntries(dir.runDir(), 2).size(), 2);
}

void TstHistory::snapshotsAndBackupsTogether()
{
    test::TestRunDir dir;
    const Gbk chapter = encode(u"/书/第一章.txt"_qs);
    SnapshotStore store(dir.runDir());
    store.take(chapter, u"早"_qs, "1", kNow.addSecs(-3000));
    store.take(chapter, u"晚"_qs, "1", kNow.addSecs(-100));
    store.take(encode(u"/书/别章.txt"_qs), u"别"_qs, "1", kNow.addSecs(-50));
    putBackup(dir, 1, 7, "x", kNow.addSecs(-1000));

    QStringList order;
    for (const Entry &e : history(dir.runDir(), chapter))
        order.append(e.label);
    // The other chapter's snapshot is the newest of all and still left out. The backup is listed
    // although nothing in it names a chapter.
    QCOMPARE(order, (QStringList{u"晚"_qs, u"1-7"_qs, u"早"_qs}));
}

void TstHistory::versionTextAsTheEditorHoldsIt()
{
    test::TestRunDir dir;
    SnapshotStore store(dir.runDir());
    const auto taken = store.take("/c.txt", u"a"_qs, encode(u"第一段\r\n第二段"_qs), kNow);
    // The kind stays at its default, which versionText() must take as a snapshot.
    Entry snapshot;
    snapshot.snapshotId = taken->id;
    QCOMPARE(versionText(dir.runDir(), snapshot), u"第一段\n第二段"_qs);

    putBackup(dir, 4, 9, encode(u"甲\n乙"_qs), kNow);
    Entry backup;
    backup.kind = Entry::BackupEntry;
    backup.backupFolder = 4;
    backup.backupName = "9";
    QCOMPARE(versionText(dir.runDir(), backup), u"甲\n乙"_qs);
    // No file 10.txt was put in folder 4: a version that is gone reads as empty text.
    backup.backupName = "10";
    QCOMPARE(versionText(dir.runDir(), backup), QString());
}

QTEST_GUILESS_MAIN(TstHistory)
#include "tst_history.moc"
