#include "services/sync/cloud_sync_pull.h"

#include "data/repositories/sync_progress.h"

#include <algorithm>

namespace tarlex {

CloudSyncPull::CloudSyncPull(CloudSyncCore& core)
    : m_core(core)
{
}

void CloudSyncPull::run(PullPolicy policy, Reported reported)
{
    const SyncHead floor = cursorFloor();
    try {
        const CloudSyncParts& parts = m_core.parts();
        const std::optional<QString> actor = parts.actor ? parts.actor() : std::nullopt;
        parts.engine->run(actor, false, m_knownHead, policy, floor, reported);
    } catch (const std::exception& error) {
        m_core.report(error);
        SyncReport failed;
        failed.failure = DeviceApiException(DeviceApiErrorKind::unexpected, 0, QStringLiteral("local_error"));
        reported(failed);
    }
}

SyncHead CloudSyncPull::cursorFloor()
{
    SyncHead floor = 0;
    try {
        floor = syncHeadOf(m_core.parts().kv->syncProgress().pullCursor()).value_or(0);
    } catch (const std::exception& error) {
        m_core.report(error);
    }
    return std::max(floor, m_pulledThrough);
}

void CloudSyncPull::heard(const SyncReport& report)
{
    if (report.headAfter && *report.headAfter > m_knownHead)
        m_knownHead = *report.headAfter;
}

void CloudSyncPull::pulled(const SyncReport& report, const std::optional<PullTarget>& target)
{
    if (!report.ok())
        return;
    if (!report.pullSkipped)
        m_lastCycleAt = m_core.nowUs();
    if (target && !report.pullSkipped && !report.pullCapped) {
        m_pulledThrough = std::max(m_pulledThrough, target->head);
        if (target->ref)
            m_lastPulledRef = target->ref;
    }
}

void CloudSyncPull::forget()
{
    m_lastPulledRef.reset();
    m_target.reset();
    m_knownHead = 0;
    m_pulledThrough = 0;
}

} // namespace tarlex
