/*
 * Offers two small verbs on GBK text, one that prints the pinyin key of its argument and one that
 * reads a file and prints its character count.
 */
#include "verbs.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/gbktext.h"
#include "common/pinyin.h"

namespace wensi::cli {

namespace {

int pinyin(Context &c)
{
    if (c.args.size() != 1)
        return BadUsage;
    // The argument arrives as a QString, so it is encoded to GBK before the lookup, and the key's
    // bytes are widened one to one for the stream.
    c.out << QString::fromLatin1(pinyinKey(encode(c.args.first()))) << '\n';
    return Done;
}

int count(Context &c)
{
    if (c.args.size() != 1)
        return BadUsage;
    const auto content = readFile(c.args.first());
    if (!content) {
        c.err << "wensibao-cli: cannot read " << c.args.first() << '\n';
        return Failed;
    }
    c.out << text::characterCount(*content) << '\n';
    return Done;
}

const Verb kVerbs[] = {
    {"pinyin", "TEXT", "print the pinyin key of TEXT", pinyin},
    {"count", "FILE", "print the character count of a GBK file", count},
};

} // namespace

std::span<const Verb> commonVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
