/*
 * Checks that a RunFiles object shows one run a fixed state of its list and data files, whatever
 * happens to them on disk after the first read. Each test draws through the object, changes the
 * file and draws again, then compares with a new object or with the free functions listPick and
 * dataFilePick, which see the new state. The last test ties both ways to the same sequence of
 * random numbers, so a seeded run does not depend on which of them is used.
 */
#include "templates/runfiles.h"
#include "templates/tagsources.h"

#include "common/random.h"
#include "gbkliteral.h"
#include "testrundir.h"

#include <QFile>
#include <QTest>

using namespace wensi;
using namespace wensi::templates;
using test::g;
using test::TestRunDir;

namespace {

const Gbk kFolder = "\\lists\\";

// Builds a section named by the tag, its count and its values numbered from 1. listFile("&b-&",
// {"p", "q"}) gives the lines [&b-&], s=2, 1=p and 2=q.
Gbk listFile(const Gbk &tag, const QList<Gbk> &values)
{
    Gbk content = "[" + tag + "]\r\ns=" + Gbk::number(values.size()) + "\r\n";
    for (qsizetype i = 0; i < values.size(); ++i)
        content += Gbk::number(i + 1) + "=" + values[i] + "\r\n";
    return content;
}

// Goes through the data table as an int, which needs no meta-type declaration, and is cast back in
// the test.
enum class Change { Rewritten, Appears, Removed };

} // namespace

class TestRunFiles : public QObject
{
    Q_OBJECT
private slots:
    void aRunSeesOneVersion_data();
    void aRunSeesOneVersion();
    void dataFileOfARun();
    void nameInGbkBytesOnDisk();
    void drawsAsSinglePicks();
};

void TestRunFiles::aRunSeesOneVersion_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<Gbk>("before"); // what the run draws before and after the change
    QTest::addColumn<Gbk>("after");  // what a later run draws
    QTest::newRow("nominal: a list rewritten during the run") << int(Change::Rewritten) << Gbk("x") << Gbk("yy");
    QTest::newRow("edge: a list made during the run stays missing to it") << int(Change::Appears) << Gbk() << Gbk("yy");
    QTest::newRow("edge: a list removed during the run keeps its value") << int(Change::Removed) << Gbk("x") << Gbk();
}

void TestRunFiles::aRunSeesOneVersion()
{
    QFETCH(int, change);
    QFETCH(Gbk, before);
    QFETCH(Gbk, after);
    TestRunDir dir;
    const Gbk tag = g(u"&天气-&");
    const Gbk file = kFolder + tag + ".m";
    // Another list makes sure the folder exists from the start, so in the Appears case only the
    // file itself is missing at the first pick.
    QVERIFY(dir.put(kFolder + "other.m", "[o]\r\ns=0\r\n"));
    if (Change(change) != Change::Appears)
        QVERIFY(dir.put(file, listFile(tag, {"x"})));
    RunFiles run(dir.runDir());
    // This first pick settles what the run sees of the file, its absence included; the change on
    // disk has to come after it.
    QCOMPARE(run.listPick(kFolder, tag), before);
    if (Change(change) == Change::Removed)
        QVERIFY(QFile::remove(dir.path(file)));
    else
        QVERIFY(dir.put(file, listFile(tag, {"yy"})));
    QCOMPARE(run.listPick(kFolder, tag), before);
    // The same holds for the whole content: a removed file can still be read through the run, and
    // one that appeared later still counts as missing.
    QCOMPARE(run.read(file).has_value(), Change(change) != Change::Appears);
    QCOMPARE(RunFiles(dir.runDir()).listPick(kFolder, tag), after);
    QCOMPARE(listPick(dir.runDir(), kFolder, tag), after);
}

void TestRunFiles::dataFileOfARun()
{
    TestRunDir dir;
    const Gbk tag = "&zab-&";
    const Gbk path = *dataFilePath(tag);
    QVERIFY(dir.put(path, "one\r\n"));
    RunFiles run(dir.runDir());
    QCOMPARE(run.dataFilePick(tag), Gbk("one"));
    QVERIFY(dir.put(path, "three\r\n"));
    QCOMPARE(run.dataFilePick(tag), Gbk("one"));
    QCOMPARE(dataFilePick(dir.runDir(), tag), Gbk("three"));
}

void TestRunFiles::nameInGbkBytesOnDisk()
{
    // The folder is there under its UTF-8 name, the list under the GBK
    // bytes of its name; a list missing both ways draws nothing.
    TestRunDir dir;
    const Gbk tag = g(u"&人物-&");
    QVERIFY(dir.put(kFolder + "other.m", "[o]\r\ns=0\r\n"));
    QVERIFY(dir.putBytes("lists/" + tag + ".m", listFile(tag, {g(u"张三")})));
    RunFiles run(dir.runDir());
    QCOMPARE(run.listPick(kFolder, tag), g(u"张三"));
    // No file has this name in either form, so the pick gives an empty text.
    QCOMPARE(run.listPick(kFolder, g(u"&无-&")), Gbk());
    QCOMPARE(RunFiles(dir.runDir()).listPick(kFolder, tag), g(u"张三"));
}

void TestRunFiles::drawsAsSinglePicks()
{
    // One random number for one draw, a missing list included, so a seeded
    // run gives the same text through either.
    TestRunDir dir;
    QVERIFY(dir.put(kFolder + "&a-&.m", listFile("&a-&", {"1", "2", "3", "4", "5", "6", "7"})));
    QVERIFY(dir.put(kFolder + "&b-&.m", listFile("&b-&", {"p", "q"})));
    const QList<Gbk> tags{"&a-&", "&missing-&", "&b-&", "&a-&", "&b-&", "&a-&"};
    QList<Gbk> single;
    // Both halves start from the same seed, so the two lists of draws match only if each pick uses
    // up the same random numbers. If a missing list drew nothing on one side, the picks after it
    // would shift.
    Random::instance().seed(11);
    for (int round = 0; round < 20; ++round) {
        for (const Gbk &tag : tags)
            single.append(listPick(dir.runDir(), kFolder, tag));
    }
    QList<Gbk> ofRun;
    Random::instance().seed(11);
    RunFiles run(dir.runDir());
    for (int round = 0; round < 20; ++round) {
        for (const Gbk &tag : tags)
            ofRun.append(run.listPick(kFolder, tag));
    }
    QCOMPARE(ofRun, single);
    // Guards against draws that agree but do not reach the end of a list: "7" and "q" are the last
    // values, with 60 draws from the first list and 40 from the second.
    QVERIFY(ofRun.contains("7") && ofRun.contains("q"));
}

QTEST_GUILESS_MAIN(TestRunFiles)
#include "tst_runfiles.moc"
