#include "verbs.h"

#include "assist/corpus.h"
#include "assist/corpusgrep.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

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
    c.out.flush();
    std::fflush(stdout);
    return assist::grepCategory(assist::Corpus(runDir), category, encode(c.args.at(1)), STDOUT_FILENO) ? Done : Failed;
}

const Verb kVerbs[] = {
    {"corpus grep", "[--run-dir DIR] CATEGORY KEY", "list the lines of a collection category that hold KEY (GBK)",
     corpusGrep},
};

} // namespace

int corpusGrepBeforeStart(int argc, char *argv[])
{
    // Only the plain form: "corpus grep [--run-dir DIR] CATEGORY KEY" with a
    // run directory and a category that is there. Anything else (a usage
    // error, a missing category, no run directory given) takes the common
    // road, which reports it.
    if (argc < 4 || std::strcmp(argv[1], "corpus") != 0 || std::strcmp(argv[2], "grep") != 0)
        return -1;
    QStringList args;
    for (int i = 3; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const qsizetype at = args.indexOf(QStringLiteral("--run-dir"));
    if (at < 0 || at + 1 >= args.size())
        return -1;
    const RunDir runDir(QFileInfo(args.at(at + 1)).absoluteFilePath());
    args.remove(at, 2);
    if (args.size() != 2 || args.at(0).isEmpty())
        return -1;
    const Gbk category = encode(args.at(0));
    if (!QFileInfo(runDir.path(assist::kCollectionRoot + category)).isDir())
        return -1;
    return assist::grepCategory(assist::Corpus(runDir), category, encode(args.at(1)), STDOUT_FILENO) ? Done : Failed;
}

std::span<const Verb> corpusVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
