/*
 * Joins three live sources, the store's unit rows, the unit keys in use and the store's business
 * type, into the unit texts and the offered units. Those two are plain providers that watch the
 * streams, so they give a value at once from whatever has loaded and are computed again as the
 * streams deliver. The repository provider stands apart from them and has no autoDispose.
 */
#include "data/providers/unit_providers.h"

#include "core/profiles/business_profiles.h"
#include "data/db/store_unit_store.h"
#include "data/providers/data_providers.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/store_unit_repository_provider.h"
#include "data/providers/watch_stream.h"

namespace tarlex {

namespace {

// The store row's business type, none without a store.
const state::StreamProvider<std::optional<QString>> unitBusinessTypeProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<QString>> sink) {
        // The explicit type is what the repository delivers; the map cuts the row down to its type
        // key.
        followWatch<std::optional<StoreRow>>(
            ref, ref.watch(storeRepositoryProvider), sink,
            [](const std::optional<StoreRow>& store) -> std::optional<QString> {
                return store ? std::optional(store->businessTypeKey) : std::nullopt;
            },
            [](StoreRepository& stores, auto listener) { return stores.watchStore(std::move(listener)); });
    },
    { .name = "unitBusinessTypeProvider", .autoDispose = true });

std::vector<StoreUnitRef> currentRefs(state::Ref& ref)
{
    const state::AsyncValue<std::vector<StoreUnitRow>> rows = ref.watch(storeUnitsProvider);
    // Asks for a value, not for a finished load: rows kept from an earlier result stay in use
    // during a re-run, and the list is empty before the first one.
    return rows.hasValue() ? storeUnitRefsOf(rows.value()) : std::vector<StoreUnitRef> {};
}

} // namespace

const state::Provider<UnitText> unitTextProvider(
    [](state::Ref& ref) { return UnitText(currentRefs(ref)); }, { .name = "unitTextProvider", .autoDispose = true });

const state::Provider<std::shared_ptr<StoreUnitRepository>> storeUnitRepositoryProvider(
    [](state::Ref& ref) {
        std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
        std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        std::shared_ptr<SessionActor> actor = ref.watch(sessionActorProvider);
        auto* repository = new StoreUnitRepository(*db, clock.get(), actor.get());
        // The repository gets a reference and bare pointers, so the deleter holds their three
        // owners: they stay alive until after the delete, even if their providers let go earlier.
        // Without the captures the repository could outlive its database.
        return std::shared_ptr<StoreUnitRepository>(
            repository, [db, clock, actor](StoreUnitRepository* p) { delete p; });
    },
    { .name = "storeUnitRepositoryProvider" });

const state::StreamProvider<QSet<QString>> usedUnitKeysProvider(
    [](state::Ref& ref, state::StreamSink<QSet<QString>> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        keepWatch(ref, watchUsedUnitKeys(*app, streamListener(sink)), app);
    },
    { .name = "usedUnitKeysProvider", .autoDispose = true });

const state::StreamProvider<QHash<QString, int64_t>> unitUsageCountsProvider(
    [](state::Ref& ref, state::StreamSink<QHash<QString, int64_t>> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        keepWatch(ref, watchUnitUsageCounts(*app, streamListener(sink)), app);
    },
    { .name = "unitUsageCountsProvider", .autoDispose = true });

const state::ProviderFamily<std::vector<QString>, std::optional<QString>> offeredUnitsProvider(
    [](state::Ref& ref, const std::optional<QString>& currentUnit) {
        const state::AsyncValue<std::optional<QString>> type = ref.watch(unitBusinessTypeProvider);
        const std::optional<QString> key = type.hasValue() ? type.value() : std::nullopt;
        const BusinessProfile& profile = profileFor(key);
        const state::AsyncValue<QSet<QString>> used = ref.watch(usedUnitKeysProvider);
        // Nothing waits for loading: until the used keys arrive their set is empty, and the list
        // is worked out again when they do.
        return offeredUnits(
            profile.units, currentRefs(ref), used.hasValue() ? used.value() : QSet<QString> {}, currentUnit);
    },
    { .name = "offeredUnitsProvider", .autoDispose = true });

} // namespace tarlex
