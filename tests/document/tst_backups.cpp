/*
 * Checks a set of backup folders numbered 0 to 9: a start moves on to the next folder through a
 * number kept in an ini file, and writes then add files numbered from 0. Each test builds its own
 * TestRunDir, puts the ini or old files there if it needs them, and then constructs Backups on
 * that directory. advanceRotation comes before the writes, since it chooses the folder and creates
 * it. Several tests check the disk as well as what Backups reports.
 */
#include "document/backups.h"

#include "common/ini.h"
#include "testrundir.h"

#include "gbkliteral.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace wensi;
using namespace wensi::document;
using wensi::test::TestRunDir;

namespace {
using test::g;
const Gbk kPei = QByteArrayLiteral("\\db\\bei\\pei.ini");
// Reads the number afresh from the ini, so a test sees what the next start would find and not what
// Backups holds in memory.
Gbk stored(const TestRunDir &dir)
{
    return ini::read(dir.path(kPei), g(u"自动备份"), g(u"目录"));
}
} // namespace

class TestBackups : public QObject
{
    Q_OBJECT
private slots:
    void rotation_data();
    void rotation();
    void threeStartsAfterEight();
    void threeKeystrokesThreeFiles();
    void resetDuringRun();
    void oldFilesAreReplacedAndKeptBeyond();
    void missingFolderSkipsButCounts();
    void vanishedBackupReadsEmpty();
    void limits_data();
    void limits();
};

void TestBackups::rotation_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("folder");
    QTest::newRow("nominal: 3 to 4") << QByteArray("3") << 4;
    QTest::newRow("nominal: 9 wraps to 0") << QByteArray("9") << 0;
    QTest::newRow("edge: missing key starts at 1") << QByteArray() << 1;
    QTest::newRow("edge: not a number") << QByteArray("x") << 1;
    // 15 gives 1 and not 6, as (15 + 1) % 10 would: a number outside 0 to 9 counts as 0 before the
    // step, and so does -4.
    QTest::newRow("range: too large stays in range") << QByteArray("15") << 1;
    QTest::newRow("range: negative stays in range") << QByteArray("-4") << 1;
}

void TestBackups::rotation()
{
    QFETCH(QByteArray, before);
    QFETCH(int, folder);
    TestRunDir dir;
    // An empty value writes no ini at all, so that row covers a first start without the file.
    if (!before.isEmpty())
        QVERIFY(dir.put(kPei, "[" + g(u"自动备份") + "]\r\n" + g(u"目录") + "=" + before + "\r\n"));
    Backups backups(dir.runDir());
    QCOMPARE(backups.advanceRotation(), folder);
    QCOMPARE(stored(dir), QByteArray::number(folder));
    QVERIFY(QDir(dir.path("\\db\\bei\\" + QByteArray::number(folder))).exists());
    QCOMPARE(backups.counter(), 0);
}

void TestBackups::threeStartsAfterEight()
{
    TestRunDir dir;
    QVERIFY(dir.put(kPei, "[" + g(u"自动备份") + "]\r\n" + g(u"目录") + "=8\r\n"));
    QList<int> folders;
    // Each run gets a new Backups, so the ini alone carries the number on: 8 to 9, then 0, then 1.
    for (int run = 0; run < 3; ++run)
        folders.append(Backups(dir.runDir()).advanceRotation());
    QCOMPARE(folders, (QList<int>{9, 0, 1}));
    QCOMPARE(stored(dir), QByteArray("1"));
}

void TestBackups::threeKeystrokesThreeFiles()
{
    TestRunDir dir;
    Backups backups(dir.runDir());
    const int n = backups.advanceRotation();
    QVERIFY(backups.write(g(u"天")));
    QVERIFY(backups.write(g(u"天下")));
    QVERIFY(backups.write(g(u"天下无")));
    const Gbk folder = "\\db\\bei\\" + QByteArray::number(n) + "\\";
    QCOMPARE(dir.get(folder + "0.txt"), g(u"天"));
    QCOMPARE(dir.get(folder + "1.txt"), g(u"天下"));
    QCOMPARE(dir.get(folder + "2.txt"), g(u"天下无"));
    // The label ends in the number of writes, not in the last file's name: after 0.txt, 1.txt and
    // 2.txt it is 3.
    QCOMPARE(backups.latestLabel(), QByteArray::number(n) + "-3");
    QList<Gbk> names = backups.list(n);
    std::sort(names.begin(), names.end());
    QCOMPARE(names, (QList<Gbk>{"0", "1", "2"}));
    QCOMPARE(backups.read(n, "1"), g(u"天下"));
}

