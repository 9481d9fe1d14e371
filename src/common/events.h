#pragma once

namespace wensi {

// Lets pending events run once so that the window repaints and progress
// bars move during a long operation. User input stays queued until the
// operation is over, so no click can start it a second time from inside.
void letPendingEventsRun();

} // namespace wensi
