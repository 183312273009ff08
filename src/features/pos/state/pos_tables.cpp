/*
 * Gathers the floor plan, the open bills, the bill of the cart's table and the settle check into
 * one PosTables value. Plan and bills come from repository watches that followWatch feeds into
 * stream providers; the settle check is worked out from the bill, and posTablesProvider combines
 * them. It watches its sources in stages and returns early, so it does not subscribe to the plan
 * without the tables module, nor to bills without tables. An early return leaves the later fields
 * at their defaults, and ready tells whether that is already the final answer.
 */
#include "features/pos/state/pos_tables.h"

#include "data/providers/floor_plan_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_setup_providers.h"

namespace tarlex::pos {

bool PosTables::billPayable() const
{
    if (!bill)
        return false;
    if (settlesHere)
        return *settlesHere;
    // While the settle check has no value the rounds decide: a bill with one round id is payable,
    // a bill without any is not.
    return !bill->roundIds().empty();
}

// The plan and the open bills live as long as the program and keep their last value while no
// screen shows them, so that the floor plan and the till's tables sheet open with both at once.
const state::StreamProvider<std::vector<PlanArea>> posFloorPlanProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<PlanArea>> sink) {
        followWatch(ref, ref.watch(floorPlanRepositoryProvider), sink,
            [](FloorPlanRepository& plan, auto listener) { return plan.watchPlan(std::move(listener)); });
    },
    { .name = "posFloorPlanProvider", .autoDispose = false });

const state::StreamProvider<OpenTables> posOpenTablesProvider(
    [](state::Ref& ref, state::StreamSink<OpenTables> sink) {
        followWatch(ref, ref.watch(tableBillRepositoryProvider), sink,
            [](TableBillRepository& bills, auto listener) { return bills.watchOpenTables(std::move(listener)); });
    },
    { .name = "posOpenTablesProvider", .autoDispose = false });

const state::StreamProviderFamily<std::optional<TableBill>, QString> posTableBillProvider(
    [](state::Ref& ref, const QString& tableId, state::StreamSink<std::optional<TableBill>> sink) {
        followWatch(
            ref, ref.watch(tableBillRepositoryProvider), sink, [tableId](TableBillRepository& bills, auto listener) {
                return bills.watchBill(tableId, std::move(listener));
            });
    },
    { .name = "posTableBillProvider", .autoDispose = true });

const state::ProviderFamily<state::AsyncValue<bool>, QString> posTableSettlesHereProvider(
    [](state::Ref& ref, const QString& tableId) {
        using Value = state::AsyncValue<bool>;
        const auto bill = ref.watch(posTableBillProvider(tableId));
        // Error, loading and "no bill" are answered first, so canSettleHere is only asked about a
        // bill that has been loaded.
        if (bill.hasError())
            return Value::error(*bill.error());
        if (!bill.hasValue())
            return Value::loading();
        if (!bill.value())
            return Value::data(false);
        try {
            // Read, not watched: a new value of the bill is what runs this check again.
            return Value::data(ref.read(tableBillRepositoryProvider)->canSettleHere(*bill.value()));
        } catch (...) {
            // A failing check becomes an error value here, which posTablesProvider turns into an
            // empty settlesHere.
            return Value::error(state::ProviderError::fromCurrentException("posTableSettlesHereProvider"));
        }
    },
    { .name = "posTableSettlesHereProvider", .autoDispose = true });

const state::Provider<std::optional<QString>> posCartTableIdProvider(
    [](state::Ref& ref) { return ref.watch(posCartProvider)->tableId; },
    { .name = "posCartTableIdProvider", .autoDispose = true });

const state::Provider<PosTables> posTablesProvider(
    [](state::Ref& ref) {
        PosTables tables;
        tables.tableId = ref.watch(posCartTableIdProvider);
        const auto setup = ref.watch(posSetupProvider);
        if (!setup.hasValue())
            return tables;
        const std::optional<PosSetup>& loaded = setup.value();
        // Without a store or without the tables module the answer is final: ready is set while
        // active stays false.
        if (!loaded || !loaded->profile->modules.tables) {
            tables.ready = true;
            return tables;
        }
        const auto plan = ref.watch(posFloorPlanProvider);
        if (!plan.hasValue())
            return tables;
        // The pointers refer into the plan's value, so `plan` must stay in scope until the
        // matching table is copied below.
        std::vector<const RestaurantTableRow*> all;
        for (const PlanArea& area : plan.value()) {
            for (const RestaurantTableRow& table : area.tables)
                all.push_back(&table);
        }
        // An empty plan is a complete answer too: ready, but not active.
        tables.ready = true;
        if (all.empty())
            return tables;

        tables.active = true;
        const auto open = ref.watch(posOpenTablesProvider);
        // Open bills do not hold back ready; the count is 0 until they have a value.
        tables.openCount = open.hasValue() ? static_cast<int64_t>(open.value().size()) : 0;
        if (tables.tableId) {
            const QString& id = *tables.tableId;
            const auto bill = ref.watch(posTableBillProvider(id));
            const auto settles = ref.watch(posTableSettlesHereProvider(id));
            // If the plan does not hold the id, table stays empty while tableId, and the bill if
            // there is one, are still filled.
            for (const RestaurantTableRow* table : all) {
                if (table->id == id) {
                    tables.table = PosTableRef { *table };
                    break;
                }
            }
            // Bill and settle check arrive independently, so the bill can be present while
            // settlesHere is still empty.
            if (bill.hasValue())
                tables.bill = bill.value();
            if (settles.hasValue())
                tables.settlesHere = settles.value();
        }
        return tables;
    },
    { .name = "posTablesProvider", .autoDispose = true });

} // namespace tarlex::pos
