/*
 * Checks the two steps that give the program its data folder: choosing the root, and copying the
 * installed tree into it. Tables describe folders as short text entries, which a helper turns into
 * real temporary folders before the call. The tests then compare the returned lists exactly and
 * read the files back from disk. Laying out is mostly run twice on the same root, because a later
 * start may add only what is missing and must leave the author's files alone.
 */
#include "common/files.h"
#include "common/runhome.h"

#include "gbkliteral.h"
#include "testrundir.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace wensi;
using test::g;

namespace {

// "path=content" entries, paths as the program addresses its data (GBK,
// backslashes); "path/" is a folder.
using Entries = QStringList;

void lay(const test::TestRunDir &dir, const Entries &entries)
{
    for (const QString &entry : entries) {
        // The folder mark is a forward slash, while entries separate names with backslashes. It is
        // tested before the equals sign is looked for, so a file entry must not have content
        // ending in a slash.
        if (entry.endsWith(u'/')) {
            QVERIFY(dir.makeFolder(encode(entry)));
        } else {
            // The first equals sign splits the entry, so the content may hold more of them but the
            // path may not. "\配置.ini=" gives an empty file, which is different from having no
            // entry at all.
            const qsizetype eq = entry.indexOf(u'=');
            QVERIFY(dir.put(encode(entry.left(eq)), encode(entry.mid(eq + 1))));
        }
    }
}

} // namespace

class TestRunHome : public QObject
{
    Q_OBJECT
private slots:
    void choose_data();
    void choose();
    void layOut_data();
    void layOut();
    void bundledTreeLaidOutWholeAndOnlyOnce();
    void rootThatIsAFileFails();
};

void TestRunHome::choose_data()
{
    QTest::addColumn<bool>("configBeside");
    QTest::addColumn<bool>("seedInstalled");
    QTest::addColumn<QString>("envHome");
    QTest::addColumn<QString>("expectedRoot"); // "program", "env" or "home"

    QTest::newRow("installed, no WENSIBAO_HOME") << false << true << QString() << "home";
    QTest::newRow("installed, WENSIBAO_HOME") << false << true << "env" << "env";
    // WENSIBAO_HOME is set and a seed is installed, yet the program's own folder wins: a 配置.ini
    // beside the program outranks both.
    QTest::newRow("laid out beside its tree") << true << true << "env" << "program";
    // With neither a configuration nor a seed there is nothing to lay out, so the root stays
    // beside the program even though WENSIBAO_HOME is set.
    QTest::newRow("build folder without a tree yet") << false << false << "env" << "program";
}

void TestRunHome::choose()
{
    QFETCH(bool, configBeside);
    QFETCH(bool, seedInstalled);
    QFETCH(QString, envHome);
    QFETCH(QString, expectedRoot);

    test::TestRunDir dir;
    const QString program = dir.root() + QStringLiteral("/bin");
    const QString seed = dir.root() + QStringLiteral("/share/wensibao/tree");
    QVERIFY(QDir().mkpath(program));
    // An empty file is enough here, since its presence alone decides. The same holds for the seed
    // below, which is just an empty folder.
    if (configBeside)
        QVERIFY(dir.put(g(u"\\bin\\配置.ini"), QByteArray()));
    if (seedInstalled)
        QVERIFY(QDir().mkpath(seed));
    // This folder is never created, so the choice has to work for a root that does not exist yet.
    const QString env = envHome.isEmpty() ? QString() : dir.root() + QStringLiteral("/作者的文件");
    const QString userHome = dir.root() + QStringLiteral("/home");

    // The seed goes in as "bin/../share/wensibao/tree" but is compared below with the path without
    // "..", so choose() has to return it resolved.
    const runhome::Place place =
        runhome::choose(program, program + QStringLiteral("/../share/wensibao/tree"), env, userHome);
    // The environment's folder is taken as the root itself, whereas the user's home gets
    // "/wensibao" appended.
    const QString root = expectedRoot == u"program" ? program
                         : expectedRoot == u"env"   ? env
                                                    : userHome + QStringLiteral("/wensibao");
    QCOMPARE(place.root, root);
    // Only the installed program lays a tree out, and only the one
    // installed with it.
    QCOMPARE(place.seed, expectedRoot == u"program" ? QString() : seed);
}

