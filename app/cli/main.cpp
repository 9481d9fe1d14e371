// wensibao-cli: the logic layer for scripting and batch work. Arguments and
// terminal output are UTF-8; data files are GBK.

#include "verbs.h"

#include "common/runhome.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <vector>

using namespace wensi::cli;

namespace {

std::vector<Verb> allVerbs()
{
    std::vector<Verb> verbs;
    for (auto list : {commonVerbs(), documentVerbs(), swapVerbs(), templatesVerbs(), fieldsVerbs(), assistVerbs(),
                      worksVerbs(), corpusVerbs(), packVerbs(), deskVerbs()})
        verbs.insert(verbs.end(), list.begin(), list.end());
    return verbs;
}

void printHelp(QTextStream &s, const std::vector<Verb> &verbs)
{
    s << "usage: wensibao-cli VERB [ARGS]\n\nverbs:\n";
    for (const Verb &v : verbs) {
        const QString line = QString::fromUtf8(v.name) + u' ' + QString::fromUtf8(v.usage);
        s << "  " << line.leftJustified(44) << ' ' << QString::fromUtf8(v.summary) << '\n';
    }
}

} // namespace

namespace wensi::cli {

void Context::writeBytes(const QByteArray &bytes) const
{
    out.flush();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace wensi::cli

int main(int argc, char *argv[])
{
    // A lookup in the collection, as scripts run it over and over, starts
    // at once: most of its time would otherwise be the program's start.
    if (const int status = corpusGrepBeforeStart(argc, argv); status >= 0)
        return status;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const std::vector<Verb> verbs = allVerbs();
    QStringList args = app.arguments().mid(1);

    if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
        printHelp(args.isEmpty() ? err : out, verbs);
        return args.isEmpty() ? BadUsage : Done;
    }

    // The longest verb name that the arguments begin with ("tree export"
    // before "tree").
    const Verb *chosen = nullptr;
    qsizetype words = 0;
    for (const Verb &v : verbs) {
        const QStringList name = QString::fromUtf8(v.name).split(u' ');
        if (name.size() <= args.size() && args.mid(0, name.size()) == name && name.size() > words) {
            chosen = &v;
            words = name.size();
        }
    }
    if (!chosen) {
        err << "wensibao-cli: unknown verb '" << args.first() << "'\n";
        printHelp(err, verbs);
        return BadUsage;
    }
    QStringList failed;
    const QString root = wensi::runhome::prepareThisProgram(QStringLiteral(WENSI_SEED_FROM_PROGRAM), &failed);
    for (const QString &path : std::as_const(failed))
        err << "wensibao-cli: cannot lay out " << path << '\n';
    Context context{args.mid(words), wensi::RunDir(root), out, err};
    const int status = chosen->run(context);
    out.flush();
    if (status == BadUsage)
        err << "usage: wensibao-cli " << chosen->name << ' ' << chosen->usage << '\n';
    return status;
}
