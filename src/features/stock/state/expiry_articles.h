#pragma once

// Which products carry which expiry mark on the store's day: those with expired stock left,
// those whose earliest valid lot expires within a week, and those within a month. The product
// list filters by them.

#include "core/state/provider.h"
#include "data/repositories/stock_models.h"

#include <QString>

#include <vector>

namespace tarlex::stock {

// Three sets of product ids, each in the order its products were met; a product is in at most
// one of them.
struct ExpiryArticles {
    std::vector<QString> expired;
    std::vector<QString> week;
    std::vector<QString> month;

    // The week ids followed by the month ids: what expires within 30 days.
    std::vector<QString> soon() const;

    friend bool operator==(const ExpiryArticles&, const ExpiryArticles&) = default;
};

// Each product by its badge on `day` (products in the map's order).
ExpiryArticles expiryArticlesOf(const LotsByProduct& lots, const QString& day);

// The sets for every product's lots on the store day; empty while the lots have no value.
// Lives for the program once read, recomputed when the lots or the store day change.
extern const state::Provider<ExpiryArticles> expiryArticlesProvider;

} // namespace tarlex::stock
