#pragma once

#include "core/time/clock.h"
#include "data/db/app_database.h"
#include "data/db/watched_query.h"
#include "data/sync/generated/sync_kinds.g.h"
#include "data/sync/push_results.h"
#include "data/sync/session_actor.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tarlex {

// The service has the order voided while this device's own void of it still waits or was
// refused: the service took another device's void (its own would have left the queue). The
// stock returns are those of the accepted void (the same ids) and leave, or this device's
// stock would count them twice; the debt reversal, the same record as the accepted one, stays;
// the void and its effects leave the queue. Nothing happens while the void travels. Returns
// whether it was settled.
bool settleVoidMadeElsewhere(AppDatabase& app, const QString& orderId);

// The rows claimed for one push, in queue order, all of one actor.
struct OutboxBatch {
    QString batchId;
    std::vector<OutboxRow> rows;
    std::optional<QString> actorUserId;

    // Kind -> entity ids of the batch's rows of that kind (row order), kinds in order of
    // first appearance.
    std::vector<std::pair<QString, std::vector<QString>>> idsByKind() const;
};

using KindCounts = std::vector<std::pair<QString, int64_t>>;

// The outbox: one row per entity that changed here and still has to reach the cloud
// service, no payload (the packager reads the entity's current rows). Repositories mark
// inside their own write transaction, so that an entity and its mark commit or roll back
// together; every operation that reads before it writes runs in one transaction (joining
// the caller's). Database errors are not caught.
class OutboxDao {
public:
    // `actor` and `clock` must outlive the DAO; the clock stamps rows marked without a time.
    OutboxDao(AppDatabase& database, const SessionActor& actor, const Clock& clock);

    // Queues the entity, or refreshes its row: a rejected row waits again, a row in flight
    // is flagged to be sent again. An entity keeps its first place in the queue.
    void markDirty(SyncKind kind, const QString& entityId, std::optional<QDateTime> at = std::nullopt)
    {
        markDirty(QString(wireName(kind)), entityId, at);
    }
    // The same by the kind's wire name, as an outbox row or a peer names it.
    void markDirty(const QString& kind, const QString& entityId, std::optional<QDateTime> at = std::nullopt);
    // Queues every category, brand and product (soft-deleted ones too) that has no row yet.
    void markCatalogDirty();

    // The batch in flight, whole; else a new batch of at most `limit` waiting rows. None when
    // nothing can be batched.
    std::optional<OutboxBatch> pendingForBatch(int limit);
    int64_t recordFailure(const QString& batchId, const QString& error);
    int64_t batchAttempts(const QString& batchId);
    // Puts the batch's rows back in the queue and drops its frozen body (after keeping its
    // table-round records).
    int64_t releaseBatch(const QString& batchId);
    // Keeps the table-round records of the batch's frozen body (those in `roundIds`, or all)
    // under their own keys; a record kept earlier is never overwritten.
    void rememberRounds(const QString& batchId, const std::optional<std::set<QString>>& roundIds = std::nullopt);
    // Rows refused for a missing reference become claimable again, at most 100 attempts.
    int64_t retryMissingRefs();
    int64_t updateRow(int64_t rowId, const OutboxCompanion& changes);

    // Settles every row of an answered batch in one transaction: deleted when done, waiting
    // again when changed in flight or left without an answer, rejected when refused; repairs
    // the local data the answer asks for and drops the frozen body.
    // `headBefore` is the service's head before it took the batch, when its answer gave one: a
    // product pulled at a later version already counts the batch's stock movements.
    AckSummary ack(
        const QString& batchId, const PushResults& results, std::optional<uint64_t> headBefore = std::nullopt);
    // A batch the service refused as a whole: each row waits again (changed in flight) or is
    // rejected as "invalid". Gives the number of rows the batch held.
    int64_t rejectBatch(const QString& batchId);

    // Rejected rows (a rejection reason set) and pending rows (none), with watched forms that
    // emit at once and after every committed change of the outbox.
    std::vector<OutboxRow> rejected();
    int64_t countRejected();
    int64_t countPending();
    KindCounts pendingByKind();
    Watch<std::vector<OutboxRow>> watchRejected(WatchListener<std::vector<OutboxRow>> listener);
    Watch<int64_t> watchRejectedCount(WatchListener<int64_t> listener);
    Watch<int64_t> watchPending(WatchListener<int64_t> listener);
    Watch<KindCounts> watchPendingByKind(WatchListener<KindCounts> listener);

    // A sale, void, table round or settlement goes again with its stock movements and debt
    // entries, which were refused with it.
    int64_t retryRejected(int64_t rowId);
    int64_t retryAllRejected();
    // Drops the row from the queue, with the sync markers that stood for it, and the rows of
    // the stock movements and debt entries that waited with it. A ledger entry or stock
    // movement stays: deleting it would leave debt or stock different from the sales it came
    // from; it stays on this device only (a stock movement as never accepted, so that a pull
    // does not take it for part of the server's stock).
    void dismissRejected(int64_t rowId);

private:
    void onAccepted(const OutboxRow& row, const RenamedInvoice* renamed, const PushKindResult& result,
        std::optional<uint64_t> headBefore);
    void confirmMovements(const QString& where, const std::vector<SqlValue>& args, std::optional<uint64_t> headBefore);
    void onSettlementAccepted(const QString& settlementId, const PushKindResult& result);
    void onRoundMerged(const QString& roundId, const MergedRound& merged);
    void onRejected(const OutboxRow& row, const RejectedEntity* refusal);
    void roundNotBooked(const QString& roundId);
    void settlementNotBooked(const QString& settlementId, const std::optional<QString>& reason);
    std::optional<QString> rejectedRoundOf(const QString& lineChangeId);
    void lineChangeToRound(const QString& lineChangeId, const QString& roundId);
    std::vector<QString> changesOfRound(const QString& roundId, const std::vector<OutboxRow>& rows);
    void dropIfEmpty(const QString& roundId, const std::optional<QString>& except = std::nullopt);

    // The waiting or refused rows of the stock movements and debt entries written with a
    // sale, void, table round or table settlement; they are claimed only once it is accepted
    // (kNotHeldBehindEntity), are refused with it and wait again when it is retried or accepted.
    std::vector<OutboxRow> effectRowsOf(const OutboxRow& entity);
    void rejectEffects(const OutboxRow& entity, const QString& reason);
    void releaseEffects(const OutboxRow& entity);
    void dismissOne(const OutboxRow& row);
    static const QString kNotHeldBehindEntity;

    std::optional<QString> actorFor(const QString& kind, const QString& entityId) const;
    std::optional<OutboxRow> rowOf(const QString& kind, const QString& entityId);

    AppDatabase& m_app;
    const SessionActor& m_actor;
    const Clock& m_clock;
};

} // namespace tarlex
