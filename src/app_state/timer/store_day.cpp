/*
 * Computes the store's day key from the clock and the zone in the store row, once as a watched
 * provider and once as a plain read; both use zoneOfStore, so they agree on the zone.
 */
#include "app_state/timer/store_day.h"

#include "app_state/session/store_context.h"
#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"

namespace tarlex::app_state {

namespace {

ZoneSetting zoneOfStore(const state::AsyncValue<std::optional<StoreRow>>& store)
{
    if (store.hasValue() && store.value())
        return ZoneSetting(store.value()->timezone);
    return ZoneSetting();
}

} // namespace

const state::Provider<QString> storeDayProvider(
    [](state::Ref& ref) {
        const auto store = ref.watch(currentStoreProvider);
        const std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        // Watched only for its change: at midnight neither the clock provider nor the row changes,
        // so the turn counter triggers the new reading.
        ref.watch(storeDayTurnsProvider);
        return storeDayKey(clock->nowMillis(), zoneOfStore(store));
    },
    { .name = "storeDayProvider" });

QString storeToday(state::ProviderContainer& container)
{
    const auto store = container.read(currentStoreProvider);
    return storeDayKey(container.read(appClockProvider)->nowMillis(), zoneOfStore(store));
}

} // namespace tarlex::app_state
