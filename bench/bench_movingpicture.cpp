// The memory a moving picture takes while it plays on the backdrop: a GIF
// of 500 frames at 800 x 800 beside the same picture of its first frame
// only, each played in a process of its own and measured as the growth of
// its peak resident size; and the time one frame takes to decode and paint
// beside the 33 ms a frame may take at 30 frames a second.

#include "benchutil.h"

#include "longgif.h"

#include "shell/ui/pictureareas.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QTemporaryDir>

using namespace wensi;

namespace {

qint64 statusBytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Plays a picture of the given number of frames once through; prints the
// growth of the peak resident size in bytes and the milliseconds per frame.
int play(int frames)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("1.gif"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(test::longGif(800, frames));
    out.close();
    QLabel object;
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 1;
    clear.close();
    const qint64 before = statusBytes("VmRSS");
    QElapsedTimer t;
    t.start();
    shell::MovingTiles tiles(nullptr, &object, file, QSize(1920, 1080));
    QMovie *movie = tiles.movie();
    movie->setPaused(true);
    for (int f = 1; f < frames; ++f)
        movie->jumpToNextFrame();
    const double perFrame = double(t.nsecsElapsed()) / 1e6 / frames;
    std::printf("%lld %f\n", statusBytes("VmHWM") - before, perFrame);
    return 0;
}

// Runs this program on one picture and reads back its figures.
bool measure(int frames, double *megabytes, double *perFrame)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--play"), QString::number(frames)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2)
        return false;
    *megabytes = parts[0].toDouble() / (1024 * 1024);
    *perFrame = parts[1].toDouble();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--play")
        return play(QByteArray(argv[2]).toInt());
    double first = 0;
    double firstFrame = 0;
    double all = 0;
    double perFrame = 0;
    if (!measure(1, &first, &firstFrame) || !measure(500, &all, &perFrame)) {
        std::printf("the moving picture did not play!\n");
        return 1;
    }
    const bool memoryOk = all < 150;
    std::printf("%-44s %9.1f MB   %-28s %9.1f MB   ratio %5.2f (bound 150 MB) %s\n", "500 frames of 800x800 played",
                all, "its first frame alone", first, first > 0 ? all / first : 0, memoryOk ? "ok" : "MISSED");
    const bool ok = bench::report("one frame decoded and tiled", perFrame, "budget (30 frames/s)", 1000.0 / 30, 1.0);
    return ok && memoryOk ? 0 : 1;
}
