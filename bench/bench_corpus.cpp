// The collection corpus on a category of 22 MB made from Debian's Chinese
// fortune texts (tools/make-bench-corpus.sh; not committed):
//  - `wensibao-cli corpus grep` (loading the category and listing every
//    matching line) beside grep -F over the category's files, process
//    beside process, both writing to a pipe, best and median of 7. Target:
//    no slower than grep. The lookup over the loaded buffer alone (as the
//    collection page lists from it) is shown beside it.
//  - the memory of the main window with the category loaded, above the
//    same window idle. Target: at most 3 times the buffer.
//  - a keystroke into the editor with the collection page showing: the part
//    in the keystroke's own event (the first screenful of lines) and until
//    the whole list is in the box, beside the same keystroke with the page
//    hidden. Target: the keystroke's own event under one frame (16 ms) at
//    the 99th percentile.
//  - the whole keystroke as an author has it: the same with the monitor
//    panel shown in "监" mode (a library file for each typed character) and
//    backups on, beside every panel hidden (backups on as well). Same target.
//
//   bench_corpus [RUN_DIR]   RUN_DIR holds db/caiji/bench; made when missing.
#include "benchutil.h"
#include "keystrokes.h"

#include "assist/corpus.h"
#include "assist/scrambler.h"
#include "assist/ui/corpuspanel.h"
#include "common/files.h"
#include "common/gbk.h"
#include "common/ui/qtdialogs.h"
#include "document/ui/backuppanel.h"
#include "shell/ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace wensi;

