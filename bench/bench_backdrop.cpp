// A moving picture of one pixel tiled over the backdrop: the tiling
// stops at its bound (pictures::kMaxTiles copies). Measures the frames per
// second the main window can show with it (one frame: the copies painted,
// the backdrop drawn again, the window repainted) against 30, and the time
// of a keystroke in the editor with the moving backdrop beside the same
// keystroke over a still backdrop.

#include "benchutil.h"

#include "../tools/artgen/gifwriter.h"

#include "common/files.h"
#include "common/rundir.h"
#include "common/ui/qtdialogs.h"
#include "shell/backgroundpictures.h"
#include "shell/ui/backgroundwindow.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/pictureareas.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace wensi;

namespace {

// Keystrokes typed into the editor, each handled and painted before the
// next, in milliseconds per keystroke.
double typing(shell::MainWindow &window)
{
    QTextEdit *editor = window.editor();
    // Each run starts from an empty chapter, so that both runs lay out the
    // same text.
    return bench::bestOf(3, [&] {
        editor->clear();
        for (int i = 0; i < 100; ++i) {
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("字"), Qt::NoModifier);
            QCoreApplication::processEvents();
            editor->viewport()->repaint();
        }
    }) / 100;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    QDir().mkpath(temp.path() + QStringLiteral("/img/ditu/dongtai"));
    QDir().mkpath(temp.path() + QStringLiteral("/db"));
    QList<QImage> frames;
    for (int f = 0; f < 4; ++f) {
        QImage frame(1, 1, QImage::Format_RGB32);
        frame.fill(QColor::fromHsv(f * 90, 200, 220));
        frames.append(frame);
    }
    writeFileAtomically(temp.path() + QStringLiteral("/img/ditu/dongtai/1.gif"), writeGif(frames, 4));

    QtDialogs dialogs;
    shell::MainWindow window{RunDir(temp.path()), dialogs};
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    const double still = typing(window);

    window.toolbarAction(QStringLiteral("底纹"))->trigger();
    auto *config = window.findChild<shell::BackgroundWindow *>(QStringLiteral("背景配置窗口"));
    config->findChild<QRadioButton *>(QStringLiteral("单选框背景"))->setChecked(true);
    config->findChild<QLineEdit *>(QStringLiteral("底纹框"))->setText(QStringLiteral("1"));
    config->findChild<QPushButton *>(QStringLiteral("按钮8"))->click();
    shell::MovingTiles *tiles = config->moving(0);
    if (!tiles || !tiles->isValid()) {
        std::printf("the moving picture did not start!\n");
        return 1;
    }
    std::printf("copies tiled: %lld (bound %d)\n", qlonglong(tiles->positions().size()), shell::pictures::kMaxTiles);

    // One frame of the moving backdrop as the window shows it.
    QMovie *movie = tiles->movie();
    movie->setPaused(true);
    int next = 0;
    const double frame = bench::bestOf(20, [&] {
        next = (next + 1) % movie->frameCount();
        movie->jumpToFrame(next);
        window.repaint();
    });
    movie->setPaused(false);
    const double moving = typing(window);

    bool ok = bench::report("one frame of the tiled moving backdrop", frame, "budget (30 frames/s)", 1000.0 / 30, 1.0);
    ok = bench::report("keystroke over the moving backdrop", moving, "keystroke over a still backdrop", still, 1.5)
         && ok;
    return ok ? 0 : 1;
}
