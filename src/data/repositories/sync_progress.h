#pragma once

// How far the device has synced with the cloud: the last good sync and the last error, the
// sequence pulled up to, the hash of the reference data the device holds, and the server
// clock's offset as last measured. Each is one entry of the key-value store under its own key.

#include "core/time/app_clock.h"
#include "data/repositories/kv_repository.h"

#include <memory>

class QObject;

namespace tarlex {

class SyncProgress final {
public:
    // Sets the clock's hook for a dropped offset to delete the stored offset; the clock must
    // outlive this object (the hook is removed when it goes).
    SyncProgress(KvRepository& kv, AppClock& clock);
    ~SyncProgress();
    SyncProgress(const SyncProgress&) = delete;
    SyncProgress& operator=(const SyncProgress&) = delete;

    KvDateTime& lastSyncAt() { return m_lastSyncAt; }
    KvString& lastSyncError() { return m_lastSyncError; }
    KvString& lastPullSeq() { return m_lastPullSeq; }
    KvString& refHash() { return m_refHash; }
    KvServerOffset& serverOffsetMs() { return m_serverOffsetMs; }

    // The sequence pulled up to, "0" before the first pull.
    QString pullCursor();
    // At start-up, before anything reads the corrected time: a stored offset measured at most
    // a day ago (or up to two minutes ahead) is adopted; anything else clears the clock's
    // offset.
    void loadClockOffset();

private:
    void forgetStoredOffset();

    AppClock& m_clock;
    KvDateTime m_lastSyncAt;
    KvString m_lastSyncError;
    KvString m_lastPullSeq;
    KvString m_refHash;
    KvServerOffset m_serverOffsetMs;
    // The context of the deferred delete after a dropped offset: it goes with this object.
    std::unique_ptr<QObject> m_hookContext;
};

} // namespace tarlex
