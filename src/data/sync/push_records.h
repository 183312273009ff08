#pragma once

// The small push records that have no family of their own: the store's extra currencies,
// exchange rates, member PINs, kitchen completions and the voids of orders and expenses.
// Exchange rates and order voids are their columns alone: exchangeRateToPush and voidToPush
// are generated from the schema.

#include "data/db/app_database.h"
#include "data/sync/generated/wire_codecs.g.h"

#include <nlohmann/json.hpp>

namespace tarlex {

// `now` stands in for a currency row that was never stamped.
nlohmann::ordered_json storeCurrencyToPush(const StoreCurrencyRow& row, const QDateTime& now);
// A member that chose to work without a PIN pushes a null hash.
nlohmann::ordered_json memberPinToPush(const MemberRow& row);
nlohmann::ordered_json kitchenDoneToPush(const TableRoundRow& row);
nlohmann::ordered_json expenseVoidToPush(const ExpenseRow& row);

} // namespace tarlex
