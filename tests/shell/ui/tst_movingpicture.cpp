// The memory a moving picture takes while it plays: a long picture on a
// large canvas is decoded frame by frame instead of keeping every frame.
#include "shell/ui/pictureareas.h"

#include "longgif.h"

#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace wensi;

namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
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

// Resets the peak resident size (VmHWM) to the current one.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

class TstMovingPicture : public QObject
{
    Q_OBJECT
private slots:
    void longPictureIsDecodedAsItPlays();
    void shortPictureLoopsFromItsCache();
};

void TstMovingPicture::longPictureIsDecodedAsItPlays()
{
    // 500 frames of 800 x 800: 1.3 GB as decoded frames, 40 KB as a file.
    constexpr int frames = 500;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("1.gif"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(test::longGif(800, frames));
    }
    QVERIFY(QFile(file).size() < 64 * 1024);
    QLabel object;
    if (!resetPeak())
        QSKIP("the peak resident size cannot be reset on this kernel");
    const qint64 before = statusBytes("VmRSS");

    shell::MovingTiles tiles(nullptr, &object, file, QSize(1024, 768));
    QVERIFY(tiles.isValid());
    QCOMPARE(tiles.pictureSize(), QSize(800, 800));
    QMovie *movie = tiles.movie();
    QCOMPARE(movie->frameCount(), frames);
    movie->setPaused(true);
    const int start = movie->currentFrameNumber();
    const QImage shownFirst = object.pixmap().toImage();
    // Every frame once, painted into the copies as the timer would, and
    // round to where it started.
    for (int n = 1; n <= frames; ++n) {
        QVERIFY2(movie->jumpToNextFrame(), qPrintable(QString::number(n)));
        QCOMPARE(movie->currentFrameNumber(), (start + n) % frames);
        if (n == frames / 2)
            QVERIFY(object.pixmap().toImage() != shownFirst);
    }
    const qint64 growth = statusBytes("VmHWM") - before;
    QVERIFY2(growth < qint64(150) * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 MB").arg(growth >> 20)));
    QCOMPARE(object.pixmap().toImage(), shownFirst);
}

void TstMovingPicture::shortPictureLoopsFromItsCache()
{
    // A picture whose frames fit the budget plays from memory: the frames
    // after the loop are the ones shown the first time.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("2.gif"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(test::longGif(64, 12));
    }
    QLabel object;
    shell::MovingTiles tiles(nullptr, &object, file, QSize(200, 100));
    QMovie *movie = tiles.movie();
    QCOMPARE(movie->cacheMode(), QMovie::CacheAll);
    movie->setPaused(true);
    const int start = movie->currentFrameNumber();
    QList<QImage> shown;
    for (int n = 0; n < 12; ++n) {
        shown.append(object.pixmap().toImage());
        QVERIFY(movie->jumpToNextFrame());
    }
    for (int n = 0; n < 12; ++n) {
        QCOMPARE(movie->currentFrameNumber(), (start + n) % 12);
        QCOMPARE(object.pixmap().toImage(), shown.at(n));
        QVERIFY(movie->jumpToNextFrame());
    }
}

QTEST_MAIN(TstMovingPicture)
#include "tst_movingpicture.moc"