void TestRunHome::layOut_data()
{
    QTest::addColumn<Entries>("seed");
    QTest::addColumn<Entries>("existing");
    QTest::addColumn<Entries>("expected"); // the files below the root afterwards
    // Paths relative to the root with forward slashes, "." being the root itself. The lists are
    // compared in order: a folder stands before what it contains, and names on one level are
    // sorted.
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("failed");

    const Entries tree = {QStringLiteral("\\配置.ini=[云端]"), QStringLiteral("\\db\\mulu\\长夜.txt=第一章"),
                          QStringLiteral("\\临时文件存储位\\临时文本.txt=")};

    QTest::newRow("first start lays everything out")
        << tree << Entries{} << tree
        << QStringList{QStringLiteral("."), QStringLiteral("db"), QStringLiteral("db/mulu"),
                       QStringLiteral("db/mulu/长夜.txt"), QStringLiteral("临时文件存储位"),
                       QStringLiteral("临时文件存储位/临时文本.txt"), QStringLiteral("配置.ini")}
        << QStringList{};
    // The folder 临时文件存储位 already exists, so neither it nor its file is reported; db is missing and
    // is listed with everything below it.
    QTest::newRow("existing files are untouched, missing ones added")
        << tree << Entries{QStringLiteral("\\配置.ini=作者的设置"), QStringLiteral("\\临时文件存储位\\临时文本.txt=写了一半")}
        << Entries{QStringLiteral("\\配置.ini=作者的设置"), QStringLiteral("\\db\\mulu\\长夜.txt=第一章"),
                   QStringLiteral("\\临时文件存储位\\临时文本.txt=写了一半")}
        << QStringList{QStringLiteral("db"), QStringLiteral("db/mulu"), QStringLiteral("db/mulu/长夜.txt")}
        << QStringList{};
    // Whether a file exists decides, not its size: the empty 配置.ini is not refilled with "[云端]"
    // and does not count as added.
    QTest::newRow("an emptied file stays empty")
        << tree << Entries{QStringLiteral("\\配置.ini=")}
        << Entries{QStringLiteral("\\配置.ini="), QStringLiteral("\\db\\mulu\\长夜.txt=第一章")}
        << QStringList{QStringLiteral("db"), QStringLiteral("db/mulu"), QStringLiteral("db/mulu/长夜.txt"),
                       QStringLiteral("临时文件存储位"), QStringLiteral("临时文件存储位/临时文本.txt")}
        << QStringList{};
    // 乗 is 0x81 0x5C in GBK: its trail byte is a backslash, which must not
    // split the name.
    QTest::newRow("GBK names, a backslash trail byte among them")
        << Entries{QStringLiteral("\\乗\\表乗.txt=x"), QStringLiteral("\\db\\jian\\天下.t=y")} << Entries{}
        << Entries{QStringLiteral("\\乗\\表乗.txt=x"), QStringLiteral("\\db\\jian\\天下.t=y")}
        << QStringList{QStringLiteral("."), QStringLiteral("db"), QStringLiteral("db/jian"),
                       QStringLiteral("db/jian/天下.t"), QStringLiteral("乗"), QStringLiteral("乗/表乗.txt")}
        << QStringList{};
    // The folder named 配置.ini appears in neither list, because something already stands at that
    // path. The expected entries leave it out too, as they are read back as files.
    QTest::newRow("a folder where a file would go stays a folder")
        << tree << Entries{QStringLiteral("\\配置.ini/")}
        << Entries{QStringLiteral("\\db\\mulu\\长夜.txt=第一章")}
        << QStringList{QStringLiteral("db"), QStringLiteral("db/mulu"), QStringLiteral("db/mulu/长夜.txt"),
                       QStringLiteral("临时文件存储位"), QStringLiteral("临时文件存储位/临时文本.txt")}
        << QStringList{};
    // db itself is not a failure, since the name is taken; what belongs below it is reported entry
    // by entry. The remaining tree is still laid out, so one blocked branch does not stop the
    // others.
    QTest::newRow("a file where a folder would go: its files cannot be made")
        << tree << Entries{QStringLiteral("\\db=作者的文件")}
        << Entries{QStringLiteral("\\db=作者的文件"), QStringLiteral("\\配置.ini=[云端]")}
        << QStringList{QStringLiteral("临时文件存储位"), QStringLiteral("临时文件存储位/临时文本.txt"),
                       QStringLiteral("配置.ini")}
        << QStringList{QStringLiteral("db/mulu"), QStringLiteral("db/mulu/长夜.txt")};
}

