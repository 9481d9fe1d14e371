/*
 * Checks how GBK paths with either separator become file names below a run folder. A table
 * compares the strings RunDir::path builds without touching the disk. The other two tests write
 * real files and find them again by a different spelling of the path.
 */
#include "common/files.h"
#include "common/gbk.h"
#include "common/rundir.h"

#include "testrundir.h"

#include <QTest>

using namespace wensi;

class TestRunDir : public QObject
{
    Q_OBJECT
private slots:
    void path_data();
    void path();
    void bothSeparatorsReachTheSameFile();
    void chineseNamesReachUtf8Files();
};

void TestRunDir::path_data()
{
    QTest::addColumn<QByteArray>("relative");
    QTest::addColumn<QString>("expected");
    QTest::newRow("backslashes") << QByteArray("\\db\\mulu\\") << QStringLiteral("/r/db/mulu/");
    QTest::newRow("slashes") << QByteArray("/img/pz/jiemian/fuwu.jpg") << QStringLiteral("/r/img/pz/jiemian/fuwu.jpg");
    QTest::newRow("chinese name") << encode(QStringLiteral("\\配置.ini")) << QStringLiteral("/r/配置.ini");
    // The bytes 81 5C are one GBK character, so only the first backslash becomes a slash.
    // Replacing byte by byte would cut the name in two.
    QTest::newRow("trail byte 0x5C is no separator") << QByteArray("\\\x81\x5c.txt") << QStringLiteral("/r/乗.txt");
    QTest::newRow("no leading separator") << QByteArray("a.txt") << QStringLiteral("/r/a.txt");
}

void TestRunDir::path()
{
    QFETCH(QByteArray, relative);
    QFETCH(QString, expected);
    QCOMPARE(RunDir(QStringLiteral("/r/")).path(relative), expected);
}

void TestRunDir::bothSeparatorsReachTheSameFile()
{
    test::TestRunDir dir;
    QVERIFY(dir.put("\\img\\pz\\a.txt", "x"));
    QCOMPARE(readFile(dir.runDir().path("/img/pz/a.txt")), std::optional<QByteArray>("x"));
}

void TestRunDir::chineseNamesReachUtf8Files()
{
    test::TestRunDir dir;
    QVERIFY(dir.put(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt")), "t"));
    // Looked up by its Unicode name instead of through path(), so the same wrong conversion on
    // both sides cannot cancel out.
    QVERIFY(QFile::exists(dir.root() + QStringLiteral("/临时文件存储位/临时文本.txt")));
}

QTEST_GUILESS_MAIN(TestRunDir)
#include "tst_rundir.moc"
