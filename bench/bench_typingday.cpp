// An hour of typing into a 5 MB chapter with backups on, through the whole
// path a key takes: the platform's key events into the main window, the
// editor, the typing monitor's pass, the backup panel's snapshot and the
// backup writer's thread, which writes the copies to disk and deletes the
// oldest once the copies of the run pass the cap ("上限" of
// \db\bei\pei.ini). Keys go in at about 12 a second in real time, lines of
// forty Chinese characters and Enter in the middle of the chapter.
//
// It reports the copies written and deleted, the bytes written, the backup
// folder's size beside the cap (at the end and the largest seen while
// typing, sampled every few seconds), whether the newest copy holds the last
// change once the author stops (and how long after the last key it did),
// and the keystroke's p50 and p99. Targets: the folder within its cap (the
// copy being written aside) and the last change in the newest copy.
//
//   bench_typingday [--seconds N] [--cap MB] [--kb SIZE] [RUN_DIR]
//     --seconds  how long to type, 3600 when not given
//     --cap      the cap in megabytes, written into pei.ini (the program's
//                default of 2048 when not given)
//     --kb       the chapter's size, 5120 (5 MB) when not given
//     RUN_DIR    where db\bei is made; a temporary folder when not given
#include "keystrokes.h"
#include "platformkey.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/ini.h"
#include "common/lineends.h"
#include "common/rundir.h"
#include "common/ui/qtdialogs.h"
#include "document/ui/backuppanel.h"
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

using namespace wensi;

namespace {

constexpr int kGapMs = 83; // about 12 keys a second

struct Folder
{
    qint64 bytes = 0;
    int files = 0;
    // The copy with the highest number, as written by now.
    QString newest;
};

Folder survey(const QString &path)
{
    Folder folder;
    qint64 highest = -1;
    QDirIterator it(path, QDir::Files);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        folder.bytes += info.size();
        ++folder.files;
        bool number = false;
        const qint64 n = info.completeBaseName().toLongLong(&number);
        if (number && info.suffix() == u"txt" && n > highest) {
            highest = n;
            folder.newest = info.filePath();
        }
    }
    return folder;
}

