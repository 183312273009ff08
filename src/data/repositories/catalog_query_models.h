#pragma once

// The records of the catalog's watched list queries: what a product list asks for, where a
// page of it ends, the low-stock summary and how often a product sold recently.

#include "data/repositories/catalog_models.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// The sort key of a product list row (search text, then id): the next page starts after the
// last row's key, so that a page costs the same however deep it lies.
struct ProductPageKey {
    QString nameSearch;
    QString id;

    static ProductPageKey of(const ProductListItem& item) { return { item.product.nameSearch, item.product.id }; }
    friend bool operator==(const ProductPageKey&, const ProductPageKey&) = default;
};

// What a product list shows: live products, active ones unless `includeInactive`, of one
// category when given, matching the search when `query` holds a search word, by search text
// and id. `limit` cuts the list; `after` starts it behind a page's last row, `offset` skips
// rows (ignored without a limit).
struct ProductListQuery {
    std::optional<QString> query = std::nullopt;
    std::optional<QString> categoryId = std::nullopt;
    bool includeInactive = false;
    std::optional<int64_t> limit = std::nullopt;
    std::optional<int64_t> offset = std::nullopt;
    std::optional<ProductPageKey> after = std::nullopt;
};

// At most five products below their minimum stock, lowest stock first, and how many there
// are in all.
struct LowStockSummary {
    std::vector<ProductListItem> items;
    int64_t total = 0;
    friend bool operator==(const LowStockSummary&, const LowStockSummary&) = default;
};

// How many distinct orders of the period hold the product, and when the latest of them was
// sold (settlement time, else creation time).
struct SoldStat {
    QString productId;
    int64_t orderCount = 0;
    int64_t lastSoldAtMs = 0;
    friend bool operator==(const SoldStat&, const SoldStat&) = default;
};

} // namespace tarlex
