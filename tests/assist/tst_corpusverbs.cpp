// wensibao-cli corpus grep, run as a script would: through the front end
// without Qt, which serves the lookup itself where it reads the arguments
// and the names as the program does, and beside the Qt program, which must
// list the same bytes for any arguments.

#include "clirun.h"
#include "gbkliteral.h"
#include "testrundir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace wensi;
using test::g;

namespace {

using Setup = std::function<bool(const test::TestRunDir &)>;

// Runs a program in a working folder.
test::CliResult runIn(const QString &program, const QStringList &args, const QString &folder)
{
    // A relative run directory in the arguments is resolved against this folder. The wait ends
    // after 30 seconds at the latest, so a program that hangs fails the test and does not block
    // it.
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// a.txt and b.txt both end without a line break, so a lookup of 天空 has to part 海天空 from the match
// in the next file. The line 蛋担 is there for its bytes: B5 B0 B5 A3 holds B0 B5, which is 暗,
// across the border of two characters.
bool putCategory(const test::TestRunDir &dir)
{
    return dir.put(g(u"\\db\\caiji\\山水\\a.txt"), g(u"天空一\r\n蛋担\r\n暗处\r\n海天空")) &&
           dir.put(g(u"\\db\\caiji\\山水\\b.txt"), g(u"天空一"));
}

} // namespace

// A slot with a _data twin runs once for each row the twin adds. The first pair compares with
// fixed bytes, the second takes the Qt program's answer as the expected one.
class TestCorpusVerbs : public QObject
{
    Q_OBJECT
private slots:
    void grep_data();
    void grep();
    void frontEndListsWhatTheProgramLists_data();
    void frontEndListsWhatTheProgramLists();
    void frontEndServesTheLookupAlone();
};

void TestCorpusVerbs::grep_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    const auto s = [](const char16_t *t) { return QString::fromUtf16(t); };
    // Matching lines keep the line ends they have in their files. 海天空 has none, being last in
    // a.txt, yet a line break is expected after it because b.txt adds another match; the end of
    // the output stays without one.
    QTest::newRow("every matching line of every file, in order")
        << QStringList{s(u"山水"), s(u"天空")} << 0 << g(u"天空一\r\n海天空\r\n天空一");
    // A search by bytes would list 蛋担 as well (see putCategory), so a match has to begin where a
    // character begins.
    QTest::newRow("whole characters") << QStringList{s(u"山水"), s(u"暗")} << 0 << g(u"暗处\r\n");
    QTest::newRow("nothing found") << QStringList{s(u"山水"), s(u"无")} << 0 << QByteArray();
    QTest::newRow("no such category") << QStringList{s(u"人物"), s(u"天")} << 1 << QByteArray();
    QTest::newRow("a key is missing") << QStringList{s(u"山水")} << 2 << QByteArray();
}

void TestCorpusVerbs::grep()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    test::TestRunDir dir;
    QVERIFY(putCategory(dir));
    const test::CliResult r = test::runCli(
        QStringLiteral(WENSI_CLI),
        QStringList{QStringLiteral("corpus"), QStringLiteral("grep"), QStringLiteral("--run-dir"), dir.root()} + args);
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, out);
}

