/*
 * Checks the functions behind the list of works without any widget: storing a work's folder,
 * listing works, activating one and turning a chapter caption into a path. A work is a small file
 * in db/mulu that holds the folder of its chapters, and a second file with the ending _g.p can
 * hold an arranged chapter tree. Activation reads the first file and then takes the chapters
 * either from the tree file or from the folder. File names may be stored in UTF-8 or in GBK bytes,
 * so several tests compare the names on disk before and after a call to show that nothing was
 * renamed.
 */
#include "works/worksdir.h"

#include "common/files.h"
#include "common/gbk.h"
#include "fields/treecontent.h"
#include "gbkliteral.h"
#include "testrundir.h"

#include <QTest>

using namespace wensi;
using wensi::test::TestRunDir;

namespace {

// A search for the backslash byte by byte would find one here and cut the character in two, so
// this value appears wherever a separator is looked for.
const Gbk kJoin = QByteArrayLiteral("\x81\x5c"); // 乗: its trail byte is "\"

// Takes the caption as UTF-8, as it stands in the source, and stores it in GBK as the records hold
// it.
fields::TreeRecord chapter(const char *caption, int depth)
{
    fields::TreeRecord r;
    r.caption = encode(QString::fromUtf8(caption));
    r.depth = depth;
    return r;
}

// Joins depth and caption into one string such as "2:1", so that a single comparison covers the
// order, the nesting and the names.
QStringList captions(const QList<fields::TreeRecord> &records)
{
    QStringList result;
    for (const fields::TreeRecord &r : records)
        result.append(QString::number(r.depth) + u':' + decode(r.caption));
    return result;
}

} // namespace

class TstWorksDir : public QObject
{
    Q_OBJECT

private slots:
    void folderOfWork_data();
    void folderOfWork();
    void workNames_data();
    void workNames();
    void saveWorkKeepsFolderAsTyped();
    void pickFolder_data();
    void pickFolder();
    void activationBranches();
    void chapterPath_data();
    void chapterPath();
    void chaptersByTheirNamesOnDisk();
    void workFilesNamedInGbkBytes();
};

// A null byte array and an empty one mean different things in this table: the first stands for no
// file at all, the second for a file of length zero.
void TstWorksDir::folderOfWork_data()
{
    QTest::addColumn<QByteArray>("stored"); // nullptr: no work file
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("nominal: no separator at the end gets one") << encode(u"/home/a/书/第一部"_qs) << encode(u"/home/a/书/第一部/"_qs);
    QTest::newRow("nominal: ends in the separator already") << QByteArray("/home/a/") << QByteArray("/home/a/");
    QTest::newRow("nominal: a folder typed the Windows way keeps its backslash") << QByteArray("D:\\books\\") << QByteArray("D:\\books\\");
    // The stored folder ends in the byte 0x5c, but that byte is half of a character. The separator
    // must still be added.
    QTest::newRow("gbk: a trailing 乗 is a character, not a separator") << QByteArray("/b/") + kJoin << QByteArray("/b/") + kJoin + '/';
    QTest::newRow("robustness: empty work file") << QByteArray("") << QByteArray("/");
    QTest::newRow("robustness: missing work file") << QByteArray() << QByteArray("/");
}

// The folder is read in two ways, directly and through activate, and both must give the same
// completed form.
void TstWorksDir::folderOfWork()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, folder);
    TestRunDir dir;
    QVERIFY(dir.makeFolder("\\db\\mulu"));
    const Gbk name = encode(u"长夜"_qs);
    // isNull and not isEmpty, since the row with the empty work file has to write a file.
    if (!stored.isNull())
        QVERIFY(works::saveWork(dir.runDir(), name, stored));
    QCOMPARE(works::workFolder(dir.runDir(), name), folder);
    QCOMPARE(works::activate(dir.runDir(), name).folder, folder);
}

void TstWorksDir::workNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("nominal: Chinese name") << encode(u"长夜"_qs) << true;
    QTest::newRow("gbk: 乗 holds a 0x5c trail byte") << kJoin << true;
    QTest::newRow("edge: the empty name makes the file .txt") << QByteArray("") << true;
    QTest::newRow("mend: a slash would leave the works folder") << QByteArray("../outside") << false;
    QTest::newRow("mend: a backslash is a separator too") << QByteArray("a\\b") << false;
}

// Three functions must agree on a name: what the check accepts is saved and then listed, and what
// it refuses is neither.
void TstWorksDir::workNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);
    TestRunDir dir;
    QVERIFY(dir.makeFolder("\\db\\mulu"));
    QCOMPARE(works::isValidWorkName(name), valid);
    QCOMPARE(works::saveWork(dir.runDir(), name, "/x/"), valid);
    QCOMPARE(works::workNames(dir.runDir()), valid ? QList<Gbk>{name} : QList<Gbk>{});
    // A refused name writes nothing anywhere.
    QVERIFY(!QFile::exists(dir.root() + QStringLiteral("/db/outside.txt")));
}

