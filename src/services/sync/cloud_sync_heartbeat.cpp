/*
 * Wakes the service in the background to run a cycle when the engine's heartbeat is due.
 * planCheck() sets a timer, and check() asks the engine and calls planCheck() again, so the chain
 * goes on until the service stops, is revoked or returns to the foreground.
 */
#include "services/sync/cloud_sync_heartbeat.h"

namespace tarlex {

using namespace std::chrono_literals;

CloudSyncHeartbeat::CloudSyncHeartbeat(CloudSyncCore& core, CloudSyncCycles& cycles)
    : m_core(core)
    , m_cycles(cycles)
{
}

bool CloudSyncHeartbeat::due()
{
    try {
        return m_core.parts().engine->heartbeatDue();
    } catch (const std::exception&) {
        // A failed reading counts as not due; the next check asks again.
        return false;
    }
}

void CloudSyncHeartbeat::planCheck()
{
    const CloudSyncRun& run = m_core.run();
    if (run.foreground || !run.running || m_core.revoked())
        return;
    if (!m_checkTimer)
        m_checkTimer = m_core.makeTimer();
    m_checkTimer->start(900s, false, [hold = m_core.hold(), this] {
        if (const auto alive = hold.lock())
            check();
    });
}

void CloudSyncHeartbeat::stop()
{
    if (m_checkTimer)
        m_checkTimer->stop();
}

void CloudSyncHeartbeat::check()
{
    const CloudSyncRun& run = m_core.run();
    if (run.foreground || !run.running || m_core.revoked())
        return;
    const bool isDue = due();
    // The state is read again after the engine was asked, so a change in between drops the
    // request.
    if (run.foreground || !run.running)
        return;
    if (isDue)
        m_cycles.requestCycle(PullPolicy::ifForeign);
    planCheck();
}

} // namespace tarlex
