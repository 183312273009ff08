#pragma once

// The records of a push, kind by kind: each loader reads the current rows of the entities the
// outbox names and builds the records as they are sent.

#include "core/time/clock.h"
#include "data/db/app_database.h"
#include "data/sync/generated/sync_kinds.g.h"

namespace tarlex {

// A list of ids as the one bound parameter of kInIdList ("IN (SELECT value FROM json_each(?))").
QString idListParameter(const std::vector<QString>& ids);
extern const QString kInIdList;

class PushRecordLoader {
public:
    // Both must outlive the loader.
    PushRecordLoader(AppDatabase& database, const Clock& clock);

    // The records of `kind` for `ids`, in the order of the ids; an entity that is gone, or that
    // cannot go out as it stands, has none.
    SyncRecords load(SyncKind kind, const std::vector<QString>& ids) { return loadSyncRecords(*this, kind, ids); }

    // One per synced kind, as loadSyncRecords names them.
    SyncRecords loadStore(const std::vector<QString>& ids);
    SyncRecords loadStoreCurrencies(const std::vector<QString>& ids);
    SyncRecords loadMembers(const std::vector<QString>& ids);
    SyncRecords loadFloorPlan(const std::vector<QString>& ids);
    SyncRecords loadCategories(const std::vector<QString>& ids);
    SyncRecords loadBrands(const std::vector<QString>& ids);
    SyncRecords loadStoreUnits(const std::vector<QString>& ids);
    SyncRecords loadPromotions(const std::vector<QString>& ids);
    SyncRecords loadPromotionCodes(const std::vector<QString>& ids);
    SyncRecords loadCustomerStatuses(const std::vector<QString>& ids);
    SyncRecords loadCustomers(const std::vector<QString>& ids);
    SyncRecords loadExchangeRates(const std::vector<QString>& ids);
    SyncRecords loadMemberPins(const std::vector<QString>& ids);
    SyncRecords loadCashierShifts(const std::vector<QString>& ids);
    SyncRecords loadOrders(const std::vector<QString>& ids);
    SyncRecords loadTableLineChanges(const std::vector<QString>& ids);
    SyncRecords loadKitchenDone(const std::vector<QString>& ids);
    SyncRecords loadVoids(const std::vector<QString>& ids);
    SyncRecords loadCustomerLedgerEntries(const std::vector<QString>& ids);
    SyncRecords loadReservations(const std::vector<QString>& ids);
    SyncRecords loadStockLots(const std::vector<QString>& ids);
    SyncRecords loadStockMovements(const std::vector<QString>& ids);
    SyncRecords loadEmployees(const std::vector<QString>& ids);
    SyncRecords loadEmployeeAdvances(const std::vector<QString>& ids);
    SyncRecords loadSalaryPayouts(const std::vector<QString>& ids);
    SyncRecords loadExpenseCategories(const std::vector<QString>& ids);
    SyncRecords loadExpenses(const std::vector<QString>& ids);
    SyncRecords loadExpenseVoids(const std::vector<QString>& ids);
    SyncRecords loadTableRounds(const std::vector<QString>& ids);
    SyncRecords loadTableSettlements(const std::vector<QString>& ids);
    SyncRecords loadProducts(const std::vector<QString>& ids);

private:
    AppDatabase& m_app;
    const Clock& m_clock;
};

} // namespace tarlex