void TestRunHome::layOut()
{
    QFETCH(Entries, seed);
    QFETCH(Entries, existing);
    QFETCH(Entries, expected);
    QFETCH(QStringList, added);
    QFETCH(QStringList, failed);

    test::TestRunDir seedDir;
    lay(seedDir, seed);
    test::TestRunDir parent;
    // The root itself is made on the first start; a start with files in it
    // finds it there.
    const QString root = parent.root() + QStringLiteral("/wensibao");
    test::TestRunDir home;
    if (!existing.isEmpty()) {
        lay(home, existing);
        // The helper can only fill a test folder at its own path, so the filled folder is moved to
        // the root. From here on the files are reached through root, because home's path no longer
        // exists.
        QVERIFY(QDir().rename(home.root(), root));
    }

    const runhome::LayOutReport report = runhome::layOut(seedDir.root(), root);
    QCOMPARE(report.added, added);
    QCOMPARE(report.failed, failed);
    const RunDir run(root);
    for (const QString &entry : expected) {
        const qsizetype eq = entry.indexOf(u'=');
        // The whole optional is compared, so a read without a result does not pass for an expected
        // empty file.
        QCOMPARE(readFile(run.path(encode(entry.left(eq)))), std::optional<QByteArray>(encode(entry.mid(eq + 1))));
    }

    // A second start finds everything in place and writes nothing.
    const runhome::LayOutReport again = runhome::layOut(seedDir.root(), root);
    QCOMPARE(again.added, QStringList{});
    // What blocked an entry is still there, so the same failures are reported on each start, while
    // the added list is now empty.
    QCOMPARE(again.failed, failed);
}

void TestRunHome::bundledTreeLaidOutWholeAndOnlyOnce()
{
    const QString seed = test::TestRunDir::bundledTree();
    test::TestRunDir home;
    const runhome::LayOutReport report = runhome::layOut(seed, home.root());
    QCOMPARE(report.failed, QStringList{});
    // Guards the loop below, which would pass without checking anything if the list were empty.
    QVERIFY(report.added.contains(QStringLiteral("配置.ini")));
    for (const QString &relative : report.added) {
        const QFileInfo source(seed + u'/' + relative);
        const QFileInfo target(home.root() + u'/' + relative);
        QVERIFY2(source.isDir() == target.isDir(), qPrintable(relative));
        if (source.isFile())
            QVERIFY2(readFile(source.filePath()) == readFile(target.filePath()), qPrintable(relative));
    }
    // The author's changes survive the next start.
    QVERIFY(home.put(g(u"\\配置.ini"), QByteArray("[mine]")));
    // One file is changed and another removed, to tell the two cases apart: only the removed one
    // may come back. Its folder is still there, so the list below names the file alone.
    QVERIFY(QFile::remove(home.path(g(u"\\临时文件存储位\\临时文本.txt"))));
    const runhome::LayOutReport again = runhome::layOut(seed, home.root());
    QCOMPARE(again.added, QStringList{QStringLiteral("临时文件存储位/临时文本.txt")});
    QCOMPARE(home.get(g(u"\\配置.ini")), QByteArray("[mine]"));
}

void TestRunHome::rootThatIsAFileFails()
{
    test::TestRunDir seed;
    QVERIFY(seed.put(QByteArray("\\a.txt"), QByteArray("a")));
    test::TestRunDir home;
    QVERIFY(home.put(QByteArray("\\wensibao"), QByteArray("not a folder")));
    const runhome::LayOutReport report = runhome::layOut(seed.root(), home.path(QByteArray("\\wensibao")));
    // Only the root is reported and a.txt is not, unlike a blocked folder further down, whose
    // contents are listed one by one. The file standing in the way keeps its content.
    QCOMPARE(report.failed, QStringList{QStringLiteral(".")});
    QCOMPARE(report.added, QStringList{});
    QCOMPARE(home.get(QByteArray("\\wensibao")), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TestRunHome)
#include "tst_runhome.moc"
