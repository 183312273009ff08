#include "../table_fixture.h"
#include "data/sync/generated/sync_kinds.g.h"
#include "data/sync/push_loader.h"
#include "data/sync/sync_store.h"
#include "support/fake_clock.h"

#include <set>

namespace sync_kinds_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class SyncKinds : public TableTest { };

// The names in the outbox and the push body as peers and stored files know them, in push order.
const std::vector<QString> kWireNames = { "store", "storeCurrencies", "members", "floorPlan", "categories", "brands",
    "storeUnits", "products", "promotions", "promotionCodes", "customerStatuses", "customers", "exchangeRates",
    "memberPins", "cashierShifts", "orders", "tableRounds", "tableLineChanges", "tableSettlements", "kitchenDone",
    "voids", "customerLedgerEntries", "stockLots", "stockMovements", "reservations", "employees", "employeeAdvances",
    "salaryPayouts", "expenseCategories", "expenses", "expenseVoids" };

// The kinds that go out with the moment's sale or shift, under no acting member.
const std::set<QString> kWithoutActor = { "cashierShifts", "orders", "tableRounds", "tableLineChanges",
    "tableSettlements", "voids", "customerLedgerEntries", "stockMovements" };

TEST_F(SyncKinds, EachKindHasItsOldWireNameATableAndALoader)
{
    std::set<QString> tables;
    for (const TableInfo* table : app().allTables())
        tables.insert(table->tableName());
    FakeClock clock { at(5000) };
    PushRecordLoader loader(app(), clock);

    std::vector<QString> declared;
    for (const SyncKindInfo& info : syncKinds()) {
        const QString wire = info.wire;
        SCOPED_TRACE(wire.toStdString());
        declared.push_back(wire);
        EXPECT_EQ(wireName(info.kind), wire);
        EXPECT_EQ(syncKindNamed(wire), info.kind);
        EXPECT_EQ(&syncKindInfo(info.kind), &info);
        EXPECT_TRUE(tables.count(QString(info.table))) << QString(info.table).toStdString();
        for (const QLatin1String child : info.children)
            EXPECT_TRUE(tables.count(QString(child))) << QString(child).toStdString();
        EXPECT_EQ(info.actorBound, !kWithoutActor.count(wire));
        EXPECT_EQ(SyncStore::actorBound(wire), info.actorBound);
        // An entity that is gone has no record, whatever its kind.
        EXPECT_TRUE(loader.load(info.kind, { QStringLiteral("gone") }).empty());
    }
    EXPECT_EQ(declared, kWireNames);
    EXPECT_EQ(syncKindNamed(QStringLiteral("widgets")), std::nullopt);
    EXPECT_FALSE(SyncStore::actorBound(QStringLiteral("widgets")));
}

} // namespace
} // namespace sync_kinds_test
