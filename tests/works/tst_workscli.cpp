/*
 * Runs the command-line program as a separate process on a prepared run directory and checks its
 * exit status and what it prints for works and chapters. The fixture writes the works with the
 * same library functions the program's data comes from, and its cli method adds the run directory
 * to the arguments. The directory has to be complete before the program starts, since the two
 * sides meet only in the files.
 */
#include "works/worksdir.h"

#include "clirun.h"
#include "testrundir.h"

#include <QTest>

using namespace wensi;

class TstWorksCli : public QObject
{
    Q_OBJECT

private slots:
    void chapters_data();
    void chapters();
    void list();
    void workNamedInGbkBytes();
};

namespace {

// Two works: 长夜 over a folder of 1.txt and 2.txt, 坏 over a missing folder.
struct Fixture
{
    // The folder for the work files comes first, because saveWork is then asked to write into it.
    // The first work is stored without a separator at the end and the second with one, so both
    // forms are covered.
    Fixture()
    {
        dir.makeFolder("\\db\\mulu");
        dir.put("\\books\\1.txt", "a");
        dir.put("\\books\\2.txt", "b");
        works::saveWork(dir.runDir(), encode(u"长夜"_qs), gbkPath(dir.root() + u"/books"_qs));
        works::saveWork(dir.runDir(), encode(u"坏"_qs), "/nonexistent/x/");
    }
    // The run directory is appended to each call, which keeps the program away from any other
    // data. WENSI_CLI is a macro set by the build and gives the program to start.
    test::CliResult cli(QStringList args) const
    {
        args.append({u"--run-dir"_qs, dir.root()});
        return test::runCli(QStringLiteral(WENSI_CLI), args);
    }
    test::TestRunDir dir;
};

} // namespace

// The status tells the cases apart: 0 for a work that exists, even with a missing folder, 1 for an
// unknown work and 2 for a name that is refused.
void TstWorksCli::chapters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("arranged"); // a chapter-format file with 2 below 1
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::newRow("nominal: the folder listing") << u"长夜"_qs << false << 0 << u"1\n2\n"_qs;
    QTest::newRow("nominal: the arranged tree") << u"长夜"_qs << true << 0 << u"1\n  2\n"_qs;
    QTest::newRow("edge: a missing folder has no chapters") << u"坏"_qs << false << 0 << QString();
    QTest::newRow("error: no such work") << u"无"_qs << false << 1 << QString();
    QTest::newRow("error: a name that leaves the works folder") << u"../x"_qs << false << 2 << QString();
}

void TstWorksCli::chapters()
{
    QFETCH(QString, name);
    QFETCH(bool, arranged);
    QFETCH(int, status);
    QFETCH(QString, out);
    Fixture f;
    if (arranged) {
        fields::TreeRecord one, two;
        // The first record keeps its default depth and is printed without an indent. Depth 2 is
        // printed with two spaces in front, as the arranged row expects.
        one.caption = "1";
        two.caption = "2";
        two.depth = 2;
        QVERIFY(works::saveFormat(f.dir.runDir(), encode(name), {one, two}));
    }
    const test::CliResult result = f.cli({u"works"_qs, u"chapters"_qs, name});
    QCOMPARE(result.status, status);
    // The whole output is compared, the last line end included. In the error rows it must be
    // empty.
    QCOMPARE(QString::fromUtf8(result.out), out);
}

void TstWorksCli::list()
{
    Fixture f;
    const test::CliResult result = f.cli({u"works"_qs, u"list"_qs});
    QCOMPARE(result.status, 0);
    QStringList lines = QString::fromUtf8(result.out).split(u'\n', Qt::SkipEmptyParts);
    // The order of the works is not part of this test. After sorting, 坏 comes before 长夜 because
    // its code point is lower.
    lines.sort();
    // The separator missing from the stored folder is added in the listing, while the folder that
    // had one gets no second.
    QCOMPARE(lines, (QStringList{u"坏\t/nonexistent/x/"_qs, u"长夜\t"_qs + f.dir.root() + u"/books/"_qs}));
}

void TstWorksCli::workNamedInGbkBytes()
{
    // The work file copied from Windows keeps its GBK name and is found by it.
    Fixture f;
    // The file name is given as raw GBK bytes, while the argument of the program below is ordinary
    // text. The two have to meet inside the program.
    QVERIFY(f.dir.putBytes("db/mulu/" + encode(u"古"_qs) + ".txt", gbkPath(f.dir.root() + u"/books"_qs)));
    const test::CliResult chapters = f.cli({u"works"_qs, u"chapters"_qs, u"古"_qs});
    QCOMPARE(chapters.status, 0);
    QCOMPARE(QString::fromUtf8(chapters.out), u"1\n2\n"_qs);
    const test::CliResult list = f.cli({u"works"_qs, u"list"_qs});
    QVERIFY(QString::fromUtf8(list.out).contains(u"古\t"_qs + f.dir.root() + u"/books/"_qs));
    // Looking the work up and listing it must not rename the file.
    QVERIFY(f.dir.namesOnDisk("db/mulu").contains(encode(u"古"_qs) + ".txt"));
}

QTEST_GUILESS_MAIN(TstWorksCli)
#include "tst_workscli.moc"
