/*
 * Carries the two scramble verbs, which differ only in the direction flag they hand to one common
 * routine. That routine strips -o and then --key from the argument list, so that exactly one
 * argument, the input path, may remain. It then reads the bytes, runs them through the cipher and
 * hands the result to emitResult.
 */
#include "verbs.h"

#include "assist/scrambler.h"

namespace wensi::cli {

namespace {

// Reads "--key library|field|swap" out of the arguments; the key in force
// comes from the run directory's settings, as the program reads it.
std::optional<Gbk> takeKey(Context &c, bool &bad)
{
    const qsizetype at = c.args.indexOf(QStringLiteral("--key"));
    if (at < 0 || at + 1 >= c.args.size()) {
        bad = true;
        return std::nullopt;
    }
    const QString name = c.args.at(at + 1);
    // The name was copied above because this drops both elements; "--key field in.txt" shrinks to
    // "in.txt".
    c.args.remove(at, 2);
    using assist::ScrambleKey;
    ScrambleKey which;
    if (name == u"library")
        which = ScrambleKey::Library;
    else if (name == u"field")
        which = ScrambleKey::FieldPack;
    else if (name == u"swap")
        which = ScrambleKey::SwapPack;
    else {
        c.err << "wensibao-cli: unknown key " << name << '\n';
        bad = true;
        return std::nullopt;
    }
    return assist::scrambleKey(c.runDir, which);
}

int scramble(Context &c, bool encode)
{
    bool bad = false;
    const auto output = takeOutputOption(c.args, bad);
    // A malformed -o skips the key lookup, so takeKey does not print an unknown key message on top
    // of the usage error.
    const auto key = bad ? std::nullopt : takeKey(c, bad);
    if (bad || !key || c.args.size() != 1)
        return BadUsage;
    const auto input = readInput(c, c.args.at(0));
    if (!input)
        return Failed;
    return emitResult(c, output, encode ? assist::encipher(*input, *key) : assist::decipher(*input, *key));
}

int scrambleEncode(Context &c)
{
    return scramble(c, true);
}

int scrambleDecode(Context &c)
{
    return scramble(c, false);
}

const Verb kVerbs[] = {
    {"scramble encode", "--key library|field|swap IN [-o OUT]", "encipher a file as a library or a cloud pack",
     scrambleEncode},
    {"scramble decode", "--key library|field|swap IN [-o OUT]", "decipher a library file or a cloud pack", scrambleDecode},
};

} // namespace

std::span<const Verb> assistVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
