// The variable steps of a generation run on long templates: numbered tags,
// counter tags, a reference in many places, leftover references and the
// closing clean-up, each at 60 KB, 240 KB and 1 MB of template, beside the
// floor of reading the template file once, in the same process. Covers the
// part of a generation run after the tag passes, from the first numbered
// step to the clean-up.

#include "benchutil.h"

#include "common/files.h"
#include "common/gbk.h"
#include "templates/runfiles.h"
#include "templates/templatepack.h"
#include "templates/variables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace wensi;
using namespace wensi::templates;

namespace {

// Lays out a run directory with a person list, a counter list and results lists, then builds a
// template of each size for each case and writes it to one reused file. Reading that file back
// gives the floor, while the step under test works on an in-memory copy of the same text. The
// lists have to be on disk before the first timed run, since the steps are given the run directory
// through RunFiles.
const Gbk kPack = "bench";

Gbk g(const char16_t *s)
{
    return encode(QString::fromUtf16(s));
}

void put(const RunDir &runDir, const Gbk &path, const Gbk &content)
{
    const QString file = runDir.path(path);
    QDir().mkpath(QFileInfo(file).path());
    writeFileAtomically(file, content);
}

void putList(const RunDir &runDir, const Gbk &folder, const Gbk &name, const QList<Gbk> &values)
{
    // The number of entries goes under s and the entries are numbered from 1: the values 1 and 5
    // give s=2, 1=1 and 2=5 below the section line.
    Gbk content = "[" + name + "]\r\ns=" + Gbk::number(values.size()) + "\r\n";
    for (qsizetype k = 0; k < values.size(); ++k)
        content += Gbk::number(k + 1) + "=" + values[k] + "\r\n";
    put(runDir, folder + name + ".m", content);
}

// line repeated to size bytes, head in front.
Gbk repeated(const Gbk &head, const Gbk &line, qsizetype size)
{
    Gbk t = head;
    t.reserve(size + line.size());
    // Whole lines are added, so with a head shorter than size the text passes size by less than
    // one line, which the reserve above covers. An empty line would keep the loop from ending.
    while (t.size() < size)
        t += line;
    return t;
}

struct Case
{
    const char *name;
    Gbk line;
    Gbk head;
    std::function<void(VariableSteps &, Gbk &)> run;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const RunDir runDir(dir.path());
    const Gbk person = g(u"@01人-@");
    putList(runDir, causeFolder(kPack), person, {g(u"张三"), g(u"李四"), g(u"王五")});
    putList(runDir, causeFolder(kPack), kIncrementTag, {"1", "5"});
    for (const char16_t *name : {u"张三", u"李四", u"王五"})
        putList(runDir, resultsFolder(kPack), g(u"%01%") + g(name) + "=2-%", {g(u"剑客"), g(u"书生")});

    // Each run changes w in place; Gbk(w) passes a separate value holding the text as it stood
    // before the step.
    const QList<Case> cases{
        {"numbered tags",
         person + g(u"推门进来，坐下。\r\n"),
         {},
         [](VariableSteps &s, Gbk &w) { s.variable(1, w, Gbk(w), false); }},
        {"counter tags",
         g(u"第") + kIncrementTag + g(u"天，雨。\r\n"),
         {},
         [](VariableSteps &s, Gbk &w) { s.increment(w); }},
        {"references, one in many places", g(u"他是%01%1=2-%。\r\n"), person,
         [](VariableSteps &s, Gbk &w) { s.variable(1, w, Gbk(w), false); }},
        {"leftover references", g(u"他说%01%2=1-%。\r\n"), person,
         [](VariableSteps &s, Gbk &w) { s.variable(1, w, Gbk(w), false); }},
        {"closing clean-up",
         g(u"云@数-@雨。\r\n"),
         {},
         [](VariableSteps &, Gbk &w) { VariableSteps::closingCleanUp(w, Gbk(w)); }},
    };
    bool ok = true;
    for (const qsizetype size : {qsizetype(60) << 10, qsizetype(240) << 10, qsizetype(1) << 20}) {
        for (const Case &c : cases) {
            const Gbk templ = repeated(c.head, c.line, size);
            const QString file = dir.filePath(QStringLiteral("t.txt"));
            writeFileAtomically(file, templ);
            const bench::Runs floor = bench::timeRuns(9, [&] {
                QFile f(file);
                if (f.open(QIODevice::ReadOnly))
                    f.readAll();
            });
            Gbk out;
            const bench::Runs ours = bench::timeRuns(5, [&] {
                // Built anew in each timed run, so that nothing these objects hold carries over to
                // the next run; their construction counts in the time.
                RunFiles files(runDir);
                VariableSteps steps(files, kPack, nullptr, templ.size() * 4);
                Gbk w = templ;
                c.run(steps, w);
                out = w;
            });
            const QByteArray name = QByteArray(c.name) + ", " + QByteArray::number(size >> 10) + " KB";
            // The division drops the head: at 60 KB, a 7-byte head and 17-byte lines make 61445
            // bytes, which gives 3614 lines.
            std::printf("%s: %lld lines, %lld bytes in, %lld out\n", name.constData(),
                        qlonglong(templ.size() / c.line.size()), qlonglong(templ.size()), qlonglong(out.size()));
            // With &= report is called even after a miss, so each case prints its result.
            ok &= bench::report(name.constData(), ours, "read the template once", floor, 3.0);
        }
    }
    return ok ? 0 : 1;
}
