#include "verbs.h"

#include "assist/scrambler.h"

#include <QSaveFile>

namespace wensi::cli {

namespace {

// Lists and tables are read line by line at "\r\n" by the client; a file
// written on this system ends its lines with "\n" alone.
QByteArray withCrLf(QByteArray text)
{
    text.replace("\r\n", "\n");
    text.replace('\n', "\r\n");
    return text;
}

// pack field LIST OUT / pack swap TABLE OUT: the GBK text enciphered under
// the pack key in force, as the cloud library serves it.
int pack(Context &c, assist::ScrambleKey which)
{
    if (c.args.size() != 2)
        return BadUsage;
    const auto input = readInput(c, c.args.at(0));
    if (!input)
        return Failed;
    if (input->isEmpty()) {
        c.err << "wensibao-cli: " << c.args.at(0) << " is empty: a pack holds at least one line\n";
        return Failed;
    }
    const QByteArray packed = assist::encipher(withCrLf(*input), assist::scrambleKey(c.runDir, which));
    QSaveFile out(c.args.at(1));
    if (!out.open(QIODevice::WriteOnly) || out.write(packed) != packed.size() || !out.commit()) {
        c.err << "wensibao-cli: cannot write " << c.args.at(1) << '\n';
        return Failed;
    }
    return Done;
}

int packField(Context &c)
{
    return pack(c, assist::ScrambleKey::FieldPack);
}

int packSwap(Context &c)
{
    return pack(c, assist::ScrambleKey::SwapPack);
}

const Verb kVerbs[] = {
    {"pack field", "LIST.txt OUT.txt", "a field pack for the cloud library: one caption a line, enciphered", packField},
    {"pack swap", "TABLE.txt OUT.txt", "a swap pack for the cloud library: source|target lines, enciphered", packSwap},
};

} // namespace

std::span<const Verb> packVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
