/*
 * Lists real folders and checks that the names come back in GBK, without their extension, and lead
 * back to the files they came from. Each test builds its own tree in a TestRunDir. Its put() and
 * makeFolder() take a backslash path in GBK, while putRaw() fixes the exact bytes of a name on
 * disk, which is how names that are not UTF-8 get there. The later tests pass the listed names on
 * to readFile(), and compare the names on disk before and after to show that reading changes none
 * of them.
 */
#include "common/files.h"
#include "common/gbk.h"
#include "common/listers.h"

#include "gbkliteral.h"
#include "testrundir.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wensi;

class TestListers : public QObject
{
    Q_OBJECT
private slots:
    void files_data();
    void files();
    void folders();
    void missingFolderGivesNothing();
    void gbkNamesOnDiskAreListedAndOpen();
    void gbkNameBesideItsUtf8Twin();
};

namespace {

using test::g;

// Creates a file whose name on disk is exactly the given bytes, as an
// archive made on Windows unpacks it.
bool putRaw(const QByteArray &folder, const QByteArray &name, const QByteArray &content)
{
    // The path stays in bytes all the way to the system call. A QString in between would write the
    // name in the encoding Qt uses for file names.
    const QByteArray path = folder + '/' + name;
    // The folder must exist, since open() makes no parent folders. A file of the same name is
    // emptied first.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure, but the result is only kept here so that the file still
    // gets closed.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // close() stands first in the condition: with the operands swapped, a failed write would skip
    // it and leave the descriptor open.
    return ::close(fd) == 0 && written;
}

} // namespace

void TestListers::files_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QStringList>("listed");
    // "atxt.txt" must give "atxt": the dot belongs to what is removed, and the letters txt in
    // front of it stay.
    QTest::newRow("only the final extension is removed") << QStringList{QStringLiteral("a.txt"), QStringLiteral("atxt.txt"), QStringLiteral("b.z")}
                                                        << QByteArray("txt") << QStringList{QStringLiteral("a"), QStringLiteral("atxt")};
    QTest::newRow("double extension keeps the first") << QStringList{QStringLiteral("c.tar.txt")} << QByteArray("txt") << QStringList{QStringLiteral("c.tar")};
    // 乗 comes first both by code point (4E57 before 5929) and by GBK bytes (81 5C before CC EC).
    QTest::newRow("chinese names") << QStringList{QStringLiteral("天下.z"), QStringLiteral("乗.z")} << QByteArray("z")
                                   << QStringList{QStringLiteral("乗"), QStringLiteral("天下")};
    QTest::newRow("extension compared with its case") << QStringList{QStringLiteral("A.TXT")} << QByteArray("txt") << QStringList{};
    // "xtxt" ends in the letters but has no dot before them, so it has no extension.
    QTest::newRow("a name that only ends like the extension") << QStringList{QStringLiteral("xtxt")} << QByteArray("txt") << QStringList{};
    QTest::newRow("only sub-folders") << QStringList{QStringLiteral("sub/")} << QByteArray("txt") << QStringList{};
}

void TestListers::files()
{
    QFETCH(QStringList, present);
    QFETCH(QByteArray, extension);
    QFETCH(QStringList, listed);
    test::TestRunDir dir;
    for (const QString &name : present) {
        // A trailing slash in the table marks a folder to be made. Other names become files.
        if (name.endsWith(u'/'))
            QVERIFY(dir.makeFolder(encode(QStringLiteral("\\f\\") + name)));
        else
            QVERIFY(dir.put(encode(QStringLiteral("\\f\\") + name), "x"));
    }
    QStringList got;
    for (const QByteArray &name : listers::files(dir.path("\\f"), extension))
        got.append(decode(name));
    QCOMPARE(got, listed); // in file-name order
    // With or without a trailing separator: the same list.
    QCOMPARE(listers::files(dir.path("\\f\\"), extension).size(), listed.size());
    // A listed name gives back its file.
    for (const QString &name : got)
        QVERIFY(QFile::exists(dir.path(encode(QStringLiteral("\\f\\") + name + u'.' + QString::fromLatin1(extension)))));
}

void TestListers::folders()
{
    test::TestRunDir dir;
    QVERIFY(dir.makeFolder(encode(QStringLiteral("\\c\\都市"))));
    QVERIFY(dir.makeFolder("\\c\\b"));
    QVERIFY(dir.put("\\c\\file.txt", "x"));
    QStringList got;
    for (const QByteArray &name : listers::folders(dir.path("\\c")))
        got.append(decode(name));
    // Sorted here because this test does not fix the order in which folders() gives its names.
    got.sort();
    QCOMPARE(got, (QStringList{QStringLiteral("b"), QStringLiteral("都市")}));
    QVERIFY(dir.put("\\d\\only.txt", "x"));
    QVERIFY(listers::folders(dir.path("\\d")).isEmpty());
}

