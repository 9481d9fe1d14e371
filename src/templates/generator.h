#pragma once

#include "tagpass.h"
#include "variables.h"

#include "common/gbk.h"
#include "common/rundir.h"

#include <functional>

// A generation run: the category-expanded template of the current pack
// turned into finished text by 28 tag passes, the 25 numbered variable steps
// with the block steps between them, and the other variable steps.
namespace wensi::templates {

// How much longer than its template a run may make the text. A passage is
// a few pages; blocks that hold their next block twice would double it 24
// times. A replacement that would go beyond is not made (a block step
// stops there, and no later block is inserted).
constexpr qsizetype kMaxRunGrowth = 1024 * 1024;

struct RunOptions
{
    Gbk pack;
    OrderMode mode = OrderMode::Free; // of the tag passes and variable step 01
    WorkingLists *lists = nullptr;
    // Told the positions of the progress bar as the run reaches them (10,
    // 20, ... 100); the caller sets 1 itself before it loads the template.
    std::function<void(int)> progress;
};

struct RunResult
{
    Gbk text;        // the working text at the end: what the output box shows
    Gbk blockSource; // the block source as the last block step left it
    // Whether a replacement was left out because the text would have grown
    // more than kMaxRunGrowth beyond the template.
    bool stopped = false;
};

// Block tags of number nn (1..25): "《NN》...-》".
QList<Gbk> findBlockTags(const Gbk &text, int nn);

// Block step nn: the block tags found in blockSource, each replaced at its
// first occurrence in w by its block file; blockSource becomes w. False
// when a block would have made w longer than maxSize: the step stops there.
bool blockStep(RunFiles &files, const Gbk &pack, int nn, Gbk &w, Gbk &blockSource, WorkingLists *lists,
               qsizetype maxSize);

// The run from the category-expanded template on (an empty template is the
// caller's message). Pending events run between the tags of every step.
RunResult generate(const RunDir &runDir, const Gbk &expandedTemplate, const RunOptions &options);

} // namespace wensi::templates
