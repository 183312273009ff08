#pragma once

// Between the local database and the sync engine: turns the next outbox batch into one push
// request and, on the pull side, marks a pull run and applies pulled pages.

#include "core/time/clock.h"
#include "data/db/app_database.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/pull_applier.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace tarlex {

struct PushPackage {
    QString batchId; // also the request's idempotency key
    nlohmann::ordered_json body;
    int64_t entityCount = 0;
};

class SyncStore {
public:
    // All three must outlive the store.
    SyncStore(AppDatabase& database, OutboxDao& outbox, const Clock& clock);

    // The next batch as a body: frozen the first time, so that every resend under the same
    // idempotency key carries the same content (completed at most with an actor that was
    // missing). Entities without a record leave the queue. None when nothing can be sent,
    // also while a batch that needs an actor has none.
    std::optional<PushPackage> nextPush(const std::optional<QString>& fallbackActor, int limit);

    void beginPull();
    void endPull();
    // One pulled page in one transaction; outside a pull run the movements the server has
    // confirmed are promoted first.
    PullApplied applyPull(const nlohmann::ordered_json& page);
    bool pulling() const { return m_pulling; }

    // Kinds that need an acting member before they go out.
    static bool actorBound(const QString& kind);

private:
    std::optional<nlohmann::ordered_json> readFrozen(const QString& batchId);
    void freeze(const QString& batchId, const nlohmann::ordered_json& body);
    void promoteConfirmed();

    AppDatabase& m_app;
    OutboxDao& m_outbox;
    const Clock& m_clock;
    bool m_pulling = false;
};

} // namespace tarlex
