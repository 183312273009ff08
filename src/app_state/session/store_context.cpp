/*
 * Streams the store row and derives the business profile and the feature switches from it. Both
 * derived providers watch the stream and recompute when it changes, and both read the row through
 * loadedStore, so a row still loading and an empty table take the same default path.
 */
#include "app_state/session/store_context.h"

#include "core/profiles/business_profiles.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/store_repository.h"

namespace tarlex::app_state {

namespace {

const StoreRow* loadedStore(const state::AsyncValue<std::optional<StoreRow>>& value)
{
    // Two layers can be empty: the async value before a row has arrived, and the optional inside
    // it when there is no store.
    if (!value.hasValue() || !value.value())
        return nullptr;
    // Points into the caller's value, so callers keep that value in a local while they use the
    // pointer.
    return &*value.value();
}

} // namespace

const state::StreamProvider<std::optional<StoreRow>> currentStoreProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<StoreRow>> sink) {
        std::shared_ptr<StoreRepository> store = ref.watch(storeRepositoryProvider);
        keepWatch(ref, store->watchStore(streamListener(sink)), store);
    },
    { .name = "currentStoreProvider" });

const state::Provider<const BusinessProfile*> storeProfileProvider(
    [](state::Ref& ref) {
        const auto store = ref.watch(currentStoreProvider);
        const StoreRow* row = loadedStore(store);
        return &profileFor(row ? std::optional<QString>(row->businessTypeKey) : std::nullopt);
    },
    { .name = "storeProfileProvider" });

const state::Provider<StoreFeatures> storeFeaturesProvider(
    [](state::Ref& ref) {
        const auto store = ref.watch(currentStoreProvider);
        return storeFeaturesOf(loadedStore(store));
    },
    { .name = "storeFeaturesProvider" });

} // namespace tarlex::app_state
