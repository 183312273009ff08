#pragma once

// The expiry mark of a product's lots on one store day: expired stock left, the earliest
// valid lot within a week, or within a month.

#include "core/stock/fefo.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// In this order.
enum class ExpiryBadgeKind { expired, week, month };

struct ExpiryBadge {
    ExpiryBadgeKind kind = ExpiryBadgeKind::expired;
    // Whole days to the earliest valid expiry for week and month; none for expired.
    std::optional<int64_t> days;

    friend bool operator==(const ExpiryBadge&, const ExpiryBadge&) = default;

    // None without a lot holding stock; expired while an expired lot still holds stock;
    // otherwise, from the lots with stock that have not expired on `day`, the days to the
    // earliest expiry: week for 0 to 7, month for 8 to 30, none beyond or without a date.
    static std::optional<ExpiryBadge> of(const std::vector<Lot>& lots, const QString& day);
};

} // namespace tarlex
