/*
 * Rewrites a chapter through a swap table: both files are read first, the converted text is
 * emitted, and a stop reported by the conversion then turns the status into Failed.
 */
#include "verbs.h"

#include "swap/swaptable.h"

namespace wensi::cli {

namespace {

int swapVerb(Context &c)
{
    bool bad = false;
    const auto output = takeOutputOption(c.args, bad);
    if (bad || c.args.size() != 2)
        return BadUsage;
    const auto table = readInput(c, c.args.at(0));
    if (!table)
        return Failed;
    const auto chapter = readInput(c, c.args.at(1));
    if (!chapter)
        return Failed;
    qsizetype stoppedAt = 0;
    const int status = emitResult(c, output, swap::convert(*chapter, *table, {}, &stoppedAt));
    // stoppedAt counts table lines from 1, with 0 for no stop, so 3 names the element at index 2.
    // The output has already been emitted by now.
    if (stoppedAt > 0) {
        c.err << swap::tooLongText(stoppedAt, swap::lines(*table).at(stoppedAt - 1)) << '\n';
        return Failed;
    }
    return status;
}

const Verb kVerbs[] = {
    {"swap", "TABLE CHAPTER [-o OUT]", "rewrite a GBK chapter through the pairs of a swap table", swapVerb},
};

} // namespace

std::span<const Verb> swapVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