double mb(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qint64 seconds = 3600;
    std::optional<qint64> capMb;
    qint64 kb = 5 * 1024;
    QString root;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--seconds" && i + 1 < args.size())
            seconds = args.at(++i).toLongLong();
        else if (a == u"--cap" && i + 1 < args.size())
            capMb = args.at(++i).toLongLong();
        else if (a == u"--kb" && i + 1 < args.size())
            kb = args.at(++i).toLongLong();
        else if (!a.startsWith(u"--"))
            root = a;
        else {
            std::printf("usage: bench_typingday [--seconds N] [--cap MB] [--kb SIZE] [RUN_DIR]\n");
            return 2;
        }
    }
    QTemporaryDir temporary;
    if (root.isEmpty())
        root = temporary.path();
    const RunDir runDir(root);
    QDir().mkpath(runDir.path("\\db\\bei"));
    if (capMb)
        ini::write(runDir.path("\\db\\bei\\pei.ini"), encode(QStringLiteral("自动备份")), encode(QStringLiteral("上限")),
                   QByteArray::number(*capMb));

    QtDialogs dialogs;
    shell::MainWindow window{runDir, dialogs};
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::printf("the main window did not become active\n");
        return 1;
    }
    auto *backups = window.findChild<document::BackupPanel *>();
    QAction *backupSwitch = window.toolbarAction(QStringLiteral("激活"));
    if (!backups || !backupSwitch) {
        std::printf("the main window lacks the backup panel or its switch\n");
        return 1;
    }
    backupSwitch->setChecked(true);
    const qint64 cap = backups->backups().limits().folderCap;
    const QString folder = backups->backups().folderPath(backups->backups().folder());

    const QString chapter = root + QStringLiteral("/chapter.txt");
    writeFileAtomically(chapter, bench::chapterOfLines(kb * 1024));
    window.document()->load(chapter);
    QCoreApplication::processEvents();
    backups->flush();
    QTextEdit *editor = window.editor();
    editor->setFocus();
    QTextCursor middle(editor->document());
    middle.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(middle);
    QCoreApplication::processEvents();

    std::printf("typing for %lld s at about %d keys a second into a chapter of %lld KB; backup cap %.0f MB; folder %s\n",
                qlonglong(seconds), 1000 / kGapMs, qlonglong(kb), mb(cap), qPrintable(folder));
    std::printf("load average at the start: %s\n", bench::loadAverage().constData());
    std::printf("%8s %8s %8s %8s %10s %10s %10s\n", "s", "keys", "copies", "deleted", "written MB", "folder MB", "cap MB");
    std::fflush(stdout);

    QWindow *handle = window.windowHandle();
    std::vector<double> times;
    times.reserve(size_t(seconds * 13));
    qint64 peak = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 nextSurvey = 0;
    qint64 nextLine = 60 * 1000;
    for (int i = 0; clock.elapsed() < seconds * 1000; ++i) {
        const bool enter = i % 41 == 40;
        const QString character = enter ? QStringLiteral("\r") : QString(QChar(char16_t(u'一' + i % 64)));
        const Qt::Key key = enter ? Qt::Key_Return : Qt::Key_unknown;
        QElapsedTimer timer;
        timer.start();
        bench::pressThroughPlatform(handle, key, character);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (clock.elapsed() >= nextSurvey) {
            peak = std::max(peak, survey(folder).bytes);
            nextSurvey = clock.elapsed() + 5000;
        }
        if (clock.elapsed() >= nextLine) {
            const document::TextWriter::BackupFigures f = backups->figures();
            std::printf("%8lld %8zu %8lld %8lld %10.1f %10.1f %10.0f\n", qlonglong(clock.elapsed() / 1000), times.size(),
                        qlonglong(f.written), qlonglong(f.removed), mb(f.bytesWritten), mb(survey(folder).bytes), mb(cap));
            std::fflush(stdout);
            nextLine += 60 * 1000;
        }
        bench::idle(qint64(i + 1) * kGapMs - clock.elapsed());
    }
    const qint64 typed = clock.elapsed();

    // The author stops: the newest copy should come to hold the last change
    // by itself, without anyone waiting for the writer.
    const Gbk expected = lineends::fromEditor(editor->document()->toRawText(), lineends::Style::CrLf);
    QElapsedTimer after;
    after.start();
    qint64 caughtUpMs = -1;
    while (after.elapsed() < 20 * 1000) {
        bench::idle(50);
        const Folder now = survey(folder);
        if (!now.newest.isEmpty() && QFileInfo(now.newest).size() == expected.size() && readFile(now.newest) == expected) {
            caughtUpMs = after.elapsed();
            break;
        }
    }
    const Folder end = survey(folder);
    peak = std::max(peak, end.bytes);
    const document::TextWriter::BackupFigures f = backups->figures();
    const bench::Percentiles p = bench::percentiles(times);

    std::printf("\nkeys typed %zu in %.0f s; keystroke p50 %.2f ms, p99 %.2f ms, worst %.2f ms\n", times.size(), double(typed) / 1000,
                p.p50, p.p99, p.worst);
    std::printf("copies asked for %lld, written %lld, deleted for the cap %lld; written %.1f MB (%.2f MB/s)\n",
                qlonglong(backups->backups().counter()), qlonglong(f.written), qlonglong(f.removed), mb(f.bytesWritten),
                mb(f.bytesWritten) / (double(typed) / 1000));
    const bool withinCap = end.bytes <= cap;
    std::printf("backup folder at the end %.1f MB in %d files, largest seen %.1f MB; cap %.1f MB: %s\n", mb(end.bytes), end.files,
                mb(peak), mb(cap), withinCap ? "within" : "OVER");
    if (caughtUpMs >= 0)
        std::printf("newest copy (%s) holds the last change: yes, %lld ms after the last key\n", qPrintable(QFileInfo(end.newest).fileName()),
                    qlonglong(caughtUpMs));
    else
        std::printf("newest copy (%s) holds the last change: NO\n", qPrintable(QFileInfo(end.newest).fileName()));
    std::printf("load average at the end: %s\n", bench::loadAverage().constData());
    std::printf("%s\n", withinCap && caughtUpMs >= 0 ? "ok" : "MISSED");

    window.document()->settleAutoSaves();
    editor->document()->setModified(false);
    return withinCap && caughtUpMs >= 0 ? 0 : 1;
}
