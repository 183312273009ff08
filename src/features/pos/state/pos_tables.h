#pragma once

// The till's restaurant tables: the floor plan, the open bills, the bill of the table the
// cart is bound to and whether this device may settle it, gathered into one value for the
// till screen, its cart panel and summary bar, and the till actions.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/repositories/floor_plan_repository.h"
#include "data/repositories/table_models.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::pos {

struct PosTables {
    // The profile has the tables module and the floor plan holds at least one table.
    bool active = false;
    // False while the setup or the floor plan is still loading.
    bool ready = false;
    std::optional<QString> tableId;
    // The floor-plan table with the cart's table id; none without a table or when the plan
    // does not (or no longer) hold it.
    std::optional<PosTableRef> table;
    // The open bill of the cart's table; none while loading or when it has none.
    std::optional<TableBill> bill;
    // The number of tables with an open bill.
    int64_t openCount = 0;
    // Whether this device may settle the cart's table's bill; none while it is being checked
    // or without a table.
    std::optional<bool> settlesHere;

    // No bill: false; else the settle check once it answered; else whether the bill has a round.
    bool billPayable() const;

    friend bool operator==(const PosTables&, const PosTables&) = default;
};

// The areas of the floor plan, each with its live tables.
extern const state::StreamProvider<std::vector<PlanArea>> posFloorPlanProvider;
// Table id -> the summary of its open bill.
extern const state::StreamProvider<OpenTables> posOpenTablesProvider;
// The table's open bill or none, again after every change of its orders and rounds.
extern const state::StreamProviderFamily<std::optional<TableBill>, QString> posTableBillProvider;
// Whether this device may settle the table's bill (false without a bill).
extern const state::ProviderFamily<state::AsyncValue<bool>, QString> posTableSettlesHereProvider;
// The cart's table id alone, so that other changes of the cart do not reach the tables state.
extern const state::Provider<std::optional<QString>> posCartTableIdProvider;
extern const state::Provider<PosTables> posTablesProvider;

} // namespace tarlex::pos
