// Start-up to the first painted main window, with the bundled data tree,
// and the memory the program holds once that window is up and idle, beside
// a minimal Qt Widgets program showing one QTextEdit. All run as fresh
// processes of this program, so each pays for the application, the
// platform and the fonts the same way. The time runs from starting the
// process to the child's word, through a pipe, that its window painted; the
// memory is the child's own VmRSS and PSS a while after that paint, with
// nothing more to do. The main window starts as the program does (the
// panels' steps right after the first paint); the time until its last step
// has run is shown too. A second reference, one QTextEdit showing Chinese in
// 宋体 and in the interface font, pays for the CJK faces as ours does.
#include "benchutil.h"

#include "common/rundir.h"
#include "shell/toolbarentries.h"
#include "stats/diary.h"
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
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <array>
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
    // Ours: until the last step of the start-up sequence ran.
    double startedMs = -1;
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
            } else if (line == "started" && run.startedMs < 0) {
                run.startedMs = double(clock.nsecsElapsed()) / 1e6;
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
    wensi::bench::Runs started;
    wensi::bench::Runs rss;
    wensi::bench::Runs pss;
    bool complete = true;
};

wensi::bench::Runs bestAndMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

// The programs taken in turn, n runs each, so that a passing load falls on
// all alike.
std::vector<Figures> measure(int n, const QString &self, const std::vector<QStringList> &programs)
{
    const size_t count = programs.size();
    std::vector<std::array<std::vector<double>, 4>> values(count);
    std::vector<Figures> figures(count);
    for (int i = 0; i < n; ++i) {
        for (size_t k = 0; k < count; ++k) {
            const Run run = runChild(self, programs[k]);
            figures[k].complete &= run.startMs >= 0 && run.rssKb > 0 && run.pssKb > 0;
            values[k][0].push_back(run.startMs);
            values[k][1].push_back(run.startedMs);
            values[k][2].push_back(double(run.rssKb) / 1024);
            values[k][3].push_back(double(run.pssKb) / 1024);
        }
    }
    for (size_t k = 0; k < count; ++k) {
        figures[k].start = bestAndMedian(values[k][0]);
        figures[k].started = bestAndMedian(values[k][1]);
        figures[k].rss = bestAndMedian(values[k][2]);
        figures[k].pss = bestAndMedian(values[k][3]);
    }
    return figures;
}

