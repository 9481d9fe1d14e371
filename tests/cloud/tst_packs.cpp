/*
 * Tests the two ways of fetching a pack. fetchScrambledPack() keeps the reply in "\tmp\linshi.txt"
 * and deciphers it with a key; fetchTemplatePack() unpacks an archive into a folder. The tests
 * look at the returned Failure and at the disk, because a failed fetch must neither damage what
 * was there earlier nor leave something new that looks like a pack.
 */
#include "fakeserver.h"
#include "quicksettings.h"

#include "cloud/http.h"
#include "cloud/packs.h"

#include "assist/scrambler.h"
#include "testrundir.h"

#include <QDirIterator>
#include <QtTest>

#include <zip.h>

using namespace wensi;
using namespace wensi::cloud;
using test::FakeServer;

Q_DECLARE_METATYPE(FakeServer::Mode)
Q_DECLARE_METATYPE(wensi::cloud::Failure)

namespace {

// Allows 65536 bytes instead of the 4096 that quickSettings() sets by default.
Settings quick(const QByteArray &root)
{
    return test::quickSettings(root, 65536);
}

// The server's error page as it sends it.
const QByteArray kErrorPage = "<!DOCTYPE html>\r\n<html><head><title>404 Not Found</title></head><body><h1>404 Not Found</h1>"
                              "</body></html>\r\n";

const Gbk kTable = "\xbc\xd7|\xd2\xd2\r\n\xc4\xe3|\xcb\xfb"; // 甲|乙 你|他

// Builds an archive with one entry in a temporary folder and returns its bytes, ready to be sent
// as a reply. The name is passed as GBK bytes, the form that the template test expects to be
// turned into a proper file name.
QByteArray zipOf(const QByteArray &name, const QByteArray &data)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The last argument, 0, leaves the buffer with the caller: libzip does not free it, and data
    // has to stay alive until zip_close() has read it.
    zip_source_t *source = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
    zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_RAW);
    // The archive is written here and not before, so the file can be read back only after this
    // call.
    zip_close(zip);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPacks : public QObject
{
    Q_OBJECT
private slots:
    // Field and swap packs are told from the error page by their deciphered
    // text, so a pack whose scrambled bytes begin with "<" (first salt byte
    // 0xC3) is a pack like any other.
    void scrambledPacks_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("missing");
        const Gbk key = assist::defaultScrambleKey(assist::ScrambleKey::SwapPack);
        // The lowest byte of 0x5a1f07c3 is c3, the salt byte that this row is about; the next row
        // uses another salt for the same text and key.
        const QByteArray lt = assist::encipher(kTable, key, {0x5a1f07c3, 0x41});
        QTest::newRow("a pack beginning with <") << lt << false;
        QTest::newRow("a pack") << assist::encipher(kTable, key, {0x01020304, 0x10}) << false;
        QTest::newRow("the error page") << kErrorPage << true;
        // This page shares neither its status nor its layout with the usual one, so a comparison
        // with one known page would not be enough.
        QTest::newRow("another server's page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << true;
    }
    void scrambledPacks()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, missing);
        // Has to be the key the table was built with, or the text would not come back as kTable.
        const Gbk key = assist::defaultScrambleKey(assist::ScrambleKey::SwapPack);
        FakeServer server(FakeServer::Mode::Page, reply);
        test::TestRunDir dir;
        Http http(quick(server.siteRoot()));
        const ScrambledPack pack = fetchScrambledPack(http, server.siteRoot() + "x.txt", dir.runDir(), key);
        // An error page is not a failure here: the transfer went well, and missing alone says that
        // there is no pack. Callers have to look at both.
        QCOMPARE(pack.failure, Failure::None);
        QCOMPARE(pack.missing, missing);
        if (!missing)
            QCOMPARE(pack.text, kTable);
        // The download file holds the reply as it came.
        QCOMPARE(dir.get("\\tmp\\linshi.txt"), reply);
    }

    // The marker is different for the two keys, so it has to be derived from the key of the pack
    // at hand and cannot be one fixed value.
    void noDataMarkerFollowsTheKey()
    {
        QCOMPARE(noDataMarker(assist::defaultScrambleKey(assist::ScrambleKey::SwapPack)), QByteArray("\x8b\xf9"));
        QCOMPARE(noDataMarker(assist::defaultScrambleKey(assist::ScrambleKey::FieldPack)), QByteArray("\x90\xe2"));
    }

    void failedScrambledPacks_data()
    {
        QTest::addColumn<FakeServer::Mode>("mode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("time-out") << FakeServer::Mode::Stall << QByteArray() << Failure::TimedOut;
        QTest::newRow("cut short") << FakeServer::Mode::CutShort << QByteArray("abcdefghij") << Failure::CutShort;
        QTest::newRow("closed") << FakeServer::Mode::Close << QByteArray() << Failure::Closed;
        QTest::newRow("empty reply") << FakeServer::Mode::Page << QByteArray() << Failure::Empty;
    }
    void failedScrambledPacks()
    {
        QFETCH(FakeServer::Mode, mode);
        QFETCH(QByteArray, body);
        QFETCH(Failure, failure);
        FakeServer server(mode, body);
        test::TestRunDir dir;
        // Stands for the download of an earlier run. It must come through unchanged, so the file
        // may be replaced only once a reply has arrived whole and is not empty.
        QVERIFY(dir.put("\\tmp\\linshi.txt", "earlier"));
        Http http(quick(server.siteRoot()));
        // Any key will do, as none of these replies gets as far as being deciphered.
        const ScrambledPack pack = fetchScrambledPack(http, server.siteRoot() + "x.txt", dir.runDir(), "k");
        QCOMPARE(pack.failure, failure);
        QVERIFY(pack.text.isEmpty());
        QCOMPARE(dir.get("\\tmp\\linshi.txt"), QByteArray("earlier"));
    }

    // A template pack that does not arrive as an archive leaves no folder
    // that would pass for an empty pack.
    void templatePacks_data()
    {
        QTest::addColumn<FakeServer::Mode>("mode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("an archive") << FakeServer::Mode::Page << zipOf("\xbf\xaa\xc6\xaa.txt", "t") << Failure::None;
        QTest::newRow("time-out") << FakeServer::Mode::Stall << QByteArray() << Failure::TimedOut;
        // Starts as a zip archive does, yet the missing bytes decide: 4 are sent and 10 announced,
        // so the failure is CutShort and not NotAnArchive.
        QTest::newRow("cut short") << FakeServer::Mode::CutShort << QByteArray("PK\x03\x04") << Failure::CutShort;
        QTest::newRow("closed") << FakeServer::Mode::Close << QByteArray() << Failure::Closed;
        QTest::newRow("empty reply") << FakeServer::Mode::Page << QByteArray() << Failure::Empty;
        QTest::newRow("error page") << FakeServer::Mode::Page << kErrorPage << Failure::ErrorPage;
        // Arrives whole and begins with "PK", so the first letters are not proof enough of an
        // archive.
        QTest::newRow("no archive") << FakeServer::Mode::Page << QByteArray("PK but nothing else") << Failure::NotAnArchive;
    }
    void templatePacks()
    {
        QFETCH(FakeServer::Mode, mode);
        QFETCH(QByteArray, body);
        QFETCH(Failure, failure);
        FakeServer server(mode, body);
        test::TestRunDir dir;
        Http http(quick(server.siteRoot()));
        const QString folder = dir.path("\\moban\\m\\mo001\\");
        QList<int> progress;
        QCOMPARE(fetchTemplatePack(http, "mo001", folder, {}, [&](int done, int) { progress << done; }), failure);
        // The address is made from the name of the pack, and it is the same whether or not the
        // fetch succeeds.
        QVERIFY(server.requestLines.first().contains("/wensi_user/cc_data_mo/mo001.zip"));
        if (failure == Failure::None) {
            // The entry went in as GBK bytes and has to appear on disk under its readable name.
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("开篇.txt")});
            // One entry in the archive, one call with the count 1.
            QCOMPARE(progress, QList<int>{1});
        } else {
            QVERIFY(!QFileInfo::exists(folder));
        }
    }

    // A folder that was there before stays, whatever came.
    void anEarlierFolderStays()
    {
        // The same reply as in the row "no archive" above, where the folder has to be gone
        // afterwards. Here it existed first, so clearing up may take away only what the fetch
        // itself made.
        FakeServer server(FakeServer::Mode::Page, "PK but nothing else");
        test::TestRunDir dir;
        QVERIFY(dir.put("\\moban\\m\\mo001\\mine.txt", "kept"));
        Http http(quick(server.siteRoot()));
        QCOMPARE(fetchTemplatePack(http, "mo001", dir.path("\\moban\\m\\mo001\\")), Failure::NotAnArchive);
        QCOMPARE(dir.get("\\moban\\m\\mo001\\mine.txt"), QByteArray("kept"));
        // The folder stays, but no "xu.tmp" may be left in it after the failure.
        QVERIFY(!QFileInfo::exists(dir.path("\\moban\\m\\mo001\\xu.tmp")));
    }
};

QTEST_GUILESS_MAIN(TestPacks)
#include "tst_packs.moc"
