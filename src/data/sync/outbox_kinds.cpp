/*
 * Holds the list of entity kind names in a vector built on the first call and handed out by
 * reference, so callers share one list instead of building their own.
 */
#include "data/sync/outbox_kinds.h"

namespace tarlex {

const std::vector<QString>& outboxKinds()
{
    // The position of a name carries meaning, so a new one goes where it has to be pushed and the
    // list must not be sorted. It is not the order in which pulled entries are applied:
    // customerStatuses stand before customers here, but after them in kindSteps.
    static const std::vector<QString> kinds = {
        QStringLiteral("store"),
        QStringLiteral("storeCurrencies"),
        QStringLiteral("members"),
        QStringLiteral("floorPlan"),
        QStringLiteral("categories"),
        QStringLiteral("brands"),
        QStringLiteral("storeUnits"),
        QStringLiteral("products"),
        QStringLiteral("promotions"),
        QStringLiteral("promotionCodes"),
        QStringLiteral("customerStatuses"),
        QStringLiteral("customers"),
        QStringLiteral("exchangeRates"),
        QStringLiteral("memberPins"),
        QStringLiteral("cashierShifts"),
        QStringLiteral("orders"),
        QStringLiteral("tableRounds"),
        QStringLiteral("tableLineChanges"),
        QStringLiteral("tableSettlements"),
        QStringLiteral("kitchenDone"),
        QStringLiteral("voids"),
        QStringLiteral("customerLedgerEntries"),
        QStringLiteral("stockLots"),
        QStringLiteral("stockMovements"),
        QStringLiteral("reservations"),
        QStringLiteral("employees"),
        QStringLiteral("employeeAdvances"),
        QStringLiteral("salaryPayouts"),
        QStringLiteral("expenseCategories"),
        QStringLiteral("expenses"),
        QStringLiteral("expenseVoids"),
    };
    return kinds;
}

} // namespace tarlex
