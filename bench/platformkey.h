#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

namespace wensi::bench {

// One key pressed and released through the platform's key path (as the
// window system delivers it), and the events it leaves handled.
inline void pressThroughPlatform(QWindow *window, Qt::Key key, const QString &character)
{
    QTest::sendKeyEvent(QTest::Press, window, key, character, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, window, key, character, Qt::NoModifier);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace wensi::bench
