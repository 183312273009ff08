#include "app_state/session/store_context.h"

#include "core/profiles/business_profiles.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/repositories/repo_support.h"

namespace tarlex::app {

namespace {

const StoreRow* loadedStore(const state::AsyncValue<std::optional<StoreRow>>& value)
{
    if (!value.hasValue() || !value.value())
        return nullptr;
    return &*value.value();
}

} // namespace

const state::StreamProvider<std::optional<StoreRow>> currentStoreProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<StoreRow>> sink) {
        std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
        auto watch = std::make_shared<WatchedQuery<std::optional<StoreRow>>>(
            db->db(), TableSet { QStringLiteral("stores") },
            [database = db.get()]() -> std::optional<StoreRow> {
                std::vector<StoreRow> rows = selectRows(database->db(), database->stores(), QStringLiteral("LIMIT 1"));
                if (rows.empty())
                    return std::nullopt;
                return std::move(rows.front());
            },
            [sink](const std::optional<StoreRow>& row) { sink.add(row); });
        ref.onDispose([watch, db]() mutable {
            watch.reset();
            db.reset();
        });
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

} // namespace tarlex::app
