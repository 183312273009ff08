/*
 * Keeps the activity queue as one JSON array under a single key and holds no copy in memory.
 * Adding and acknowledging therefore read the whole list, change it and write it back, and several
 * queue objects over one store see the same items. New items go to the end, so the front is the
 * oldest: that is where the surplus is cut and where the next batch is taken from. The two
 * providers at the end supply the shared queue and a recorder that does not keep it alive.
 */
#include "data/telemetry/activity_queue.h"

#include "core/ids.h"
#include "core/json_text.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"

#include <QDebug>

#include <algorithm>
#include <set>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

} // namespace

ActivityQueue::ActivityQueue(KvRepository& kv, const Clock& clock, std::function<QString()> makeId)
    : m_kv(kv)
    , m_clock(clock)
    , m_newId(std::move(makeId))
{
    // The default captures `this`, so a copied queue would still call into the first one; keep the
    // queue where it was built.
    if (!m_newId)
        m_newId = [this] { return tarlex::newId(m_clock); };
}

std::vector<HeartbeatActivity> ActivityQueue::all()
{
    std::vector<HeartbeatActivity> items;
    const std::optional<QString> text = m_kv.read(QString::fromLatin1(kActivityQueueKey));
    if (!text || text->isEmpty())
        return items;
    const std::optional<Json> list = readJsonText(*text);
    if (!list || !list->is_array())
        return items;
    // An entry that does not parse is skipped here, and the next write drops it from the store for
    // good.
    for (const Json& entry : *list) {
        if (std::optional<HeartbeatActivity> item = HeartbeatActivity::tryParse(entry))
            items.push_back(std::move(*item));
    }
    return items;
}

std::vector<HeartbeatActivity> ActivityQueue::pending()
{
    std::vector<HeartbeatActivity> items = all();
    // Keeps the front, the oldest items. With 35 waiting the first 20 go out, and the other 15
    // follow once those are acknowledged.
    if (items.size() > static_cast<size_t>(pendingItems))
        items.resize(pendingItems);
    return items;
}

void ActivityQueue::write(const std::vector<HeartbeatActivity>& items)
{
    if (items.empty()) {
        m_kv.write(QString::fromLatin1(kActivityQueueKey), std::nullopt);
        return;
    }
    Json list = Json::array();
    for (const HeartbeatActivity& item : items)
        list.push_back(item.toJson());
    // Invalid UTF-8 is replaced on output; the strict handler would throw and the whole list would
    // go unsaved.
    m_kv.write(QString::fromLatin1(kActivityQueueKey),
        QString::fromStdString(list.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

HeartbeatActivity ActivityQueue::add(const QString& kind, const std::optional<QString>& actorUserId,
    const std::vector<std::pair<QString, int64_t>>& counts)
{
    HeartbeatActivity item;
    item.id = m_newId();
    item.kind = kind;
    item.at = m_clock.now().toUTC();
    item.actorUserId = actorUserId;
    for (const auto& [name, value] : counts) {
        // Unknown names and counts of 0 or less are left out; the item is queued even if no count
        // remains.
        if (heartbeatCountAllowed(name) && value > 0)
            item.counts.emplace_back(name, value);
    }
    std::vector<HeartbeatActivity> items = all();
    items.push_back(item);
    // With 50 stored, the new item makes 51 and the one at the front goes.
    if (items.size() > static_cast<size_t>(maxItems))
        items.erase(items.begin(), items.end() - maxItems);
    write(items);
    return item;
}

void ActivityQueue::ack(const std::vector<QString>& ids)
{
    if (ids.empty())
        return;
    const std::set<QString> gone(ids.begin(), ids.end());
    std::vector<HeartbeatActivity> items = all();
    const auto kept = std::remove_if(
        items.begin(), items.end(), [&](const HeartbeatActivity& item) { return gone.count(item.id) > 0; });
    // No id matched, as when an answer is handled twice, so the store is not written.
    if (kept == items.end())
        return;
    items.erase(kept, items.end());
    write(items);
}

// The device's own clock stamps recorded items: they say when the device did something.
const state::Provider<std::shared_ptr<ActivityQueue>> activityQueueProvider(
    [](state::Ref& ref) {
        const std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        // The queue holds a bare reference to the store; the deleter's copy of `kv` keeps the
        // store alive until the queue is gone.
        return std::shared_ptr<ActivityQueue>(
            new ActivityQueue(*kv, systemClock()), [kv](ActivityQueue* queue) { delete queue; });
    },
    { .name = "activityQueueProvider" });

const state::Provider<ActivityRecorder> activityRecorderProvider(
    [](state::Ref& ref) -> ActivityRecorder {
        // Held weakly: once the queue is released, a recorder still in someone's hands does
        // nothing.
        std::weak_ptr<ActivityQueue> weak = ref.watch(activityQueueProvider);
        return [weak](const QString& kind, const std::optional<QString>& actor,
                   const std::vector<std::pair<QString, int64_t>>& counts) {
            try {
                if (const std::shared_ptr<ActivityQueue> queue = weak.lock())
                    queue->add(kind, actor, counts);
            } catch (const std::exception& error) {
                qWarning() << "Aktivität nicht gespeichert:" << error.what();
            }
        };
    },
    { .name = "activityRecorderProvider" });

} // namespace tarlex
