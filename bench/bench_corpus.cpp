// The collection corpus on a category of 22 MB made from Debian's Chinese
// fortune texts (tools/make-bench-corpus.sh; not committed) and on one of
// 352 MB made of sixteen copies of it:
//  - loading a category (Corpus::loadCategory) beside cat over the same
//    files into a pipe; the time per megabyte at both sizes shows whether
//    loading stays linear.
//  - `wensibao-cli corpus grep` (process start, loading and lookup) beside
//    LC_ALL=C grep -F over the category's files, process beside process
//    (the two alternate), both writing to a pipe, best and median. Target:
//    no slower than grep, at both sizes.
//  - the index of the loaded category: its build time beside the load, its
//    memory beside the buffer (target <= 2), and every line of each key
//    listed through the index beside the scan over the buffer.
//  - the first screenful of 的 on the collection page of the main window:
//    the lookup and the list view's paint, through the index and through
//    the scan. Target: 2 ms.
//  - the memory of the main window with the category loaded and indexed,
//    above the same window idle. Target: at most 3 times the buffer.
//  - a keystroke into the editor with the collection page showing: the part
//    in the keystroke's own event (the first screenful of lines) and until
//    the list reaches a few screens, beside the same keystroke with the page
//    hidden. Target: the keystroke's own event under one frame (16 ms) at
//    the 99th percentile.
//  - the whole keystroke as an author has it: the same with the monitor
//    panel shown in "监" mode (a library file for each typed character) and
//    backups on, beside every panel hidden (backups on as well). Same target.
//
//   bench_corpus [RUN_DIR]   RUN_DIR holds db/caiji/bench and bench352;
//                            made when missing.
#include "benchutil.h"
#include "keystrokes.h"

#include "assist/corpus.h"
#include "assist/corpusindex.h"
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
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

using namespace wensi;

