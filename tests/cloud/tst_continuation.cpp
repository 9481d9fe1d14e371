/*
 * Runs downloadContinuation() against a FakeServer and compares three things: the result, the
 * files left in the run directory and the request lines the server saw. The index is usually
 * answered by a route of its own, "-.txt", and its lines name the files that are asked for next.
 * Except in the cancel test, download and server share one thread, so the server can answer only
 * because the download lets events through while it waits.
 */
#include "fakeserver.h"
#include "quicksettings.h"

#include "cloud/background.h"
#include "cloud/continuation.h"
#include "cloud/http.h"

#include "testrundir.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace wensi;
using namespace wensi::cloud;
using test::FakeServer;

// Lets the enums travel in a QVariant, which addColumn() and QFETCH need for the data tables.
Q_DECLARE_METATYPE(FakeServer::Mode)
Q_DECLARE_METATYPE(wensi::cloud::Failure)

namespace {

Settings quick(const QByteArray &root)
{
    return test::quickSettings(root);
}

// Lists paths relative to root, sorted because the iterator promises no order. Hidden files are
// included, so a leftover of a download would spoil the comparison as well.
QStringList filesBelow(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

const QByteArray kErrorPage = "<!DOCTYPE html>\r\n<html><head><title>404 Not Found</title></head></html>\r\n";

} // namespace

// The download of a continuation pack: the index, then its files one after
// the other into "\tmp\<pack>\".
class TestContinuation : public QObject
{
    Q_OBJECT

