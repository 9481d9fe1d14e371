/*
 * Runs the three verbs that draw on tags, field rules and template packs. Each works on its own
 * copy of the arguments, from which takeOption cuts one named option after another until just the
 * positional ones are left to be counted. Seeding goes through the shared Random instance and has
 * to come before the expansion, conversion or generation, so takePassesAndSeed runs as part of the
 * argument checks.
 */
#include "verbs.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/random.h"
#include "fields/quickconvert.h"
#include "fields/treecontent.h"
#include "templates/tagpass.h"
#include "templates/generator.h"
#include "templates/tagsources.h"
#include "templates/templatepack.h"

#include <optional>

namespace wensi::cli {

namespace {

// Takes "--name VALUE" out of args; nothing when absent, an empty optional
// inside when the value is missing.
std::optional<std::optional<QString>> takeOption(QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return std::nullopt;
    // The lone name is removed as well, and the caller gets an outer value with an empty inside:
    // "--seed" at the end yields that, while no "--seed" at all yields an outer nullopt.
    if (at + 1 >= args.size()) {
        args.remove(at);
        return std::optional<QString>();
    }
    // The next argument is taken whatever it looks like, so "--mode --seed 5" makes "--seed" the
    // mode and leaves "5" behind.
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return std::optional<QString>(value);
}

// Reads the common options --passes and --seed; false on a bad value. A
// pass count beyond the bound is refused rather than cut: a script that asks
// for more should learn that it does not get it.
bool takePassesAndSeed(Context &c, QStringList &args, int &passes)
{
    if (const auto p = takeOption(args, QStringLiteral("--passes"))) {
        bool ok = false;
        // A missing value becomes an empty string, which toInt rejects, so it ends in the same
        // message as a value that is no number.
        passes = p->value_or(QString()).toInt(&ok);
        if (!ok || passes < 0 || passes > templates::kMaxPasses) {
            c.err << "wensibao-cli: --passes takes a number from 0 to " << templates::kMaxPasses << '\n';
            return false;
        }
    }
    if (const auto s = takeOption(args, QStringLiteral("--seed"))) {
        bool ok = false;
        const quint64 seed = s->value_or(QString()).toULongLong(&ok);
        if (!ok)
            return false;
        Random::instance().seed(seed);
    } else {
        Random::instance().seedFromUptime();
    }
    return true;
}

int expand(Context &c)
{
    QStringList args = c.args;
    int passes = 9;
    templates::TagPassOptions options;
    options.listFolder = templates::kFieldListFolder;
    if (const auto m = takeOption(args, QStringLiteral("--mode"))) {
        const QString mode = m->value_or(QString());
        if (mode == u"same")
            options.mode = templates::OrderMode::Same;
        else if (mode == u"free")
            options.mode = templates::OrderMode::Free;
        else if (mode == u"distinct") {
            options.mode = templates::OrderMode::Distinct;
            options.keepsUsedValues = true;
        } else
            return BadUsage;
    }
    // The order around || matters: the options must be cut from args before its size is tested, so
    // that "--seed 7 TEXT" counts as one argument.
    if (!takePassesAndSeed(c, args, passes) || args.size() != 1)
        return BadUsage;
    const templates::Expansion expansion = templates::tagPasses(c.runDir, encode(args.first()), options, passes);
    c.out << decode(expansion.text) << '\n';
    // The text is printed before this test, so a stop adds the message and changes only the
    // status.
    if (expansion.stoppedAt) {
        c.err << templates::tooLongText(*expansion.stoppedAt) << '\n';
        return Failed;
    }
    return Done;
}

int quickConvert(Context &c)
{
    QStringList args = c.args;
    int passes = 9;
    const auto group = takeOption(args, QStringLiteral("--group"));
    // Both levels are tested: the first fails when --group is absent, the second when it has no
    // value. Only after this may **group be read.
    if (!group || !group->has_value() || !takePassesAndSeed(c, args, passes) || args.size() != 1)
        return BadUsage;
    const auto tree = readFile(**group);
    if (!tree) {
        c.err << "wensibao-cli: cannot read " << **group << '\n';
        return Failed;
    }
    const auto chapter = readFile(args.first());
    if (!chapter) {
        c.err << "wensibao-cli: cannot read " << args.first() << '\n';
        return Failed;
    }
    QList<Gbk> captions;
    for (const fields::TreeRecord &record : fields::readTreeContent(*tree))
        captions.append(record.caption);
    fields::ConvertOptions options;
    options.passes = passes;
    const fields::ConvertResult result = fields::convertText(c.runDir, captions.join("\r\n"), *chapter, options);
    for (const QString &error : result.errors)
        c.err << error << '\n';
    c.writeBytes(result.text);
    // Errors alone do not fail the verb; they are listed and the text is still printed, and only
    // result.stopped decides the status.
    return result.stopped ? Failed : Done;
}

// The line that stands between two generated texts.
const char kSeparatorLine[] = "----------\r\n";
// The usage text in kVerbs spells out 1-1000 by hand and has to follow a change here.
constexpr int kMaxCount = 1000;

int generate(Context &c)
{
    QStringList args = c.args;
    const auto pack = takeOption(args, QStringLiteral("--pack"));
    if (!pack || !pack->has_value())
        return BadUsage;
    const Gbk packName = encode(**pack);
    int count = 1;
    if (const auto n = takeOption(args, QStringLiteral("--count"))) {
        bool ok = false;
        count = n->value_or(QString()).toInt(&ok);
        if (!ok || count < 1 || count > kMaxCount) {
            c.err << "wensibao-cli: --count takes a number from 1 to " << kMaxCount << '\n';
            return BadUsage;
        }
    }
    templates::OrderMode mode = templates::OrderMode::Free;
    if (const auto m = takeOption(args, QStringLiteral("--mode"))) {
        const QString name = m->value_or(QString());
        if (name == u"same")
            mode = templates::OrderMode::Same;
        else if (name == u"distinct")
            mode = templates::OrderMode::Distinct;
        else if (name != u"free")
            return BadUsage;
    }
    const auto templ = takeOption(args, QStringLiteral("--template"));
    if (templ && !templ->has_value())
        return BadUsage;
    int passes = 0;
    if (!takePassesAndSeed(c, args, passes) || !args.isEmpty())
        return BadUsage;
    const QList<Gbk> names = templates::templateNames(c.runDir, packName);
    if (names.isEmpty()) {
        c.err << "wensibao-cli: no templates in pack " << **pack << '\n';
        return Failed;
    }
    // Without --template the first name in the pack's list is used; a given name is checked
    // against that list before any loading.
    const Gbk name = templ ? encode(**templ) : names.first();
    if (!names.contains(name)) {
        c.err << "wensibao-cli: no template " << decode(name) << " in pack " << **pack << '\n';
        return Failed;
    }
    templates::RunOptions options;
    options.pack = packName;
    options.mode = mode;
    // Texts gather here and are written once after the loop, so an empty template ends the verb
    // with nothing on standard output.
    Gbk out;
    for (int i = 0; i < count; ++i) {
        // As with 自动处理#标签 ticked: every text draws its categories anew.
        const Gbk expanded = templates::loadTemplate(c.runDir, packName, name, false, 10);
        if (expanded.isEmpty()) {
            c.err << "wensibao-cli: the template " << decode(name) << " is empty\n";
            return Failed;
        }
        // The dashes go between texts and not after the last: a count of 3 gives two separator
        // lines.
        if (i > 0)
            out += kSeparatorLine;
        out += templates::generate(c.runDir, expanded, options).text + "\r\n";
    }
    c.writeBytes(out);
    return Done;
}

const Verb kVerbs[] = {
    {"expand", "[--passes 0-99] [--mode same|free|distinct] [--seed S] TEXT",
     "expand the tags of TEXT with the field lists (9 passes)", expand},
    {"quick convert", "--group FILE.z [--passes 0-99] [--seed S] CHAPTER.txt",
     "print CHAPTER converted by the quick replacement rules of a field group", quickConvert},
    {"generate", "--pack NAME [--template NAME] [--count 1-1000] [--seed S] [--mode same|free|distinct]",
     "print COUNT texts generated from a template pack (GBK), a line of dashes between two", generate},
};

} // namespace

std::span<const Verb> templatesVerbs()
{
    // The span views an array with static storage, so it stays valid after the return.
    return kVerbs;
}

} // namespace wensi::cli
