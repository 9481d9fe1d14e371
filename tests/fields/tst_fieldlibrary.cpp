/*
 * Tests where the field library lies on disk, how its group files are named, saved and listed, and
 * how captions move between a tree and plain text. The folder comes from the key 资料路径 in \配置.ini:
 * resolveLibraryFolder reads it, changeLibraryFolder writes it, and an unset value or 内置 means
 * \ziduan in the run directory. Groups are files ending in .z inside that folder, and groupFile
 * refuses names that would lead out of it. The exchange tests work in memory on a TreeModel, with
 * one caption per line.
 */
#include "fields/fieldexchange.h"
#include "fields/fieldlibrary.h"

#include "common/ini.h"
#include "testrundir.h"

#include <QDir>
#include <QTest>

using namespace wensi;
using namespace wensi::fields;

class TestFieldLibrary : public QObject
{
    Q_OBJECT
private slots:
    void resolve_data();
    void resolve();
    void loadingFolderOf();
    void groupNames_data();
    void groupNames();
    void saveAndLoad();
    void changeFolder();
    void exportCaptions();
    void import_data();
    void import();
};

void TestFieldLibrary::resolve_data()
{
    QTest::addColumn<QString>("config"); // the whole "\配置.ini", empty for none
    QTest::addColumn<bool>("builtIn");
    QTest::newRow("missing key") << QString() << true;
    QTest::newRow("empty value") << QStringLiteral("[界面]\r\n资料路径=\r\n") << true;
    QTest::newRow("内置") << QStringLiteral("[界面]\r\n资料路径=内置\r\n") << true;
    // The value ends in a backslash. The resolved folder gets forward slashes, while pathBoxText
    // keeps the text as configured. The folder is not created by the test, so resolving does not
    // depend on its existence.
    QTest::newRow("a folder of the user") << QStringLiteral("[界面]\r\n资料路径=/tmp/字段库\\\r\n") << false;
}

void TestFieldLibrary::resolve()
{
    QFETCH(QString, config);
    QFETCH(bool, builtIn);
    test::TestRunDir dir;
    // An empty config writes no file, so the first row runs without any \配置.ini.
    if (!config.isEmpty())
        dir.put(encode(QStringLiteral("\\配置.ini")), encode(config));
    const LibraryFolder lib = resolveLibraryFolder(dir.runDir());
    if (builtIn) {
        QCOMPARE(lib.folder, dir.root() + QStringLiteral("/ziduan/"));
        QVERIFY(lib.pathBoxText.isEmpty());
    } else {
        QCOMPARE(lib.folder, QStringLiteral("/tmp/字段库/"));
        QCOMPARE(lib.pathBoxText, encode(QStringLiteral("/tmp/字段库\\")));
    }
}

void TestFieldLibrary::loadingFolderOf()
{
    const RunDir run(QStringLiteral("/r"));
    QCOMPARE(loadingFolder(run, {}), QStringLiteral("/r/ziduan/"));
    QCOMPARE(loadingFolder(run, "/a/b"), QStringLiteral("/a/b/"));
    // A trailing backslash is turned into the one closing slash, so "/a/b" and "/a/b\" name the
    // same folder and no double separator appears.
    QCOMPARE(loadingFolder(run, "/a/b\\"), QStringLiteral("/a/b/"));
    // 乗 ends in the byte 0x5C: it is no separator, so one is appended.
    QCOMPARE(loadingFolder(run, "/a/" + encode(QStringLiteral("乗"))), QStringLiteral("/a/乗/"));
}

void TestFieldLibrary::groupNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << encode(QStringLiteral("人物")) << true;
    // The name is placed in front of ".z", so an empty one still gives a usable file name.
    QTest::newRow("empty name is the file .z") << QByteArray() << true;
    QTest::newRow("trail byte 0x5C is no separator") << encode(QStringLiteral("乗")) << true;
    QTest::newRow("backslash") << QByteArray("..\\x") << false;
    QTest::newRow("slash") << QByteArray("a/b") << false;
    // ".." contains no separator, so it needs a refusal of its own.
    QTest::newRow("dot dot") << QByteArray("..") << false;
}

void TestFieldLibrary::groupNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);
    QCOMPARE(isValidGroupName(name), valid);
    // groupFile returns no path for exactly those names that isValidGroupName rejects, so a caller
    // may rely on either of them.
    QCOMPARE(groupFile(QStringLiteral("/lib/"), name).has_value(), valid);
    if (valid)
        QCOMPARE(*groupFile(QStringLiteral("/lib"), name), QStringLiteral("/lib/") + decode(name) + QStringLiteral(".z"));
}

void TestFieldLibrary::saveAndLoad()
{
    test::TestRunDir dir;
    // saveGroup does not create folders, as the /no/such/folder case below shows, so \ziduan has
    // to exist before the first save.
    dir.makeFolder("\\ziduan");
    const QString folder = loadingFolder(dir.runDir(), {});
    TreeRecord r;
    r.caption = encode(QStringLiteral("天下"));
    QVERIFY(saveGroup(*groupFile(folder, {}), {r}));
    // listGroups returns names without the .z ending, so the file .z is listed as one empty name.
    QCOMPARE(listGroups(folder), QList<Gbk>{Gbk()});
    QCOMPARE(loadGroup(folder + QStringLiteral(".z")).size(), 1);
    QVERIFY(loadGroup(folder + QStringLiteral("missing.z")).isEmpty());
    QVERIFY(!saveGroup(dir.root() + QStringLiteral("/no/such/folder/x.z"), {r}));
    // A relative folder is never resolved against the working directory.
    QVERIFY(QDir::setCurrent(folder));
    // The working directory now holds the file .z. If "." were resolved against it, the list would
    // have one entry instead of none.
    QVERIFY(listGroups(QStringLiteral(".")).isEmpty());
    QVERIFY(listGroups(QString()).isEmpty());
}