// The separator is added when the folder is read, not when it is saved, so the file must hold
// exactly the bytes that were passed in.
void TstWorksDir::saveWorkKeepsFolderAsTyped()
{
    TestRunDir dir;
    QVERIFY(dir.makeFolder("\\db\\mulu"));
    const Gbk folder = encode(u"/home/a/书 卷"_qs);
    QVERIFY(works::saveWork(dir.runDir(), "w", folder));
    // The folder exactly, no line end and no terminator; saving again replaces it.
    QCOMPARE(dir.get("\\db\\mulu\\w.txt"), folder);
    // The second folder is shorter than the first. Bytes left over from the old content would show
    // in the comparison.
    QVERIFY(works::saveWork(dir.runDir(), "w", "/b"));
    QCOMPARE(dir.get("\\db\\mulu\\w.txt"), QByteArray("/b"));
}

// A picked folder fills two boxes: the path gets its separator and the last component becomes the
// suggested name.
void TstWorksDir::pickFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("pathBox");
    QTest::addColumn<QString>("nameBox");
    QTest::newRow("nominal: the last component names the work") << u"/书/第一部"_qs << u"/书/第一部/"_qs << u"第一部"_qs;
    QTest::newRow("gbk: 乗 at the end is part of the name") << u"/书/乗"_qs << u"/书/乗/"_qs << u"乗"_qs;
    // The root is a separator already, so none is added, and nothing is left to serve as a name.
    QTest::newRow("edge: the root has no name") << u"/"_qs << u"/"_qs << QString();
}

void TstWorksDir::pickFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, pathBox);
    QFETCH(QString, nameBox);
    const works::PickedFolder picked = works::pickFolder(encode(folder));
    QCOMPARE(decode(picked.pathBox), pathBox);
    QCOMPARE(decode(picked.nameBox), nameBox);
}

// Follows one work through its states: listed from the folder, then fixed by a saved tree, then
// listed from the folder again once that tree is removed.
void TstWorksDir::activationBranches()
{
    TestRunDir dir;
    QVERIFY(dir.makeFolder("\\db\\mulu"));
    QVERIFY(dir.put("\\books\\1.txt", "a"));
    QVERIFY(dir.put("\\books\\2.txt", "b"));
    // Not a .txt file, so it must not turn up among the chapters.
    QVERIFY(dir.put("\\books\\notes.doc", "c"));
    const Gbk folder = gbkPath(dir.root() + QStringLiteral("/books"));
    QVERIFY(works::saveWork(dir.runDir(), "w", folder));

    // Without a chapter-format file: the folder's chapters as root items.
    works::Activation plain = works::activate(dir.runDir(), "w");
    QVERIFY(!plain.fromFormat);
    QCOMPARE(captions(plain.chapters), (QStringList{u"1:1"_qs, u"1:2"_qs}));
    QCOMPARE(plain.chapters.at(1).image, 0);

    // The arranged tree comes back from the format file, and a chapter
    // added to the folder later does not appear while the file exists.
    const QList<fields::TreeRecord> arranged{chapter("1", 1), chapter("2", 2)};
    QVERIFY(works::saveFormat(dir.runDir(), "w", arranged));
    // Written after the tree was saved, so it tells the two sources apart: only a listing of the
    // folder can contain it.
    QVERIFY(dir.put("\\books\\3.txt", "c"));
    works::Activation formatted = works::activate(dir.runDir(), "w");
    QVERIFY(formatted.fromFormat);
    QCOMPARE(captions(formatted.chapters), (QStringList{u"1:1"_qs, u"2:2"_qs}));

    // After the file is removed the folder is listed again, with 3.
    works::deleteFormat(dir.runDir(), "w");
    works::deleteFormat(dir.runDir(), "w"); // a missing file is no failure
    // Chapter 2 is back at depth 1. The nesting lived only in the file that was removed.
    QCOMPARE(captions(works::activate(dir.runDir(), "w").chapters), (QStringList{u"1:1"_qs, u"1:2"_qs, u"1:3"_qs}));
}

void TstWorksDir::chapterPath_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QString>("path"); // empty: refused
    QTest::newRow("nominal") << QByteArray("/b/") << encode(u"第一章"_qs) << u"/b/第一章.txt"_qs;
    QTest::newRow("gbk: 乗 in the caption") << QByteArray("/b/") << kJoin << u"/b/乗.txt"_qs;
    // A backslash in the folder is a separator, unlike one in the caption, which makes the chapter
    // refused in the last row.
    QTest::newRow("windows folder: backslashes map to slashes") << QByteArray("/b\\c\\") << QByteArray("x") << u"/b/c/x.txt"_qs;
    QTest::newRow("mend: a caption that climbs out opens nothing") << QByteArray("/b/") << QByteArray("../etc/x") << QString();
    QTest::newRow("mend: a backslash in the caption") << QByteArray("/b/") << QByteArray("a\\x") << QString();
}

void TstWorksDir::chapterPath()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, caption);
    QFETCH(QString, path);
    const std::optional<QString> built = works::chapterPath(folder, caption);
    // A refused caption gives no value, which is turned into an empty string here to match the
    // empty path in the table.
    QCOMPARE(built.value_or(QString()), path);
}

