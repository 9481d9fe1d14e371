#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace wensi::bench {

// Best of n runs in milliseconds: the figure least disturbed by whatever
// else the machine is doing.
inline double bestOf(int n, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return *std::min_element(times.begin(), times.end());
}

// Runs a shell command line (output discarded), best of n, in milliseconds.
inline double bestOfCommand(int n, const QString &command)
{
    return bestOf(n, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        p.waitForFinished(-1);
    });
}

// One result line: name, our time, the reference's time, the ratio and
// whether it meets the target (ratio at most target).
inline bool report(const char *name, double ours, const char *reference, double theirs, double target)
{
    const double ratio = theirs > 0 ? ours / theirs : 0;
    std::printf("%-44s %9.2f ms   %-28s %9.2f ms   ratio %5.2f (target <= %.2f) %s\n", name, ours, reference,
                theirs, ratio, target, ratio <= target ? "ok" : "MISSED");
    return ratio <= target;
}

} // namespace wensi::bench
