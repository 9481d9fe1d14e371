// The tag pass over a text with list files and data files from the input:
// the finding of tags, the list-file and data-file readers, the passes and
// the category expansion.
// Input: a settings byte, the text, then files (data path, line feed,
// bytes), all separated by 0x00. A tag "&天气-&" reads
// "\tihuan\m\&天气-&.m"; a category "#时节-#" reads "\moban\m\P\fen\#时节-#.m".

#include "support.h"

#include "templates/tagpass.h"
#include "templates/tagscan.h"
#include "templates/tagsources.h"

using namespace wensi;
using namespace wensi::templates;

namespace {
constexpr qsizetype kFuzzGrowth = 64 * 1024;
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
    const uchar settings = data[0];
    QList<QByteArray> p = fuzz::parts(fuzz::bytes(data + 1, size - 1), '\0', 17);
    const Gbk text = p.takeFirst();

    const RunDir runDir = fuzz::freshRunDir();
    fuzz::layOut(runDir, p, 16);

    // The readers on the bytes of each file, as the pass reads them.
    const QList<Gbk> tags = findTags(text);
    for (const QByteArray &file : std::as_const(p)) {
        const Gbk content = file.sliced(qMax<qsizetype>(0, file.indexOf('\n') + 1));
        for (const Gbk &tag : tags) {
            const qint64 n = listCount(content, tag);
            listValue(content, tag, n);
            listValue(content, tag, 1);
        }
        dataLines(content);
    }
    for (const Gbk &tag : tags) {
        kindOf(tag);
        dataFilePath(tag);
    }
    for (const TagSpan &span : findTagSpans(text, kCategoryMarker))
        fuzz::check(span.pos >= 0 && span.length >= 3 && span.pos + span.length <= text.size(), "a span lies in the text");

    // The growth limits are those of the program but smaller: a list value
    // that holds its own tag twice doubles the text with every occurrence,
    // and reaching 16 MB that way takes the instrumented build minutes. The
    // code that stops at the limit is the same whatever its number.
    const qsizetype budget = text.size() + kFuzzGrowth;
    TagPassOptions options;
    options.maxSize = budget;
    options.listFolder = kFieldListFolder;
    options.mode = OrderMode(settings % 3);
    options.keepsUsedValues = settings & 0x80;
    const int passes = 1 + (settings >> 2) % 4;
    const Expansion expansion = tagPasses(runDir, text, options, passes);
    fuzz::check(expansion.text.size() <= budget, "a pass keeps to the growth limit");

    CategoryOptions categories;
    categories.categoryFolder = categoryFolderOf("P");
    categories.sameOrder = settings & 0x10;
    categories.depth = 1 + (settings >> 5) % 4;
    categories.maxSize = budget;
    const Gbk expanded = categoryExpansion(runDir, text, categories);
    fuzz::check(expanded.size() <= budget, "a category level keeps to the growth limit");
    // The file cache keeps what the run read; dropped here, so that a run
    // ends with the memory it began with and libFuzzer's leak check stays quiet.
    forgetCachedFiles();
    return 0;
}
