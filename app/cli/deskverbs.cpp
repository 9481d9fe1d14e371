#include "verbs.h"

#include "desk/checksettings.h"
#include "desk/chineseconversion.h"
#include "desk/publishcheck.h"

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
    const auto input = readInput(c, c.args.at(1));
    if (!input)
        return Failed;
    const desk::Converter converter(*profile);
    const auto converted = converter.convert(*input);
    if (!converted) {
        c.err << "wensibao-cli: " << QStringLiteral("无法载入转换方案“%1”。").arg(c.args.at(0)) << ' '
              << converter.error() << '\n';
        return Failed;
    }
    return emitResult(c, output, *converted);
}

int checkVerb(Context &c)
{
    if (c.args.size() != 1)
        return BadUsage;
    const auto input = readInput(c, c.args.at(0));
    if (!input)
        return Failed;
    const QList<desk::Finding> findings = desk::check(*input, desk::loadCheckOptions(c.runDir));
    for (const desk::Finding &f : findings)
        c.out << f.line << ':' << f.column << ": " << desk::describe(f, *input) << '\n';
    return findings.isEmpty() ? Done : kFound;
}

const Verb kVerbs[] = {
    {"convert", "PROFILE FILE [-o OUT]", "simplified/traditional conversion of a GBK file (s2t t2s s2tw tw2s s2hk hk2s)",
     convertVerb},
    {"check", "FILE", "pre-publish check of a GBK chapter: LINE:COLUMN: finding; status 3 when any", checkVerb},
};

} // namespace

std::span<const Verb> deskVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
