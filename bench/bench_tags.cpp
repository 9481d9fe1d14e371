// The tag pass over a 100 KB text holding 5,000 list tags drawn from 500
// list files, beside the floor of reading each of those files once.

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

using namespace wensi;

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

    const double floor = bench::bestOf(5, [&] {
        for (const QString &f : files) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                file.readAll();
        }
    });
    const double first = bench::bestOf(5, [&] {
        templates::forgetCachedFiles();
        templates::tagPass(runDir, text, options);
    });
    const double again = bench::bestOf(5, [&] { templates::tagPass(runDir, text, options); });
    options.mode = templates::OrderMode::Same;
    const double same = bench::bestOf(5, [&] { templates::tagPass(runDir, text, options); });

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
    const double ownFloor = bench::bestOf(5, [&] {
        for (const QString &f : ownFiles) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                file.readAll();
        }
    });
    const double ownFirst = bench::bestOf(5, [&] {
        templates::forgetCachedFiles();
        templates::tagPass(runDir, ownText, ownOptions);
    });

    bool ok = bench::report("tag pass, 5000 tags, 5000 lists, first", ownFirst, "read 5000 lists once", ownFloor, 2.0);
    ok &= bench::report("tag pass, 5000 tags, first (无序)", first, "read 500 lists once", floor, 2.0);
    ok &= bench::report("tag pass, 5000 tags, lists unchanged (无序)", again, "read 500 lists once", floor, 2.0);
    bench::report("tag pass, 5000 tags, lists unchanged (同序)", same, "read 500 lists once", floor, 10.0);
    return ok ? 0 : 1;
}
