#include "data/db/table_rules/order_vat_number.h"

#include <algorithm>

namespace tarlex {

std::optional<QString> frozenVatNumber(
    int64_t orderTaxMinor, std::span<const int64_t> lineTaxBps, const std::optional<QString>& storeVatNumber)
{
    const bool taxed
        = orderTaxMinor >= 1 || std::any_of(lineTaxBps.begin(), lineTaxBps.end(), [](int64_t bp) { return bp > 0; });
    if (!taxed)
        return std::nullopt;
    return storeVatNumber ? storeVatNumber->trimmed() : QString();
}

} // namespace tarlex
