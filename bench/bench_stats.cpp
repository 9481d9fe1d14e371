// The whole keystroke into 超级编辑框 of the main window with the daily
// figures followed (every edit counted by the character-count rule, for the
// day and the work) beside the same keystroke with them off, from the same
// run, on a 200 KB chapter with the other panels as the start leaves them
// (backups on). Each keystroke is a Qt key event timed to the end of the
// events it leaves behind; half of them are followed by a backspace, so that
// the text that went is counted as well.
//
// The settings take turns in rounds of a few keystrokes, so that a busy
// machine weighs on each alike. Target: p50 with the figures on within 5%
// of p50 with them off.
#include "benchutil.h"
#include "keystrokes.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/ui/qtdialogs.h"
#include "document/ui/backuppanel.h"
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"
#include "stats/ui/statspanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include <array>
#include <cstdio>
#include <vector>

using namespace wensi;

namespace {

const QString kTyped = QStringLiteral("天下无双他说道一心一意风雨交加");

double keystroke(QTextEdit *editor, int i)
{
    QElapsedTimer timer;
    timer.start();
    if (i % 4 == 3)
        bench::typeKey(editor, Qt::Key_Backspace, QString());
    else
        bench::typeKey(editor, Qt::Key_unknown, kTyped.mid(i % kTyped.size(), 1));
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QtDialogs dialogs;
    shell::MainWindow window{RunDir(dir.path()), dialogs};
    window.show();
    QTextEdit *editor = window.editor();
    auto *backups = window.findChild<document::BackupPanel *>();
    auto *figures = window.findChild<stats::StatsPanel *>();
    if (!backups || !figures) {
        std::printf("the main window lacks the backups or the daily figures\n");
        return 1;
    }

    const qsizetype size = qsizetype(200) * 1024;
    const QString path = dir.path() + QStringLiteral("/chapter.txt");
    writeFileAtomically(path, bench::chapterOfLines(size));
    window.document()->load(path);
    QCoreApplication::processEvents();
    backups->flush();
    QTextCursor middle(editor->document());
    middle.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(middle);

    enum Setting { Off, On };
    const std::array<const char *, 2> names = {"daily figures off (reference)", "daily figures on"};
    std::array<std::vector<double>, 2> times;
    const int rounds = 80;
    const int perRound = 10;
    int typed = 0;
    const qint64 addedBefore = figures->diary().dayTotal(figures->now().date()).added;
    for (int round = 0; round < rounds; ++round) {
        for (const Setting setting : {Off, On}) {
            figures->setRecording(setting == On);
            for (int i = 0; i < perRound; ++i)
                times[setting].push_back(keystroke(editor, typed++));
            backups->flush();
        }
    }
    const qint64 counted = figures->diary().dayTotal(figures->now().date()).added - addedBefore;

    std::printf("chapter of %lld bytes, %d keystrokes per setting (one in four a backspace), typed in the middle:\n",
                qlonglong(size), rounds * perRound);
    std::printf("  %-36s %10s %10s %10s\n", "per keystroke", "p50 ms", "p99 ms", "worst ms");
    std::array<bench::Percentiles, 2> f;
    for (int s = 0; s < 2; ++s) {
        f[s] = bench::percentiles(times[s]);
        std::printf("  %-36s %10.3f %10.3f %10.3f\n", names[s], f[s].p50, f[s].p99, f[s].worst);
    }
    const double p50 = f[On].p50 / f[Off].p50;
    const double p99 = f[On].p99 / f[Off].p99;
    std::printf("  on / off: p50 %.3fx, p99 %.3fx (characters counted while on: %lld)\n", p50, p99, qlonglong(counted));
    const bool met = p50 <= 1.05 && counted > 0;
    std::printf("  target: p50 on within 5%% of off: %s\n", met ? "ok" : "MISSED");
    window.document()->settleAutoSaves();
    editor->document()->setModified(false);
    return met ? 0 : 1;
}
