#pragma once

// The rate of a cart row (tax, service fee) as the till's cart and the customer's display
// both write it.

#include <QString>

#include <cstdint>

namespace tarlex::pos {

// A rate in basis points as percent: at most two decimals, no grouping ("12.5").
QString cartPercentText(int64_t bp, const QString& localeTag);

} // namespace tarlex::pos
