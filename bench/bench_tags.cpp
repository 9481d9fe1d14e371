// The tag pass over a 100 KB text holding 5,000 list tags drawn from 500
// list files, beside the floor of reading each of those files once; and the
// passes whose work grew with the square of the text before they were made
// linear, each beside the plain one-sweep pass over an input of the same
// size: 640 KB of 160,000 tags under 同序, the same with values that hold
// a stray "&", a list whose value holds its own tag six times (40 MB after
// nine passes), and the same stopped by the size limit.

#include "benchutil.h"

#include "common/events.h"
#include "common/files.h"
#include "common/gbk.h"
#include "templates/tagpass.h"
#include "templates/tagsources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace wensi;

namespace {

// The largest resident size of the process so far, in MB.
double peakMb()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A list of n values in folder, each value made by value(k).
void writeList(const RunDir &runDir, const Gbk &folder, const Gbk &tag, int n, const std::function<Gbk(int)> &value)
{
    Gbk content = "[" + tag + "]\r\ns=" + Gbk::number(n) + "\r\n";
    for (int k = 1; k <= n; ++k)
        content += Gbk::number(k) + "=" + value(k) + "\r\n";
    writeFileAtomically(runDir.path(folder + tag + ".m"), content);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const RunDir runDir(dir.path());
    QDir().mkpath(runDir.path(templates::kFieldListFolder));

    const int lists = 500;
    QStringList files;
    for (int l = 0; l < lists; ++l) {
        const Gbk tag = "&l" + Gbk::number(l) + "-&";
        Gbk content = "[" + tag + "]\r\ns=10\r\n";
        for (int k = 1; k <= 10; ++k)
            content += Gbk::number(k) + "=" + encode(QStringLiteral("值")) + Gbk::number(k) + "\r\n";
        const QString path = runDir.path(templates::kFieldListFolder + tag + ".m");
        writeFileAtomically(path, content);
        files.append(path);
    }
    Gbk text;
    const Gbk filler = encode(QStringLiteral("天下无双，"));
    for (int i = 0; i < 5000; ++i)
        text += filler + "&l" + Gbk::number(i % lists) + "-&" + filler.left(2);
    while (text.size() < 100 * 1024)
        text += filler;

    templates::TagPassOptions options;
    options.listFolder = templates::kFieldListFolder;

    const bench::Runs floor = bench::timeRuns(5, [&] {
        for (const QString &f : files) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                file.readAll();
        }
    });
    const bench::Runs first = bench::timeRuns(5, [&] {
        templates::forgetCachedFiles();
        templates::tagPass(runDir, text, options);
    });
    const bench::Runs again = bench::timeRuns(5, [&] { templates::tagPass(runDir, text, options); });
    options.mode = templates::OrderMode::Same;
    const bench::Runs same = bench::timeRuns(5, [&] { templates::tagPass(runDir, text, options); });

