#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace wensi::test {

struct CliResult
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the command-line companion with args and collects its exit status
// and both streams.
inline CliResult runCli(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace wensi::test