// A missing folder gives an empty list, the same as a folder with nothing to list, so a caller
// cannot tell the two apart from the result.
void TestListers::missingFolderGivesNothing()
{
    test::TestRunDir dir;
    QVERIFY(listers::files(dir.path("\\none"), "txt").isEmpty());
    QVERIFY(listers::folders(dir.path("\\none")).isEmpty());
}

void TestListers::gbkNamesOnDiskAreListedAndOpen()
{
    test::TestRunDir dir;
    QVERIFY(dir.makeFolder("\\f"));
    const QString folder = dir.path("\\f");
    // The folder's path as bytes, so that putRaw() can add names that are not valid UTF-8.
    const QByteArray native = QFile::encodeName(folder);
    // 测试 and 乗 (whose trail byte is "\") in GBK bytes, a name with a byte
    // that is no character, and a folder of GBK bytes holding one more.
    QVERIFY(putRaw(native, g(u"测试") + ".txt", "one"));
    // On disk this name holds the bytes 81 5C, and the 5C is part of the name, not a separator.
    QVERIFY(putRaw(native, g(u"乗") + ".txt", "two"));
    // FF is no lead byte in GBK, so the name cannot be decoded as text and has to be carried as
    // its byte.
    QVERIFY(putRaw(native, "\xff.txt", "three"));
    QVERIFY(putRaw(native, "plain.txt", "four"));
    const QByteArray sub = native + '/' + g(u"都市");
    QVERIFY(::mkdir(sub.constData(), 0755) == 0);
    QVERIFY(putRaw(sub, g(u"章") + ".txt", "five"));

    // Taken before the first listing, to be compared with the state at the end.
    const QList<QByteArray> onDisk = dir.namesOnDisk("f");
    const QList<QByteArray> inSub = dir.namesOnDisk("f/" + g(u"都市"));

    const QList<Gbk> names = listers::files(folder, "txt");
    // The order follows the bytes: 70 for "plain", 81 for 乗, B2 for 测试, then FF.
    QCOMPARE(names, (QList<Gbk>{"plain", g(u"乗"), g(u"测试"), "\xff"}));
    // The listed name opens the file, through the path the program builds.
    const QList<QByteArray> contents = {"four", "two", "one", "three"};
    // For 乗 the path holds 5C 81 5C: the first is a separator and the last a trail byte. Splitting
    // at each 5C would look for a file that is not there.
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(readFile(dir.path("\\f\\" + names[i] + ".txt")), std::optional(contents[i]));
    // Listed again: the same.
    QCOMPARE(listers::files(folder, "txt"), names);

    QCOMPARE(listers::folders(folder), QList<Gbk>{g(u"都市")});
    const QString subFolder = dir.path("\\f\\" + g(u"都市"));
    QCOMPARE(listers::files(subFolder, "txt"), QList<Gbk>{g(u"章")});
    QCOMPARE(readFile(dir.path("\\f\\" + g(u"都市") + "\\" + g(u"章") + ".txt")), std::optional(QByteArray("five")));

    // Listing and reading renamed nothing: every name is still its bytes.
    QCOMPARE(dir.namesOnDisk("f"), onDisk);
    QCOMPARE(dir.namesOnDisk("f/" + g(u"都市")), inSub);
    // Two equal lists would also come from names that had changed before the first one was taken.
    // This shows that the first one held the GBK bytes.
    QVERIFY(onDisk.contains(g(u"测试") + ".txt"));
}

void TestListers::gbkNameBesideItsUtf8Twin()
{
    // Both spellings of 测试.txt: the UTF-8 one is listed once and opens;
    // the other is left as it is.
    test::TestRunDir dir;
    QVERIFY(dir.put(g(u"\\f\\测试.txt"), "utf-8"));
    const QString folder = dir.path("\\f");
    QVERIFY(putRaw(QFile::encodeName(folder), g(u"测试") + ".txt", "gbk"));
    // Both files read as the same GBK name, so a second entry would be a duplicate that opens the
    // same file as the first.
    QCOMPARE(listers::files(folder, "txt"), QList<Gbk>{g(u"测试")});
    QCOMPARE(readFile(dir.path(g(u"\\f\\测试.txt"))), std::optional(QByteArray("utf-8")));
    struct stat st;
    // Asks for the exact bytes, past the program's own lookup, which would find the UTF-8 file.
    // Only the existence of the file matters; st is not read.
    QVERIFY(::lstat((QFile::encodeName(folder) + '/' + g(u"测试") + ".txt").constData(), &st) == 0);
}

QTEST_GUILESS_MAIN(TestListers)
#include "tst_listers.moc"
