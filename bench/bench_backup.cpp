// One keystroke in the main window's editor with the per-change backup on,
// on a 200 KB and a 20 MB chapter, beside the same keystroke with backing up
// off (the reference), from the same run. Each keystroke is timed from the
// key event to the end of the events it leaves behind, so whatever the
// backup costs the user-interface thread is in it; the writing itself runs
// on the writer's thread. The same with automatic saving on as well.
//
// The three settings take turns in rounds of a few keystrokes, so that a
// busy machine weighs on each of them alike. Target: with backups on, the
// keystroke takes less than one frame (16 ms) at p99 on both chapters, and
// the backup's snapshot on the user-interface thread stays under a
// millisecond. The editor lays out only the paragraph a keystroke changed,
// so the keystroke costs about the same at 200 KB and at 20 MB; it grows
// with the length of that paragraph, as the whole paragraph is set again.
#include "benchutil.h"
#include "keystrokes.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/random.h"
#include "common/ui/qtdialogs.h"
#include "document/ui/backuppanel.h"
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

using namespace wensi;

namespace {

// The author types lines like those of the chapter: forty characters, then
// Enter (timed as well).
double keystroke(QTextEdit *editor, int i)
{
    const bool enter = i % 41 == 40;
    const QString character = enter ? QString() : QString(QChar(char16_t(u'一' + i % 64)));
    const int key = enter ? Qt::Key_Return : Qt::Key_unknown;
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
    QApplication::sendEvent(editor, &release);
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/db/bei"));
    QtDialogs dialogs;
    shell::MainWindow window{RunDir(dir.path()), dialogs};
    window.show();
    QTextEdit *editor = window.editor();
    auto *backups = window.findChild<document::BackupPanel *>();
    QAction *backupSwitch = window.toolbarAction(QStringLiteral("激活"));
    auto *autoSave = window.findChild<QAbstractButton *>(QStringLiteral("自动保存按钮"));
    if (!backups || !backupSwitch || !autoSave) {
        std::printf("the main window lacks the backup panel or its switches\n");
        return 1;
    }
    std::printf("load average at the start: %s\n", bench::loadAverage().constData());

    bool ok = true;
    for (const qsizetype size : {qsizetype(200) * 1024, qsizetype(20) * 1024 * 1024}) {
        const QString path = dir.path() + QStringLiteral("/chapter%1.txt").arg(size);
        writeFileAtomically(path, bench::chapterOfLines(size));
        QElapsedTimer loading;
        loading.start();
        window.document()->load(path);
        QCoreApplication::processEvents();
        backups->flush();
        const double loadMs = double(loading.nsecsElapsed()) / 1e6;
        // Typing goes in at the middle of the chapter.
        QTextCursor middle(editor->document());
        middle.setPosition(editor->document()->characterCount() / 2);
        editor->setTextCursor(middle);

        // What a backup costs the user-interface thread itself: the snapshot
        // of the text and its place in the writer's queue.
        backupSwitch->setChecked(true);
        const int calls = 2000;
        const double snapshotUs = bench::bestOf(3, [&] {
                                      for (int i = 0; i < calls; ++i)
                                          backups->backUp();
                                  })
                                  * 1000 / calls;
        backups->flush();

        enum Setting { Off, Backups, BackupsAndSave };
        const std::array<const char *, 3> names = {"backups off (reference)", "backups on", "backups and automatic save on"};
        std::array<std::vector<double>, 3> times;
        const int rounds = size > 1024 * 1024 ? 15 : 40;
        const int perRound = 10;
        qsizetype asked = 0;
        qsizetype written = 0;
        const auto files = [&] {
            return QDir(backups->backups().folderPath(backups->backups().folder()))
                .entryList({QStringLiteral("*.txt")}, QDir::Files)
                .size();
        };
        int key = 0;
        for (int round = 0; round < rounds; ++round) {
            for (const Setting setting : {Off, Backups, BackupsAndSave}) {
                backupSwitch->setChecked(setting != Off);
                autoSave->setChecked(setting == BackupsAndSave);
                const qsizetype countBefore = backups->backups().counter();
                const qsizetype filesBefore = files();
                for (int i = 0; i < perRound; ++i)
                    times[setting].push_back(keystroke(editor, key++));
                // The writer catches up outside the measurement.
                backups->flush();
                window.document()->settleAutoSaves();
                if (setting == Backups) {
                    asked += backups->backups().counter() - countBefore;
                    written += files() - filesBefore;
                }
            }
        }

        std::printf("\nchapter of %lld bytes (loaded in %.0f ms), %d keystrokes per setting, typed in the middle in lines of "
                    "40:\n",
                    qlonglong(size), loadMs, rounds * perRound);
        std::printf("  %-34s %10s %10s %10s\n", "per keystroke", "p50 ms", "p99 ms", "worst ms");
        std::array<bench::Percentiles, 3> f;
        for (int s = 0; s < 3; ++s) {
            f[s] = bench::percentiles(times[s]);
            std::printf("  %-34s %10.2f %10.2f %10.2f\n", names[s], f[s].p50, f[s].p99, f[s].worst);
        }
        std::printf("  user-interface thread per backup (snapshot and queue): %.1f us\n", snapshotUs);
        std::printf("  backups asked for %lld, written %lld (the others overtaken by newer text)\n", qlonglong(asked),
                    qlonglong(written));
        // The backup's own share of the keystroke is the snapshot; the rest
        // of any difference is the writer's thread competing for the
        // processor.
        const double addedP50 = f[Backups].p50 - f[Off].p50;
        const double addedP99 = f[Backups].p99 - f[Off].p99;
        std::printf("  added by backups: p50 %+.2f ms, p99 %+.2f ms\n", addedP50, addedP99);
        const bool met = snapshotUs < 1000 && f[Backups].p99 < 16.0;
        std::printf("  p99 with backups on %.2f ms beside %.2f ms with them off (target: under 16 ms, snapshot under "
                    "1 ms) %s\n",
                    f[Backups].p99, f[Off].p99, met ? "ok" : "MISSED");
        ok = ok && met;
        backups->resetFolder();
    }
    std::printf("\nload average at the end: %s\n", bench::loadAverage().constData());
    // Leave without the save question.
    window.document()->settleAutoSaves();
    editor->document()->setModified(false);
    return ok ? 0 : 1;
}
