// The cloud client: a continuation pack of 400 files downloaded from the
// local pack server, and a walk over 20 catalogue pages, each beside curl
// fetching the same URLs one after the other in one process. During the
// download a window asks to be repainted every 20 ms; the longest gap
// between two of its paints is reported beside the 100 ms it may take.
#include "benchutil.h"

#include "cloud/continuation.h"
#include "cloud/http.h"
#include "cloud/protocol.h"
#include "common/events.h"
#include "common/rundir.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

using namespace wensi;

namespace {

constexpr int kFiles = 400;
constexpr int kPages = 20;

// Keeps the longest time in milliseconds between two successive paints. A last of -1 means that no
// paint has been seen yet, so the first one only sets the starting point: paints at 10, 32 and 90
// ms give a longest of 58.
class PaintClock : public QWidget
{
public:
    void paintEvent(QPaintEvent *) override
    {
        const qint64 now = clock.elapsed();
        if (last >= 0)
            longest = std::max(longest, now - last);
        last = now;
    }
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
};

// Writes the URLs to a curl config file and returns the command that reads it. One curl process
// works through the entries in order and discards the bodies, so its time includes no writing of
// result files.
QString curlRun(const QTemporaryDir &dir, const QList<QByteArray> &urls, const char *name)
{
    const QString config = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".curl"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly))
        for (const QByteArray &url : urls)
            file.write("url = \"" + cloud::encodeUrl(url) + "\"\noutput = /dev/null\n");
    return QStringLiteral("curl -s --config '%1'").arg(config);
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt chooses its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    const QString demo = QCoreApplication::applicationDirPath() + QStringLiteral("/../server-library");
    QTemporaryDir dir;
    QProcess copy;
    // The pack is added to a copy, which leaves the demo library as it was.
    copy.start(QStringLiteral("cp"), {QStringLiteral("-r"), demo, dir.filePath(QStringLiteral("library"))});
    if (!copy.waitForFinished() || copy.exitCode() != 0) {
        std::fprintf(stderr, "bench_cloud: no demo library in %s\n", qPrintable(demo));
        return 1;
    }
    // A pack of 400 files of 30 lines each, written straight into the library.
    const QString pack = dir.filePath(QStringLiteral("library/wensi_user/cc_data_xu/quan/xubench"));
    QDir().mkpath(pack);
    QByteArray index;
    QList<QByteArray> fileUrls;
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray name = "k" + QByteArray::number(i);
        // CRLF stands between names but not after the last, so 400 names have 399 separators and
        // splitting the index gives no empty entry.
        index += name + (i + 1 < kFiles ? "\r\n" : "");
        QFile f(pack + u'/' + QString::fromLatin1(name) + QStringLiteral(".txt"));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // A line is the name, two colons, 20 bytes of text and CRLF: 26 bytes for k0, which makes
        // a file of 780 bytes, and 28 for k399, which makes 840.
        for (int line = 0; line < 30; ++line)
            f.write(name + "::\xcb\xfb\xcd\xc6\xbf\xaa\xc3\xc5\xa3\xac\xd7\xdf\xc1\xcb\xbd\xf8\xc0\xb4\xa1\xa3\r\n");
    }
    QFile indexFile(pack + QStringLiteral("/-.txt"));
    if (!indexFile.open(QIODevice::WriteOnly))
        return 1;
    indexFile.write(index);
    indexFile.close();

    QProcess server;
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(bin + QStringLiteral("/wensibao-server"),
                 {QStringLiteral("--library"), dir.filePath(QStringLiteral("library")), QStringLiteral("--port"), QStringLiteral("0")});
    if (!server.waitForStarted() || !server.waitForReadyRead(20000)) {
        std::fprintf(stderr, "bench_cloud: the server did not start\n");
        return 1;
    }
    const QString line = QString::fromLocal8Bit(server.readLine());
    cloud::Settings settings;
    // With port 0 the address is not known beforehand, so it is taken from the line the server
    // prints. The match has to end in a slash; without a match siteRoot would be empty.
    settings.siteRoot = QRegularExpression(QStringLiteral("(http://\\S+/)")).match(line).captured(1).toLatin1();
    const QByteArray base = settings.baseUrl();

    // The index comes first and the files follow, 401 requests in all, which is why the times per
    // request are divided by kFiles + 1.
    QList<QByteArray> downloadUrls{cloud::continuationIndexUrl(base, "xubench")};
    for (int i = 0; i < kFiles; ++i)
        fileUrls.append(cloud::continuationFileUrl(base, "xubench", "k" + QByteArray::number(i)));
    downloadUrls += fileUrls;
    QList<QByteArray> catalogueUrls;
    for (int page = 1; page <= kPages; ++page)
        catalogueUrls.append(cloud::catalogueUrl(base, "zi", QByteArray::number(page)));
    const QString curlDownload = curlRun(dir, downloadUrls, "download");
    const QString curlCatalogue = curlRun(dir, catalogueUrls, "catalogue");

    cloud::Http http(settings);
    PaintClock window;
    window.resize(200, 100);
    window.show();
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, &window, [&window] { window.update(); });
    repaint.start(20);

    QTemporaryDir run;
    const RunDir runDir(run.path());
    double download = 1e300, catalogue = 1e300, curlD = 1e300, curlC = 1e300;
    qint64 longestGap = 0;
    for (int round = 0; round < 3; ++round) {
        // curl and the client take turns in each round, so that a passing load on the machine is
        // less likely to weigh on one alone. The shortest of three times counts, but for the
        // repaint gap the longest.
        curlD = std::min(curlD, bench::bestOfCommand(1, curlDownload));
        curlC = std::min(curlC, bench::bestOfCommand(1, curlCatalogue));
        window.clock.start();
        // Forgets the last paint of the round before, or the time spent in the curl runs would
        // count as a gap of the download.
        window.last = -1;
        window.longest = 0;
        download = std::min(download, bench::bestOf(1, [&] {
            // The progress callback runs pending events, which gives the 20 ms timer and the
            // paints their turn during the download.
            cloud::downloadContinuation(http, runDir, "xubench", {}, [](int, int) { letPendingEventsRun(); });
        }));
        longestGap = std::max(longestGap, window.longest);
        catalogue = std::min(catalogue, bench::bestOf(1, [&] {
            for (const QByteArray &url : catalogueUrls)
                http.get(url);
        }));
    }
    server.terminate();
    server.waitForFinished(20000);

    // The three rounds share one run directory, so this counts the distinct files left at the end,
    // 400 when complete, and not 1200.
    const int files = int(QDir(run.path() + QStringLiteral("/tmp/xubench")).entryList(QDir::Files).size());
    std::printf("continuation download: %d files written; per request %.2f ms (client) vs %.2f ms (curl)\n", files,
                download / (kFiles + 1), curlD / (kFiles + 1));
    std::printf("catalogue walk: per request %.2f ms (client) vs %.2f ms (curl)\n", catalogue / kPages, curlC / kPages);
    bool ok = bench::report("continuation download, 401 requests", download, "curl, same URLs", curlD, 1.5);
    // Unlike &&, this makes the later reports run even when an earlier one has missed its bound.
    ok &= bench::report("catalogue walk, 20 pages", catalogue, "curl, same URLs", curlC, 1.5);
    ok &= bench::report("longest repaint gap while downloading", double(longestGap), "allowed gap", 100.0, 1.0);
    return ok && files == kFiles ? 0 : 1;
}
