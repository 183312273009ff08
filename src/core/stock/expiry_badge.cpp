/*
 * Checks for stock, then for expired stock, and only then looks for the smallest day count among
 * the lots in stock.
 */
#include "core/stock/expiry_badge.h"

#include <algorithm>

namespace tarlex {

std::optional<ExpiryBadge> ExpiryBadge::of(const std::vector<Lot>& lots, const QString& day)
{
    if (std::none_of(lots.begin(), lots.end(), [](const Lot& lot) { return lot.quantity > 0; }))
        return std::nullopt;
    if (expiredQuantity(lots, day) > 0)
        return ExpiryBadge { ExpiryBadgeKind::expired, std::nullopt };
    std::optional<int64_t> earliest;
    for (const Lot& lot : lots) {
        if (!(lot.quantity > 0))
            continue;
        const std::optional<int64_t> days = daysUntilExpiry(lot.expiryDate, day);
        // Negative counts can still turn up here: an expired lot of 0.0004 rounds to zero
        // thousandths and so escapes the test above.
        if (days && *days >= 0 && (!earliest || *days < *earliest))
            earliest = days;
    }
    if (!earliest || *earliest > 30)
        return std::nullopt;
    return ExpiryBadge { *earliest <= 7 ? ExpiryBadgeKind::week : ExpiryBadgeKind::month, earliest };
}

} // namespace tarlex
