#pragma once

// The dashboard's state: the open debts, the member's own shift, the stock's expiry counts and
// the products to reorder. The value types its cards show (LowStockSummary, ProductListItem,
// ShiftRow, DebtTotals) come through this header, so that the views read no repository header.

#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "core/state/provider.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/repositories/catalog_query_models.h"
#include "data/repositories/stock_lots.h"
#include "features/home/state/home_data.h"

#include <optional>
#include <vector>

namespace tarlex {
struct ExpiryArticles;
}

namespace tarlex::home {

// The open debts of the store, followed as the ledger changes; dropped when no page listens.
extern const state::StreamProvider<DebtTotals> homeDebtsProvider;

// The member's own open shift, followed as shifts open and close.
extern const state::StreamProviderFamily<std::optional<ShiftRow>, QString> homeOwnShiftProvider;

} // namespace tarlex::home

namespace tarlex::home {

// Whether any product holds stock with an expiry date; false while the lots load.
extern const state::Provider<bool> hasDatedStockProvider;

// Products with expired stock, and those whose earliest stock expires within the next 7
// days, on the store's day; both 0 while the lots load.
struct ExpiryCounts {
    int expired = 0;
    int week = 0;
    bool operator==(const ExpiryCounts&) const = default;
};
ExpiryCounts expiryCountsOf(const ExpiryArticles& articles);
// The same from the lots themselves: a pass over every lot of the catalogue.
ExpiryCounts expiryCountsOf(const LotsByProduct& lots, const QString& day);
// Read from the products list's expiry sets, which a worker makes from the shared lots each
// time they or the store's day change: the interface thread only takes the two numbers.
extern const state::Provider<ExpiryCounts> expiryCountsProvider;

// The products to reorder: the first few by lowest stock, and how many there are in all.
extern const state::StreamProvider<LowStockSummary> homeLowStockProvider;

} // namespace tarlex::home
