// The pack server under load: requests per second for a record query (the
// sign-in, counted against its limit in the database) and a catalogue page,
// on one instance over SQLite, one over PostgreSQL and two over one
// PostgreSQL database, each driven by wrk on loopback for a fixed time;
// beside nginx serving the same bytes as static files, the ceiling of the
// machine. Also the same answers in process, without HTTP.

#include "benchutil.h"

#include "server/library.h"
#include "tests/server/testpostgres.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace wensi;

namespace {

constexpr int kSeconds = 4;
// Both paths lack a leading slash because the roots they are joined to, as read from the server's
// own output, end in one; the in-process timing adds the slash itself.
const QByteArray kRecord = "wensi_user/id_qu_end.php?qu=zhan&id=zhang_sn&lei=cc";
const QByteArray kCatalogue = "wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao";

// A process stopped with SIGTERM when it goes.
struct Stopped
{
    void operator()(QProcess *process) const
    {
        // The process gets ten seconds to shut down in order before it is killed. The second wait
        // lets a killed process be reaped, so that the QProcess is not deleted while its child
        // still runs.
        process->terminate();
        if (!process->waitForFinished(10000))
            process->kill();
        process->waitForFinished(5000);
        delete process;
    }
};
using Running = std::unique_ptr<QProcess, Stopped>;

// A wensibao-server on a free port; nullptr when it did not start.
Running startServer(const QString &program, const QStringList &args, QByteArray *root)
{
    Running server(new QProcess);
    // Only standard output is read here, for the address; standard error is discarded rather than
    // collected in a pipe nobody empties.
    server->setStandardErrorFile(QProcess::nullDevice());
    // Port 0 leaves the choice of port to the system, so several instances can run side by side;
    // the address actually in use is taken from the first line the server prints.
    server->start(program, args + QStringList{QStringLiteral("--port"), QStringLiteral("0")});
    if (!server->waitForStarted() || !server->waitForReadyRead(20000))
        return nullptr;
    *root = QRegularExpression(QStringLiteral("(http://\\S+/)"))
                .match(QString::fromLocal8Bit(server->readLine()))
                .captured(1)
                .toLatin1();
    return server;
}

// wrk on each url at once, connections spread over them; the summed
// requests per second, or -1 when a run failed.
double wrk(const QList<QByteArray> &urls, int connections = 8)
{
    std::vector<std::unique_ptr<QProcess>> runs;
    // One url gets all 8 connections, two get 4 each, so the total load stays the same whatever
    // the number of instances. The list must not be empty, since its size is the divisor.
    const int each = std::max(1, connections / int(urls.size()));
    for (const QByteArray &url : urls) {
        auto run = std::make_unique<QProcess>();
        // Every wrk is started before the loop below waits for the first, so the runs overlap and
        // the instances are under load together.
        run->start(QStringLiteral("wrk"), {QStringLiteral("-t1"), QStringLiteral("-c%1").arg(each),
                                           QStringLiteral("-d%1s").arg(kSeconds), QString::fromLatin1(url)});
        runs.push_back(std::move(run));
    }
    double total = 0;
    for (auto &run : runs) {
        run->waitForFinished(60000);
        const QString out = QString::fromLocal8Bit(run->readAllStandardOutput());
        // Answers other than 2xx/3xx would make the figure a lie.
        if (out.contains(u"Non-2xx"))
            return -1;
        const auto m = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(out);
        // Leaving early destroys the remaining QProcess objects, which kills the runs still going.
        // One failed run voids the whole sum, as a partial total would look like a slow
        // configuration.
        if (!m.hasMatch())
            return -1;
        total += m.captured(1).toDouble();
    }
    return total;
}

QByteArray curl(const QByteArray &url)
{
    QProcess p;
    // With -f an HTTP error gives a non-zero exit code, so an error page comes back as empty bytes
    // and cannot pass for an answer.
    p.start(QStringLiteral("curl"), {QStringLiteral("-sf"), QString::fromLatin1(url)});
    p.waitForFinished(20000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // Opening a file for writing does not create its folder, so the folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// nginx serving folder on a free port, in the foreground; nullptr when it
// is not installed or did not start.
Running startNginx(const QTemporaryDir &dir, const QString &folder, int *port)
{
    // Given a list of paths, findExecutable searches that list instead of PATH, so only an nginx
    // in /usr/sbin is found.
    const QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    if (nginx.isEmpty())
        return nullptr;
    {
        // The probe socket learns a free port from the system and is closed at the end of this
        // block, because nginx could not bind the port while the probe still held it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        *port = probe.serverPort();
    }
    const QString prefix = dir.filePath(QStringLiteral("nginx"));
    QDir().mkpath(prefix + QStringLiteral("/tmp"));
    // Staying in the foreground keeps nginx the direct child of the QProcess, so that SIGTERM
    // reaches its master process. All its working files lie under the prefix, which needs no
    // rights on system folders. Started as root, nginx would hand its workers to another user, who
    // could not enter the private temporary folder; hence the user line.
    const QByteArray conf =
        QByteArray(::geteuid() == 0 ? "user root;\n" : "") + "daemon off;\nworker_processes 2;\npid " + prefix.toUtf8()
        + "/nginx.pid;\nerror_log " + prefix.toUtf8() + "/error.log;\nevents { worker_connections 512; }\n"
        + "http {\n  access_log off;\n  client_body_temp_path " + prefix.toUtf8() + "/tmp;\n  proxy_temp_path "
        + prefix.toUtf8() + "/tmp;\n  fastcgi_temp_path " + prefix.toUtf8() + "/tmp;\n  uwsgi_temp_path " + prefix.toUtf8()
        + "/tmp;\n  scgi_temp_path " + prefix.toUtf8() + "/tmp;\n  default_type text/plain;\n  charset GBK;\n"
        + "  server {\n    listen 127.0.0.1:" + QByteArray::number(*port) + ";\n    root " + folder.toUtf8()
        + ";\n  }\n}\n";
    if (!writeFile(prefix + QStringLiteral("/nginx.conf"), conf))
        return nullptr;
    Running process(new QProcess);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(nginx, {QStringLiteral("-p"), prefix, QStringLiteral("-c"), prefix + QStringLiteral("/nginx.conf")});
    if (!process->waitForStarted())
        return nullptr;
    const QByteArray probeUrl = "http://127.0.0.1:" + QByteArray::number(*port) + "/";
    // Up to 100 attempts with 50 ms between them, about five seconds plus the time curl itself
    // takes, since a started process is not yet a listening one.
    for (int i = 0; i < 100; ++i) {
        QProcess p;
        // There is no -f here: the folder has no index page, so nginx refuses this url, and even a
        // refusal proves that it is listening.
        p.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                         QString::fromLatin1(probeUrl)});
        p.waitForFinished(5000);
        if (p.exitCode() == 0)
            return process;
        QThread::msleep(50);
    }
    return nullptr;
}

struct Row
{
    const char *name;
    // A figure of -1 means not measured or failed, and for a server row it makes the whole run
    // fail at the end.
    double record = -1;
    double catalogue = -1;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("wrk")).isEmpty()) {
        std::fprintf(stderr, "bench_server: wrk is not installed (tools/install-deps.sh)\n");
        return 1;
    }
    const QString server = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/wensibao-server");
    const QString demo = QCoreApplication::applicationDirPath() + QStringLiteral("/../server-library");
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("library"));
    QProcess copy;
    // The target does not exist yet, so cp makes it the copy itself and not a folder holding the
    // copy. The account and the limit below are written to this copy and leave the demo library as
    // it was.
    copy.start(QStringLiteral("cp"), {QStringLiteral("-r"), demo, library});
    if (!copy.waitForFinished() || copy.exitCode() != 0) {
        std::fprintf(stderr, "bench_server: no demo library in %s\n", qPrintable(demo));
        return 1;
    }
    // One account to sign in as, and a limit far above the load, so that
    // every record query is counted but none refused.
    auto admin = [&](const QStringList &database, const QStringList &words) {
        QProcess p;
        // The options come before the command words. An empty database list addresses the
        // library's own database, a --database pair the PostgreSQL one.
        p.start(server, QStringList{QStringLiteral("--library"), library} + database + words);
        p.waitForFinished(60000);
        return p.exitCode() == 0;
    };
    const QStringList limit{QStringLiteral("setting"), QStringLiteral("set"), QStringLiteral("signin-limit"),
                            QStringLiteral("1000000000")};
    if (!admin({}, {QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("zhang")}) || !admin({}, limit)) {
        std::fprintf(stderr, "bench_server: cannot prepare the library\n");
        return 1;
    }

    std::vector<Row> rows;
    QByteArray expectedRecord, expectedCatalogue;
    auto measure = [&](const char *name, const QList<QByteArray> &roots) {
        Row row{name};
        QList<QByteArray> records, catalogues;
        for (const QByteArray &root : roots) {
            const QByteArray record = curl(root + kRecord);
            const QByteArray catalogue = curl(root + kCatalogue);
            // The first configuration to answer sets the reference for the later ones, and the
            // same bytes become the files nginx serves.
            if (expectedRecord.isEmpty()) {
                expectedRecord = record;
                expectedCatalogue = catalogue;
            }
            // Every configuration must answer the same bytes.
            if (record.size() != 32 || record != expectedRecord || catalogue != expectedCatalogue
                || !catalogue.startsWith("0001")) {
                std::fprintf(stderr, "bench_server: %s answers differently\n", name);
                rows.push_back(row);
                return;
            }
            records.append(root + kRecord);
            catalogues.append(root + kCatalogue);
        }
        // The two loads run one after the other, so neither takes processor time from the other's
        // figure.
        row.record = wrk(records);
        row.catalogue = wrk(catalogues);
        rows.push_back(row);
    };

    {
        QByteArray root;
        // This instance stops at the end of the block, before PostgreSQL starts, and so takes
        // nothing from the later figures.
        auto one = startServer(server, {QStringLiteral("--library"), library}, &root);
        if (one)
            measure("1 instance, SQLite", {root});
    }

    // PostgreSQL as a deployment runs it (fsync on), in a folder of its own.
    test::TestPostgres postgres(true);
    const QString started = postgres.start();
    if (!started.isEmpty()) {
        std::fprintf(stderr, "bench_server: PostgreSQL did not start: %s\n", qPrintable(started));
    } else {
        const QStringList database{QStringLiteral("--database"), postgres.url()};
        // The copy is made after the account and the limit were written to the library, and before
        // any instance opens the new database.
        if (!admin(database, {QStringLiteral("migrate"), library})) {
            std::fprintf(stderr, "bench_server: the copy into PostgreSQL failed\n");
        } else {
            // Both instances live in this block and so stop before the database they use, which
            // lasts until main returns.
            QByteArray a, b;
            auto first = startServer(server, QStringList{QStringLiteral("--library"), library} + database, &a);
            if (first)
                measure("1 instance, PostgreSQL", {a});
            // The first instance keeps running and is measured again, now sharing the 8
            // connections with the second.
            auto second = startServer(server, QStringList{QStringLiteral("--library"), library} + database, &b);
            if (first && second)
                measure("2 instances, one PostgreSQL", {a, b});
        }
    }

    // The same bytes as files, served by nginx.
    const QString statics = dir.filePath(QStringLiteral("static"));
    int port = 0;
    Running nginx;
    if (!expectedRecord.isEmpty() && writeFile(statics + QStringLiteral("/record.txt"), expectedRecord)
        && writeFile(statics + QStringLiteral("/catalogue.txt"), expectedCatalogue))
        nginx = startNginx(dir, statics, &port);
    Row staticRow{"nginx, the same bytes as static files"};
    if (nginx) {
        const QByteArray root = "http://127.0.0.1:" + QByteArray::number(port) + "/";
        // Speed is measured only once nginx is seen to return the reference bytes; otherwise the
        // row keeps its -1.
        if (curl(root + "record.txt") == expectedRecord) {
            staticRow.record = wrk({root + "record.txt"});
            staticRow.catalogue = wrk({root + "catalogue.txt"});
        }
        // Stopping nginx here keeps it out of the in-process timings below.
        nginx.reset();
    } else {
        std::fprintf(stderr, "bench_server: nginx is not installed or did not start\n");
    }

    // In process: the protocol's cost without HTTP.
    server::Library inProcess(library);
    inProcess.open();
    auto perAnswer = [&inProcess](const QByteArray &target) {
        // The best of three batches of 2000 answers, in milliseconds, becomes microseconds per
        // answer: a batch of 50 ms gives 50 * 1000 / 2000 = 25 us. The divisor must match the loop
        // count.
        return bench::bestOf(3, [&] {
                   for (int i = 0; i < 2000; ++i)
                       inProcess.answer({"GET", '/' + target, {}, "10.0.0.1"});
               })
            * 1000 / 2000;
    };

    std::printf("wrk on loopback, %d s per figure, 8 connections in all (split between instances); %d cores\n", kSeconds,
                int(sysconf(_SC_NPROCESSORS_ONLN)));
    std::printf("%-40s %16s %16s\n", "", "record query/s", "catalogue page/s");
    bool ok = true;
    for (const Row &row : rows) {
        std::printf("%-40s %16.0f %16.0f\n", row.name, row.record, row.catalogue);
        ok &= row.record > 0 && row.catalogue > 0;
    }
    // The nginx row is kept out of rows, so a machine without nginx can still pass.
    std::printf("%-40s %16.0f %16.0f   (reference)\n", staticRow.name, staticRow.record, staticRow.catalogue);
    std::printf("without HTTP, SQLite: record answer %.1f us, catalogue answer %.1f us\n", perAnswer(kRecord),
                perAnswer(kCatalogue));
    // A server that never started adds no row at all, which the loop above cannot notice; the
    // count of three catches it.
    return ok && rows.size() == 3 ? 0 : 1;
}