void TestFieldLibrary::changeFolder()
{
    test::TestRunDir dir;
    const QString config = dir.path(encode(QStringLiteral("\\配置.ini")));
    const Gbk section = encode(QStringLiteral("界面"));
    const Gbk key = encode(QStringLiteral("资料路径"));
    const Gbk target = encode(dir.root() + QStringLiteral("/我的库"));
    QVERIFY(changeLibraryFolder(dir.runDir(), target));
    // The path is stored with a closing backslash added, although the target was given without
    // one. resolveLibraryFolder turns it back into a forward slash below.
    QCOMPARE(ini::read(config, section, key), target + '\\');
    // Changing the folder also creates it, together with its subfolder ziliao.
    QVERIFY(QDir(dir.root() + QStringLiteral("/我的库/ziliao")).exists());
    QCOMPARE(resolveLibraryFolder(dir.runDir()).folder, dir.root() + QStringLiteral("/我的库/"));

    // An empty target goes back to the built-in library by storing the word 内置, not by deleting
    // the key.
    QVERIFY(changeLibraryFolder(dir.runDir(), {}));
    QCOMPARE(ini::read(config, section, key), encode(QStringLiteral("内置")));

    // A relative path and one with ".." in it are refused. The stored value must survive the
    // refusal, so the check has to come before the write.
    for (const Gbk &bad : {Gbk("relative/lib"), Gbk("/a/../b")}) {
        QVERIFY(!changeLibraryFolder(dir.runDir(), bad));
        QCOMPARE(ini::read(config, section, key), encode(QStringLiteral("内置")));
    }
}

void TestFieldLibrary::exportCaptions()
{
    TreeModel m;
    // The fields:: prefix is needed because the test method of the same name hides the free
    // function inside this class.
    QCOMPARE(fields::exportCaptions(m), Gbk());
    QList<TreeRecord> records(3);
    records[0].caption = "A";
    records[1].caption = "B";
    records[1].depth = 2;
    records[2].caption = "C";
    records[2].depth = 2;
    m.setRecords(records);
    // Captions are joined by line breaks with none after the last, and the depths are lost.
    // Importing the text flat therefore gives three roots, although B and C were children of A.
    QCOMPARE(fields::exportCaptions(m), Gbk("A\r\nB\r\nC"));
    TreeModel back;
    QCOMPARE(importLines(back, fields::exportCaptions(m), ImportMode::Flat), 3);
    QCOMPARE(back.childCount(-1), 3);
}

void TestFieldLibrary::import_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("expected"); // caption:parent of every item

    // The table has int columns, so the modes are converted here and cast back to ImportMode in
    // the test.
    const int flat = int(ImportMode::Flat), children = int(ImportMode::Children), none = int(ImportMode::None);
    // Each row starts from the tree G with its child G1, which appears first in each expected
    // text. A parent of -1 marks a root. Flat import ignores the current item: with current 0 the
    // new items still become roots.
    QTest::newRow("flat: final line break adds no item") << QByteArray("a\r\nb\r\n") << flat << 0
                                                         << "G:-1 G1:0 a:-1 b:-1";
    QTest::newRow("flat: empty line in between is an empty caption")
        << QByteArray("a\r\n\r\nb") << flat << 0 << "G:-1 G1:0 a:-1 :-1 b:-1";
    // With G as the current item the two lines become its children and take the indices after G1,
    // so the existing items keep theirs.
    QTest::newRow("children: after the existing children") << QByteArray("a\r\nb") << children << 0
                                                           << "G:-1 G1:0 a:0 b:0";
    QTest::newRow("children with no current item: roots") << QByteArray("a") << children << -1 << "G:-1 G1:0 a:-1";
    QTest::newRow("neither mode: nothing") << QByteArray("a") << none << 0 << "G:-1 G1:0";
    QTest::newRow("empty box: nothing") << QByteArray() << flat << 0 << "G:-1 G1:0";
    // The bar has no meaning to the import, so a line such as 甲|乙 becomes one caption. In 乗|丙 the
    // bar follows the byte 0x5C and still stays an ordinary character.
    QTest::newRow("swap pairs stay whole lines") << encode(QStringLiteral("甲|乙\r\n乗|丙")) << flat << 0
                                                 << "G:-1 G1:0 甲|乙:-1 乗|丙:-1";
}

void TestFieldLibrary::import()
{
    QFETCH(QByteArray, text);
    QFETCH(int, mode);
    QFETCH(int, current);
    QFETCH(QString, expected);
    TreeModel m;
    QList<TreeRecord> records(2);
    records[0].caption = "G";
    records[1].caption = "G1";
    records[1].depth = 2;
    m.setRecords(records);
    importLines(m, text, ImportMode(mode), current);
    QStringList got;
    // The caption and parent of each item are checked as one joined string. That also fixes the
    // order and number of the items, so an extra or misplaced one fails the comparison.
    for (int i = 0; i < m.count(); ++i) {
        got << decode(m.caption(i)) + u':' + QString::number(m.parentOf(i));
        QCOMPARE(m.record(i).image, 0);
        QVERIFY(!m.record(i).bold);
    }
    QCOMPARE(got.join(u' '), expected);
}

QTEST_GUILESS_MAIN(TestFieldLibrary)
#include "tst_fieldlibrary.moc"
