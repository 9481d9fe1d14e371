#include "verbs.h"

#include "desk/checksettings.h"
#include "desk/chineseconversion.h"
#include "desk/publishcheck.h"

#include "common/textencoding.h"

namespace wensi::cli {

namespace {

// check's status when the chapter has findings: neither a failure to read
// nor bad usage, so that a script can tell them apart.
constexpr int kFound = 3;

int convertVerb(Context &c)
{
    bool bad = false;
    const auto output = takeOutputOption(c.args, bad);
    if (bad || c.args.size() != 2)
        return BadUsage;
    const auto profile = desk::profileNamed(c.args.at(0));
    if (!profile) {
        c.err << "wensibao-cli: unknown profile " << c.args.at(0) << " (s2t t2s s2tw tw2s s2hk hk2s)\n";
        return BadUsage;
    }
    const auto bytes = readInput(c, c.args.at(1));
    if (!bytes)
        return Failed;
    // A chapter in UTF-8 or UTF-16 is converted as the program reads it and
    // written back in its own encoding.
    const encoding::Text input = encoding::readText(*bytes);
    const desk::Converter converter(*profile);
    const auto converted = converter.convert(input.text);
    if (!converted) {
        c.err << "wensibao-cli: " << QStringLiteral("无法载入转换方案“%1”。").arg(c.args.at(0)) << ' '
              << converter.error() << '\n';
        return Failed;
    }
    return emitResult(c, output, encoding::writeText(*converted, input.encoding));
}

int checkVerb(Context &c)
{
    if (c.args.size() != 1)
        return BadUsage;
    const auto bytes = readInput(c, c.args.at(0));
    if (!bytes)
        return Failed;
    const Gbk input = encoding::readText(*bytes).text;
    const QList<desk::Finding> findings = desk::check(input, desk::loadCheckOptions(c.runDir));
    for (const desk::Finding &f : findings)
        c.out << f.line << ':' << f.column << ": " << desk::describe(f, input) << '\n';
    return findings.isEmpty() ? Done : kFound;
}

const Verb kVerbs[] = {
    {"convert", "PROFILE FILE [-o OUT]", "simplified/traditional conversion of a chapter, GBK, UTF-8 or UTF-16 (s2t t2s s2tw tw2s s2hk hk2s)",
     convertVerb},
    {"check", "FILE", "pre-publish check of a chapter (GBK, UTF-8 or UTF-16): LINE:COLUMN: finding; status 3 when any", checkVerb},
};

} // namespace

std::span<const Verb> deskVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
