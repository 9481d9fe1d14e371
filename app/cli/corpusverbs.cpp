#include "verbs.h"

#include "assist/corpus.h"

#include <QFileInfo>

namespace wensi::cli {

namespace {

// corpus grep [--run-dir DIR] CATEGORY KEY: the lookup of the collection
// page over a whole category, as the program would list it after the
// author chose the category and typed KEY.
int corpusGrep(Context &c)
{
    RunDir runDir = c.runDir;
    const qsizetype at = c.args.indexOf(QStringLiteral("--run-dir"));
    if (at >= 0) {
        if (at + 1 >= c.args.size())
            return BadUsage;
        runDir = RunDir(QFileInfo(c.args.at(at + 1)).absoluteFilePath());
        c.args.remove(at, 2);
    }
    if (c.args.size() != 2 || c.args.at(0).isEmpty())
        return BadUsage;
    const Gbk category = encode(c.args.at(0));
    if (!QFileInfo(runDir.path(assist::kCollectionRoot + category)).isDir()) {
        c.err << "wensibao-cli: no category " << c.args.at(0) << " below " << runDir.root() << "/db/caiji\n";
        return Failed;
    }
    assist::Corpus corpus(runDir);
    corpus.loadCategory(category);
    c.writeBytes(assist::LineScan(corpus.buffer(), encode(c.args.at(1))).rest());
    return Done;
}

const Verb kVerbs[] = {
    {"corpus grep", "[--run-dir DIR] CATEGORY KEY", "list the lines of a collection category that hold KEY (GBK)",
     corpusGrep},
};

} // namespace

std::span<const Verb> corpusVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
