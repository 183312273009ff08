/*
 * Decides from tax amount and line rates whether an order is taxed, then applies the receipt rule.
 */
#include "data/db/table_rules/order_vat_number.h"

#include "core/receipt/model.h"

#include <algorithm>

namespace tarlex {

std::optional<QString> frozenVatNumber(
    int64_t orderTaxMinor, std::span<const int64_t> lineTaxBps, const std::optional<QString>& storeVatNumber)
{
    // The rates catch an order whose tax came to 0 although a line is taxed.
    const bool taxed
        = orderTaxMinor >= 1 || std::any_of(lineTaxBps.begin(), lineTaxBps.end(), [](int64_t bp) { return bp > 0; });
    return frozenVatNumber(taxed, storeVatNumber);
}

} // namespace tarlex