// The rows carry no expected output, because the test compares the two programs with each other. A
// setup is a function since the run directory it fills is made anew for each row.
void TestCorpusVerbs::frontEndListsWhatTheProgramLists_data()
{
    // ROOT in the arguments stands for the run directory; the programs run
    // in the folder that holds it.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("args");
    const auto s = [](const char16_t *t) { return QString::fromUtf16(t); };
    const QStringList run = {QStringLiteral("--run-dir"), QStringLiteral("ROOT")};
    // Makes a setup that writes the same text into each named file, followed by the file's own
    // name on two lines. With the text k, a.txt holds ka.txt and then a.txt, so the key k lists
    // the first line and the output shows which files were read and in what order. The inner
    // lambda captures copies because it runs after this function has returned.
    const auto lines = [](const Gbk &folder, const QList<Gbk> &names, const Gbk &text) -> Setup {
        return [=](const test::TestRunDir &dir) {
            for (const Gbk &name : names) {
                if (!dir.put(g(u"\\db\\caiji\\") + folder + '\\' + name, text + name + "\r\n" + name + "\r\n"))
                    return false;
            }
            return true;
        };
    };
    QTest::newRow("GBK trap: 暗 is not inside 蛋担") << Setup(putCategory) << run + QStringList{s(u"山水"), s(u"暗")};
    // 乗 is 81 5C in GBK and 5C alone is the backslash, so the key is a character of the line a\b
    // but not of the line before it.
    QTest::newRow("GBK trap: the trail byte of 乗 is no backslash")
        << lines("c", {"1.txt"}, g(u"乗\r\na\\b\r\n")) << run + QStringList{QStringLiteral("c"), QStringLiteral("\\")};
    QTest::newRow("GBK trap: trail bytes that are letters")
        << lines("c", {"1.txt"}, g(u"丂乗乚乛@[|\r\nAz\r\n"))
        << run + QStringList{QStringLiteral("c"), QStringLiteral("A")};
    // The near misses stop one character short, hold the halves the other way round, or differ in
    // the last byte alone: 里 is C0 EF, 理 is C0 ED.
    QTest::newRow("a long key, found and nearly found")
        << lines("c", {"1.txt"}, g(u"春风十里扬州路\r\n春风十\r\n春风十里\r\n十里春风\r\n春风十理\r\n"))
        << run + QStringList{QStringLiteral("c"), s(u"春风十里")};
    // The helper puts the file name right after the text, so the second 天 is followed by a lone
    // carriage return inside a line, while the first is followed by the carriage return of a line
    // end.
    QTest::newRow("a key that reaches into a line end")
        << lines("c", {"1.txt"}, g(u"天\r\n天\r")) << run + QStringList{QStringLiteral("c"), s(u"天\r")};
    QTest::newRow("a four-byte character in the key") << lines("c", {"1.txt"}, g(u"\U0001F600笑\r\n笑\r\n"))
                                                      << run + QStringList{QStringLiteral("c"), s(u"\U0001F600")};
    QTest::newRow("an empty key") << Setup(putCategory) << run + QStringList{s(u"山水"), QString()};
    QTest::newRow("file names in the program's order")
        << lines("c", {"a.txt", "a b.txt", "B.txt", g(u"天.txt"), g(u"ä.txt"), "z.txt", ".txt", "x.TXT"}, "k")
        << run + QStringList{QStringLiteral("c"), QStringLiteral("k")};
    // The lengths are given because a zero byte would otherwise end the literal. Cut at the first
    // zero, 1.txt keeps ka and kb but loses kc, and 2.txt, which is ka and a line break in UTF-16,
    // keeps the single byte k.
    QTest::newRow("files cut at their first zero byte, one in UTF-16") << Setup([](const test::TestRunDir &dir) {
        return dir.put("\\db\\caiji\\c\\1.txt", QByteArray("ka\r\nkb\0kc\r\n", 11)) &&
               dir.put("\\db\\caiji\\c\\2.txt", QByteArray("k\0a\0\r\0\n\0", 8)) &&
               dir.put("\\db\\caiji\\c\\3.txt", "kd");
    }) << run + QStringList{QStringLiteral("c"), QStringLiteral("k")};
    // other.txt lies one level above the category, so k3 can be listed through the link 3.txt but
    // not as a file of its own. 1.txt and 5.txt stand on either side of the odd entries, which
    // shows whether these cut the listing short.
    QTest::newRow("a folder, a link to a file and a broken link among the files")
        << Setup([](const test::TestRunDir &dir) {
               return dir.put("\\db\\caiji\\c\\1.txt", "k1") && dir.makeFolder("\\db\\caiji\\c\\2.txt") &&
                      dir.put("\\db\\caiji\\other.txt", "k3\r\n") &&
                      QFile::link(dir.path("\\db\\caiji\\other.txt"), dir.path("\\db\\caiji\\c\\3.txt")) &&
                      QFile::link(dir.path("\\nowhere"), dir.path("\\db\\caiji\\c\\4.txt")) &&
                      dir.put("\\db\\caiji\\c\\5.txt", "k5");
           })
        << run + QStringList{QStringLiteral("c"), QStringLiteral("k")};
    QTest::newRow("a file name in GBK on disk") << Setup([](const test::TestRunDir &dir) {
        return dir.makeFolder("\\db\\caiji\\c") && dir.putBytes("db/caiji/c/" + g(u"乙.txt"), "k1\r\n") &&
               dir.put(g(u"\\db\\caiji\\c\\甲.txt"), "k2");
    }) << run + QStringList{QStringLiteral("c"), QStringLiteral("k")};
    // Two entries on disk share one name once it is read as GBK; the contents k1 and k2 tell which
    // of them was read.
    QTest::newRow("both spellings of one name") << Setup([](const test::TestRunDir &dir) {
        return dir.makeFolder("\\db\\caiji\\c") && dir.putBytes("db/caiji/c/" + g(u"乙.txt"), "k1\r\n") &&
               dir.put(g(u"\\db\\caiji\\c\\乙.txt"), "k2");
    }) << run + QStringList{QStringLiteral("c"), QStringLiteral("k")};
    QTest::newRow("a category below another")
        << lines("a\\b", {"1.txt"}, "k") << run + QStringList{QStringLiteral("a\\b"), QStringLiteral("k")};
    QTest::newRow("a category of dots") << lines("c", {"1.txt"}, "k")
                                        << run + QStringList{QStringLiteral(".."), QStringLiteral("k")};
    QTest::newRow("--run-dir last") << Setup(putCategory) << QStringList{s(u"山水"), s(u"天空")} + run;
    // RELATIVE becomes the bare name of the run directory, which resolves because the programs run
    // in its parent. The path goes into db and back up, so it relies on the setup having made that
    // folder.
    QTest::newRow("a relative run directory with dots")
        << Setup(putCategory)
        << QStringList{QStringLiteral("--run-dir"), QStringLiteral("./RELATIVE/./db/../"), s(u"山水"), s(u"天空")};
    QTest::newRow("--run-dir twice: the first counts")
        << Setup(putCategory) << run + run + QStringList{s(u"山水"), s(u"天空")};
    QTest::newRow("no such category") << Setup(putCategory) << run + QStringList{s(u"人物"), s(u"天")};
    QTest::newRow("an empty category") << Setup(putCategory) << run + QStringList{QString(), s(u"天")};
    QTest::newRow("too many arguments") << Setup(putCategory) << run + QStringList{s(u"山水"), s(u"天"), s(u"空")};
    QTest::newRow("--run-dir without a folder") << Setup(putCategory) << QStringList{s(u"山水"), s(u"天"), run.first()};
}