// Two files can decode to the same caption, one named in UTF-8 and one in GBK. The listing has to
// keep them apart so that each entry opens its own file.
void TstWorksDir::chaptersByTheirNamesOnDisk()
{
    // 第1章 in both spellings, 第2章 in GBK only, 第10章 in UTF-8.
    using test::g;
    TestRunDir dir;
    QVERIFY(dir.makeFolder("\\db\\mulu"));
    QVERIFY(dir.makeFolderBytes("b"));
    QVERIFY(dir.putBytes("b/第10章.txt", "ten"));
    QVERIFY(dir.putBytes("b/" + g(u"第2章") + ".txt", "two"));
    QVERIFY(dir.putBytes("b/第1章.txt", "one utf-8"));
    QVERIFY(dir.putBytes("b/" + g(u"第1章") + ".txt", "one gbk"));
    // Taken before the first activation and compared after the chapters were listed and opened.
    const QList<QByteArray> onDisk = dir.namesOnDisk("b");
    const Gbk folder = gbkPath(dir.root() + u"/b/"_qs);
    QVERIFY(works::saveWork(dir.runDir(), "w", folder));

    const works::Activation listed = works::activate(dir.runDir(), "w");
    // The order follows the numbers, so chapter 2 stands before chapter 10. The first two captions
    // look alike and are told apart only by the contents read below.
    QCOMPARE(captions(listed.chapters), (QStringList{u"1:第1章"_qs, u"1:第1章"_qs, u"1:第2章"_qs, u"1:第10章"_qs}));
    const QList<QByteArray> contents{"one utf-8", "one gbk", "two", "ten"};
    for (qsizetype i = 0; i < listed.chapters.size(); ++i) {
        const fields::TreeRecord &c = listed.chapters.at(i);
        // The value of the record says whether the file is named in GBK bytes. Passing it on is
        // what leads the second entry to "one gbk"; the caption alone would lead to the UTF-8
        // file.
        const auto path = works::chapterPath(folder, c.caption, c.value == works::kGbkNamedChapter);
        QVERIFY(path);
        QCOMPARE(readFile(*path), std::optional(contents.at(i)));
    }
    QCOMPARE(dir.namesOnDisk("b"), onDisk);

    // A caption of a chapter-format file (no value) opens the UTF-8
    // spelling where there is one, else the GBK one.
    QCOMPARE(readFile(*works::chapterPath(folder, g(u"第1章"))), std::optional(QByteArray("one utf-8")));
    QCOMPARE(readFile(*works::chapterPath(folder, g(u"第2章"))), std::optional(QByteArray("two")));
    // A chapter in neither spelling is looked for under its UTF-8 name.
    QCOMPARE(*works::chapterPath(folder, g(u"第3章"), true), dir.root() + u"/b/第3章.txt"_qs);
}

void TstWorksDir::workFilesNamedInGbkBytes()
{
    // A works folder copied from Windows: the work file and its chapter
    // format are named in GBK bytes.
    using test::g;
    TestRunDir dir;
    QVERIFY(dir.makeFolder("\\db\\mulu"));
    QVERIFY(dir.put("\\b\\1.txt", "a"));
    QVERIFY(dir.putBytes("db/mulu/" + g(u"长夜") + ".txt", gbkPath(dir.root() + u"/b"_qs)));
    // Written straight to disk with a GBK name, since saveFormat is only tested further down
    // against this file.
    QVERIFY(dir.putBytes("db/mulu/" + g(u"长夜") + "_g.p", fields::writeTreeContent({chapter("1", 1), chapter("2", 2)})));
    const QList<QByteArray> onDisk = dir.namesOnDisk("db/mulu");

    QCOMPARE(works::workNames(dir.runDir()), QList<Gbk>{g(u"长夜")});
    const works::Activation work = works::activate(dir.runDir(), g(u"长夜"));
    QVERIFY(work.fromFormat);
    QCOMPARE(captions(work.chapters), (QStringList{u"1:1"_qs, u"2:2"_qs}));
    // The stored folder had no separator at the end; activation adds it here as it does for names
    // in UTF-8.
    QCOMPARE(work.folder, gbkPath(dir.root() + u"/b/"_qs));
    QCOMPARE(dir.namesOnDisk("db/mulu"), onDisk);

    // 存格式 writes the same file; 删格式 removes it.
    QVERIFY(works::saveFormat(dir.runDir(), g(u"长夜"), {chapter("1", 1)}));
    // The same list of names means that the existing file was overwritten. A second file in UTF-8
    // spelling would make the list longer.
    QCOMPARE(dir.namesOnDisk("db/mulu"), onDisk);
    works::deleteFormat(dir.runDir(), g(u"长夜"));
    // Only the tree file goes. The file of the work itself stays, so the work can still be
    // activated on the next line.
    QCOMPARE(dir.namesOnDisk("db/mulu"), QList<QByteArray>{g(u"长夜") + ".txt"});
    QVERIFY(!works::activate(dir.runDir(), g(u"长夜")).fromFormat);
}

QTEST_GUILESS_MAIN(TstWorksDir)
#include "tst_worksdir.moc"
