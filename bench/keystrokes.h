#pragma once

// Typing into a real editor for the keystroke benchmarks.
#include "common/gbk.h"
#include "common/random.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace wensi::bench {

struct Percentiles
{
    double p50;
    double p99;
    double worst;
};

inline Percentiles percentiles(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times[std::min(times.size() - 1, size_t(q * double(times.size())))]; };
    return {at(0.50), at(0.99), times.back()};
}

// A chapter of lines of 40 GB2312 characters, of about size bytes; the same
// text in every run.
inline Gbk chapterOfLines(qsizetype size)
{
    Random::instance().seed(9);
    Gbk text;
    text.reserve(size + 100);
    while (text.size() < size) {
        for (int i = 0; i < 40; ++i) {
            text += char(0xB0 + random(0, 0x27));
            text += char(0xA1 + random(0, 0x5D));
        }
        text += "\r\n";
    }
    return text;
}

// Runs the event loop for ms milliseconds, sleeping while there is nothing
// to do (processEvents with a time would spin).
inline void idle(qint64 ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(int(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The load average of the machine (/proc/loadavg), printed beside latencies:
// they carry whatever else the machine is doing.
inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("?");
}

// Presses and releases one key on widget, as the keyboard does.
inline void typeKey(QWidget *widget, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

} // namespace wensi::bench
