#include "verbs.h"

#include "works/worksdir.h"

#include "common/nativepath.h"

namespace wensi::cli {

namespace {

// "--run-dir DIR" chooses another run directory than the program's folder.
bool takeRunDir(Context &c)
{
    const qsizetype at = c.args.indexOf(QStringLiteral("--run-dir"));
    if (at < 0)
        return true;
    if (at + 1 >= c.args.size())
        return false;
    c.runDir = RunDir(c.args.at(at + 1));
    c.args.remove(at, 2);
    return true;
}

// Every work: its name, a tab and its folder as stored.
int worksList(Context &c)
{
    if (!takeRunDir(c) || !c.args.isEmpty())
        return BadUsage;
    for (const Gbk &name : works::workNames(c.runDir)) {
        c.out << decode(name) << '\t' << decode(works::workFolder(c.runDir, name)) << '\n';
    }
    return Done;
}

// The chapter captions of a work in tree order, two spaces deeper for each
// level below the roots: from its chapter-format file, else its folder.
int worksChapters(Context &c)
{
    if (!takeRunDir(c) || c.args.size() != 1)
        return BadUsage;
    const Gbk name = encode(c.args.at(0));
    if (!works::isValidWorkName(name))
        return BadUsage;
    if (!native::exists(c.runDir.path(works::workFile(name)))) {
        c.err << "wensibao-cli: no work named " << c.args.at(0) << '\n';
        return Failed;
    }
    for (const fields::TreeRecord &chapter : works::activate(c.runDir, name).chapters)
        c.out << QString(2 * (chapter.depth - 1), u' ') << decode(chapter.caption) << '\n';
    return Done;
}

const Verb kVerbs[] = {
    {"works list", "[--run-dir DIR]", "print every work of the works directory: name and folder", worksList},
    {"works chapters", "[--run-dir DIR] NAME", "print the chapters of a work in tree order", worksChapters},
};

} // namespace

std::span<const Verb> worksVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