bool line(const char *what, const char *unit, const wensi::bench::Runs &ours, const char *reference,
          const wensi::bench::Runs &bare, bool target = true)
{
    const double ratio = bare.best > 0 ? ours.best / bare.best : 0;
    const double medianRatio = bare.median > 0 ? ours.median / bare.median : 0;
    const bool met = ratio <= 1.5 && medianRatio <= 1.5;
    std::printf("%-26s ours %8.1f %s (median %8.1f)   %s %8.1f %s (median %8.1f)   ratio %4.2f (median %4.2f%s)%s\n",
                what, ours.best, unit, ours.median, reference, bare.best, unit, bare.median, ratio, medianRatio,
                target ? ", target <= 1.50" : "", target ? (met ? " ok" : " MISSED") : "");
    return met || !target;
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

enum class Program { Main, Minimal, MinimalChinese };

int runWindow(int argc, char **argv, Program program, const QString &runDir = QString())
{
    QApplication app(argc, argv);
    FirstPaint painted;
    if (program != Program::Main) {
        QTextEdit edit;
        if (program == Program::MinimalChinese) {
            // The faces our first window needs: Chinese in the interface
            // font (the captions) and in 宋体 (the editor).
            wensi::shell::installFontSubstitutes();
            QStringList captions;
            for (const wensi::shell::ToolbarEntry &entry : wensi::shell::toolbarEntries())
                captions.append(entry.text);
            edit.setPlainText(captions.join(u' '));
            QTextCursor cursor(edit.document());
            cursor.movePosition(QTextCursor::End);
            QTextCharFormat songti;
            songti.setFont(QFont(QStringLiteral("宋体"), 12));
            cursor.insertBlock(QTextBlockFormat(), songti);
            cursor.insertText(QStringLiteral("天下无双"), songti);
        }
        edit.installEventFilter(&painted);
        edit.resize(1284, 797);
        edit.show();
        return app.exec();
    }
    wensi::shell::installFontSubstitutes();
    wensi::QtDialogs dialogs;
    wensi::shell::MainWindow window{wensi::RunDir(runDir), dialogs, nullptr,
                                    wensi::shell::MainWindow::StartOrder::WindowFirst};
    QObject::connect(&window, &wensi::shell::MainWindow::startedUp, &window, [] {
        std::printf("started\n");
        std::fflush(stdout);
    });
    window.installEventFilter(&painted);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // The children inherit the platform: offscreen unless the caller names
    // one (xcb under Xvfb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--main") == 0)
        return runWindow(argc, argv, Program::Main, QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && qstrcmp(argv[1], "--minimal") == 0)
        return runWindow(argc, argv, Program::Minimal);
    if (argc == 2 && qstrcmp(argv[1], "--minimal-chinese") == 0)
        return runWindow(argc, argv, Program::MinimalChinese);
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // The bundled tree lies beside the programs.
    QTemporaryDir copy;
    const QString bundled = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    if (!copyTree(bundled, copy.path())) {
        std::fprintf(stderr, "cannot copy the bundled tree from %s\n", qPrintable(bundled));
        return 2;
    }
    // The bundled tree has no daily figures yet, as after installing; an
    // author who has written has them, and their database is read at start.
    QTemporaryDir written;
    if (!copyTree(bundled, written.path())) {
        std::fprintf(stderr, "cannot copy the bundled tree from %s\n", qPrintable(bundled));
        return 2;
    }
    {
        wensi::stats::Diary diary(written.path() + QStringLiteral("/db/rigeng.db"));
        diary.edit(QDateTime::currentDateTime(), wensi::stats::unfiledWork(), 1200, 0);
        if (!diary.flush()) {
            std::fprintf(stderr, "cannot write the daily figures\n");
            return 2;
        }
    }
    const int n = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const std::vector<Figures> f = measure(n, self,
                                           {{QStringLiteral("--main"), copy.path()},
                                            {QStringLiteral("--minimal")},
                                            {QStringLiteral("--minimal-chinese")},
                                            {QStringLiteral("--main"), written.path()}});
    const Figures &ours = f[0];
    const Figures &bare = f[1];
    const Figures &chinese = f[2];
    const Figures &withDiary = f[3];
    if (!ours.complete || !bare.complete || !chinese.complete || !withDiary.complete || ours.started.best < 0) {
        std::fprintf(stderr, "a child did not report its paint or its memory\n");
        return 2;
    }
    std::printf("Start-up to the first painted main window and memory %d ms after it, idle; best and median of %d "
                "runs each, taken in turn\n",
                FirstPaint::kIdleMs, n);
    const char *bareName = "one QTextEdit        ";
    const char *chineseName = "QTextEdit, Chinese   ";
    bool met = line("start-up to first paint", "ms", ours.start, bareName, bare.start);
    met &= line("idle memory, VmRSS", "MB", ours.rss, bareName, bare.rss);
    line("idle memory, PSS", "MB", ours.pss, bareName, bare.pss, false);
    line("start-up to its last step", "ms", ours.started, bareName, bare.start, false);
    line("start-up to first paint", "ms", ours.start, chineseName, chinese.start, false);
    line("idle memory, VmRSS", "MB", ours.rss, chineseName, chinese.rss, false);
    line("idle memory, PSS", "MB", ours.pss, chineseName, chinese.pss, false);
    std::printf("With daily figures written (their database read at start):\n");
    line("start-up to first paint", "ms", withDiary.start, bareName, bare.start, false);
    line("idle memory, VmRSS", "MB", withDiary.rss, bareName, bare.rss, false);
    return met ? 0 : 1;
}
