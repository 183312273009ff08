#pragma once

#include "core/money/currency.h"

#include <optional>
#include <vector>

namespace tarlex {

// The amount in the wanted currency, or nothing when it cannot be converted: the same
// code returns the amount; otherwise only the context's own pair, in either direction,
// with a non-zero rate. There is no conversion through a third currency.
std::optional<int64_t> convertBetween(
    int64_t amountMinor, const QString& fromCode, const QString& toCode, const std::optional<RateContext>& context);

// A product's price for a wanted currency: a stored price in that currency wins; else the
// first stored price (in list order) that converts. Nothing when none does.
std::optional<ResolvedPrice> resolvePrice(
    const std::vector<StoredPrice>& prices, const QString& wantedCode, const std::optional<RateContext>& context);

} // namespace tarlex
