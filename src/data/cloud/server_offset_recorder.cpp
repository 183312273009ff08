#include "data/cloud/server_offset_recorder.h"

#include "core/money/checked_math.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/sync_progress.h"

#include <QDebug>

namespace tarlex {

ServerOffsetRecorder::ServerOffsetRecorder(std::weak_ptr<KvRepository> kv)
    : m_kv(std::move(kv))
{
}

void ServerOffsetRecorder::record(int64_t offsetMs)
{
    const std::shared_ptr<KvRepository> kv = m_kv.lock();
    if (!kv)
        return;
    AppClock& clock = kv->clock();
    // Reading the wall time lets the clock drop an offset the wall clock has jumped away from;
    // only an offset that survived counts as a server time the clock already had.
    const int64_t wall = wallMillis(clock);
    const bool hadServerTime = clock.hasServerTime();
    clock.adoptServerOffset(offsetMs);
    if (hadServerTime && m_lastStored) {
        // Exact differences: a wild offset or clock reading must not wrap into a close one.
        const Int128 since = Int128(wall) - m_lastStored->wallMs;
        const Int128 moved = Int128(offsetMs) - m_lastStored->offsetMs;
        const bool close = moved > -kSameOffsetMs && moved < kSameOffsetMs;
        if (close && since >= 0 && since < kRestoreAfterMs)
            return;
    }
    // The clock has the offset already; the stored copy only serves the next start. A write that
    // fails (the lock held past its wait on a busy machine) must not fail the answer it came with.
    try {
        kv->syncProgress().serverOffsetMs().set(offsetMs);
    } catch (const std::exception& error) {
        qWarning() << "Zeitabstand nicht gespeichert:" << error.what();
        return;
    }
    m_lastStored = Stored { wall, offsetMs };
}

} // namespace tarlex
