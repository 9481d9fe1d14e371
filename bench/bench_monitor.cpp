// The whole keystroke into 超级编辑框 with the typing monitor at work: the
// monitor panel shown in "监" mode (one library file read per keystroke, most
// of them found) and backups on, on a 200 KB chapter, beside the same
// keystroke with every panel hidden (the reference), from the same run. A
// third setting adds the character count of the whole text. Each keystroke
// is a Qt key event timed to the end of the events it leaves behind.
//
// The settings take turns in rounds of a few keystrokes, so that a busy
// machine weighs on each alike. Target: p99 under 16 ms (one frame) with
// the monitor shown.
#include "benchutil.h"
#include "keystrokes.h"

#include "assist/scrambler.h"
#include "common/files.h"
#include "common/gbk.h"
#include "common/random.h"
#include "common/ui/qtdialogs.h"
#include "document/ui/backuppanel.h"
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

using namespace wensi;

namespace {

// The characters typed, in turn; the library holds a file for most.
const QString kTyped = QStringLiteral("天下无双他说道一心一意风雨交加");

double keystroke(QTextEdit *editor, int i)
{
    const QString character = kTyped.mid(i % kTyped.size(), 1);
    QElapsedTimer timer;
    timer.start();
    bench::typeKey(editor, Qt::Key_unknown, character);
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
    QDir().mkpath(dir.path() + QStringLiteral("/db/jian"));
    const Gbk key = assist::defaultScrambleKey(assist::ScrambleKey::Library);
    for (int i = 0; i < kTyped.size() - 3; ++i) {
        const QString c = kTyped.mid(i, 1);
        writeFileAtomically(dir.path() + QStringLiteral("/db/jian/") + c + QStringLiteral(".t"),
                            assist::encipher(encode(c + QStringLiteral("一\r\n") + c + QStringLiteral("二\r\n") + c + QStringLiteral("三")), key));
    }
    QtDialogs dialogs;
    shell::MainWindow window{RunDir(dir.path()), dialogs};
    window.show();
    QTextEdit *editor = window.editor();
    auto *backups = window.findChild<document::BackupPanel *>();
    QAction *monitorButton = window.toolbarAction(QStringLiteral("监控"));
    QWidget *monitorPanel = window.frame(QStringLiteral("监控外形框"));
    auto *monitorBox = window.findChild<QPlainTextEdit *>(QStringLiteral("监控框"));
    auto *countField = window.findChild<QLabel *>(QStringLiteral("字数字段"));
    if (!backups || !monitorButton || !monitorPanel || !monitorBox || !countField) {
        std::printf("the main window lacks the monitor panel, its box or the backups\n");
        return 1;
    }
    window.toolbarAction(QStringLiteral("激活"))->setChecked(true);

    const qsizetype size = qsizetype(200) * 1024;
    const QString path = dir.path() + QStringLiteral("/chapter.txt");
    writeFileAtomically(path, bench::chapterOfLines(size));
    window.document()->load(path);
    QCoreApplication::processEvents();
    backups->flush();
    QTextCursor middle(editor->document());
    middle.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(middle);

    const auto countingOn = [&](bool on) {
        const bool isOn = countField->text() != QStringLiteral("关闭");
        if (isOn != on) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), countField->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(countField, &press);
        }
    };

    enum Setting { Hidden, Monitor, MonitorAndCount };
    const std::array<const char *, 3> names = {"every panel hidden (reference)", "monitor shown, 监 mode",
                                               "monitor shown, character count on"};
    std::array<std::vector<double>, 3> times;
    const int rounds = 40;
    const int perRound = 10;
    int typed = 0;
    bool boxFilled = false;
    for (int round = 0; round < rounds; ++round) {
        for (const Setting setting : {Hidden, Monitor, MonitorAndCount}) {
            monitorButton->setChecked(setting != Hidden);
            monitorPanel->setVisible(setting != Hidden);
            countingOn(setting == MonitorAndCount);
            for (int i = 0; i < perRound; ++i) {
                times[setting].push_back(keystroke(editor, typed++));
                boxFilled = boxFilled || (setting != Hidden && !monitorBox->toPlainText().isEmpty());
            }
            backups->flush();
        }
    }

    std::printf("chapter of %lld bytes, %d keystrokes per setting, typed in the middle, backups on:\n", qlonglong(size),
                rounds * perRound);
    std::printf("  %-36s %10s %10s %10s\n", "per keystroke", "p50 ms", "p99 ms", "worst ms");
    std::array<bench::Percentiles, 3> f;
    for (int s = 0; s < 3; ++s) {
        f[s] = bench::percentiles(times[s]);
        std::printf("  %-36s %10.2f %10.2f %10.2f\n", names[s], f[s].p50, f[s].p99, f[s].worst);
    }
    std::printf("  monitor / reference: p50 %.2fx, p99 %.2fx\n", f[Monitor].p50 / f[Hidden].p50, f[Monitor].p99 / f[Hidden].p99);
    std::printf("  added by the monitor: p50 %+.2f ms, p99 %+.2f ms; by the count as well: p50 %+.2f ms\n",
                f[Monitor].p50 - f[Hidden].p50, f[Monitor].p99 - f[Hidden].p99, f[MonitorAndCount].p50 - f[Hidden].p50);
    const bool met = f[Monitor].p99 < 16.0 && boxFilled;
    std::printf("  target: p99 under 16 ms with the monitor shown (the box filled: %s): %s%s\n", boxFilled ? "yes" : "no",
                met ? "ok" : "MISSED", f[Hidden].p99 >= 16.0 ? " (the reference misses it too: the editor's own keystroke)" : "");
    window.document()->settleAutoSaves();
    editor->document()->setModified(false);
    return met ? 0 : 1;
}
