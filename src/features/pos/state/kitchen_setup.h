#pragma once

// What the till knows of the store's kitchen: whether it prints by stations, its stations
// (the first is the default one) and the order kinds it offers, and which station each cart
// line goes to.

#include "core/kitchen/print_stations.h"
#include "core/pos/fulfillment.h"
#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tarlex::pos {

struct KitchenSetup {
    // The store prints by stations and has at least one.
    bool enabled = false;
    // In the store's order, kept even when printing is off.
    std::vector<PrintStation> stations;
    // Pickup, then delivery, as the store offers them.
    std::vector<FulfillmentType> fulfillments;

    // The first station's id; none without stations.
    std::optional<QString> defaultStationId() const;
    const PrintStation* station(const QString& id) const;

    // Off, no stations, no kinds.
    static const KitchenSetup& disabled();

    friend bool operator==(const KitchenSetup&, const KitchenSetup&) = default;
};

// The module is on when the profile has the tables or the kitchen module.
KitchenSetup kitchenSetupOf(bool deliveryEnabled, bool kitchenPrintEnabled, bool moduleOn, bool pickupEnabled,
    const std::vector<PrintStation>& printStations);

// The current store's setup; the disabled one without a store or without the module.
extern const state::Provider<KitchenSetup> kitchenSetupProvider;

// Category id -> its print station ("none" or an id), none when the category names none.
using CategoryStations = std::map<QString, std::optional<QString>>;
extern const state::StreamProvider<CategoryStations> kitchenCategoryStationsProvider;

// Each cart line in cart order with its quantity and the station it prints at (none: nowhere).
std::vector<KitchenPlanLine> kitchenPlanLines(
    const PosCart& cart, const KitchenSetup& setup, const CategoryStations& categoryStations);

} // namespace tarlex::pos