    static void addFailures()
    {
        // One table for two tests: the bad answer is given once for a single file and once for the
        // index, and both must report the same Failure. The error page goes out with the status
        // "200 OK", so its body alone can give it away.
        QTest::addColumn<FakeServer::Mode>("mode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("time-out") << FakeServer::Mode::Stall << QByteArray() << Failure::TimedOut;
        QTest::newRow("cut short") << FakeServer::Mode::CutShort << QByteArray("ta::半") << Failure::CutShort;
        QTest::newRow("closed") << FakeServer::Mode::Close << QByteArray() << Failure::Closed;
        QTest::newRow("empty reply") << FakeServer::Mode::Page << QByteArray() << Failure::Empty;
        QTest::newRow("error page") << FakeServer::Mode::Page << kErrorPage << Failure::ErrorPage;
    }

private slots:
    void aGoodPack()
    {
        FakeServer server(FakeServer::Mode::Page, "ta::他来了\r\n");
        // The last line of the index has no line break and still names a file, as the two files
        // written show.
        server.route("-.txt", FakeServer::Mode::Page, "ta\r\nwu");
        test::TestRunDir dir;
        Http http(quick(server.siteRoot()));
        QList<QPair<int, int>> steps;
        const DownloadResult result = downloadContinuation(http, dir.runDir(), "xu001", {},
                                                           [&](int i, int n) { steps.append({i, n}); });
        QCOMPARE(result.outcome, DownloadOutcome::Done);
        QCOMPARE(result.written, 2);
        QVERIFY(result.failedFiles.isEmpty());
        QCOMPARE(filesBelow(dir.root()), (QStringList{QStringLiteral("tmp/xu001/ta.txt"), QStringLiteral("tmp/xu001/wu.txt")}));
        QCOMPARE(dir.get("\\tmp\\xu001\\ta.txt"), QByteArray("ta::他来了\r\n"));
        // Two files give three calls: {1, 2} and {2, 2} for the files, then {2, 2} once more.
        QCOMPARE(steps, (QList<QPair<int, int>>{{1, 2}, {2, 2}, {2, 2}}));
    }

    // A file that does not come is never written, so the copy of an earlier
    // download stays whole, and the result names it.
    void aFailedFileKeepsTheEarlierCopy_data() { addFailures(); }
    // The index lists ta before wu, and ta is the one that fails. The new text in wu.txt shows
    // that the download goes on after a failure instead of giving up.
    void aFailedFileKeepsTheEarlierCopy()
    {
        QFETCH(FakeServer::Mode, mode);
        QFETCH(QByteArray, body);
        QFETCH(Failure, failure);
        FakeServer server(FakeServer::Mode::Page, "wu::新的\r\n");
        server.route("-.txt", FakeServer::Mode::Page, "ta\r\nwu");
        server.route("/ta.txt", mode, body);
        test::TestRunDir dir;
        QVERIFY(dir.put("\\tmp\\xu001\\ta.txt", "ta::旧的\r\n"));
        QVERIFY(dir.put("\\tmp\\xu001\\wu.txt", "wu::旧的\r\n"));
        Http http(quick(server.siteRoot()));
        const DownloadResult result = downloadContinuation(http, dir.runDir(), "xu001");
        // A lost file does not change the outcome: it is still Done, and the caller has to look at
        // failedFiles to learn that something is absent.
        QCOMPARE(result.outcome, DownloadOutcome::Done);
        QCOMPARE(result.failedFiles, QList<Gbk>{"ta"});
        QCOMPARE(result.fileFailure, failure);
        QCOMPARE(dir.get("\\tmp\\xu001\\ta.txt"), QByteArray("ta::旧的\r\n"));
        QCOMPARE(dir.get("\\tmp\\xu001\\wu.txt"), QByteArray("wu::新的\r\n"));
        // The same two names as before the download, so no partly written file is left beside
        // them.
        QCOMPARE(filesBelow(dir.root()), (QStringList{QStringLiteral("tmp/xu001/ta.txt"), QStringLiteral("tmp/xu001/wu.txt")}));
    }

    // Without its index there is no pack: nothing is fetched or made.
    void aFailedIndex_data() { addFailures(); }
    void aFailedIndex()
    {
        QFETCH(FakeServer::Mode, mode);
        QFETCH(QByteArray, body);
        QFETCH(Failure, failure);
        // There is no route here, so the index request itself gets the bad answer.
        FakeServer server(mode, body);
        test::TestRunDir dir;
        Http http(quick(server.siteRoot()));
        const DownloadResult result = downloadContinuation(http, dir.runDir(), "xu001");
        QCOMPARE(result.outcome, DownloadOutcome::IndexFailed);
        QCOMPARE(result.indexFailure, failure);
        // A single request means that the index was not tried again and no file was asked for.
        QCOMPARE(server.requestLines.size(), 1);
        QVERIFY(!QFileInfo::exists(dir.path("\\tmp")));
    }

    // The whole download has one deadline: a server that stalls every file
    // does not hold it for files times the time-out.
    void oneDeadlineForTheWholeDownload()
    {
        FakeServer server(FakeServer::Mode::Stall);
        server.route("-.txt", FakeServer::Mode::Page, "a\r\nba\r\nca\r\nda\r\nfa\r\nge");
        test::TestRunDir dir;
        Settings settings = quick(server.siteRoot());
        // Far longer than the deadline of 600 ms passed below, so that neither time-out can be
        // what ends the download. Waiting 20 s for each of the six files would take two minutes.
        settings.connectTimeoutMs = 20000;
        settings.replyTimeoutMs = 20000;
        Http http(settings);
        QElapsedTimer clock;
        clock.start();
        const DownloadResult result = downloadContinuation(http, dir.runDir(), "xu001", Bounds{QDeadlineTimer(600), nullptr});
        QVERIFY2(clock.elapsed() < 10000, QByteArray::number(clock.elapsed()).constData());
        QCOMPARE(result.outcome, DownloadOutcome::Done);
        // Files that were never requested are listed as failed too, in the order of the index.
        QCOMPARE(result.failedFiles, (QList<Gbk>{"a", "ba", "ca", "da", "fa", "ge"}));
        QCOMPARE(result.fileFailure, Failure::TimedOut);
        // The files after the deadline were not asked for.
        QCOMPARE(server.requestsFor("/a.txt"), 1);
        QCOMPARE(server.requestsFor("/ge.txt"), 0);
    }

    // Run on a thread of its own, the download ends soon after it is
    // cancelled, and keeps what it had fetched.
    void cancelledOnItsThread()
    {
        FakeServer server(FakeServer::Mode::Stall);
        server.route("-.txt", FakeServer::Mode::Page, "ta\r\nwu");
        // The index and ta.txt are answered and wu.txt stalls, so the download is sure to hang at
        // its second file.
        server.route("/ta.txt", FakeServer::Mode::Page, "ta::他\r\n");
        test::TestRunDir dir;
        Settings settings = quick(server.siteRoot());
        settings.connectTimeoutMs = 60000;
        settings.replyTimeoutMs = 60000;
        // Declared before job, as are the server, the directory and the settings: the job holds
        // references to them, and locals are destroyed in reverse order, so they outlive it.
        DownloadResult result;
        Background job([&](const std::atomic_bool &cancelled, const Background::Progress &progress) {
            // Made inside the job, and so on the thread that uses it.
            Http http(settings, Http::Waiting::Quietly);
            result = downloadContinuation(http, dir.runDir(), "xu001", Bounds{QDeadlineTimer::Forever, &cancelled}, progress);
        });
        QSignalSpy finished(&job, &Background::finished);
        QSignalSpy progressed(&job, &Background::progressed);
        job.start();
        // Once wu.txt has been asked for, ta.txt is done with; cancelling sooner could stop the
        // download before it had anything to keep. The wait also turns the event loop of this
        // thread, without which the server would not answer the worker.
        QTRY_COMPARE(server.requestsFor("/wu.txt"), 1);
        QVERIFY(finished.isEmpty());
        job.cancel();
        // Five seconds against a reply time-out of 60 s: only the cancel can end the job in time.
        // The worker writes result, so it is read after this signal and not before.
        QVERIFY(finished.wait(5000));
        QCOMPARE(result.outcome, DownloadOutcome::Cancelled);
        QCOMPARE(dir.get("\\tmp\\xu001\\ta.txt"), QByteArray("ta::他\r\n"));
        QVERIFY(!QFileInfo::exists(dir.path("\\tmp\\xu001\\wu.txt")));
        QVERIFY(!progressed.isEmpty());
        QCOMPARE(progressed.first(), (QList<QVariant>{1, 2}));
    }

    // Lines that would not name a file of the folder are passed over.
    void hostileIndex()
    {
        FakeServer server(FakeServer::Mode::Page, "x::y\r\n");
        // Four lines, of which three are refused: the parent folder, a path leading out of the
        // pack's folder and a name with a backslash. The server would have answered a request for
        // any of them with "x::y", so the single file found shows that nothing was written for
        // them.
        server.route("-.txt", FakeServer::Mode::Page, "..\r\n../../evil\r\n\\x\r\nta");
        test::TestRunDir dir;
        Http http(quick(server.siteRoot()));
        const DownloadResult result = downloadContinuation(http, dir.runDir(), "xu001");
        QCOMPARE(result.outcome, DownloadOutcome::Done);
        QCOMPARE(filesBelow(dir.root()), QStringList{QStringLiteral("tmp/xu001/ta.txt")});
        // The name of the pack is checked as well, since it becomes a folder below "\tmp\".
        QCOMPARE(downloadContinuation(http, dir.runDir(), "../x").outcome, DownloadOutcome::BadName);
    }
};

QTEST_GUILESS_MAIN(TestContinuation)
#include "tst_continuation.moc"
