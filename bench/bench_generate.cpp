// A generation run of the bundled sample template and of a stress template
// (all 25 numbered variables with references, 50 tags, 25 blocks, the
// counter, a computed tag and both word lists), each beside the floor of
// reading once every file of its pack, in the same process.

#include "benchutil.h"

#include "common/files.h"
#include "common/gbk.h"
#include "templates/generator.h"
#include "templates/tagsources.h"
#include "templates/templatepack.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace wensi;
using namespace wensi::templates;

namespace {

// Paths inside a pack are GBK with backslashes; runDir.path gives the path the disk calls use. The
// parent folder is made first, so callers can write into a pack that doesn't exist yet.
void put(const RunDir &runDir, const Gbk &path, const Gbk &content)
{
    const QString file = runDir.path(path);
    QDir().mkpath(QFileInfo(file).path());
    writeFileAtomically(file, content);
}

// Writes a numbered list as name.m: the name in brackets, the count after s=, then entries counted
// from 1. The values {"1", "5"} give s=2, 1=1 and 2=5, each line ending in CRLF.
void putList(const RunDir &runDir, const Gbk &folder, const Gbk &name, const QList<Gbk> &values)
{
    Gbk content = "[" + name + "]\r\ns=" + Gbk::number(values.size()) + "\r\n";
    for (qsizetype k = 0; k < values.size(); ++k)
        content += Gbk::number(k + 1) + "=" + values[k] + "\r\n";
    put(runDir, folder + name + ".m", content);
}

Gbk g(const char16_t *s)
{
    return encode(QString::fromUtf16(s));
}

// The sample pack as the build lays it out: its UTF-8 sources in GBK.
void copySample(const RunDir &runDir, const Gbk &pack)
{
    const QDir source(QStringLiteral(WENSI_SAMPLE_PACK));
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The separator is swapped after encoding, byte by byte. That can't split a character,
        // since the second byte of a GBK character is never as low as a slash.
        const Gbk relative = encode(source.relativeFilePath(path)).replace('/', '\\');
        put(runDir, packFolder(pack) + relative, encode(QString::fromUtf8(readFile(path).value_or(QByteArray()))));
    }
}

// Writes the pack while collecting in templ the references to it. It makes 481 files: 25 cause
// lists, 375 result lists (25 x 5 causes x 3), 25 blocks, 50 tag lists, five single lists and the
// template.
Gbk stressPack(const RunDir &runDir, const Gbk &pack)
{
    Gbk templ;
    for (int nn = 1; nn <= 25; ++nn) {
        const Gbk n2 = Gbk::number(nn).rightJustified(2, '0');
        const Gbk tag = "@" + n2 + g(u"人-@");
        QList<Gbk> causes;
        for (int v = 1; v <= 5; ++v)
            causes.append(g(u"名") + Gbk::number(v));
        putList(runDir, causeFolder(pack), tag, causes);
        for (const Gbk &cause : causes) {
            // The file name holds the cause's text, not its position: variable 1 with cause 名3 and
            // m = 2 gives %01%名3=2-%. Changing the causes above therefore renames these files too.
            for (int m = 1; m <= 3; ++m)
                putList(runDir, resultsFolder(pack), "%" + n2 + "%" + cause + "=" + Gbk::number(m) + "-%",
                        {g(u"甲") + cause, g(u"乙") + cause, g(u"丙") + cause});
        }
        templ += tag + g(u"说：") + "%" + n2 + "%1=1-%" + g(u"，") + "%" + n2 + "%1=2-%" + g(u"，") + "%" + n2 +
                 "%1=3-%" + g(u"。\r\n");
        // Each block refers to the tag of its own number, whose list is written by the next loop.
        // The blocks must not outnumber the 50 tags.
        const Gbk block = g(u"《") + n2 + g(u"》段-》");
        put(runDir, blockFolder(pack) + block + ".txt", g(u"这一段写到&t") + Gbk::number(nn) + g(u"-&。\r\n"));
        templ += block;
    }
    for (int t = 1; t <= 50; ++t) {
        putList(runDir, tagListFolder(pack), "&t" + Gbk::number(t) + "-&",
                {g(u"山") + Gbk::number(t), g(u"水") + Gbk::number(t), g(u"云") + Gbk::number(t), g(u"雨")});
        templ += "&t" + Gbk::number(t) + "-&" + g(u"，");
    }
    putList(runDir, causeFolder(pack), g(u"@00增-@"), {"1", "5"});
    // The computed tag carries its expression, 3*7, in its own text, so no list is written for it.
    templ += g(u"第@00增-@回，%00%1=1-%，%00%1=1-%。@数3*7-@=%数%1=1-%。");
    putList(runDir, causeFolder(pack), g(u"@0因变-@"), {g(u"雨"), g(u"云")});
    putList(runDir, resultsFolder(pack), g(u"%因变%雨=1-%"), {g(u"湿")});
    putList(runDir, causeFolder(pack), g(u"@0代变-@"), {g(u"山")});
    putList(runDir, resultsFolder(pack), g(u"%代变%山=0-%"), {g(u"峰"), g(u"岭")});
    templ += g(u"%因变%1=1-%");
    // main loads the template by this file name, so the two must agree.
    put(runDir, packFolder(pack) + g(u"压力.txt"), templ);
    return templ;
}

// Reads every file below the pack folder once.
void readPack(const RunDir &runDir, const Gbk &pack)
{
    QDirIterator it(runDir.path(packFolder(pack)), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
}

int filesOf(const RunDir &runDir, const Gbk &pack)
{
    int n = 0;
    QDirIterator it(runDir.path(packFolder(pack)), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Only next() moves the iterator on; without it the loop would not end.
        it.next();
        ++n;
    }
    return n;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const RunDir runDir(dir.path());
    const Gbk sample = g(u"示例武侠");
    const Gbk stress = g(u"压力");
    copySample(runDir, sample);
    stressPack(runDir, stress);

    bool ok = true;
    for (const auto &[pack, name, label] :
         {std::tuple{sample, g(u"客栈相遇"), "sample"}, std::tuple{stress, g(u"压力"), "stress"}}) {
        RunOptions options;
        options.pack = pack;
        // Loaded once outside the timings, so the runs below measure generating only.
        const Gbk templ = loadTemplate(runDir, pack, name, false, 10);
        const bench::Runs floor = bench::timeRuns(9, [&] { readPack(runDir, pack); });
        const bench::Runs first = bench::timeRuns(9, [&] {
            // Dropped inside the timed function, so all nine runs start without cached files.
            forgetCachedFiles();
            generate(runDir, templ, options);
        });
        // Must follow the runs above, which leave the files cached.
        const bench::Runs again = bench::timeRuns(9, [&] { generate(runDir, templ, options); });
        std::printf("%s: %d files in the pack, output %lld bytes\n", label, filesOf(runDir, pack),
                    qlonglong(generate(runDir, templ, options).text.size()));
        const QByteArray first_name = QByteArray(label) + " run, files read anew";
        const QByteArray again_name = QByteArray(label) + " run, files unchanged";
        // &= doesn't short-circuit, so a miss still lets the later reports print.
        ok &= bench::report(first_name.constData(), first, "read every pack file once", floor, 2.0);
        ok &= bench::report(again_name.constData(), again, "read every pack file once", floor, 2.0);
    }
    return ok ? 0 : 1;
}
