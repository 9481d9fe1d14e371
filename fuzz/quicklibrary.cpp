// Quick replacement libraries and the rules that draw from them: library
// files from the input, read, cut into lines, drawn from, and a chapter
// converted by rules ("word|text", "code|[library]").
// Input: rules 0x00 chapter, then files (data path, line feed, bytes), all
// separated by 0x00. "[走]" reads "\tihuan\[走].h".

#include "support.h"

#include "fields/quickconvert.h"
#include "fields/quicklibrary.h"
#include "templates/tagsources.h"

using namespace wensi;
using namespace wensi::fields;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), '\0', 18);
    const Gbk rules = p.takeFirst();
    const Gbk chapter = p.isEmpty() ? Gbk() : p.takeFirst();

    const RunDir runDir = fuzz::freshRunDir();
    fuzz::layOut(runDir, p, 16);

    for (const Gbk &reference : listLibraries(runDir)) {
        const Gbk text = readLibrary(runDir, reference);
        const QList<Gbk> lines = libraryLines(text);
        const Draw draw = drawLine(runDir, reference);
        fuzz::check(draw.ok == !lines.isEmpty(), "a library with lines gives a line");
        if (draw.ok)
            fuzz::check(lines.contains(draw.line), "the drawn line is one of the library");
        codeFieldCaptions(bareName(reference));
    }
    for (const Gbk &line : rules.split('\n')) {
        libraryPath(line);
        parseRule(line);
    }

    ConvertOptions options;
    options.passes = 2;
    const ConvertResult result = convertText(runDir, rules, chapter, options);
    fuzz::check(result.text.size() <= chapter.size() + templates::kMaxGrowth, "a conversion keeps to the growth limit");
    // The file cache keeps what the run read; dropped here, so that a run
    // ends with the memory it began with and libFuzzer's leak check stays quiet.
    templates::forgetCachedFiles();
    return 0;
}
