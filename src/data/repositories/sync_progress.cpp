#include "data/repositories/sync_progress.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace tarlex {

SyncProgress::SyncProgress(KvRepository& kv, AppClock& clock)
    : m_clock(clock)
    , m_lastSyncAt(kv, QStringLiteral("lastSyncAt"))
    , m_lastSyncError(kv, QStringLiteral("lastSyncError"))
    , m_lastPullSeq(kv, QStringLiteral("lastPullSeq"))
    , m_refHash(kv, QStringLiteral("refHash"))
    , m_serverOffsetMs(kv, QStringLiteral("serverOffsetMs"), clock)
    , m_hookContext(std::make_unique<QObject>())
{
    m_clock.setOnOffsetDropped([this] { forgetStoredOffset(); });
}

SyncProgress::~SyncProgress()
{
    m_clock.setOnOffsetDropped({});
}

void SyncProgress::forgetStoredOffset()
{
    // The clock drops its offset while someone reads the time, possibly in the middle of
    // another write's transaction; the delete runs after that, on its own, so that a rollback
    // there cannot bring the stale offset back at the next start. A failure only leaves the
    // old entry, which the next start takes only while its measurement time still qualifies.
    const auto remove = [this] {
        // A server offset adopted since the drop has been stored afresh by now; it stays.
        if (m_clock.hasServerTime())
            return;
        try {
            m_serverOffsetMs.set(std::nullopt);
        } catch (const std::exception&) {
        }
    };
    if (QCoreApplication::instance())
        QTimer::singleShot(0, m_hookContext.get(), remove);
    else
        remove();
}

QString SyncProgress::pullCursor()
{
    return m_lastPullSeq.get().value_or(QStringLiteral("0"));
}

void SyncProgress::loadClockOffset()
{
    const std::optional<StoredServerOffset> stored = m_serverOffsetMs.getStored();
    const bool usable = stored && stored->measuredAt
        && AppClock::storedOffsetUsable(wallMillis(m_clock), stored->measuredAt->toMSecsSinceEpoch());
    m_clock.adoptStoredOffset(usable ? std::optional<int64_t>(stored->offsetMs) : std::nullopt);
}

} // namespace tarlex