namespace {

const Gbk kCategory = QByteArrayLiteral("bench");

// Resident memory of this process in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// One typed character: the time of its own event, and of the whole fill.
std::pair<double, double> keystroke(QTextEdit *editor, assist::CorpusPanel *panel, const QString &character)
{
    QElapsedTimer timer;
    timer.start();
    bench::typeKey(editor, Qt::Key_unknown, character);
    const double own = double(timer.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();
    while (panel->isFilling())
        QCoreApplication::processEvents();
    return {own, double(timer.nsecsElapsed()) / 1e6};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString runDir = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral(WENSI_BINARY_DIR "/bench-corpus");
    const QString folder = runDir + QStringLiteral("/db/caiji/bench");
    if (!QFileInfo::exists(folder + QStringLiteral("/01.txt"))) {
        const int made = QProcess::execute(QStringLiteral("bash"),
                                           {QStringLiteral(WENSI_SOURCE_DIR "/tools/make-bench-corpus.sh"), folder});
        if (made != 0) {
            std::printf("bench_corpus: no corpus (fortunes-zh could not be fetched); skipped\n");
            return 0;
        }
    }
    QStringList files;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        files.append(u'\'' + folder + u'/' + name + u'\'');
    bool ok = true;

    // The lookup over the loaded buffer beside grep over the files.
    {
        assist::Corpus corpus{RunDir(runDir)};
        corpus.loadCategory(kCategory);
        const Gbk &buffer = corpus.buffer();
        std::printf("category: %lld files, buffer %lld bytes\n", qlonglong(files.size()), qlonglong(buffer.size()));
        QTemporaryDir keys;
        for (const QString &key : {QStringLiteral("的"), QStringLiteral("人"), QStringLiteral("明月"),
                                   QStringLiteral("春风十里")}) {
            const Gbk gbkKey = encode(key);
            const QString keyFile = keys.path() + QStringLiteral("/key");
            writeFileAtomically(keyFile, gbkKey + '\n');
            qsizetype lines = 0;
            const double inMemory = bench::bestOf(5, [&] {
                QList<QByteArrayView> listed;
                lines = assist::LineScan(buffer, gbkKey).next(listed, std::numeric_limits<qsizetype>::max());
            });
            // Process beside process, both writing every line to a pipe.
            const bench::Runs ours = bench::timeCommand(
                7, QStringLiteral("'%1' corpus grep --run-dir '%2' bench '%3'").arg(QStringLiteral(WENSI_CLI), runDir, key));
            const bench::Runs theirs =
                bench::timeCommand(7, QStringLiteral("LC_ALL=C grep -F -f '%1' %2").arg(keyFile, files.join(u' ')));
            std::printf("key %s: %lld lines; the lookup over the loaded buffer alone %.2f ms; medians: ours %.2f ms, grep %.2f ms\n",
                        key.toUtf8().constData(), qlonglong(lines), inMemory, ours.median, theirs.median);
            ok &= bench::report(qPrintable(QStringLiteral("corpus grep (load + lookup), key ") + key), ours.best,
                                "grep -F over the files", theirs.best, 1.0);
        }
    }

    // The characters typed below, each with a monitor library file.
    const QString typed = QStringLiteral("明月春风人的山水天空");
    QDir().mkpath(runDir + QStringLiteral("/db/bei"));
    QDir().mkpath(runDir + QStringLiteral("/db/jian"));
    const Gbk libraryKey = assist::defaultScrambleKey(assist::ScrambleKey::Library);
    for (const QChar c : typed) {
        writeFileAtomically(runDir + QStringLiteral("/db/jian/") + c + QStringLiteral(".t"),
                            assist::encipher(encode(QString(c) + QStringLiteral("一\r\n") + c + QStringLiteral("二")), libraryKey));
    }

    // The program: memory with the category loaded, and keystrokes.
    QtDialogs dialogs;
    shell::MainWindow window{RunDir(runDir), dialogs};
    window.show();
    window.showAuxiliary(4);
    QCoreApplication::processEvents();
    auto *panel = window.findChild<assist::CorpusPanel *>();
    auto *categories = window.findChild<QListWidget *>(QStringLiteral("采集目录列表框"));
    if (!panel || !categories) {
        std::printf("the main window lacks the collection page\n");
        return 1;
    }
    const qint64 idle = residentBytes();
    const auto found = categories->findItems(QStringLiteral("bench"), Qt::MatchExactly);
    if (found.isEmpty()) {
        std::printf("the category bench is not listed\n");
        return 1;
    }
    QElapsedTimer loading;
    loading.start();
    panel->loadCategory(categories->row(found.first()));
    const double loadMs = double(loading.nsecsElapsed()) / 1e6;
    const qint64 loaded = residentBytes();
    const double buffer = double(panel->corpus().buffer().size());
    const double ratio = double(loaded - idle) / buffer;
    std::printf("%-44s %9.2f ms\n", "choosing the category (reading 22 MB)", loadMs);
    std::printf("%-44s %9.1f MB   idle program %9.1f MB          ratio %5.2f of the buffer (target <= 3.00) %s\n",
                "memory with the category loaded", double(loaded - idle) / 1e6, double(idle) / 1e6, ratio,
                ratio <= 3.0 ? "ok" : "MISSED");
    ok &= ratio <= 3.0;

    QTextEdit *editor = window.editor();
    // A chapter of 200 KB: lines of 40 characters.
    QString chapter;
    for (int line = 0; line < 2560; ++line)
        chapter += QString(40, QChar(char16_t(u'一' + line % 64))) + u'\n';
    editor->setPlainText(chapter);
    editor->moveCursor(QTextCursor::End);
    std::vector<double> own, whole, hidden;
    for (int round = 0; round < 10; ++round) {
        for (const QChar c : typed) {
            window.showAuxiliary(4);
            const auto [first, all] = keystroke(editor, panel, QString(c));
            own.push_back(first);
            whole.push_back(all);
            window.hideAuxiliary();
            hidden.push_back(keystroke(editor, panel, QString(c)).first);
        }
    }

    // With the monitor in 监 mode and backups on as well.
    QAction *monitorButton = window.toolbarAction(QStringLiteral("监控"));
    QWidget *monitorPanel = window.frame(QStringLiteral("监控外形框"));
    auto *backups = window.findChild<document::BackupPanel *>();
    auto *monitorBox = window.findChild<QPlainTextEdit *>(QStringLiteral("监控框"));
    if (!monitorButton || !monitorPanel || !backups || !monitorBox) {
        std::printf("the main window lacks the monitor panel or the backups\n");
        return 1;
    }
    window.toolbarAction(QStringLiteral("激活"))->setChecked(true);
    std::vector<double> everything, nothing;
    bool boxFilled = false;
    for (int round = 0; round < 20; ++round) {
        for (const QChar c : typed) {
            monitorButton->setChecked(true);
            monitorPanel->setVisible(true);
            window.showAuxiliary(4);
            everything.push_back(keystroke(editor, panel, QString(c)).first);
            boxFilled = boxFilled || !monitorBox->toPlainText().isEmpty();
            monitorButton->setChecked(false);
            monitorPanel->setVisible(false);
            window.hideAuxiliary();
            nothing.push_back(keystroke(editor, panel, QString(c)).first);
        }
        backups->flush();
    }
    monitorButton->setChecked(false);
    monitorPanel->setVisible(false);
    window.showAuxiliary(4);
    keystroke(editor, panel, QStringLiteral("的"));
    const qint64 listedAll = residentBytes();
    const bench::Percentiles o = bench::percentiles(own), w = bench::percentiles(whole), h = bench::percentiles(hidden);
    std::printf("%-44s p50 %7.2f ms  p99 %7.2f ms   page hidden p50 %7.2f ms  p99 %7.2f ms   %s\n",
                "keystroke, its own event (first lines)", o.p50, o.p99, h.p50, h.p99,
                o.p99 < 16 ? "ok (target p99 < 16 ms)" : "MISSED (target p99 < 16 ms)");
    std::printf("%-44s p50 %7.2f ms  p99 %7.2f ms   (events run between batches)\n",
                "keystroke until the whole list is in the box", w.p50, w.p99);
    std::printf("%-44s %9.1f MB above idle\n", "memory with every line of 的 listed", double(listedAll - idle) / 1e6);
    const bench::Percentiles e = bench::percentiles(everything), n = bench::percentiles(nothing);
    std::printf("%-44s p50 %7.2f ms  p99 %7.2f ms   all hidden  p50 %7.2f ms  p99 %7.2f ms   %s (the monitor box filled: %s)\n",
                "keystroke, monitor + page + backups", e.p50, e.p99, n.p50, n.p99,
                e.p99 < 16 ? "ok (target p99 < 16 ms)" : "MISSED (target p99 < 16 ms)", boxFilled ? "yes" : "no");
    ok &= o.p99 < 16 && e.p99 < 16 && boxFilled;
    return ok ? 0 : 1;
}
