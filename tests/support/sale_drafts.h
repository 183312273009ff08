#pragma once

// Sales as the till hands them to its booking, for tests that need a sale on the books
// without going through the till's screens.

#include "data/repositories/order_models.h"

#include <QString>

#include <cstdint>

namespace tarlex::test {

// One custom amount (no product), paid in full in cash, in IQD.
inline SaleDraft cashSaleOfAmount(const QString& id, const QString& cashierId, int64_t amountMinor = 5000)
{
    SaleDraft draft;
    draft.id = id;
    draft.cashierId = cashierId;
    draft.currencyCode = QStringLiteral("IQD");
    SaleLineDraft line;
    line.id = id + QStringLiteral("-1");
    line.quantityMilli = 1000;
    line.unitPriceMinor = amountMinor;
    line.subtotalMinor = amountMinor;
    draft.lines = { line };
    SalePaymentDraft cash;
    cash.methodKey = QStringLiteral("cash");
    cash.currencyCode = QStringLiteral("IQD");
    cash.amountMinor = amountMinor;
    draft.payments = { cash };
    draft.subtotalMinor = amountMinor;
    draft.totalMinor = amountMinor;
    draft.paymentStatusKey = QStringLiteral("paid");
    draft.channelKey = QStringLiteral("pos-desktop");
    return draft;
}

} // namespace tarlex::test
