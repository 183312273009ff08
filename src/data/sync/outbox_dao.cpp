/*
 * Keeps the queue of local changes in the outbox table: entities are marked, claimed in batches,
 * released, retried or dismissed. A row's state lies in its columns: a batch id means it is in
 * flight, a rejection reason means it was refused, and neither means it waits. Marking inserts or
 * refreshes a row, pendingForBatch stamps a run of waiting rows with one batch id, and that id
 * then ties failure counts, the stored push body and the release together. Raw SQL writes to the
 * table report themselves through markWritten, because the watched queries near the end depend on
 * that table. Retrying or dismissing a single row also reaches its stock and debt rows through
 * effectRowsOf.
 */
#include "data/sync/outbox_dao.h"

#include "core/ids.h"
#include "core/json_text.h"
#include "data/db/kv_entry.h"
#include "data/db/table_access.h"
#include "data/sync/kv_keys.h"

#include <nlohmann/json.hpp>

namespace tarlex {

namespace {

const QString kOutbox = QStringLiteral("outbox");
// A row with this reason stays refused until its last error becomes kRetry; the two values
// together make it claimable in pendingForBatch.
const QString kMissingRef = QStringLiteral("missing_ref");
const QString kRetry = QStringLiteral("retry");

// Reads the first column of the first row as a count. No row, or a value that is not an integer,
// such as the NULL that MAX gives over no rows, counts as 0.
int64_t countOf(Database& db, const QString& sql, const std::vector<SqlValue>& args = {})
{
    const std::vector<ResultRow> rows = db.select(sql, args);
    if (rows.empty() || rows.front().values().empty())
        return 0;
    const SqlValue& v = rows.front().values().front();
    return std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0;
}

void deleteKv(AppDatabase& app, const QString& key)
{
    writeKvEntry(app.db(), key, std::nullopt);
}

} // namespace

// Rows orders/a, voids/b, orders/c give (orders: a, c), (voids: b). The linear search over a
// vector keeps the order of first appearance, which a sorted map would lose.
std::vector<std::pair<QString, std::vector<QString>>> OutboxBatch::idsByKind() const
{
    std::vector<std::pair<QString, std::vector<QString>>> groups;
    for (const OutboxRow& row : rows) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == row.kind; });
        if (it == groups.end()) {
            groups.emplace_back(row.kind, std::vector<QString>());
            // emplace_back may reallocate the vector and invalidate iterators, so the new group is
            // looked up afresh.
            it = std::prev(groups.end());
        }
        it->second.push_back(row.entityId);
    }
    return groups;
}

OutboxDao::OutboxDao(AppDatabase& database, const SessionActor& actor, const Clock& clock)
    : m_app(database)
    , m_actor(actor)
    , m_clock(clock)
{
}

std::optional<QString> OutboxDao::actorFor(const QString& kind, const QString& entityId) const
{
    if (m_actor.userId())
        return m_actor.userId();
    // Nobody signed in: the change is pushed without an actor, never under whoever unlocks
    // next. Only the first owner's own PIN, written while onboarding creates that owner,
    // names the owner.
    if (kind == wireName(SyncKind::memberPins) && m_actor.onboardingOwner() == entityId)
        return entityId;
    return std::nullopt;
}

