#pragma once

#include "core/receipt/receipt_doc.h"
#include "core/receipt/receipt_input.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

// Every figure of a receipt is decided here, from one stored sale. Pure; raises nothing
// on well-formed input.
ReceiptDoc buildReceipt(const BuildReceiptInput& input);

// Width estimate of a number text: 10 per digit, 5 per "," or ".", 0 per U+200E/U+200F,
// 6 for any other character.
int64_t numberCost(const QString& text);

// An amount in currency `amountCurrency` in minor units of the order currency. The rate is
// one unit of the secondary currency in order-currency units (× 10^6). Exact: the amount
// is multiplied before anything is divided, and the one division rounds half up. No rate
// (or 0) gives 0 for a foreign amount.
int64_t toOrderCurrency(int64_t amountMinor, const QString& amountCurrency, const MinorDigitsOf& minorDigitsOf,
    const QString& orderCurrency, std::optional<int64_t> rateMicros, const std::optional<QString>& secondaryCurrency);

// The VAT number a new order stores: none for a sale without tax, else the store's number
// trimmed, or the empty text when the store has none.
std::optional<QString> frozenVatNumber(bool carriesTax, const std::optional<QString>& storeVatNumber);

} // namespace tarlex
