#pragma once

// What the catalog screens read together: the store, its currencies with their minor digits,
// the rate of its first secondary currency, categories, brands and whether this device is a
// terminal, gathered into one CatalogContext that is complete, loading or failed as a whole;
// and the small live reads beside it (one product, the usage per category and brand, the
// number of products).

#include "core/money/currency.h"
#include "core/profiles/business_profiles.h"
#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/catalog_usage.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/store_repository.h"

#include <optional>
#include <vector>

namespace tarlex {

struct CatalogContext {
    StoreRow store;
    std::vector<StoreCurrencyInfo> currencies;
    std::optional<RateContext> rate;
    std::vector<CategoryRow> categories;
    std::vector<BrandRow> brands;
    bool isTerminal = false;

    // The program's currency table first, then the store's currency row (with 0 to 4
    // digits), else 2.
    int minorUnitsOf(const QString& currencyCode) const;
    std::optional<CategoryRow> category(const std::optional<QString>& categoryId) const;
    const BusinessProfile& profile() const;
    // The store's codes in order, the primary one put first when it is missing.
    std::vector<QString> currencyCodes() const;
    friend bool operator==(const CatalogContext&, const CatalogContext&) = default;
};

// The context's error when the device has no store row.
class CatalogNoStoreException : public TarlexError {
public:
    CatalogNoStoreException();
};

// Registers the store's currencies that neither the built-in table nor the registry knows;
// never replaces an entry, and skips a row whose minor digits lie outside 0 … 4 (it counts as
// unknown, with two digits).
void registerUnknownCurrencies(const std::vector<StoreCurrencyInfo>& currencies);

extern const state::StreamProvider<std::optional<StoreRow>> catalogStoreProvider;
extern const state::StreamProvider<std::vector<StoreCurrencyInfo>> catalogCurrenciesProvider;
extern const state::StreamProvider<std::optional<RateContext>> catalogRateProvider;
extern const state::StreamProvider<std::vector<CategoryRow>> catalogCategoriesProvider;
extern const state::StreamProvider<std::vector<BrandRow>> catalogBrandsProvider;
extern const state::StreamProvider<bool> catalogIsTerminalProvider;
extern const state::Provider<state::AsyncValue<CatalogContext>> catalogContextProvider;
extern const state::StreamProviderFamily<std::optional<ProductDetail>, QString> catalogProductProvider;
// The same product read on a worker's connection (of a file database): its first value comes
// through the event loop, and every later one too.
extern const state::StreamProviderFamily<std::optional<ProductDetail>, QString> catalogProductOnWorkerProvider;
extern const state::StreamProvider<CatalogUsage> catalogUsageProvider;
extern const state::StreamProvider<int64_t> catalogProductTotalProvider;

} // namespace tarlex
