#pragma once

// The stock screens' parts that the product overview shows or opens: the stock sheet and the
// dated stock block. The stock screens hand them over when they are registered; until then
// the overview shows no dated stock block and its stock actions do nothing.

#include "core/stock/stock_op.h"
#include "data/db/generated/catalog_tables.g.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::catalog {

struct OverviewStockParts {
    // Opens the stock sheet for the product and its stock at the operation, or at the sheet's
    // own first one without: the form of the stock screens' showStockSheet.
    std::function<void(QWidget& context, std::optional<StockOp> op, const ProductRow& product, int64_t stockMilli)>
        openStockSheet;
    // The product's dated stock block, built as a child of `parent`.
    std::function<QWidget*(QWidget& parent, state::ProviderContainer& container, const QString& productId,
        const QString& unitKey, bool mayEdit)>
        datedStockLine;
};

// Called once by the stock screens' registration.
void setOverviewStockParts(OverviewStockParts parts);
const OverviewStockParts& overviewStockParts();

} // namespace tarlex::catalog
