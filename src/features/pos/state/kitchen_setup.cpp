/*
 * Derives the kitchen setup from the store row and its profile, and the category stations from the
 * category stream. kitchenPlanLines joins the two with a cart: it looks up the station of each
 * line's category and lets stationForLine decide between that, the line's own station and the
 * setup. Sending and counting unsent lines both start from its result.
 */
#include "features/pos/state/kitchen_setup.h"

#include "app_state/session/store_context.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/watch_stream.h"

#include <algorithm>

namespace tarlex::pos {

std::optional<QString> KitchenSetup::defaultStationId() const
{
    if (stations.empty())
        return std::nullopt;
    return stations.front().id;
}

const PrintStation* KitchenSetup::station(const QString& id) const
{
    const auto found
        = std::find_if(stations.begin(), stations.end(), [&](const PrintStation& station) { return station.id == id; });
    // The pointer leads into this setup's own list, so it is valid only while the setup lives and
    // its stations are not changed.
    return found == stations.end() ? nullptr : &*found;
}

const KitchenSetup& KitchenSetup::disabled()
{
    static const KitchenSetup off;
    return off;
}

KitchenSetup kitchenSetupOf(bool deliveryEnabled, bool kitchenPrintEnabled, bool moduleOn, bool pickupEnabled,
    const std::vector<PrintStation>& printStations)
{
    // Without the module the stations are dropped as well, whereas a store that merely has
    // printing switched off keeps them in the setup.
    if (!moduleOn)
        return KitchenSetup::disabled();
    KitchenSetup setup;
    // With the switch on but no stations, printing stays off; code that sees `enabled` can thus
    // rely on a first station.
    setup.enabled = kitchenPrintEnabled && !printStations.empty();
    setup.stations = printStations;
    setup.fulfillments = offeredFulfillments(deliveryEnabled, pickupEnabled);
    return setup;
}

const state::Provider<KitchenSetup> kitchenSetupProvider(
    [](state::Ref& ref) -> KitchenSetup {
        const auto store = ref.watch(app_state::currentStoreProvider);
        // Watched before the early return, so both dependencies are registered even while there is
        // no store.
        const BusinessProfile* profile = ref.watch(app_state::storeProfileProvider);
        if (!store.hasValue() || !store.value())
            return KitchenSetup::disabled();
        const StoreRow& row = *store.value();
        // A missing profile counts as the module being off.
        const bool moduleOn = profile && (profile->modules.tables || profile->modules.kitchen);
        return kitchenSetupOf(
            row.deliveryEnabled, row.kitchenPrintEnabled, moduleOn, row.pickupEnabled, row.printStations);
    },
    { .name = "kitchenSetupProvider" });

const state::StreamProvider<CategoryStations> kitchenCategoryStationsProvider(
    [](state::Ref& ref, state::StreamSink<CategoryStations> sink) {
        std::shared_ptr<CategoryRepository> catalog = ref.watch(categoryRepositoryProvider);
        keepWatch(ref,
            catalog->watchCategories(streamHandler<std::vector<CategoryRow>>(sink,
                [sink](const std::vector<CategoryRow>& categories) {
                    // Built afresh from each category list, so a deleted category or a cleared
                    // station leaves no old entry behind.
                    CategoryStations stations;
                    for (const CategoryRow& category : categories)
                        stations.emplace(category.id, category.printStationId);
                    sink.add(stations);
                })),
            catalog);
    },
    { .name = "kitchenCategoryStationsProvider", .autoDispose = true });

std::vector<KitchenPlanLine> kitchenPlanLines(
    const PosCart& cart, const KitchenSetup& setup, const CategoryStations& categoryStations)
{
    std::vector<KitchenPlanLine> lines;
    lines.reserve(cart.lines.size());
    for (const PosCartLine& line : cart.lines) {
        std::optional<QString> categoryStation;
        if (line.categoryId) {
            const auto found = categoryStations.find(*line.categoryId);
            if (found != categoryStations.end())
                categoryStation = found->second;
        }
        // A line is added even when it has no station, so the result matches the cart line for
        // line. A line without a product id is passed on as a custom one.
        lines.push_back(KitchenPlanLine { line.id, line.quantityMilli,
            stationForLine(
                categoryStation, !line.productId.has_value(), setup.enabled, line.printStationId, setup.stations) });
    }
    return lines;
}

} // namespace tarlex::pos
