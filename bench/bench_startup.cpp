// Start-up to the first painted main window, with the bundled data tree,
// and the memory the program holds once that window is up and idle, beside
// a minimal Qt Widgets program showing one QTextEdit. Both run as fresh
// processes of this program, so each pays for the application, the
// platform and the fonts the same way. The time runs from starting the
// process to the child's word, through a pipe, that its window painted; the
// memory is the child's own VmRSS and PSS a while after that paint, with
// nothing more to do.
#include "benchutil.h"

#include "common/rundir.h"
#include "shell/ui/fonts.h"
#include "shell/ui/mainwindow.h"
#include "common/ui/qtdialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// kB of a "Name:   123 kB" line of a /proc file.
qint64 kilobytes(const QByteArray &file, const QByteArray &name)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// At the first paint of the watched window: says so on the pipe at once;
// then, once the program has stood idle a while, its memory, and quits.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            std::printf("painted\n");
            std::fflush(stdout);
            QTimer::singleShot(kIdleMs, this, [] {
                std::printf("memory %lld %lld\n", qlonglong(kilobytes("/proc/self/status", "VmRSS")),
                            qlonglong(kilobytes("/proc/self/smaps_rollup", "Pss")));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

    static constexpr int kIdleMs = 1500;

private:
    bool m_painted = false;
};

struct Run
{
    double startMs = -1;
    qint64 rssKb = -1;
    qint64 pssKb = -1;
};

// One child: the time to its "painted" line and the memory it reports.
Run runChild(const QString &program, const QStringList &arguments)
{
    Run run;
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(program, arguments);
    p.closeWriteChannel();
    QByteArray out;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        if (!p.canReadLine())
            p.waitForReadyRead(100);
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (line == "painted" && run.startMs < 0) {
                run.startMs = double(clock.nsecsElapsed()) / 1e6;
            } else if (line.startsWith("memory ")) {
                const QList<QByteArray> parts = line.split(' ');
                run.rssKb = parts.value(1).toLongLong();
                run.pssKb = parts.value(2).toLongLong();
            }
        }
        if (p.state() == QProcess::NotRunning && !p.canReadLine())
            break;
    }
    p.waitForFinished();
    return run;
}

struct Figures
{
    wensi::bench::Runs start;
    wensi::bench::Runs rss;
    wensi::bench::Runs pss;
    bool complete = true;
};

wensi::bench::Runs bestAndMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

// The two programs taken in turn, n runs each, so that a passing load
// falls on both alike.
std::pair<Figures, Figures> measure(int n, const QString &self, const QStringList &ours, const QStringList &bare)
{
    std::vector<double> values[2][3];
    bool complete[2] = {true, true};
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 2; ++k) {
            const Run run = runChild(self, k == 0 ? ours : bare);
            complete[k] &= run.startMs >= 0 && run.rssKb > 0 && run.pssKb > 0;
            values[k][0].push_back(run.startMs);
            values[k][1].push_back(double(run.rssKb) / 1024);
            values[k][2].push_back(double(run.pssKb) / 1024);
        }
    }
    Figures f[2];
    for (int k = 0; k < 2; ++k) {
        f[k].start = bestAndMedian(values[k][0]);
        f[k].rss = bestAndMedian(values[k][1]);
        f[k].pss = bestAndMedian(values[k][2]);
        f[k].complete = complete[k];
    }
    return {f[0], f[1]};
}

bool line(const char *what, const char *unit, const wensi::bench::Runs &ours, const wensi::bench::Runs &bare)
{
    const double ratio = bare.best > 0 ? ours.best / bare.best : 0;
    const double medianRatio = bare.median > 0 ? ours.median / bare.median : 0;
    std::printf("%-26s ours %8.1f %s (median %8.1f)   one QTextEdit %8.1f %s (median %8.1f)   ratio %4.2f "
                "(median %4.2f, target <= 1.50) %s\n",
                what, ours.best, unit, ours.median, bare.best, unit, bare.median, ratio, medianRatio,
                ratio <= 1.5 ? "ok" : "MISSED");
    return ratio <= 1.5;
}

// The program writes below its run directory at start (the backup rotation),
// so it runs on a copy of the bundled tree.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target))
                return false;
        } else if (entry.isFile()) {
            if (entry.isExecutable())
                continue;
            if (!QFile::copy(entry.filePath(), target))
                return false;
        }
    }
    return true;
}

int runWindow(int argc, char **argv, bool minimal, const QString &runDir = QString())
{
    QApplication app(argc, argv);
    FirstPaint painted;
    if (minimal) {
        QTextEdit edit;
        edit.installEventFilter(&painted);
        edit.resize(1284, 797);
        edit.show();
        return app.exec();
    }
    wensi::shell::installFontSubstitutes();
    wensi::QtDialogs dialogs;
    wensi::shell::MainWindow window{wensi::RunDir(runDir), dialogs};
    window.installEventFilter(&painted);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--main") == 0)
        return runWindow(argc, argv, false, QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && qstrcmp(argv[1], "--minimal") == 0)
        return runWindow(argc, argv, true);
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // The bundled tree lies beside the programs.
    QTemporaryDir copy;
    const QString bundled = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    if (!copyTree(bundled, copy.path())) {
        std::fprintf(stderr, "cannot copy the bundled tree from %s\n", qPrintable(bundled));
        return 2;
    }
    const int n = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const auto [ours, bare] =
        measure(n, self, {QStringLiteral("--main"), copy.path()}, {QStringLiteral("--minimal")});
    if (!ours.complete || !bare.complete) {
        std::fprintf(stderr, "a child did not report its paint or its memory\n");
        return 2;
    }
    std::printf("Start-up to the first painted main window and memory %d ms after it, idle; best and median of %d "
                "runs each, taken in turn\n",
                FirstPaint::kIdleMs, n);
    bool met = line("start-up to first paint", "ms", ours.start, bare.start);
    met &= line("idle memory, VmRSS", "MB", ours.rss, bare.rss);
    line("idle memory, PSS", "MB", ours.pss, bare.pss);
    return met ? 0 : 1;
}
