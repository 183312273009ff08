#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

// True for an order voided because its lines were merged into another order: the void
// reason is "merged" and the total is 0.
bool isMergedVoid(const std::optional<QString>& voidReason, int64_t totalMinor);

} // namespace tarlex
