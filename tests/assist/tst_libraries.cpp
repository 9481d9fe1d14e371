// The suggestion libraries: which file a key names, the read rules and the
// save of "存".

#include "assist/libraries.h"
#include "assist/librarycache.h"
#include "assist/scrambler.h"

#include "common/ini.h"

#include "gbkliteral.h"
#include "testrundir.h"

#include <QTest>

#include <functional>

using namespace wensi;
using namespace wensi::assist;

namespace {

using test::g;

// The key in force as long as the run directory's 配置.ini sets no other, which holds for the tests
// that write no such file.
Gbk libraryKey()
{
    return defaultScrambleKey(ScrambleKey::Library);
}

} // namespace

// The slots go from naming a library file, through reading and saving it directly, to
// LibraryCache, which has to give the same answers and notice changes on disk.
class TestLibraries : public QObject
{
    Q_OBJECT
private slots:
    void fileOfKey_data();
    void fileOfKey();
    void readRules_data();
    void readRules();
    void lookUpUsesTheConfiguredKey();
    void save_data();
    void save();
    void emptyBoxKeepsTheFile();
    void cacheAnswersAsTheDisk();
    void cacheSeesChangesOnDisk_data();
    void cacheSeesChangesOnDisk();
    void cacheSeesItsOwnSaveAtOnce();
    void cacheSeesALibraryFolderMadeLater();
};

// The library goes through the table as an int and is cast back in the test. A key that may not
// name a file has an empty path as its expected result.
void TestLibraries::fileOfKey_data()
{
    QTest::addColumn<int>("library");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("file"); // empty: no file
    const int jian = int(Library::Monitor);
    const int cheng = int(Library::Idiom);
    QTest::newRow("three characters") << jian << g(u"天下无") << g(u"\\db\\jian\\天下无.t");
    QTest::newRow("idiom character") << cheng << g(u"天") << g(u"\\db\\cheng\\天.t");
    // 乗 is 81 5C and the pair in the next row is 81 7C. A check of single bytes would take 5C for
    // a backslash and 7C for a bar and refuse both keys, so it has to go by whole characters.
    QTest::newRow("trail byte backslash is no separator") << jian << g(u"乗") << g(u"\\db\\jian\\乗.t");
    QTest::newRow("trail byte bar is no bar") << jian << QByteArray("\x81\x7c") << QByteArray("\\db\\jian\\\x81\x7c.t");
    QTest::newRow("empty key") << jian << QByteArray() << QByteArray();
    QTest::newRow("backslash") << jian << QByteArray("a\\b") << QByteArray();
    QTest::newRow("slash") << jian << g(u"天/") << QByteArray();
    QTest::newRow("parent folder") << jian << QByteArray("..") << QByteArray();
    QTest::newRow("ends in a line break") << jian << g(u"天\r\n") << QByteArray();
    QTest::newRow("question mark") << cheng << QByteArray("?") << QByteArray();
    QTest::newRow("colon") << cheng << g(u"天:") << QByteArray();
    QTest::newRow("zero byte") << cheng << QByteArray("a\0", 2) << QByteArray();
}

void TestLibraries::fileOfKey()
{
    QFETCH(int, library);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, file);
    const std::optional<Gbk> found = libraryFile(Library(library), key);
    QCOMPARE(found.value_or(QByteArray()), file);
}

void TestLibraries::readRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("text");
    const Gbk lines = g(u"天下无双\r\n天下第一");
    QTest::newRow("nominal") << encipher(lines, libraryKey()) << lines;
    // The zero byte lies inside the enciphered text, so the cut comes after deciphering: of the
    // nine bytes that come out, the four before the zero, 天下, remain.
    QTest::newRow("cut at the first zero byte") << encipher(g(u"天下") + QByteArray("\0rest", 5), libraryKey()) << g(u"天下");
    // A stored file is eight bytes longer than its text, as the save test checks. The one-letter
    // text thus gives nine bytes, and the eight kept here leave no room for a text.
    QTest::newRow("eight bytes read as empty") << encipher(QByteArray("x"), libraryKey()).left(8) << QByteArray();
    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("zero first byte") << encipher(QByteArray("\0abc", 4), libraryKey()) << QByteArray();
}

void TestLibraries::readRules()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, text);
    test::TestRunDir dir;
    QVERIFY(dir.put(g(u"\\db\\jian\\天.t"), content));
    QCOMPARE(readLibraryFile(dir.path(g(u"\\db\\jian\\天.t")), libraryKey()), text);
    // This run directory has no key of its own, so lookUp has to fall back on the default and
    // agree with the direct read above.
    QCOMPARE(lookUp(dir.runDir(), Library::Monitor, g(u"天")), text);
}

