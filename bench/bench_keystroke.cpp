// The whole keystroke as the author has it, beside a bare QTextEdit program
// typed into the same way in the same run.
//
// Ours: the main window with every side panel open (字段, 目录, 监控 in "监"
// mode with a library file for each typed character, 续写), the collection
// page showing a 22 MB category (tools/make-bench-corpus.sh), the
// character count on and backups on. The reference: a program that is one
// QTextEdit holding the same text, run as a child process.
//
// Both are typed into at about 12 keys a second, the keys going in through
// the platform (QTest's window events: the platform's key path, focus, the
// widget, then every event that follows, painting into the window's backing
// store and the collection page's list fill included). Latency: from the
// key press to the end of the events it leaves behind. CPU: the process's
// time over all its threads (the backup writer among them), from the first
// key to a second and a half after the last, per key. At chapters of
// 200 KB, 5 MB and 20 MB, ASCII letters and Chinese characters typed in the
// middle of the chapter. Targets: p99 at most 8 ms, CPU per key at most
// twice the bare program's.
//
//   bench_keystroke [RUN_DIR [KB...]]  RUN_DIR holds db/caiji/bench (made when
//                                      missing); chapter sizes other than the three
//   bench_keystroke --bare SIZE   (the reference, started by the benchmark)
#include "keystrokes.h"
#include "platformkey.h"

#include "assist/scrambler.h"
#include "assist/ui/corpuspanel.h"
#include "common/files.h"
#include "common/gbk.h"
#include "common/ui/qtdialogs.h"
#include "document/ui/backuppanel.h"
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace wensi;

