/*
 * Processes the calling thread's pending Qt events, user input excepted.
 */
#include "events.h"

#include <QCoreApplication>

namespace wensi {

void letPendingEventsRun()
{
    // Without an application object the call does nothing.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace wensi