void TestLibraries::lookUpUsesTheConfiguredKey()
{
    test::TestRunDir dir;
    QVERIFY(dir.makeFolder("\\db\\cheng"));
    QCOMPARE(lookUp(dir.runDir(), Library::Idiom, g(u"天")), QByteArray()); // missing file
    // Enciphered with a key the run directory does not name yet, so the next lookup works with the
    // default key and must not give the plain text.
    QVERIFY(dir.put(g(u"\\db\\cheng\\天.t"), encipher(g(u"天衣无缝"), g(u"甲乙丙丁"))));
    QVERIFY(lookUp(dir.runDir(), Library::Idiom, g(u"天")) != g(u"天衣无缝"));
    QVERIFY(ini::write(dir.path(g(u"\\配置.ini")), g(u"密钥"), g(u"词库"), g(u"甲乙丙丁")));
    // The same call now gives the text, so the key has to be read again and not kept from the
    // lookups before.
    QCOMPARE(lookUp(dir.runDir(), Library::Idiom, g(u"天")), g(u"天衣无缝"));
    // A key that names no file finds nothing, even where such a path exists.
    QVERIFY(dir.put(g(u"\\db\\cheng\\a\\b.t"), encipher(g(u"藏"), g(u"甲乙丙丁"))));
    QCOMPARE(lookUp(dir.runDir(), Library::Idiom, QByteArray("a\\b")), QByteArray());
}

void TestLibraries::save_data()
{
    QTest::addColumn<int>("library");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("monitor library") << int(Library::Monitor) << g(u"天下") << true << int(SaveOutcome::Written)
                                     << g(u"\\db\\jian\\天下.t");
    QTest::newRow("idiom library") << int(Library::Idiom) << g(u"天") << true << int(SaveOutcome::Written)
                                   << g(u"\\db\\cheng\\天.t");
    // Saving does not make the library folder; where it is missing the outcome is Failed.
    QTest::newRow("missing folder fails") << int(Library::Idiom) << g(u"天") << false << int(SaveOutcome::Failed) << QByteArray();
    // Two steps up from \db\jian is the run directory itself, where this key would name x.t. The
    // test looks for that file after every row.
    QTest::newRow("key leaving its folder fails") << int(Library::Monitor) << QByteArray("..\\..\\x") << true
                                                   << int(SaveOutcome::Failed) << QByteArray();
    QTest::newRow("empty key fails") << int(Library::Monitor) << QByteArray() << true << int(SaveOutcome::Failed) << QByteArray();
}

void TestLibraries::save()
{
    QFETCH(int, library);
    QFETCH(QByteArray, key);
    QFETCH(bool, folderExists);
    QFETCH(int, outcome);
    QFETCH(QByteArray, file);
    test::TestRunDir dir;
    // Both folders are made whichever library the row names, so a refused key cannot fail merely
    // for want of a folder.
    if (folderExists) {
        QVERIFY(dir.makeFolder("\\db\\jian"));
        QVERIFY(dir.makeFolder("\\db\\cheng"));
    }
    const Gbk text = g(u"天下无双\r\n天下太平\r\n");
    // The qualifier is needed because the slot save() hides the free function of the same name
    // inside this class.
    QCOMPARE(int(assist::save(dir.runDir(), Library(library), key, text)), outcome);
    if (!file.isEmpty()) {
        const QByteArray bytes = dir.get(file);
        QCOMPARE(bytes.size(), text.size() + 8);
        QCOMPARE(decipher(bytes, libraryKey()), text);
    }
    QVERIFY(!QFile::exists(dir.root() + QStringLiteral("/x.t")));
}

// An empty text must not wipe a library file: the save reports NothingToWrite and the old bytes
// stay as they were.
void TestLibraries::emptyBoxKeepsTheFile()
{
    test::TestRunDir dir;
    const QByteArray old = encipher(g(u"旧"), libraryKey());
    QVERIFY(dir.put(g(u"\\db\\jian\\天.t"), old));
    QCOMPARE(assist::save(dir.runDir(), Library::Monitor, g(u"天"), QByteArray()), SaveOutcome::NothingToWrite);
    QCOMPARE(dir.get(g(u"\\db\\jian\\天.t")), old);
}

