#pragma once

// The store data the printer screens preview and test-print with: the current store, its
// second currency with a current rate, and its receipt width.

#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex {

struct PrinterStoreInfo {
    StoreRow store;
    std::optional<QString> secondCurrency; // the first other store currency with a current rate
    std::optional<int64_t> rateMicros; // one unit of it in the primary currency, × 10^6

    friend bool operator==(const PrinterStoreInfo&, const PrinterStoreInfo&) = default;
};

// The current store for previews and test prints, none without a store. Store currencies
// the currency table does not know are registered, so that their amounts print.
extern const state::Provider<std::optional<PrinterStoreInfo>> printerStoreProvider;

// The store's receipt width for a printer being added; none without a store or when the store
// cannot be read now, and the sheet then offers the usual widths.
std::optional<int64_t> storeReceiptWidthMm(state::ProviderContainer& container);

} // namespace tarlex