std::optional<OutboxRow> OutboxDao::rowOf(const QString& kind, const QString& entityId)
{
    const std::vector<OutboxRow> rows = selectRows(
        m_app.db(), m_app.outbox(), QStringLiteral("WHERE kind = ? AND entity_id = ?"), { kind, entityId });
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// The lookup and the insert share one transaction, so that an entity does not get a second row
// between them. The time in `at` counts for a new row alone; an existing row keeps its creation
// time and its id, hence its place in the queue.
void OutboxDao::markDirty(const QString& kind, const QString& entityId, std::optional<QDateTime> at)
{
    m_app.db().transaction([&] {
        const std::optional<QString> actor = actorFor(kind, entityId);
        const std::optional<OutboxRow> row = rowOf(kind, entityId);
        if (!row) {
            OutboxCompanion c = OutboxCompanion::insert(kind, entityId, at ? *at : m_clock.now());
            c.actorUserId = actor;
            insert(m_app.db(), m_app.outbox(), c);
            return;
        }
        // A mark without an actor never clears the stored one.
        const bool actorChanged = actor && actor != row->actorUserId;
        // Collects just the fields that differ. A field left untouched stays out of the update,
        // while one set to an empty optional is written as NULL.
        OutboxCompanion changes;
        if (!row->batchId) {
            // A new change makes the old refusal moot: the reason, the error and the attempt count
            // go together, and the row is claimable like a fresh one.
            if (row->rejectedReason) {
                changes.rejectedReason = std::optional<QString>();
                changes.lastError = std::optional<QString>();
                changes.attempts = int64_t(0);
            }
            if (actorChanged)
                changes.actorUserId = actor;
        } else if (!row->dirtyAgain || actorChanged) {
            // The request in flight carries the earlier state; the acknowledgement puts the row
            // back in the queue.
            changes.dirtyAgain = true;
            if (actorChanged)
                changes.actorUserId = actor;
        }
        // Marking a waiting row again under the same actor, or a flagged row in flight, changes
        // nothing and issues no update.
        if (!(changes == OutboxCompanion()))
            updateRow(row->id, changes);
    });
}

// Adds the missing rows with one statement per kind instead of a markDirty call per entity.
// Existing rows, refused and in flight ones included, are left exactly as they are.
void OutboxDao::markCatalogDirty()
{
    m_app.db().transaction([&] {
        const int64_t now = m_clock.nowMillis();
        const SqlValue actor = m_actor.userId() ? SqlValue(*m_actor.userId()) : SqlValue();
        // The table names are constants of the generated kind table, never outside input.
        for (const SyncKind synced : { SyncKind::categories, SyncKind::brands, SyncKind::products }) {
            // Rows are claimed by ascending id, so the order of the loop puts newly queued
            // categories and brands ahead of newly queued products.
            const QString kind = wireName(synced);
            const QString table = syncKindInfo(synced).table;
            // A table name cannot be a bound parameter, so it is joined into the text. The kind is
            // bound twice, first as the inserted value and last for the NOT EXISTS test.
            m_app.db().execute(
                QStringLiteral("INSERT INTO outbox (kind, entity_id, created_at, actor_user_id) SELECT ?, "
                               "t.id, ?, ? FROM ")
                    + table
                    + QStringLiteral(" t WHERE NOT EXISTS (SELECT 1 FROM outbox o WHERE o.kind = ? AND o.entity_id = "
                                     "t.id)"),
                { kind, now, actor, kind });
            m_app.db().markWritten(kOutbox);
        }
    });
}

// A new batch is claimed only when no row carries a batch id, so calling again before the batch is
// settled gives the same batch back. Reading and stamping share one transaction, which keeps a row
// from being claimed twice.
std::optional<OutboxBatch> OutboxDao::pendingForBatch(int limit)
{
    return m_app.db().transaction([&]() -> std::optional<OutboxBatch> {
        Database& db = m_app.db();
        const std::vector<OutboxRow> inFlight
            = selectRows(db, m_app.outbox(), QStringLiteral("WHERE batch_id IS NOT NULL ORDER BY id"));
        if (!inFlight.empty()) {
            // An interrupted batch comes back whole, before any new one, whatever the limit.
            OutboxBatch batch { *inFlight.front().batchId, {}, inFlight.front().actorUserId };
            for (const OutboxRow& row : inFlight) {
                if (row.batchId == batch.batchId)
                    batch.rows.push_back(row);
            }
            return batch;
        }
        // The parentheses around the OR let the appended condition apply to both alternatives.
        // That condition starts with AND, has no placeholders and names the table as outbox, so
        // this query must not alias it.
        const std::vector<OutboxRow> waiting = selectRows(db, m_app.outbox(),
            QStringLiteral("WHERE batch_id IS NULL AND (rejected_reason IS NULL OR (rejected_reason = ? AND "
                           "last_error = ?))")
                + kNotHeldBehindEntity + QStringLiteral(" ORDER BY id LIMIT ?"),
            { kMissingRef, kRetry, int64_t(limit) });
        if (waiting.empty())
            return std::nullopt;
        const std::optional<QString> actor = waiting.front().actorUserId;
        std::vector<OutboxRow> taken;
        bool otherKindTaken = false;
        // Takes the longest run from the front that may travel together and stops at the first
        // misfit rather than skipping it, which keeps queue order. Actors A, A, B, A give a batch
        // of two; kinds storeCurrencies, products, storeCurrencies also give two. The batch may
        // therefore be shorter than the limit.
        for (const OutboxRow& row : waiting) {
            // The first row is taken without a test, so a batch is not empty once anything waits.
            if (!taken.empty()) {
                if (row.actorUserId != actor)
                    break;
                // Store currencies go first in a batch, never after another kind.
                if (row.kind == wireName(SyncKind::storeCurrencies) && otherKindTaken)
                    break;
            }
            otherKindTaken = otherKindTaken || row.kind != wireName(SyncKind::storeCurrencies);
            taken.push_back(row);
        }
        const QString batchId = newId(m_clock);
        // The ids travel as one JSON array in a single parameter, which json_each unfolds, so the
        // statement text does not depend on the batch size.
        nlohmann::ordered_json ids = nlohmann::ordered_json::array();
        for (OutboxRow& row : taken) {
            ids.push_back(row.id);
            // The rows were read before the update, so the copies handed back get the batch id
            // here to match the table.
            row.batchId = batchId;
        }
        db.execute(QStringLiteral("UPDATE outbox SET batch_id = ? WHERE id IN (SELECT value FROM json_each(?))"),
            { batchId, QString::fromStdString(ids.dump()) });
        db.markWritten(kOutbox);
        return OutboxBatch { batchId, std::move(taken), actor };
    });
}

// The rows keep their batch id, so the next pendingForBatch returns the same batch. A result of 0
// means that no row carries this id.
int64_t OutboxDao::recordFailure(const QString& batchId, const QString& error)
{
    Database& db = m_app.db();
    db.execute(QStringLiteral("UPDATE outbox SET attempts = attempts + 1, last_error = ? WHERE batch_id = ?"),
        { error, batchId });
    // Must be read straight after the update, since it reports on the latest statement.
    const int64_t changed = db.changes();
    if (changed > 0)
        db.markWritten(kOutbox);
    return changed;
}

// Rows of one batch can differ, as some bring attempts from earlier batches: counts of 2 and 0
// become 3 and 1 after a failure, and this gives 3. An unknown batch gives 0.
int64_t OutboxDao::batchAttempts(const QString& batchId)
{
    return countOf(m_app.db(), QStringLiteral("SELECT MAX(attempts) FROM outbox WHERE batch_id = ?"), { batchId });
}

int64_t OutboxDao::releaseBatch(const QString& batchId)
{
    return m_app.db().transaction([&] {
        OutboxCompanion release;
        release.batchId = std::optional<QString>();
        // The next push reads the entity's current state anyway, so the flag has served its
        // purpose once the row is free.
        release.dirtyAgain = false;
        const int64_t released
            = update(m_app.db(), m_app.outbox(), release, QStringLiteral("batch_id = ?"), { batchId });
        // Has to run before the body is deleted, because the round records are read out of it.
        rememberRounds(batchId);
        deleteKv(m_app, KvKeys::pushBody(batchId));
        return released;
    });
}

// Does nothing when the body is absent, empty or not a JSON object, or holds no array of rounds.
// Elements without a string id are passed over and the rest are still kept.
void OutboxDao::rememberRounds(const QString& batchId, const std::optional<std::set<QString>>& roundIds)
{
    const std::optional<QString> body = kvEntryValue(m_app, KvKeys::pushBody(batchId));
    if (!body || body->isEmpty())
        return;
    const std::optional<nlohmann::ordered_json> read = readJsonText(*body);
    if (!read || !read->is_object())
        return;
    const nlohmann::ordered_json& json = *read;
    const auto rounds = json.find(wireName(SyncKind::tableRounds).latin1());
    if (rounds == json.end() || !rounds->is_array())
        return;
    m_app.db().transaction([&] {
        for (const auto& round : *rounds) {
            if (!round.is_object())
                continue;
            const auto id = round.find("id");
            if (id == round.end() || !id->is_string())
                continue;
            const QString roundId = QString::fromStdString(id->get<std::string>());
            // Without a set all rounds are kept; an empty set keeps none.
            if (roundIds && !roundIds->count(roundId))
                continue;
            // Compact output; invalid UTF-8 is replaced, where the default handler would throw and
            // roll back the transaction.
            const QString record
                = QString::fromStdString(round.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
            insert(m_app.db(), m_app.kvEntries(), KvEntriesCompanion::insert(KvKeys::tableRoundBody(roundId), record),
                InsertMode::insertOrIgnore);
        }
    });
}

// Leaves the rejection reason in place, so these rows still count as rejected while they wait to
// be claimed. Rows already flagged are skipped, so repeated calls do not use up their attempts.
// The explicit NULL test is needed because NULL <> 'retry' is not true in SQL. A row at 99
// attempts goes to 100 and gets its last pass.
int64_t OutboxDao::retryMissingRefs()
{
    Database& db = m_app.db();
    db.execute(QStringLiteral("UPDATE outbox SET last_error = ?, attempts = attempts + 1 WHERE rejected_reason = ? "
                              "AND batch_id IS NULL AND attempts < ? AND (last_error IS NULL OR last_error <> ?)"),
        { kRetry, kMissingRef, int64_t(100), kRetry });
    const int64_t changed = db.changes();
    if (changed > 0)
        db.markWritten(kOutbox);
    return changed;
}

int64_t OutboxDao::updateRow(int64_t rowId, const OutboxCompanion& changes)
{
    return update(m_app.db(), m_app.outbox(), changes, QStringLiteral("id = ?"), { rowId });
}

std::vector<OutboxRow> OutboxDao::rejected()
{
    return selectRows(m_app.db(), m_app.outbox(), QStringLiteral("WHERE rejected_reason IS NOT NULL ORDER BY id"));
}

int64_t OutboxDao::countRejected()
{
    return countOf(m_app.db(), QStringLiteral("SELECT COUNT(id) FROM outbox WHERE rejected_reason IS NOT NULL"));
}

// Includes rows in flight and effects still held back behind their entity, so it can exceed what
// pendingForBatch would hand out.
int64_t OutboxDao::countPending()
{
    return countOf(m_app.db(), QStringLiteral("SELECT COUNT(id) FROM outbox WHERE rejected_reason IS NULL"));
}

KindCounts OutboxDao::pendingByKind()
{
    KindCounts counts;
    for (const ResultRow& row : m_app.db().select(
             QStringLiteral("SELECT kind, COUNT(id) FROM outbox WHERE rejected_reason IS NULL GROUP BY kind"))) {
        counts.emplace_back(std::get<QString>(row.values().at(0)), std::get<int64_t>(row.values().at(1)));
    }
    return counts;
}

// The query captures this DAO by pointer, so the returned watch must not outlive it; the same
// holds for the three watches below.
Watch<std::vector<OutboxRow>> OutboxDao::watchRejected(WatchListener<std::vector<OutboxRow>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<OutboxRow>>>(
        m_app.db(), TableSet { kOutbox }, [this] { return rejected(); }, std::move(listener));
}

Watch<int64_t> OutboxDao::watchRejectedCount(WatchListener<int64_t> listener)
{
    return std::make_unique<WatchedQuery<int64_t>>(
        m_app.db(), TableSet { kOutbox }, [this] { return countRejected(); }, std::move(listener));
}

Watch<int64_t> OutboxDao::watchPending(WatchListener<int64_t> listener)
{
    return std::make_unique<WatchedQuery<int64_t>>(
        m_app.db(), TableSet { kOutbox }, [this] { return countPending(); }, std::move(listener));
}

Watch<KindCounts> OutboxDao::watchPendingByKind(WatchListener<KindCounts> listener)
{
    return std::make_unique<WatchedQuery<KindCounts>>(
        m_app.db(), TableSet { kOutbox }, [this] { return pendingByKind(); }, std::move(listener));
}

// Gives 0 for an unknown id; released effects are not part of the returned count.
int64_t OutboxDao::retryRejected(int64_t rowId)
{
    return m_app.db().transaction([&]() -> int64_t {
        const std::vector<OutboxRow> rows
            = selectRows(m_app.db(), m_app.outbox(), QStringLiteral("WHERE id = ?"), { rowId });
        if (rows.empty())
            return 0;
        OutboxCompanion retry;
        retry.attempts = int64_t(0);
        retry.lastError = std::optional<QString>();
        retry.rejectedReason = std::optional<QString>();
        const int64_t changed = updateRow(rowId, retry);
        // Its stock and debt go again with it, after it.
        releaseEffects(rows.front());
        return changed;
    });
}

// Refused effects carry a rejection reason of their own, so this one update frees them too and
// releaseEffects is not needed.
int64_t OutboxDao::retryAllRejected()
{
    OutboxCompanion retry;
    retry.attempts = int64_t(0);
    retry.lastError = std::optional<QString>();
    retry.rejectedReason = std::optional<QString>();
    return update(m_app.db(), m_app.outbox(), retry, QStringLiteral("rejected_reason IS NOT NULL"));
}

void OutboxDao::dismissRejected(int64_t rowId)
{
    m_app.db().transaction([&] {
        const std::vector<OutboxRow> rows
            = selectRows(m_app.db(), m_app.outbox(), QStringLiteral("WHERE id = ?"), { rowId });
        if (rows.empty())
            return;
        const OutboxRow& row = rows.front();
        // The stock and debt that waited with it would otherwise go alone.
        for (const OutboxRow& effect : effectRowsOf(row))
            dismissOne(effect);
        // Comes last: the effects of a table settlement are found through its stored marker, which
        // dismissOne deletes along with the settlement's row.
        dismissOne(row);
    });
}

// Clears the local trace that belongs to the kind, then removes the queue row. Kinds without a
// branch lose just the row. Expects to run inside the caller's transaction, so that both steps
// hold or fail together.
void OutboxDao::dismissOne(const OutboxRow& row)
{
    if (row.kind == wireName(SyncKind::stockMovements)) {
        StockMovementsCompanion local;
        local.pushState = int64_t(0);
        update(
            m_app.db(), m_app.stockMovements(), local, QStringLiteral("id = ? AND push_state <> 0"), { row.entityId });
    } else if (row.kind == wireName(SyncKind::store)) {
        deleteKv(m_app, KvKeys::storeFields(row.entityId));
    } else if (row.kind == wireName(SyncKind::storeCurrencies)) {
        deleteKv(m_app, KvKeys::currencyInUse(row.entityId));
    } else if (row.kind == wireName(SyncKind::tableSettlements)) {
        deleteKv(m_app, KvKeys::tableSettlement(row.entityId));
    }
    remove(m_app.db(), m_app.outbox(), QStringLiteral("id = ?"), { row.id });
}

} // namespace tarlex
