#include "common/files.h"
#include "common/gbk.h"
#include "common/nativepath.h"

#include "gbkliteral.h"
#include "testrundir.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace wensi;
using test::g;

namespace {

// The code point that stands for a byte that is no character.
QString escaped(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

class TestNativePath : public QObject
{
    Q_OBJECT
private slots:
    void nameRoundTrip_data();
    void nameRoundTrip();
    void resolveFindsTheSpellingOnDisk();
    void writeKeepsTheNameOnDisk_data();
    void writeKeepsTheNameOnDisk();
    void listingTellsTwinsApart();
    void foldersAreMadeInsideAGbkFolder();
};

void TestNativePath::nameRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8") << QByteArray("第1章") << QStringLiteral("第1章");
    QTest::newRow("GBK, read as GBK") << g(u"第1章") << QStringLiteral("第1章");
    QTest::newRow("GBK whose trail byte is a backslash") << g(u"乗") << QStringLiteral("乗");
    QTest::newRow("a stray byte after GBK") << g(u"第3章") + "\xff" << QStringLiteral("第3章") + escaped(0xF00FF);
    QTest::newRow("a lead byte at the end") << QByteArray("ch\xb5") << QStringLiteral("ch") + escaped(0xF00B5);
    // The UTF-8 of an escape's own code point must not come back as one
    // byte.
    QTest::newRow("UTF-8 of an escape code point") << QByteArray("\xf3\xb0\x82\x80") << escaped(0xF0080);
}

void TestNativePath::nameRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(native::pathBytes(native::pathString(bytes)), bytes);
    QCOMPARE(native::pathBytes(native::pathString("/a/" + bytes + "/b.txt")), "/a/" + bytes + "/b.txt");
    QCOMPARE(native::shownName(bytes), shown);
    QCOMPARE(native::shownPath(native::pathString("/书/" + bytes + ".txt")), u"/书/"_qs + shown + u".txt"_qs);
}

void TestNativePath::resolveFindsTheSpellingOnDisk()
{
    // 长夜 is a folder of GBK bytes holding 第1章 in GBK; 短歌 a UTF-8
    // folder holding both spellings of 第2章.
    test::TestRunDir dir;
    QVERIFY(dir.makeFolderBytes(g(u"长夜")));
    QVERIFY(dir.putBytes(g(u"长夜") + '/' + g(u"第1章") + ".txt", "one"));
    QVERIFY(dir.makeFolderBytes("短歌"));
    QVERIFY(dir.putBytes("短歌/第2章.txt", "utf-8"));
    QVERIFY(dir.putBytes("短歌/" + g(u"第2章") + ".txt", "gbk"));
    const QByteArray root = dir.rootBytes();

    // The path the program builds from GBK text reaches the GBK names.
    QCOMPARE(native::resolve(dir.path(g(u"\\长夜\\第1章.txt"))), root + '/' + g(u"长夜") + '/' + g(u"第1章") + ".txt");
    QCOMPARE(readFile(dir.path(g(u"\\长夜\\第1章.txt"))), std::optional(QByteArray("one")));
    // Of two spellings, the UTF-8 one, unless the path names the other
    // exactly.
    QCOMPARE(readFile(dir.path(g(u"\\短歌\\第2章.txt"))), std::optional(QByteArray("utf-8")));
    const QString exact = native::pathString(root + "/短歌/" + g(u"第2章") + ".txt");
    QCOMPARE(readFile(exact), std::optional(QByteArray("gbk")));
    // A file yet to be made gets its UTF-8 name, in the folder as it is on
    // disk.
    QCOMPARE(native::resolve(dir.path(g(u"\\长夜\\新.txt"))), root + '/' + g(u"长夜") + "/新.txt");
}

void TestNativePath::writeKeepsTheNameOnDisk_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("exactPath"); // else the path built from GBK text
    QTest::newRow("GBK name, exact path") << g(u"第1章") << true;
    QTest::newRow("GBK name, path from its text") << g(u"第1章") << false;
    QTest::newRow("stray byte, exact path") << QByteArray("ch\xff") << true;
    QTest::newRow("stray byte, path from its text") << QByteArray("ch\xff") << false;
}

void TestNativePath::writeKeepsTheNameOnDisk()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, exactPath);
    test::TestRunDir dir;
    QVERIFY(dir.makeFolderBytes("w"));
    QVERIFY(dir.putBytes("w/" + name + ".txt", "old text"));
    QCOMPARE(::chmod((dir.rootBytes() + "/w/" + name + ".txt").constData(), 0640), 0);
    const QString path = exactPath ? native::pathString(dir.rootBytes() + "/w/" + name + ".txt")
                                   : dir.path("\\w\\" + name + ".txt");

    QVERIFY(writeFileAtomically(path, "new text"));
    QCOMPARE(readFile(path), std::optional(QByteArray("new text")));
    // Written in place of the file itself: no second spelling beside it, no
    // temporary file left, and the file keeps its rights.
    QCOMPARE(dir.namesOnDisk("w"), QList<QByteArray>{name + ".txt"});
    QCOMPARE(dir.getBytes("w/" + name + ".txt"), QByteArray("new text"));
    struct stat st;
    QCOMPARE(::stat((dir.rootBytes() + "/w/" + name + ".txt").constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

void TestNativePath::listingTellsTwinsApart()
{
    test::TestRunDir dir;
    QVERIFY(dir.makeFolderBytes("t"));
    QVERIFY(dir.putBytes("t/第1章.txt", "utf-8"));
    QVERIFY(dir.putBytes("t/" + g(u"第1章") + ".txt", "gbk"));
    QVERIFY(dir.putBytes("t/note.md", "x"));
    QVERIFY(dir.makeFolderBytes("t/sub.txt"));
    QList<native::NativeName> listed = native::entries(dir.path("\\t"), native::EntryKind::Files, ".txt");
    std::sort(listed.begin(), listed.end(), [](const auto &a, const auto &b) { return a.bytes < b.bytes; });
    QCOMPARE(listed.size(), 2);
    // Both read 第1章; each path reaches its own file.
    for (const native::NativeName &twin : listed) {
        QCOMPARE(twin.shown(), QStringLiteral("第1章"));
        QCOMPARE(twin.gbk(), g(u"第1章"));
        const QString path = native::pathString(dir.rootBytes() + "/t/" + twin.bytes + ".txt");
        QCOMPARE(readFile(path), std::optional(QByteArray(twin.isUtf8() ? "utf-8" : "gbk")));
    }
    QCOMPARE(native::entries(dir.path("\\t"), native::EntryKind::Folders).size(), 1);
}

void TestNativePath::foldersAreMadeInsideAGbkFolder()
{
    test::TestRunDir dir;
    QVERIFY(dir.makeFolderBytes(g(u"长夜")));
    QVERIFY(native::makeFolders(dir.path(g(u"\\长夜\\新\\深"))));
    QVERIFY(native::makeFolders(dir.path(g(u"\\长夜\\新\\深")))); // there already
    // No second 长夜 in UTF-8 beside the first.
    QCOMPARE(dir.namesOnDisk(""), QList<QByteArray>{g(u"长夜")});
    QCOMPARE(dir.namesOnDisk(g(u"长夜") + "/新"), QList<QByteArray>{"深"});
    QVERIFY(dir.putBytes("file", "x"));
    QVERIFY(!native::makeFolders(dir.path("\\file\\sub")));
}

QTEST_GUILESS_MAIN(TestNativePath)
#include "tst_nativepath.moc"
