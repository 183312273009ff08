#include "data/sync/sync_store.h"

#include "core/json_text.h"
#include "data/db/kv_entry.h"
#include "data/db/table_access.h"
#include "data/sync/kv_keys.h"
#include "data/sync/push_loader.h"

#include <algorithm>
#include <set>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

} // namespace

SyncStore::SyncStore(AppDatabase& database, OutboxDao& outbox, const Clock& clock)
    : m_app(database)
    , m_outbox(outbox)
    , m_clock(clock)
{
}

bool SyncStore::actorBound(const QString& kind)
{
    const std::optional<SyncKind> synced = syncKindNamed(kind);
    return synced && syncKindInfo(*synced).actorBound;
}

std::optional<PushPackage> SyncStore::nextPush(const std::optional<QString>& fallbackActor, int limit)
{
    return m_app.db().transaction([&]() -> std::optional<PushPackage> {
        const std::optional<OutboxBatch> batch = m_outbox.pendingForBatch(limit);
        if (!batch)
            return std::nullopt;
        const std::optional<QString> actor = batch->actorUserId ? batch->actorUserId : fallbackActor;
        const bool needsActor = !actor && std::any_of(batch->rows.begin(), batch->rows.end(), [](const OutboxRow& r) {
            return actorBound(r.kind);
        });

        if (std::optional<Json> frozen = readFrozen(batch->batchId)) {
            if (needsActor)
                return std::nullopt; // stays in flight until a member unlocks
            if (!frozen->contains("actorUserId") && actor) {
                (*frozen)["actorUserId"] = actor->toStdString();
                freeze(batch->batchId, *frozen);
            }
            return PushPackage { batch->batchId, std::move(*frozen), static_cast<int64_t>(batch->rows.size()) };
        }

        if (needsActor) {
            m_outbox.releaseBatch(batch->batchId);
            return std::nullopt;
        }
        Json body = Json::object();
        body["batchId"] = batch->batchId.toStdString();
        if (actor)
            body["actorUserId"] = actor->toStdString();
        const auto groups = batch->idsByKind();
        int64_t removed = 0;
        PushRecordLoader loader(m_app, m_clock);
        for (const SyncKindInfo& info : syncKinds()) {
            const QString kind = info.wire;
            const auto group
                = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == kind; });
            if (group == groups.end())
                continue;
            const SyncRecords records = loader.load(info.kind, group->second);
            Json list = Json::array();
            std::set<QString> withRecord;
            for (const auto& [id, record] : records) {
                list.push_back(record);
                withRecord.insert(id);
            }
            body[kind.toStdString()] = std::move(list);
            std::vector<QString> gone;
            for (const QString& id : group->second) {
                if (!withRecord.count(id))
                    gone.push_back(id);
            }
            if (!gone.empty()) {
                // Gone, or not pushable as they stand: they leave the queue.
                removed += remove(m_app.db(), m_app.outbox(),
                    QStringLiteral("batch_id = ? AND kind = ? AND entity_id ") + kInIdList,
                    { batch->batchId, kind, idListParameter(gone) });
            }
        }
        freeze(batch->batchId, body);
        return PushPackage { batch->batchId, std::move(body), static_cast<int64_t>(batch->rows.size()) - removed };
    });
}

std::optional<Json> SyncStore::readFrozen(const QString& batchId)
{
    const std::optional<QString> text = kvEntryValue(m_app, KvKeys::pushBody(batchId));
    if (!text)
        return std::nullopt;
    std::optional<Json> body = readJsonText(*text);
    if (!body || !body->is_object())
        return std::nullopt;
    return body;
}

void SyncStore::freeze(const QString& batchId, const Json& body)
{
    const QString text = QString::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    writeKvEntry(m_app.db(), KvKeys::pushBody(batchId), text);
}

void SyncStore::promoteConfirmed()
{
    StockMovementsCompanion c;
    c.pushState = int64_t(2);
    update(m_app.db(), m_app.stockMovements(), c, QStringLiteral("push_state = 1"));
}

void SyncStore::beginPull()
{
    m_pulling = true;
    promoteConfirmed();
}

void SyncStore::endPull()
{
    m_pulling = false;
}

PullApplied SyncStore::applyPull(const Json& page)
{
    return m_app.db().transaction([&] {
        if (!m_pulling)
            promoteConfirmed();
        return PullApplier(m_app, m_clock).apply(page);
    });
}

} // namespace tarlex