namespace {

const Gbk kCategory = QByteArrayLiteral("bench");
const Gbk kLargeCategory = QByteArrayLiteral("bench352");
constexpr int kCopies = 16;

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

// One typed character: the time of its own event, and of the fill.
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

bench::Runs summary(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

// Two commands run in turn, n times each, so that both meet the same load.
std::pair<bench::Runs, bench::Runs> alternate(int n, const QString &ours, const QString &theirs)
{
    std::vector<double> a, b;
    for (int i = 0; i < n; ++i) {
        a.push_back(bench::timeCommand(1, ours).best);
        b.push_back(bench::timeCommand(1, theirs).best);
    }
    return {summary(a), summary(b)};
}

QStringList quotedFiles(const QString &folder)
{
    QStringList files;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        files.append(u'\'' + folder + u'/' + name + u'\'');
    return files;
}

// The large category: every file of the small one, kCopies times.
bool makeLargeCategory(const QString &small, const QString &large)
{
    if (QFileInfo::exists(large + QStringLiteral("/done")))
        return true;
    QDir(large).removeRecursively();
    QDir().mkpath(large);
    const QStringList names = QDir(small).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (int copy = 0; copy < kCopies; ++copy) {
        for (const QString &name : names) {
            const QString target = large + QStringLiteral("/%1-%2").arg(copy, 2, 10, QChar(u'0')).arg(name);
            if (!QFile::copy(small + u'/' + name, target))
                return false;
        }
    }
    QFile done(large + QStringLiteral("/done"));
    return done.open(QIODevice::WriteOnly);
}

const QStringList kKeys = {QStringLiteral("的"), QStringLiteral("人"), QStringLiteral("明月"), QStringLiteral("春风十里")};

// Loading, corpus grep beside grep -F, and the index, on one category.
bool measureCategory(const QString &runDir, const Gbk &category, int runs)
{
    bool ok = true;
    const QString folder = runDir + QStringLiteral("/db/caiji/") + decode(category);
    const QStringList files = quotedFiles(folder);
    std::printf("\n== category %s: %lld files ==\n", category.constData(), qlonglong(files.size()));

    assist::Corpus corpus{RunDir(runDir)};
    std::vector<double> loads;
    for (int i = 0; i < 3; ++i) {
        assist::Corpus fresh{RunDir(runDir)};
        QElapsedTimer t;
        t.start();
        fresh.loadCategory(category);
        loads.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    corpus.loadCategory(category);
    const Gbk buffer = corpus.buffer();
    const double megabytes = double(buffer.size()) / 1e6;
    const bench::Runs load = summary(loads);
    const bench::Runs cat = bench::timeCommand(3, QStringLiteral("cat %1").arg(files.join(u' ')));
    std::printf("%-44s %9.2f ms (median %.2f)   cat into a pipe %9.2f ms (median %.2f)   %.2f ms per MB, buffer %.1f MB\n",
                "loading the category", load.best, load.median, cat.best, cat.median, load.best / megabytes, megabytes);

    QTemporaryDir keys;
    for (const QString &key : kKeys) {
        const QString keyFile = keys.path() + QStringLiteral("/key");
        writeFileAtomically(keyFile, encode(key) + '\n');
        const auto [ours, theirs] = alternate(
            runs, QStringLiteral("'%1' corpus grep --run-dir '%2' %3 '%4'").arg(QStringLiteral(WENSI_CLI), runDir, decode(category), key),
            QStringLiteral("LC_ALL=C grep -F -f '%1' %2").arg(keyFile, files.join(u' ')));
        const QString name = QStringLiteral("corpus grep %1 MB, key %2").arg(qRound(megabytes)).arg(key);
        ok &= bench::report(qPrintable(name), ours.best, "grep -F over the files", theirs.best, 1.0);
        std::printf("%-44s %9.2f ms   %-28s %9.2f ms   (medians)\n", "", ours.median, "", theirs.median);
    }

    // The index: build time beside the load, memory beside the buffer.
    std::shared_ptr<const assist::CorpusIndex> index;
    const bench::Runs build = bench::timeRuns(runs > 5 ? 3 : 1, [&] { index = assist::CorpusIndex::build(buffer); });
    const double memory = double(index->memoryBytes()) / double(buffer.size());
    std::printf("%-44s %9.2f ms (median %.2f)   loading %9.2f ms\n", "building the index (own thread)", build.best,
                build.median, load.best);
    std::printf("%-44s %9.1f MB   buffer %9.1f MB   ratio %5.2f (target <= 2.00) %s\n", "memory of the index",
                double(index->memoryBytes()) / 1e6, megabytes, memory, memory <= 2.0 ? "ok" : "MISSED");
    ok &= memory <= 2.0;
    for (const QString &key : kKeys) {
        const Gbk gbkKey = encode(key);
        qsizetype lines = 0;
        const bench::Runs scanned = bench::timeRuns(5, [&] {
            QList<QByteArrayView> listed;
            lines = assist::LineScan(buffer, gbkKey).next(listed, std::numeric_limits<qsizetype>::max());
        });
        const bench::Runs indexed = bench::timeRuns(5, [&] {
            QList<QByteArrayView> listed;
            assist::LineScan(buffer, gbkKey, index).next(listed, std::numeric_limits<qsizetype>::max());
        });
        std::printf("every line of %-12s %8lld lines   index %8.2f ms (median %.2f)   scan %8.2f ms (median %.2f)\n",
                    qPrintable(key), qlonglong(lines), indexed.best, indexed.median, scanned.best, scanned.median);
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString runDir = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral(WENSI_BINARY_DIR "/bench-corpus");
    const QString folder = runDir + QStringLiteral("/db/caiji/") + decode(kCategory);
    if (!QFileInfo::exists(folder + QStringLiteral("/01.txt"))) {
        const int made = QProcess::execute(QStringLiteral("bash"),
                                           {QStringLiteral(WENSI_SOURCE_DIR "/tools/make-bench-corpus.sh"), folder});
        if (made != 0) {
            std::printf("bench_corpus: no corpus (fortunes-zh could not be fetched); skipped\n");
            return 0;
        }
    }
    bool ok = true;
    const QString large = runDir + QStringLiteral("/db/caiji/") + decode(kLargeCategory);
    if (!makeLargeCategory(folder, large)) {
        std::printf("bench_corpus: the large category could not be made\n");
        return 1;
    }
    ok &= measureCategory(runDir, kCategory, 7);
    ok &= measureCategory(runDir, kLargeCategory, 5);
    std::printf("\n== the program, category %s ==\n", kCategory.constData());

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
    while (panel->isIndexing())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const qint64 loaded = residentBytes();
    const double buffer = double(panel->corpus().buffer().size());
    const double ratio = double(loaded - idle) / buffer;
    std::printf("%-44s %9.2f ms (the index is built after it, on its own thread)\n", "choosing the category (reading 22 MB)", loadMs);
    std::printf("%-44s %9.1f MB   idle program %9.1f MB          ratio %5.2f of the buffer (target <= 3.00) %s\n",
                "memory with the category loaded and indexed", double(loaded - idle) / 1e6, double(idle) / 1e6, ratio,
                ratio <= 3.0 ? "ok" : "MISSED");
    ok &= ratio <= 3.0;

    // The first screenful of 的: the lookup and the paint of the list.
    {
        auto *box = window.findChild<QListView *>(QStringLiteral("监控采集框"));
        const auto firstScreen = [&](bool indexed) {
            std::vector<double> times;
            for (int i = 0; i < 50; ++i) {
                QElapsedTimer t;
                t.start();
                panel->lookup(encode(QStringLiteral("的")), indexed ? assist::CorpusPanel::Through::IndexWhenReady
                                                                     : assist::CorpusPanel::Through::Scan);
                box->viewport()->repaint();
                times.push_back(double(t.nsecsElapsed()) / 1e6);
                QCoreApplication::processEvents();
            }
            return summary(times);
        };
        const bench::Runs viaIndex = firstScreen(true);
        const bench::Runs viaScan = firstScreen(false);
        std::printf("%-44s %9.3f ms (median %.3f)   through the scan %9.3f ms (median %.3f)   %s\n",
                    "first screenful of 的, index (target 2 ms)", viaIndex.best, viaIndex.median, viaScan.best,
                    viaScan.median, viaIndex.median <= 2.0 ? "ok" : "MISSED");
        ok &= viaIndex.median <= 2.0 && panel->hasIndex();
    }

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
