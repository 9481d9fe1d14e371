// Swap tables from the cloud library applied to a text.
// Input: table 0x00 text.

#include "support.h"

#include "swap/swaptable.h"

using namespace wensi;
using namespace wensi::swap;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), '\0', 2);
    const Gbk table = p.value(0);
    const Gbk text = p.value(1);

    qsizetype told = 0;
    qsizetype lineCount = 0;
    for (const Gbk &line : lines(table)) {
        ++lineCount;
        if (const std::optional<Pair> pair = pairOf(line)) {
            fuzz::check(!pair->source.contains("\r\n") && !pair->target.contains("\r\n"), "a pair lies on one line");
            applyPair(text, *pair);
        }
    }
    // A smaller growth limit than the program's: a doubling table stops in
    // the same code, without the instrumented search over megabytes.
    qsizetype stoppedAt = 0;
    const Gbk converted = convert(
        text, table,
        [&](qsizetype i, qsizetype n) { fuzz::check(i == ++told && n == lineCount, "progress counts the lines"); },
        &stoppedAt, 64 * 1024);
    fuzz::check(converted.size() <= text.size() + 64 * 1024, "the growth limit holds");
    return 0;
}
