#pragma once

// The cards of the dashboard that follow the stock: expiring stock and products to reorder.

#include "core/catalog/units.h"
#include "features/home/state/home_providers.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace tarlex {
class AppLocalizations;
}
namespace tarlex::ui {
struct TarlexTextStyle;
}

namespace tarlex::home {

// A plain-text label of the dashboard's cards, which take the clicks themselves.
QLabel* homeLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent);

// The message of the expiry card: the non-zero counts joined by " · "; empty when both are 0.
QString expiryMessage(const AppLocalizations& texts, const ExpiryCounts& counts);

// The expiry card, or none when nothing is expired or expiring within a week.
QWidget* makeExpiryCard(const ExpiryCounts& counts, std::function<void()> open, QWidget& parent);

struct ReorderCardOptions {
    // None while the summary loads (or when it failed).
    std::optional<LowStockSummary> summary {};
    QString languageTag {};
    // The store's own units, so that a product in one shows its name.
    std::vector<StoreUnitRef> storeUnits {};
    std::function<void()> openProducts {};
    // Opens a product's page; none when the member may not open product pages.
    std::function<void(const QString& productId)> openProduct {};
};
QWidget* makeReorderCard(ReorderCardOptions options, QWidget& parent);

// The stock of a reorder row: the quantity in the product's unit and the unit's short name
// (a store's own unit by its name).
QString reorderStockText(const AppLocalizations& texts, const ProductRow& product, int64_t stockMilli,
    const QString& languageTag, const std::vector<StoreUnitRef>& storeUnits = {});

} // namespace tarlex::home
