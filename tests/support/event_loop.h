#pragma once

#include <functional>

namespace tarlex::test {

// Runs the events already queued on this thread (one event-loop turn's worth, and what it
// queues in turn), as the application's loop would between two user actions.
void drainEvents();

// Runs events until `done` holds, for at most `timeoutMs`; false when it never held. For
// results that arrive from another thread.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000);

} // namespace tarlex::test
