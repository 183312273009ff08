/*
 * Holds the owed kitchen prints as one list that is replaced as a whole on each change. put and
 * remove find a job by its id, whichever kind it is, build a new list and hand it to setState. A
 * station job shrinks as its stations print: withStations makes a smaller copy, and putting that
 * copy back replaces the job or, with no stations left, removes it.
 */
#include "features/pos/state/kitchen_pending.h"

#include "app_state/session/store_context.h"

#include <algorithm>
#include <utility>

namespace tarlex::pos {

namespace {

// The current store's id alone: the list follows a change of store, not other edits of
// the store row.
const state::Provider<std::optional<QString>> pendingStoreIdProvider(
    [](state::Ref& ref) -> std::optional<QString> {
        const auto store = ref.watch(app_state::currentStoreProvider);
        if (!store.hasValue() || !store.value())
            return std::nullopt;
        return store.value()->id;
    },
    { .name = "pendingStoreIdProvider" });

bool noStationsLeft(const KitchenPendingJob& job)
{
    const auto* stations = std::get_if<KitchenPendingStations>(&job);
    return stations && stations->stations.empty();
}

} // namespace

KitchenPendingStations KitchenPendingStations::withStations(std::set<QString> next) const
{
    KitchenPendingStations copy = *this;
    copy.stations = std::move(next);
    return copy;
}

const QString& pendingIdOf(const KitchenPendingJob& job)
{
    // The explicit reference return type is required: without it the lambda would return a copy,
    // and the caller would get a reference to a destroyed string. The result lives only as long as
    // the job.
    return std::visit([](const auto& kind) -> const QString& { return kind.id; }, job);
}

int64_t kitchenPendingTickets(const KitchenPendingList& jobs)
{
    int64_t count = 0;
    for (const KitchenPendingJob& job : jobs) {
        // One round and one job with three stations make 1 + 3 = 4 tickets.
        if (const auto* stations = std::get_if<KitchenPendingStations>(&job))
            count += static_cast<int64_t>(stations->stations.size());
        else
            ++count;
    }
    return count;
}

KitchenPendingList KitchenPendingController::build(state::Ref& ref)
{
    // The value is not used; watching it is what makes build run again, and so empty the list,
    // when the store id changes.
    ref.watch(pendingStoreIdProvider);
    return {};
}

void KitchenPendingController::put(const KitchenPendingJob& job)
{
    const QString& id = pendingIdOf(job);
    const KitchenPendingList& jobs = state();
    const auto found = std::find_if(
        jobs.begin(), jobs.end(), [&](const KitchenPendingJob& existing) { return pendingIdOf(existing) == id; });
    // A round never takes this branch, as it owes one ticket for as long as it is listed.
    if (noStationsLeft(job)) {
        if (found != jobs.end())
            remove(id);
        return;
    }
    KitchenPendingList next = jobs;
    if (found == jobs.end())
        next.push_back(job);
    else
        next[static_cast<size_t>(found - jobs.begin())] = job;
    setState(std::move(next));
}

void KitchenPendingController::remove(const QString& pendingId)
{
    const KitchenPendingList& jobs = state();
    if (std::none_of(
            jobs.begin(), jobs.end(), [&](const KitchenPendingJob& job) { return pendingIdOf(job) == pendingId; }))
        return;
    KitchenPendingList next;
    // The check above guarantees at least one job, so the subtraction cannot wrap around.
    next.reserve(jobs.size() - 1);
    for (const KitchenPendingJob& job : jobs) {
        if (pendingIdOf(job) != pendingId)
            next.push_back(job);
    }
    setState(std::move(next));
}

std::optional<KitchenPendingJob> KitchenPendingController::byId(const QString& pendingId) const
{
    for (const KitchenPendingJob& job : state()) {
        if (pendingIdOf(job) == pendingId)
            return job;
    }
    return std::nullopt;
}

const state::NotifierProvider<KitchenPendingController> kitchenPendingProvider(
    { .name = "kitchenPendingProvider", .notify = state::Notify::Always });

} // namespace tarlex::pos
