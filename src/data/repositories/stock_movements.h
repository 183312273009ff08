#pragma once

// What the stock writes and the product writes share: one stock movement with its mark, and
// the lot a receipt goes into. Both run inside the caller's transaction, after its access check.

#include "data/repositories/repo_support.h"
#include "data/repositories/stock_lots.h"

#include <optional>

namespace tarlex {

// One stock movement as the writes record it.
struct MovementDraft {
    int64_t deltaMilli = 0;
    QString productId {};
    QString typeKey {};
    std::optional<QString> userId {};
    std::optional<QString> lotId {};
    std::optional<int64_t> unitCostMinor {};
    std::optional<QString> currencyCode {};
    std::optional<QString> note {};
    std::optional<QString> refId {};
    std::optional<QString> refType {};
};

// One movement and its mark; a type that tracks stock switches tracking on for the product.
// Gives the movement's id.
QString insertMovement(const RepoContext& context, const MovementDraft& movement, const QDateTime& at);
// The lot among `lots` (the product's lots as they are now) with stock of that expiry and
// number, or a new one costed from the product's prices.
QString lotForReceipt(const RepoContext& context, const std::optional<ProductLots>& lots, const QString& productId,
    const QString& expiryDate, const std::optional<QString>& lotNumber, const QDateTime& at);

} // namespace tarlex
