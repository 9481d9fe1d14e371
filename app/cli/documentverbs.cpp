/*
 * Rewrites a whole GBK file in memory, either by a named transform or by a layout built from
 * options, and holds the argument, reading and writing helpers that other verb files use as well.
 * Both verbs follow the same path: -o is removed first, the remaining arguments are checked, and
 * only then is the input read, so a usage error is found before any file is touched. A null result
 * from readInput has already been reported on the error stream, and callers just return Failed.
 */
#include "verbs.h"

#include "common/files.h"
#include "document/autolayout.h"
#include "document/transforms.h"

#include <QHash>

#include <optional>

namespace wensi::cli {

// Shared by the text verbs: the input file, an optional "-o FILE" anywhere
// after the verb, and the result written in GBK there or to standard output.
std::optional<QString> takeOutputOption(QStringList &args, bool &bad)
{
    const qsizetype at = args.indexOf(QStringLiteral("-o"));
    if (at < 0)
        return std::nullopt;
    // A "-o" in last place has no path; bad tells this apart from an absent "-o", since both
    // return nullopt.
    if (at + 1 >= args.size()) {
        bad = true;
        return std::nullopt;
    }
    const QString path = args.at(at + 1);
    args.remove(at, 2);
    return path;
}

int emitResult(Context &c, const std::optional<QString> &output, const QByteArray &result)
{
    // Without a path the bytes go out through writeBytes, past the text stream, so the GBK is not
    // re-encoded.
    if (!output) {
        c.writeBytes(result);
        return Done;
    }
    if (!writeFileAtomically(*output, result)) {
        c.err << "wensibao-cli: cannot write " << *output << '\n';
        return Failed;
    }
    return Done;
}

std::optional<QByteArray> readInput(Context &c, const QString &path)
{
    auto content = readFile(path);
    if (!content)
        c.err << "wensibao-cli: cannot read " << path << '\n';
    return content;
}

namespace {

int transform(Context &c)
{
    bool bad = false;
    const auto output = takeOutputOption(c.args, bad);
    if (bad || c.args.size() != 2)
        return BadUsage;
    static const QHash<QString, document::Transform> kModes = {
        {QStringLiteral("clean-lines"), document::Transform::CleanLines},
        {QStringLiteral("clean-spaces"), document::Transform::CleanSpaces},
        {QStringLiteral("upper"), document::Transform::Upper},
        {QStringLiteral("lower"), document::Transform::Lower},
        {QStringLiteral("full"), document::Transform::FullWidth},
        {QStringLiteral("half"), document::Transform::HalfWidth},
    };
    const auto mode = kModes.constFind(c.args.at(0));
    if (mode == kModes.constEnd()) {
        c.err << "wensibao-cli: unknown transform " << c.args.at(0) << '\n';
        return BadUsage;
    }
    const auto input = readInput(c, c.args.at(1));
    if (!input)
        return Failed;
    return emitResult(c, output, document::apply(*mode, *input));
}

int layout(Context &c)
{
    bool bad = false;
    const auto output = takeOutputOption(c.args, bad);
    if (bad)
        return BadUsage;
    document::layout::Options options;
    QStringList rest;
    for (qsizetype i = 0; i < c.args.size(); ++i) {
        const QString &arg = c.args.at(i);
        // An option in last place fails all three tests below and falls to the "--" branch, which
        // makes it a usage error instead of a file name.
        const bool hasValue = i + 1 < c.args.size();
        if (arg == u"--indent" && hasValue) {
            options.indentOn = true;
            // The ++i steps over the value, so the loop does not collect it as a second file:
            // "--indent 2 a.txt" leaves rest with "a.txt" alone.
            options.indent = document::layout::countFromBox(c.args.at(++i));
        } else if (arg == u"--breaks" && hasValue) {
            options.breaksOn = true;
            options.breaks = document::layout::countFromBox(c.args.at(++i));
        } else if (arg == u"--separator" && hasValue) {
            options.separatorOn = true;
            options.separator = encode(c.args.at(++i));
        } else if (arg.startsWith(u"--")) {
            return BadUsage;
        } else {
            rest.append(arg);
        }
    }
    if (rest.size() != 1)
        return BadUsage;
    const auto input = readInput(c, rest.first());
    if (!input)
        return Failed;
    return emitResult(c, output, document::layout::layoutText(*input, options));
}

const Verb kVerbs[] = {
    {"transform", "clean-lines|clean-spaces|upper|lower|full|half FILE [-o OUT]",
     "rewrite a GBK file with a one-click transform", transform},
    {"layout", "[--indent N] [--breaks M] [--separator X] FILE [-o OUT]",
     "lay a GBK file out as one-click layout does", layout},
};

} // namespace

std::span<const Verb> documentVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
