#pragma once

// What one row of the product list shows, gathered once per page from the list item and the
// reads beside the page (the catalog context, the lots, the store's day, the till's offer
// rules and the clock): the shown name, the category, the price's currency and rate, the
// expiry badge, the mark, the running offer and the medicine facts. The rows only draw it.

#include "core/catalog/list_logic.h"
#include "core/catalog/pharmacy.h"
#include "core/sale/offer_rules.h"
#include "core/sale/promotion.h"
#include "data/providers/catalog_providers.h"
#include "data/repositories/stock_lots.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace tarlex::product_list {

struct ProductRowFacts {
    ProductListItem item;
    QString name;
    std::optional<CategoryRow> category;
    QString categoryName;
    QString currency;
    std::optional<RateContext> rate;
    std::optional<ExpiryBadge> expiry;
    // The expiry or hidden mark; an offer badge shows only without one.
    std::optional<RowMark> mark;
    std::optional<ListOffer> offer;
    // None when no medicine fact is set.
    std::optional<PharmacyAttrs> pharmacy;
    friend bool operator==(const ProductRowFacts&, const ProductRowFacts&) = default;
};

// The rows' reads beside the page; a read that has no value yet counts as empty.
struct ProductRowSources {
    const CatalogContext* context = nullptr;
    const LotsByProduct* lots = nullptr;
    QString storeDay;
    const QHash<QString, std::vector<PromotionRule>>* rules = nullptr;
    int64_t nowMs = 0;
    QString language;
};

// The item's price rows as stored prices, in the item's order.
std::vector<StoredPrice> storedPricesOfItem(const ProductListItem& item);
// The medicine facts of the product's attributes; none when ingredient, strength, form,
// prescription, fridge and location are all unset.
std::optional<PharmacyAttrs> rowPharmacy(const ProductListItem& item);

ProductRowFacts productRowFacts(const ProductListItem& item, const ProductRowSources& sources);

} // namespace tarlex::product_list
