#include "generator.h"

#include "expression.h"
#include "runfiles.h"
#include "tagsources.h"
#include "templatepack.h"

#include "common/events.h"
#include "common/gbktext.h"

#include <QHash>

namespace wensi::templates {

namespace {

constexpr int kVariables = 25;

// 《 and 》 in GBK.
const Gbk kBlockOpen = QByteArrayLiteral("\xa1\xb6");
const Gbk kBlockClose = QByteArrayLiteral("\xa1\xb7");

// The progress positions after the block steps.
int progressAfterBlock(int nn)
{
    switch (nn) {
    case 3: return 30;
    case 7: return 40;
    case 11: return 50;
    case 15: return 60;
    case 20: return 70;
    case 25: return 80;
    default: return 0;
    }
}

} // namespace

QList<Gbk> findBlockTags(const Gbk &text, int nn)
{
    const Gbk number = Gbk::number(nn).rightJustified(2, '0');
    return findDelimited(text, kBlockOpen + number + kBlockClose, '-' + kBlockClose);
}

bool blockStep(RunFiles &files, const Gbk &pack, int nn, Gbk &w, Gbk &blockSource, WorkingLists *lists,
               qsizetype maxSize)
{
    const QList<Gbk> tags = findBlockTags(blockSource, nn);
    if (lists)
        lists->listTags(tags);
    // Where the search for each tag may start: no occurrence of the tag
    // begins before its hint. A replacement at a position keeps every hint
    // up to that position, as the text before it is unchanged, unless a
    // closing "-》" near the join could complete a tag that begins before
    // it; then every search starts from the beginning again. Equal tags by
    // the thousand (blocks that hold their next block twice) so cost one
    // sweep instead of one per tag.
    QHash<Gbk, qsizetype> hints;
    qsizetype longest = 0;
    for (const Gbk &tag : tags)
        longest = std::max(longest, tag.size());
    const Gbk closer = '-' + kBlockClose;
    for (const Gbk &tag : tags) {
        letPendingEventsRun();
        const qsizetype at = text::find(w, tag, std::min(hints.value(tag, 0), w.size()));
        if (at < 0) {
            hints.insert(tag, w.size());
            continue;
        }
        const Gbk text = isSafeName(tag) ? files.read(blockFolder(pack) + tag + ".txt").value_or(Gbk())
                                         : Gbk();
        if (w.size() - tag.size() + text.size() > maxSize) {
            blockSource = w;
            return false;
        }
        w.replace(at, tag.size(), text);
        const qsizetype joinFrom = std::max<qsizetype>(0, at - (closer.size() - 1));
        if (w.mid(joinFrom, longest + closer.size()).contains(closer)) {
            hints.clear();
            continue;
        }
        for (auto it = hints.begin(); it != hints.end(); ++it)
            it.value() = std::min(it.value(), at);
        hints.insert(tag, at);
    }
    blockSource = w;
    return true;
}

RunResult generate(const RunDir &runDir, const Gbk &expandedTemplate, const RunOptions &options)
{
    const auto progress = [&options](int position) {
        if (options.progress)
            options.progress(position);
    };
    const qsizetype maxSize = expandedTemplate.size() + kMaxRunGrowth;
    TagPassOptions passOptions;
    passOptions.listFolder = tagListFolder(options.pack);
    passOptions.mode = options.mode;
    passOptions.keepsUsedValues = true;
    passOptions.maxSize = maxSize;
    // One version of every list, data and block file for the whole run.
    RunFiles files(runDir);
    passOptions.files = &files;
    if (options.lists)
        passOptions.listTags = [lists = options.lists](const QList<Gbk> &tags) { lists->listTags(tags); };
    RunResult result;
    const auto pass = [&](Gbk &w) {
        std::optional<Gbk> stoppedAt;
        w = tagPass(runDir, w, passOptions, &stoppedAt);
        result.stopped = result.stopped || stoppedAt.has_value();
    };

    // All computed expressions of the run share one budget of script time.
    const ExpressionEvaluator::RunBudget scriptBudget(ExpressionEvaluator::shared());
    VariableSteps steps(files, options.pack, options.lists, maxSize);
    Gbk w = expandedTemplate;
    Gbk blocks = expandedTemplate;
    pass(w);
    progress(10);
    pass(w);
    steps.variable(1, w, expandedTemplate, options.mode == OrderMode::Same);
    pass(w);
    bool blocksFit = blockStep(files, options.pack, 1, w, blocks, options.lists, maxSize);
    progress(20);
    for (int nn = 2; nn <= kVariables; ++nn) {
        const Gbk snapshot = w;
        steps.variable(nn, w, snapshot, false);
        pass(w);
        // Once a block would make the text too long, no later block is
        // inserted: their files would only make it longer.
        if (blocksFit)
            blocksFit = blockStep(files, options.pack, nn, w, blocks, options.lists, maxSize);
        else if (options.lists)
            options.lists->listTags({});
        if (const int position = progressAfterBlock(nn))
            progress(position);
    }
    steps.increment(w);
    steps.computed(w);
    steps.dependent(w);
    const Gbk substituted = steps.substitution(w);
    progress(90);
    VariableSteps::closingCleanUp(w, substituted);
    pass(w);
    progress(100);
    result.text = w;
    result.blockSource = blocks;
    result.stopped = result.stopped || steps.stopped() || !blocksFit;
    return result;
}

} // namespace wensi::templates
