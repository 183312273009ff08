#include "app_state/timer/store_day_tick.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"

#include <algorithm>
#include <memory>

namespace tarlex::app_state {

// The timer with the clock and the zone it was armed by; its callback re-arms through a weak
// pointer, so a tick that was disposed of fires no more. Outside the anonymous namespace: the
// provider's lambdas hold it.
struct StoreDayTick {
    std::unique_ptr<AppTimer> timer;
    std::shared_ptr<AppClock> clock;
    ZoneSetting zone;
};

namespace {

void arm(const std::shared_ptr<StoreDayTick>& tick, state::ProviderContainer* container)
{
    const int64_t now = tick->clock->nowMillis();
    std::weak_ptr<StoreDayTick> weak = tick;
    tick->timer->start(untilNextStoreDay(now, tick->zone), false, [weak, container] {
        const std::shared_ptr<StoreDayTick> alive = weak.lock();
        if (!alive)
            return;
        container->notifier(storeDayTurnsProvider).update([](int64_t turns) { return turns + 1; });
        arm(alive, container);
    });
}

// Whether there is a store yet: before the set-up there is no day to keep, nor a database to
// read the store's zone from.
const state::Provider<bool> storeConfiguredProvider(
    [](state::Ref& ref) { return ref.watch(sessionProvider).isConfigured(); }, { .name = "storeConfiguredProvider" });

} // namespace

std::chrono::milliseconds untilNextStoreDay(int64_t nowMs, const std::optional<QString>& zone)
{
    const int64_t next = endOfStoreDayMs(storeDayKey(nowMs, zone), zone);
    // A day always ends after now; the floor only keeps a zone's odd answer from a busy loop.
    return std::chrono::milliseconds(std::max<int64_t>(next - nowMs, 0)) + kStoreDayTickMargin;
}

const state::Provider<bool> storeDayTickProvider(
    [](state::Ref& ref) {
        if (!ref.watch(storeConfiguredProvider))
            return false;
        // Armed anew when the store's zone or the clock changes: both move the next midnight.
        const state::AsyncValue<std::optional<StoreRow>> store = ref.watch(currentStoreProvider);
        auto tick = std::make_shared<StoreDayTick>();
        tick->clock = ref.watch(appClockProvider);
        if (store.hasValue() && store.value())
            tick->zone = ZoneSetting(store.value()->timezone);
        tick->timer = ref.read(timerFactoryProvider)->createTimer();
        arm(tick, &ref.container());
        ref.onDispose([tick] { tick->timer->stop(); });
        return true;
    },
    { .name = "storeDayTickProvider" });

} // namespace tarlex::app_state