void TestBackups::resetDuringRun()
{
    TestRunDir dir;
    Backups backups(dir.runDir());
    const int n = backups.advanceRotation();
    backups.write("a");
    backups.write("ab");
    // reset() empties the folder but leaves the counter alone: after files 0 and 1 the next one is
    // 2.
    QVERIFY(backups.reset(n));
    QVERIFY(backups.list(n).isEmpty());
    QVERIFY(backups.write("abc"));
    QCOMPARE(backups.list(n), QList<Gbk>{"2"});
    QCOMPARE(dir.get("\\db\\bei\\" + QByteArray::number(n) + "\\2.txt"), QByteArray("abc"));
}

void TestBackups::oldFilesAreReplacedAndKeptBeyond()
{
    TestRunDir dir;
    QVERIFY(dir.put("\\db\\bei\\1\\0.txt", "old zero"));
    QVERIFY(dir.put("\\db\\bei\\1\\5.txt", "old five"));
    Backups backups(dir.runDir());
    // Without an ini the first start picks folder 1, which is why the old files were put there.
    QCOMPARE(backups.advanceRotation(), 1);
    QVERIFY(backups.write("new"));
    QCOMPARE(dir.get("\\db\\bei\\1\\0.txt"), QByteArray("new"));
    QCOMPARE(dir.get("\\db\\bei\\1\\5.txt"), QByteArray("old five"));
    QVERIFY(!QFile::exists(dir.path("\\db\\bei\\1\\0.txt.part")));
}

void TestBackups::missingFolderSkipsButCounts()
{
    TestRunDir dir;
    Backups backups(dir.runDir());
    const int n = backups.advanceRotation();
    QVERIFY(QDir(backups.folderPath(n)).removeRecursively());
    // The failed write still takes number 0, so counter and label move on although no file exists.
    QVERIFY(!backups.write("lost"));
    QCOMPARE(backups.counter(), 1);
    QCOMPARE(backups.latestLabel(), QByteArray::number(n) + "-1");
}

void TestBackups::vanishedBackupReadsEmpty()
{
    TestRunDir dir;
    Backups backups(dir.runDir());
    QCOMPARE(backups.read(3, "7"), QByteArray());
}

void TestBackups::limits_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<qint64>("bytesPerSecond");
    QTest::addColumn<qint64>("folderCap");
    const qint64 mb = 1024 * 1024;
    QTest::newRow("missing") << QByteArray() << 5 * mb << 2048 * mb;
    // 限速 is in KB per second and 上限 in MB: 100 becomes 102400 bytes and 10 becomes 10485760.
    QTest::newRow("set") << g(u"限速") + "=100\r\n" + g(u"上限") + "=10\r\n" << qint64(100 * 1024) << 10 * mb;
    QTest::newRow("no numbers") << g(u"限速") + "=fast\r\n" + g(u"上限") + "=-3\r\n" << 5 * mb << 2048 * mb;
    // Zero falls back to the defaults, like a missing or negative value; it does not mean
    // unlimited.
    QTest::newRow("zero") << g(u"限速") + "=0\r\n" + g(u"上限") + "=0\r\n" << 5 * mb << 2048 * mb;
}

void TestBackups::limits()
{
    QFETCH(QByteArray, lines);
    QFETCH(qint64, bytesPerSecond);
    QFETCH(qint64, folderCap);
    TestRunDir dir;
    QVERIFY(dir.put(kPei, "[" + g(u"自动备份") + "]\r\n" + g(u"目录") + "=3\r\n" + lines));
    Backups backups(dir.runDir());
    backups.advanceRotation();
    QCOMPARE(backups.limits().bytesPerSecond, bytesPerSecond);
    QCOMPARE(backups.limits().folderCap, folderCap);
}

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
