#pragma once

// The product list's pure decisions: which price a row shows, which mark it carries, how its
// stock is classed, whether a search text is a barcode and how a search without hits fills
// in a new product.

#include "core/money/currency.h"
#include "core/stock/expiry_badge.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

struct ListPrice {
    int64_t amountMinor = 0;
    QString currencyCode;
    friend bool operator==(const ListPrice&, const ListPrice&) = default;
};

enum class RowMarkKind { expired, soon, hidden };

struct RowMark {
    RowMarkKind kind = RowMarkKind::hidden;
    std::optional<int64_t> days;
    bool strong = false;
    friend bool operator==(const RowMark&, const RowMark&) = default;
    // "RowMark(soon, days: 3, strong: true)"; absent days read "null".
    QString toString() const;
};

enum class RowStockKind { never, ok, low, empty };

// What a search without hits puts into a new product: a barcode or a name, never both.
struct CreatePrefill {
    std::optional<QString> barcode;
    std::optional<QString> name;
    friend bool operator==(const CreatePrefill&, const CreatePrefill&) = default;
};

// The stored price in the currency; else the first stored price the rate converts, shown in
// its own currency (a list never shows a converted amount); with `cost` the cost instead,
// none when it is below 1.
std::optional<ListPrice> listPriceOf(const std::vector<StoredPrice>& prices, const QString& currencyCode,
    const std::optional<RateContext>& rate, bool cost = false);
std::optional<RowMark> rowMarkOf(const std::optional<ExpiryBadge>& badge, bool active);
RowStockKind rowStockOf(bool active, int64_t minStockMilli, int64_t stockMilli, bool tracked);
// At least 8 characters after trimming, ASCII digits only.
bool looksLikeBarcode(const QString& text);
std::optional<CreatePrefill> createPrefillFor(const QString& searchText);

} // namespace tarlex