namespace {

constexpr int kKeys = 120;
constexpr int kGapMs = 83; // about 12 keys a second
const QString kChinese = QStringLiteral("明月春风人的山水天空");
const QString kAscii = QStringLiteral("thequickbrownfox");

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures
{
    double p50 = 0;
    double p99 = 0;
    double cpuMs = 0; // per key
};

// Types kKeys keys from text into the focused widget of window; settle runs
// whatever a keystroke leaves behind (the list fill).
Figures typeInto(QWidget *window, const QString &text, const std::function<void()> &settle)
{
    QWindow *handle = window->windowHandle();
    std::vector<double> times;
    QElapsedTimer pace;
    pace.start();
    const double cpuBefore = cpuSeconds();
    for (int i = 0; i < kKeys; ++i) {
        const QString character = text.mid(i % text.size(), 1);
        const Qt::Key key = character.front().unicode() < 0x80 ? Qt::Key(character.toUpper().front().unicode()) : Qt::Key_unknown;
        QElapsedTimer timer;
        timer.start();
        bench::pressThroughPlatform(handle, key, character);
        settle();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The rest of the gap: the event loop idles as it does between keys.
        bench::idle(qint64(i + 1) * kGapMs - pace.elapsed());
    }
    bench::idle(1500);
    const bench::Percentiles p = bench::percentiles(times);
    return {p.p50, p.p99, (cpuSeconds() - cpuBefore) * 1000.0 / kKeys};
}

void placeCaretInTheMiddle(QTextEdit *editor)
{
    QTextCursor middle(editor->document());
    middle.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(middle);
    editor->ensureCursorVisible();
}

int bare(qsizetype size)
{
    QTextEdit editor;
    editor.resize(1200, 800);
    editor.setPlainText(decode(bench::chapterOfLines(size)));
    editor.show();
    editor.activateWindow();
    if (!QTest::qWaitForWindowActive(&editor))
        return 1;
    editor.setFocus();
    QCoreApplication::processEvents();
    placeCaretInTheMiddle(&editor);
    for (const QString &text : {kAscii, kChinese}) {
        const Figures f = typeInto(&editor, text, [] {});
        std::printf("%.3f %.3f %.3f\n", f.p50, f.p99, f.cpuMs);
    }
    std::fflush(stdout);
    return 0;
}

bool ensureCorpus(const QString &runDir)
{
    const QString folder = runDir + QStringLiteral("/db/caiji/bench");
    if (QFileInfo::exists(folder + QStringLiteral("/01.txt")))
        return true;
    return QProcess::execute(QStringLiteral("bash"), {QStringLiteral(WENSI_SOURCE_DIR "/tools/make-bench-corpus.sh"), folder}) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Under Xvfb the caller sets QT_QPA_PLATFORM=xcb; otherwise offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--bare") == 0)
        return bare(QByteArray(argv[2]).toLongLong());

    const QString runDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(WENSI_BINARY_DIR "/bench-corpus");
    if (!ensureCorpus(runDir)) {
        std::printf("bench_keystroke: no collection (fortunes-zh could not be fetched); skipped\n");
        return 0;
    }
    QDir().mkpath(runDir + QStringLiteral("/db/bei"));
    QDir().mkpath(runDir + QStringLiteral("/db/jian"));
    const Gbk libraryKey = assist::defaultScrambleKey(assist::ScrambleKey::Library);
    for (const QChar c : kChinese + kAscii) {
        writeFileAtomically(runDir + QStringLiteral("/db/jian/") + c + QStringLiteral(".t"),
                            assist::encipher(encode(QString(c) + QStringLiteral("一\r\n") + c + QStringLiteral("二")), libraryKey));
    }

    QtDialogs dialogs;
    shell::MainWindow window{RunDir(runDir), dialogs};
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::printf("the main window did not become active\n");
        return 1;
    }
    for (const QString &panel : {QStringLiteral("字段"), QStringLiteral("目录"), QStringLiteral("监控"), QStringLiteral("续写")}) {
        if (QAction *button = window.toolbarAction(panel); button && !button->isChecked())
            button->trigger();
    }
    window.toolbarAction(QStringLiteral("激活"))->setChecked(true);
    window.showAuxiliary(4);
    QCoreApplication::processEvents();
    auto *corpus = window.findChild<assist::CorpusPanel *>();
    auto *categories = window.findChild<QListWidget *>(QStringLiteral("采集目录列表框"));
    auto *countField = window.findChild<QLabel *>(QStringLiteral("字数字段"));
    auto *backups = window.findChild<document::BackupPanel *>();
    const auto found = categories ? categories->findItems(QStringLiteral("bench"), Qt::MatchExactly) : QList<QListWidgetItem *>();
    if (!corpus || found.isEmpty() || !countField || !backups) {
        std::printf("the main window lacks the collection page, its category, the count field or the backups\n");
        return 1;
    }
    corpus->loadCategory(categories->row(found.first()));
    if (countField->text() == QStringLiteral("关闭")) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), countField->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(countField, &press);
    }
    QTextEdit *editor = window.editor();
    const auto settle = [corpus] {
        while (corpus->isFilling())
            QCoreApplication::processEvents();
    };

    std::printf("the whole keystroke, %d keys at %d ms apart per row; ours: every side panel open, the collection "
                "page on 22 MB, count and backups on\n",
                kKeys, kGapMs);
    // Latencies carry whatever else the machine does: the load goes beside them.
    std::printf("load average at the start: %s\n", bench::loadAverage().constData());
    std::printf("%-22s %9s %9s %11s   %9s %9s %11s   %8s %s\n", "chapter, keys", "p50 ms", "p99 ms", "CPU ms/key", "bare p50",
                "bare p99", "bare CPU", "CPU x", "target p99 <= 8 ms, CPU <= 2x");
    bool ok = true;
    QList<qsizetype> sizes = {qsizetype(200) * 1024, qsizetype(5) * 1024 * 1024, qsizetype(20) * 1024 * 1024};
    if (argc > 2) {
        sizes.clear();
        for (int i = 2; i < argc; ++i)
            sizes.append(QByteArray(argv[i]).toLongLong() * 1024);
    }
    for (const qsizetype size : sizes) {
        QProcess reference;
        reference.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare"), QString::number(size)});
        reference.waitForFinished(-1);
        const QList<QByteArray> lines = reference.readAllStandardOutput().trimmed().split('\n');

        const QString path = runDir + QStringLiteral("/chapter.txt");
        writeFileAtomically(path, bench::chapterOfLines(size));
        // Nothing to ask: the text typed before is not kept.
        editor->document()->setModified(false);
        window.document()->load(path);
        QCoreApplication::processEvents();
        backups->flush();
        editor->setFocus();
        placeCaretInTheMiddle(editor);
        int row = 0;
        for (const QString &text : {kAscii, kChinese}) {
            const int before = editor->document()->characterCount();
            const Figures ours = typeInto(&window, text, settle);
            if (editor->document()->characterCount() - before != kKeys) {
                std::printf("the keys did not reach the editor\n");
                return 1;
            }
            const QList<QByteArray> theirs = row < lines.size() ? lines.at(row).split(' ') : QList<QByteArray>();
            const Figures bareFigures = theirs.size() == 3 ? Figures{theirs[0].toDouble(), theirs[1].toDouble(), theirs[2].toDouble()} : Figures{};
            const double cpuRatio = bareFigures.cpuMs > 0 ? ours.cpuMs / bareFigures.cpuMs : 0;
            const bool met = ours.p99 <= 8.0 && cpuRatio <= 2.0 && cpuRatio > 0;
            ok &= met;
            const QString name = QStringLiteral("%1 KB, %2").arg(size / 1024).arg(row == 0 ? QStringLiteral("ASCII") : QStringLiteral("中文"));
            std::printf("%-22s %9.2f %9.2f %11.2f   %9.2f %9.2f %11.2f   %8.2f %s\n", qPrintable(name), ours.p50, ours.p99,
                        ours.cpuMs, bareFigures.p50, bareFigures.p99, bareFigures.cpuMs, cpuRatio, met ? "ok" : "MISSED");
            std::fflush(stdout);
            ++row;
        }
        backups->flush();
    }
    std::printf("load average at the end: %s\n", bench::loadAverage().constData());
    window.document()->settleAutoSaves();
    editor->document()->setModified(false);
    return ok ? 0 : 1;
}
