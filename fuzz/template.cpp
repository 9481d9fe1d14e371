// A generation run on a pack from the input: the settings table, the
// category expansion of the template and the whole run, computed
// expressions included.
// Input: a settings byte, the template, then the pack's files (data path,
// line feed, bytes), all separated by 0x00. The pack is "\moban\m\P\"; the
// template is its "t.txt".
//
// An expression may run for a second before it is stopped; an input with
// more than two expression openers is passed over, so that the fuzzer
// spends its time on the other steps.

#include "support.h"

#include "templates/generator.h"
#include "templates/settingstable.h"
#include "templates/tagpass.h"
#include "templates/tagsources.h"
#include "templates/templatepack.h"

using namespace wensi;
using namespace wensi::templates;

namespace {

struct Lists : WorkingLists
{
    void listTags(const QList<Gbk> &tags) override { count += tags.size(); }
    void clearValues() override {}
    void appendValue(const Gbk &value) override { count += value.isEmpty() ? 0 : 1; }
    qsizetype count = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input = fuzz::bytes(data, size);
    if (input.count(kComputedOpen) > 2)
        return 0;
    const uchar settings = uchar(input.at(0));
    QList<QByteArray> p = fuzz::parts(input.sliced(1), '\0', 25);
    const Gbk templ = p.takeFirst();

    const RunDir runDir = fuzz::freshRunDir();
    const Gbk pack = "P";
    fuzz::put(runDir, packFolder(pack) + "t.txt", templ);
    fuzz::layOut(runDir, p, 24);

    // The settings table and the lists it names.
    for (const Gbk &name : settingNames(runDir, pack)) {
        const Setting s = setting(runDir, pack, name);
        listValues(runDir, s.target, s.section);
        listValues(runDir, s.defaults, s.section);
    }

    // The category expansion as loading a template runs it, with a smaller
    // growth limit than the program's 16 MB (see the tags target); the run
    // itself keeps its own limit of 1 MB.
    CategoryOptions categories;
    categories.categoryFolder = categoryFolderOf(pack);
    categories.sameOrder = settings & 1;
    categories.depth = 1 + (settings >> 1) % 4;
    categories.maxSize = templ.size() + 64 * 1024;
    const Gbk text = templateText(runDir, pack, "t");
    fuzz::check(text == templ, "the template reads back as written");
    const Gbk expanded = categoryExpansion(runDir, text, categories);
    Lists lists;
    RunOptions options;
    options.pack = pack;
    options.mode = OrderMode((settings >> 3) % 3);
    options.lists = &lists;
    const RunResult result = generate(runDir, expanded, options);
    fuzz::check(result.text.size() <= expanded.size() + kMaxRunGrowth, "a run keeps to its growth limit");
    // The file cache keeps what the run read; dropped here, so that a run
    // ends with the memory it began with and libFuzzer's leak check stays quiet.
    forgetCachedFiles();
    return 0;
}
