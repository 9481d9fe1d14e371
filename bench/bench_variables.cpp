// The variable steps of a generation run on long templates: numbered tags,
// counter tags, a reference in many places, leftover references, substitution
// words and the closing clean-up, each at 60 KB, 240 KB and 1 MB of template,
// beside two references in the same process: reading the template file once,
// and the work the step cannot leave out (the same number of random draws,
// then one pass that replaces the same occurrences by values drawn before).
// Covers the part of a generation run after the tag passes, from the first
// numbered step to the clean-up.

#include "benchutil.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/random.h"
#include "templates/runfiles.h"
#include "templates/templatepack.h"
#include "templates/variables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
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

// What a step cannot leave out: its draws (each a random number, as a pick
// makes one), then one pass over the template that copies it and puts a
// value drawn before in place of every occurrence of each needle.
Gbk workFloor(const Gbk &templ, const QList<Gbk> &needles, qsizetype draws, const QList<Gbk> &values)
{
    std::vector<qint64> drawn(size_t(std::max<qsizetype>(draws, 1)), 1);
    for (qsizetype i = 0; i < draws; ++i)
        drawn[size_t(i)] = random(1, values.size());
    Gbk out;
    out.reserve(templ.size());
    const char *data = templ.constData();
    const qsizetype size = templ.size();
    qsizetype pos = 0;
    size_t k = 0;
    // The needles of a case begin with different bytes: the earliest one is
    // found by its first byte.
    for (qsizetype at = pos; at < size;) {
        qsizetype next = size;
        for (const Gbk &n : needles) {
            const void *hit = std::memchr(data + at, n[0], size_t(size - at));
            if (hit)
                next = std::min<qsizetype>(next, static_cast<const char *>(hit) - data);
        }
        if (next == size)
            break;
        const Gbk *found = nullptr;
        for (const Gbk &n : needles) {
            if (next + n.size() <= size && std::memcmp(data + next, n.constData(), size_t(n.size())) == 0)
                found = &n;
        }
        if (!found) {
            at = next + 1;
            continue;
        }
        out.append(data + pos, next - pos);
        out.append(values[qsizetype(drawn[k++ % drawn.size()] - 1)]);
        pos = at = next + found->size();
    }
    out.append(data + pos, size - pos);
    return out;
}

struct Case
{
    const char *name;
    Gbk line;
    Gbk head;
    std::function<void(VariableSteps &, Gbk &)> run;
    QList<Gbk> needles; // what the step replaces
    int drawsPerLine;    // the draws the step makes for each line
    QList<Gbk> values;   // what the floor puts in their place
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
    putList(runDir, causeFolder(kPack), kSubstituteList, {g(u"他")});
    putList(runDir, resultsFolder(kPack), g(u"%代变%他=0-%"), {g(u"她"), g(u"那人"), g(u"少年")});
    const QList<Gbk> names{g(u"张三"), g(u"李四"), g(u"王五")};

    // A numbered or counter tag draws its value and 25 more, one for each
    // reference number; a reference served by one tag costs the 26 draws of
    // that tag; the substitution draws once for each place of its word.
    const QList<Case> cases{
        {"numbered tags",
         person + g(u"推门进来，坐下。\r\n"),
         {},
         [](VariableSteps &s, Gbk &w) { s.variable(1, w, Gbk(w), false); },
         {person},
         26,
         names},
        {"counter tags",
         g(u"第") + kIncrementTag + g(u"天，雨。\r\n"),
         {},
         [](VariableSteps &s, Gbk &w) { s.increment(w); },
         {kIncrementTag},
         26,
         {"1", "5"}},
        {"references, one in many places", g(u"他是%01%1=2-%。\r\n"), person,
         [](VariableSteps &s, Gbk &w) { s.variable(1, w, Gbk(w), false); },
         {g(u"%01%1=2-%")},
         0,
         {g(u"剑客")}},
        {"leftover references", g(u"他说%01%2=1-%。\r\n"), person,
         [](VariableSteps &s, Gbk &w) { s.variable(1, w, Gbk(w), false); },
         {g(u"%01%2=1-%")},
         0,
         {Gbk()}},
        {"substitution words", g(u"他看了看窗外，他笑了。\r\n"), {},
         [](VariableSteps &s, Gbk &w) { s.substitution(w); },
         {g(u"他")},
         2,
         {g(u"她"), g(u"那人"), g(u"少年")}},
        {"closing clean-up",
         g(u"云@数-@雨。\r\n"),
         {},
         [](VariableSteps &, Gbk &w) { VariableSteps::closingCleanUp(w, Gbk(w)); },
         {kComputedOpen, Gbk("-@")},
         0,
         {Gbk()}},
    };
    bool ok = true;
    for (const qsizetype size : {qsizetype(60) << 10, qsizetype(240) << 10, qsizetype(1) << 20}) {
        for (const Case &c : cases) {
            // WENSI_BENCH_CASE=words: only the cases whose name holds them.
            if (qEnvironmentVariableIsSet("WENSI_BENCH_CASE")
                && !QByteArray(c.name).contains(qgetenv("WENSI_BENCH_CASE")))
                continue;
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
                RunFiles files(runDir);
                VariableSteps steps(files, kPack, nullptr, templ.size() * 4);
                Gbk w = templ;
                c.run(steps, w);
                out = w;
            });
            const qsizetype lines = templ.size() / c.line.size();
            // The references and leftovers are served by the one tag in front.
            const qsizetype draws = c.head.isEmpty() ? lines * c.drawsPerLine : 26;
            Gbk floorOut;
            const bench::Runs work = bench::timeRuns(5, [&] { floorOut = workFloor(templ, c.needles, draws, c.values); });
            const QByteArray name = QByteArray(c.name) + ", " + QByteArray::number(size >> 10) + " KB";
            std::printf("%s: %lld lines, %lld bytes in, %lld out (the floor's %lld), %lld draws\n", name.constData(),
                        qlonglong(lines), qlonglong(templ.size()), qlonglong(out.size()), qlonglong(floorOut.size()),
                        qlonglong(draws));
            ok &= bench::report(name.constData(), ours, "read the template once", floor, 3.0);
            bench::report("", ours, "draws + one pass", work, 3.0);
        }
    }
    return ok ? 0 : 1;
}
