#pragma once

// The records of the back office's product list: the status buckets, a page of products with
// the count of each bucket, where a page ends, and what a page is asked for.

#include "data/repositories/catalog_models.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

enum class ProductStatusFilter { all, low, inactive, ownTax, expired, expiring };

// "ProductStatusFilter." followed by the value's name.
QString toString(ProductStatusFilter status);

// Where a row stands in the page's order: its sort key (none when it reads as NULL) and id.
struct ShownNameKey {
    std::optional<QString> sortKey;
    QString id;
    friend bool operator==(const ShownNameKey&, const ShownNameKey&) = default;
};

struct ProductPage {
    std::vector<ProductListItem> items;
    int64_t total = 0;
    int64_t lowCount = 0;
    int64_t inactiveCount = 0;
    int64_t ownTaxCount = 0;
    int64_t expiredCount = 0;
    int64_t expiringCount = 0;
    ProductStatusFilter status = ProductStatusFilter::all;
    int64_t page = 1; // 1-based, after clamping
    int64_t pageSize = 50;
    // The place of the last item, from which the next page can be read by key.
    std::optional<ShownNameKey> lastKey {};
    // The rows came before their counts (the list's first page as it opens): the counts read 0
    // and there is one page until the counted page follows.
    bool countsPending = false;

    // The count of the page's status divided by 50, rounded up; 1 for an empty result.
    int64_t pages() const;
    int64_t countOf(ProductStatusFilter bucket) const;
    friend bool operator==(const ProductPage&, const ProductPage&) = default;
};

// The last row of a page read before, for the page after it: the page it ended, the count of
// its status then, and the row's place. The next page is read from that place on (by key,
// through the sort-key table) while the count is the same; otherwise by offset.
struct ProductPageAnchor {
    int64_t page = 0;
    int64_t count = 0;
    ShownNameKey key;
    friend bool operator==(const ProductPageAnchor&, const ProductPageAnchor&) = default;
};

// What a page is asked for. Expired and expiring products are given by id.
struct ProductPageRequest {
    std::optional<QString> categoryId;
    std::vector<QString> expiredIds;
    std::vector<QString> expiringIds;
    QString languageCode; // the interface language, for the sort key only
    int64_t page = 1; // any integer; clamped
    QString query; // as typed
    ProductStatusFilter status = ProductStatusFilter::all;
    // The end of the page before, when the caller has it.
    std::optional<ProductPageAnchor> after;
    friend bool operator==(const ProductPageRequest&, const ProductPageRequest&) = default;
};

inline constexpr int64_t kProductPageSize = 50;

} // namespace tarlex
