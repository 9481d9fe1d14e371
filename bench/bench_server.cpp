// The pack server: requests per second on a catalogue query (database) and
// on a pack file fetch, beside the same server sending a small static file,
// each fetched 2,000 times in a row over one kept-alive connection by one
// curl process. The server runs on a copy of the demo library.

#include "benchutil.h"

#include "server/library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace wensi;

namespace {

constexpr int kRequests = 2000;

// A curl configuration that fetches url kRequests times in one process.
QString curlConfig(const QTemporaryDir &dir, const QByteArray &url, const char *name)
{
    const QString config = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".curl"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly))
        for (int i = 0; i < kRequests; ++i)
            file.write("url = \"" + url + "\"\noutput = /dev/null\n");
    return QStringLiteral("curl -s --config '%1'").arg(config);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    const QString demo = QCoreApplication::applicationDirPath() + QStringLiteral("/../server-library");
    QTemporaryDir dir;
    QProcess copy;
    copy.start(QStringLiteral("cp"), {QStringLiteral("-r"), demo, dir.filePath(QStringLiteral("library"))});
    if (!copy.waitForFinished() || copy.exitCode() != 0) {
        std::fprintf(stderr, "bench_server: no demo library in %s\n", qPrintable(demo));
        return 1;
    }
    // A small static file beside the packs, as a plain web server would hold.
    QFile small(dir.filePath(QStringLiteral("library/wensi_user/cc_data_zi/quan/static.txt")));
    if (!small.open(QIODevice::WriteOnly))
        return 1;
    small.write(QByteArray(64, 'x'));
    small.close();

    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(bin + QStringLiteral("/wensibao-server"),
                 {QStringLiteral("--library"), dir.filePath(QStringLiteral("library")), QStringLiteral("--port"), QStringLiteral("0")});
    if (!server.waitForStarted() || !server.waitForReadyRead(20000)) {
        std::fprintf(stderr, "bench_server: the server did not start\n");
        return 1;
    }
    const QString line = QString::fromLocal8Bit(server.readLine());
    const QByteArray root = QRegularExpression(QStringLiteral("(http://\\S+/)")).match(line).captured(1).toLatin1();
    const QByteArray base = root + "wensi_user/";

    const QString catalogueRun = curlConfig(dir, base + "id_qu.php?qu=zi_1&id=zi&lei=cc_biao", "catalogue");
    const QString packRun = curlConfig(dir, base + "cc_data_zi/quan/zi001.txt", "pack");
    const QString staticRun = curlConfig(dir, base + "cc_data_zi/quan/static.txt", "static");
    // Interleaved rounds, best of each: a busy machine slows all three alike.
    double catalogue = 1e300, pack = 1e300, staticFile = 1e300;
    for (int round = 0; round < 5; ++round) {
        staticFile = std::min(staticFile, bench::bestOfCommand(1, staticRun));
        catalogue = std::min(catalogue, bench::bestOfCommand(1, catalogueRun));
        pack = std::min(pack, bench::bestOfCommand(1, packRun));
    }
    server.terminate();
    server.waitForFinished(20000);

    // The same answers without HTTP, to tell the protocol's cost from the wire's.
    server::Library library(dir.filePath(QStringLiteral("library")));
    library.open();
    auto inProcess = [&library](const QByteArray &target) {
        return bench::bestOf(3, [&] {
            for (int i = 0; i < kRequests; ++i)
                library.answer({"GET", target, {}});
        });
    };
    const double catalogueAnswer = inProcess("/wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao");
    const double staticAnswer = inProcess("/wensi_user/cc_data_zi/quan/static.txt");

    std::printf("%d requests each, one curl process, one kept-alive connection\n", kRequests);
    std::printf("catalogue query  %8.0f requests/s   pack file %8.0f requests/s   static file %8.0f requests/s\n",
                kRequests / catalogue * 1000, kRequests / pack * 1000, kRequests / staticFile * 1000);
    std::printf("without HTTP: catalogue answer %.1f us, static file answer %.1f us\n", catalogueAnswer * 1000 / kRequests,
                staticAnswer * 1000 / kRequests);
    bool ok = bench::report("catalogue query (SQLite), 2000 requests", catalogue, "static file, same server", staticFile, 1.5);
    ok &= bench::report("pack file fetch, 2000 requests", pack, "static file, same server", staticFile, 1.5);
    return ok ? 0 : 1;
}
