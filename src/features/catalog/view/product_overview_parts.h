#pragma once

// What the product overview reads for one display, and the builders of its blocks: the
// header row, the main column and the bottom action.

#include "core/catalog/stock_text.h"
#include "core/catalog/unit_text.h"
#include "data/db/generated/stock_tables.g.h"
#include "data/providers/catalog_providers.h"
#include "data/repositories/stock_models.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::catalog {

struct OverviewData {
    ProductDetail detail;
    CatalogContext context;
    bool mayEdit = false;
    // "product.cost.read" on a device that is not a terminal.
    bool showCost = false;
    bool foodService = false;
    std::optional<ProductPriceRow> shownPrice;
    StockLevel level = StockLevel::untracked;
    QString storeDay;
    std::optional<ProductLots> lots;
    int64_t expiredMilli = 0;
    std::vector<StockMovementRow> movements;
    std::optional<StoreRow> store;
    UnitText units;
    bool compact = false;
};

struct OverviewActions {
    std::function<void()> back;
    std::function<void()> printLabel;
    std::function<void(const std::optional<QString>& focus)> edit;
    std::function<void()> toggleActive;
    std::function<void()> remove;
    std::function<void()> showAgain;
    // With `count` set the sheet starts at counting; none lets the product decide.
    std::function<void(std::optional<bool> count)> stock;
};

QWidget* overviewHeaderRow(const OverviewData& data, const OverviewActions& actions, QWidget* parent);
QWidget* overviewMainColumn(const OverviewData& data, const OverviewActions& actions,
    state::ProviderContainer& container, app_state::Router* router, QWidget* parent);
QWidget* overviewBottomBar(const OverviewData& data, const OverviewActions& actions, QWidget* parent);

} // namespace tarlex::catalog
