#include "data/repositories/product_derived_data.h"

#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_page_tables.h"
#include "data/repositories/product_search_index.h"

#include <QScopeGuard>

namespace tarlex {

void dropProductDerivedData(Database& db)
{
    dropProductSearchIndex(db);
    dropProductPageIndexes(db);
    dropCurrencyUsageCounter(db);
}

bool buildProductDerivedData(Database& db, const std::function<bool()>& between)
{
    // The page's fill keeps its read open on this thread for a transaction tried again; this
    // caller's thread may outlive the build.
    const auto endRead = qScopeGuard([] { endProductPageFillRead(); });
    bool stopped = false;
    const auto rest = [&] {
        stopped = stopped || (between && !between());
        return !stopped;
    };
    // In the order the program's own builder takes them: the search index, then the page's
    // tables with the sums and the low set, then the count per currency.
    if (!buildProductSearchIndex(db, [&](const ProductSearchBuildProgress&) { return rest(); }))
        return false;
    ensureProductPageIndexes(db, rest);
    if (stopped)
        return false;
    buildCurrencyUsageCounter(db, rest);
    return !stopped && productPageIndexesPresent(db) && currencyUsageCounterPresent(db);
}

} // namespace tarlex