void TestCorpusVerbs::frontEndListsWhatTheProgramLists()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, args);
    test::TestRunDir dir;
    QVERIFY(setup(dir));
    const QString parent = QFileInfo(dir.root()).absolutePath();
    // The placeholders are filled in here and not in the table, since the directory has no name
    // until dir is made.
    for (QString &arg : args) {
        arg.replace(QStringLiteral("ROOT"), dir.root());
        arg.replace(QStringLiteral("RELATIVE"), QFileInfo(dir.root()).fileName());
    }
    args = QStringList{QStringLiteral("corpus"), QStringLiteral("grep")} + args;
    const test::CliResult front = runIn(QStringLiteral(WENSI_CLI), args, parent);
    const test::CliResult program = runIn(QStringLiteral(WENSI_CLI_QT), args, parent);
    QCOMPARE(front.status, program.status);
    QCOMPARE(front.out, program.out);
    QCOMPARE(front.err, program.err);
}

// Alone in a folder, the front end still serves a plain lookup (it needs no
// Qt program for it) and says so when another verb finds no program beside it.
void TestCorpusVerbs::frontEndServesTheLookupAlone()
{
    QTemporaryDir alone;
    const QString copy = alone.path() + QStringLiteral("/wensibao-cli");
    QVERIFY(QFile::copy(QStringLiteral(WENSI_CLI), copy));
    test::TestRunDir dir;
    QVERIFY(putCategory(dir));
    const QStringList lookup = {QStringLiteral("corpus"),    QStringLiteral("grep"),
                                QStringLiteral("--run-dir"), dir.root(),
                                QStringLiteral("山水"),      QStringLiteral("天空")};
    const test::CliResult served = test::runCli(copy, lookup);
    QCOMPARE(served.status, 0);
    QCOMPARE(served.out, g(u"天空一\r\n海天空\r\n天空一"));
    // The front end needs the Qt program for pinyin, so here the call ends with status 1 and
    // nothing on standard output.
    const test::CliResult other = test::runCli(copy, {QStringLiteral("pinyin"), QStringLiteral("天")});
    QCOMPARE(other.status, 1);
    QCOMPARE(other.out, QByteArray());
    // The check stops after the colon, leaving the reason that follows open. The path is compared
    // in the file system's encoding.
    QVERIFY2(
        other.err.startsWith("wensibao-cli: cannot start " + QFile::encodeName(alone.path()) + "/wensibao-cli-qt: "),
        other.err.constData());
}

QTEST_GUILESS_MAIN(TestCorpusVerbs)
#include "tst_corpusverbs.moc"
