/*
 * Keeps one process-wide set of parts; setting replaces it whole, and until then its functions are
 * empty and not callable.
 */
#include "features/catalog/view/overview_stock_parts.h"

namespace tarlex::catalog {

namespace {

OverviewStockParts& registered()
{
    static OverviewStockParts parts;
    return parts;
}

} // namespace

void setOverviewStockParts(OverviewStockParts parts)
{
    registered() = std::move(parts);
}

const OverviewStockParts& overviewStockParts()
{
    return registered();
}

} // namespace tarlex::catalog