void TestLibraries::cacheAnswersAsTheDisk()
{
    test::TestRunDir dir;
    QVERIFY(dir.put(g(u"\\db\\jian\\天.t"), encipher(g(u"天下无双"), libraryKey())));
    QVERIFY(dir.put(g(u"\\db\\cheng\\乗.t"), encipher(g(u"乗风破浪"), libraryKey())));
    LibraryCache cache(dir.runDir());
    // In the first round the cache is new, in the second it may answer from what it kept. Both
    // must agree, the empty answers included.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(cache.lookUp(Library::Monitor, g(u"天")), g(u"天下无双"));
        QCOMPARE(cache.lookUp(Library::Idiom, g(u"乗")), g(u"乗风破浪"));
        // 天 has a file in the monitor library alone, so an entry kept under the key without its
        // library would wrongly turn up here.
        QCOMPARE(cache.lookUp(Library::Idiom, g(u"天")), QByteArray()); // the other library's key
        QCOMPARE(cache.lookUp(Library::Monitor, QByteArray("..")), QByteArray());
    }
}

void TestLibraries::cacheSeesChangesOnDisk_data()
{
    // Each change is made behind the cache's back, after a first lookup.
    QTest::addColumn<std::function<bool(test::TestRunDir &)>>("change");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("file replaced") << std::function<bool(test::TestRunDir &)>([](test::TestRunDir &dir) {
        return dir.put(g(u"\\db\\jian\\天.t"), encipher(g(u"天外有天"), libraryKey()));
    }) << g(u"天外有天");
    QTest::newRow("file removed") << std::function<bool(test::TestRunDir &)>([](test::TestRunDir &dir) {
        return QFile::remove(dir.path(g(u"\\db\\jian\\天.t")));
    }) << QByteArray();
    // Two files change here, the library file and 配置.ini. The old text must go and the new key
    // must be taken up before the expected answer can come out.
    QTest::newRow("library key changed") << std::function<bool(test::TestRunDir &)>([](test::TestRunDir &dir) {
        return dir.put(g(u"\\db\\jian\\天.t"), encipher(g(u"天衣无缝"), g(u"甲乙丙丁")))
            && ini::write(dir.path(g(u"\\配置.ini")), g(u"密钥"), g(u"词库"), g(u"甲乙丙丁"));
    }) << g(u"天衣无缝");
}

void TestLibraries::cacheSeesChangesOnDisk()
{
    QFETCH(std::function<bool(test::TestRunDir &)>, change);
    QFETCH(QByteArray, after);
    test::TestRunDir dir;
    QVERIFY(dir.put(g(u"\\db\\jian\\天.t"), encipher(g(u"天下无双"), libraryKey())));
    LibraryCache cache(dir.runDir());
    // This lookup has to come before the change: without it the cache would hold nothing outdated,
    // and a first read from disk would pass the test.
    QCOMPARE(cache.lookUp(Library::Monitor, g(u"天")), g(u"天下无双"));
    QVERIFY(change(dir));
    // The file system reports the change through the event loop.
    QTRY_COMPARE(cache.lookUp(Library::Monitor, g(u"天")), after);
}

void TestLibraries::cacheSeesItsOwnSaveAtOnce()
{
    test::TestRunDir dir;
    QVERIFY(dir.makeFolder("\\db\\jian"));
    LibraryCache cache(dir.runDir());
    // Asked before the file exists, so the cache may already hold an empty answer that the save
    // has to replace.
    QCOMPARE(cache.lookUp(Library::Monitor, g(u"天下")), QByteArray());
    QCOMPARE(cache.save(Library::Monitor, g(u"天下"), g(u"天下太平")), SaveOutcome::Written);
    // A plain compare and not a retried one: the test runs no event loop between the save and this
    // lookup, so the cache cannot rely on a notice from the file system.
    QCOMPARE(cache.lookUp(Library::Monitor, g(u"天下")), g(u"天下太平"));
}

void TestLibraries::cacheSeesALibraryFolderMadeLater()
{
    // Neither "\\db\\" nor the library folder exists when the cache starts.
    test::TestRunDir dir;
    LibraryCache cache(dir.runDir());
    QCOMPARE(cache.lookUp(Library::Idiom, g(u"天")), QByteArray());
    QVERIFY(dir.put(g(u"\\db\\cheng\\天.t"), encipher(g(u"天衣无缝"), libraryKey())));
    QTRY_COMPARE(cache.lookUp(Library::Idiom, g(u"天")), g(u"天衣无缝"));
    // The second change checks that the late folder and its file are followed from then on, not
    // just found once.
    QVERIFY(dir.put(g(u"\\db\\cheng\\天.t"), encipher(g(u"天长地久"), libraryKey())));
    QTRY_COMPARE(cache.lookUp(Library::Idiom, g(u"天")), g(u"天长地久"));
}

// Even without a GUI this main makes an application object, and the retried compares need its
// event loop to receive the file system's notices.
QTEST_GUILESS_MAIN(TestLibraries)
#include "tst_libraries.moc"
