#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace wensi::bench {

// The times of n runs in milliseconds: the best (the figure least disturbed
// by whatever else the machine is doing) and the median (what a run
// usually takes).
struct Runs
{
    double best = 0;
    double median = 0;
};

inline Runs timeRuns(int n, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

inline double bestOf(int n, const std::function<void()> &work)
{
    return timeRuns(n, work).best;
}

// Runs a shell command line n times, its output read through a pipe and
// thrown away as it comes: a tool writing to /dev/null may notice and skip
// its work (GNU grep then stops at the first match).
inline Runs timeCommand(int n, const QString &command)
{
    return timeRuns(n, [&] {
        QProcess p;
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        p.closeWriteChannel();
        while (p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(100);
            p.readAllStandardOutput();
        }
        p.readAllStandardOutput();
    });
}

inline double bestOfCommand(int n, const QString &command)
{
    return timeCommand(n, command).best;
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

// The same for n runs of each: the ratio and the verdict from the best of
// each, and the medians on the line below.
inline bool report(const char *name, const Runs &ours, const char *reference, const Runs &theirs, double target)
{
    const bool ok = report(name, ours.best, reference, theirs.best, target);
    std::printf("%-44s %9.2f ms   %-28s %9.2f ms   (medians)\n", "", ours.median, "", theirs.median);
    return ok;
}

} // namespace wensi::bench