    if (qEnvironmentVariableIsSet("WENSI_BENCH_PARTS")) {
        const double events = bench::bestOf(5, [&] {
            for (int i = 0; i < 5000; ++i)
                letPendingEventsRun();
        });
        const double stats = bench::bestOf(5, [&] {
            for (int i = 0; i < 5000; ++i)
                templates::readCached(files[i % lists]);
        });
        const double picks = bench::bestOf(5, [&] {
            for (int i = 0; i < 5000; ++i)
                templates::listPick(runDir, templates::kFieldListFolder, "&l" + Gbk::number(i % lists) + "-&");
        });
        std::printf("events %.2f  cached reads %.2f  picks %.2f ms\n", events, stats, picks);
    }
    // The same text with a list of its own for every tag: the floor is then
    // 5,000 reads.
    QDir().mkpath(runDir.path("\\own\\"));
    QStringList ownFiles;
    Gbk ownText;
    for (int i = 0; i < 5000; ++i) {
        const Gbk tag = "&o" + Gbk::number(i) + "-&";
        const QString path = runDir.path("\\own\\" + tag + ".m");
        writeFileAtomically(path, "[" + tag + "]\r\ns=3\r\n1=a\r\n2=b\r\n3=c\r\n");
        ownFiles.append(path);
        ownText += filler + tag + filler.left(2);
    }
    templates::TagPassOptions ownOptions;
    ownOptions.listFolder = "\\own\\";
    const bench::Runs ownFloor = bench::timeRuns(5, [&] {
        for (const QString &f : ownFiles) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                file.readAll();
        }
    });
    const bench::Runs ownFirst = bench::timeRuns(5, [&] {
        templates::forgetCachedFiles();
        templates::tagPass(runDir, ownText, ownOptions);
    });

    // 640 KB of 160,000 four-byte tags over 62 lists. The plain pass (无序,
    // values without a marker) copies the text once, front to back; the
    // others are measured against it.
    const Gbk plainFolder = "\\plain\\";
    const Gbk markedFolder = "\\marked\\";
    QDir().mkpath(runDir.path(plainFolder));
    QDir().mkpath(runDir.path(markedFolder));
    const Gbk names = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const char name : names) {
        const Gbk tag = "&" + Gbk(1, name) + "-&";
        writeList(runDir, plainFolder, tag, 10, [](int k) { return encode(QStringLiteral("值")) + Gbk::number(k); });
        writeList(runDir, markedFolder, tag, 10,
                  [](int k) { return encode(QStringLiteral("值&")) + Gbk::number(k); });
    }
    Gbk dense;
    for (int i = 0; i < 160000; ++i)
        dense += "&" + Gbk(1, names[i * 7 % names.size()]) + "-&";
    templates::TagPassOptions denseOptions;
    denseOptions.listFolder = plainFolder;
    const bench::Runs densePlain = bench::timeRuns(3, [&] { templates::tagPass(runDir, dense, denseOptions); });
    denseOptions.mode = templates::OrderMode::Same;
    const bench::Runs denseSame = bench::timeRuns(3, [&] { templates::tagPass(runDir, dense, denseOptions); });
    denseOptions.mode = templates::OrderMode::Free;
    denseOptions.listFolder = markedFolder;
    const bench::Runs denseMarked = bench::timeRuns(3, [&] { templates::tagPass(runDir, dense, denseOptions); });

    // A 40-byte list whose value holds its own tag six times: nine passes
    // write 40 MB (the size limit lifted for the measurement), the last one
    // from 1.7 million tags; the plain pass over 1.7 million tags with
    // 24-byte values writes as much.
    const Gbk selfFolder = "\\self\\";
    QDir().mkpath(runDir.path(selfFolder));
    writeList(runDir, selfFolder, "&s-&", 1, [](int) { return QByteArray("&s-&").repeated(6); });
    writeList(runDir, selfFolder, "&p-&", 1, [](int) { return QByteArray(24, 'p'); });
    templates::TagPassOptions selfOptions;
    selfOptions.listFolder = selfFolder;
    selfOptions.maxSize = 64 * 1024 * 1024;
    qsizetype selfSize = 0;
    const bench::Runs self = bench::timeRuns(1, [&] {
        selfSize = templates::tagPasses(runDir, "&s-&", selfOptions, 9).text.size();
    });
    const double selfPeak = peakMb();
    const Gbk plainTags = QByteArray("&p-&").repeated(6 * 6 * 6 * 6 * 6 * 6 * 6 * 6);
    qsizetype plainSize = 0;
    const bench::Runs plainSelf = bench::timeRuns(1, [&] {
        plainSize = templates::tagPass(runDir, plainTags, selfOptions).size();
    });
    // Within the limit: the ninth pass stops at 16 MB more.
    selfOptions.maxSize = 0;
    templates::Expansion stopped;
    const bench::Runs selfStopped = bench::timeRuns(1, [&] { stopped = templates::tagPasses(runDir, "&s-&", selfOptions, 9); });
    std::printf("own tag six times: %lld bytes after 9 passes, peak %.0f MB; within the limit: %d passes, %lld bytes, "
                "stopped at %s\n",
                qlonglong(selfSize), selfPeak, stopped.passes, qlonglong(stopped.text.size()),
                stopped.stoppedAt ? stopped.stoppedAt->constData() : "nothing");
    std::printf("plain pass for the reference: %lld bytes\n", qlonglong(plainSize));

    bool ok = bench::report("tag pass, 5000 tags, 5000 lists, first", ownFirst, "read 5000 lists once", ownFloor, 2.0);
    ok &= bench::report("tag pass, 5000 tags, first (无序)", first, "read 500 lists once", floor, 2.0);
    ok &= bench::report("tag pass, 5000 tags, lists unchanged (无序)", again, "read 500 lists once", floor, 2.0);
    bench::report("tag pass, 5000 tags, lists unchanged (同序)", same, "read 500 lists once", floor, 10.0);
    ok &= bench::report("640 KB, 160k tags (同序)", denseSame, "the same, 无序 plain values", densePlain, 3.0);
    ok &= bench::report("640 KB, 160k tags, values with \"&\"", denseMarked, "the same, plain values", densePlain,
                        3.0);
    ok &= bench::report("own tag six times, 9 passes to 40 MB", self, "one plain pass to 40 MB", plainSelf, 4.0);
    ok &= bench::report("own tag six times, stopped at 16 MB", selfStopped, "one plain pass to 40 MB", plainSelf,
                        2.0);
    return ok ? 0 : 1;
}
