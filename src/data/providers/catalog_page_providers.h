#pragma once

// The product list's state: what the user narrowed it to (search text, category, status) and
// which page is shown, the products with expired or soon expiring stock, the page those give,
// and the category and unit the last new product of each store was given.

#include "core/state/async_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "data/repositories/product_page_query.h"
#include "data/repositories/stock_lots.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

// What the list is narrowed to. Every operation that sets a new record notifies the
// watchers, even with equal values (except setQuery with the same text).
struct ProductFilter {
    QString query; // as typed; the query trims and normalises it
    std::optional<QString> categoryId;
    ProductStatusFilter status = ProductStatusFilter::all;
    int64_t page = 1; // any integer; the query clamps it
};

class ProductFilterController final : public state::Notifier<ProductFilter> {
public:
    ProductFilter build(state::Ref&) override { return {}; }
    // The same text again (a scan of the same code) keeps the page.
    void setQuery(const QString& text);
    void setCategory(const std::optional<QString>& categoryId);
    void setStatus(ProductStatusFilter status);
    void setPage(int64_t page);
    // Widens category and status; the search stays.
    void clearNarrowing();
};

extern const state::NotifierProvider<ProductFilterController> productFilterProvider;

// The products whose lots have an expired badge on a day, and those whose earliest valid lot
// expires within a month (a week's or a month's badge), each sorted by id: the list's two
// expiry narrowings. `week` counts those of `soon` with a week's badge, for the dashboard.
struct ExpiryArticles {
    std::vector<QString> expired;
    std::vector<QString> soon;
    int week = 0;

    friend bool operator==(const ExpiryArticles&, const ExpiryArticles&) = default;
};
using SharedExpiryArticles = std::shared_ptr<const ExpiryArticles>;

// Each product of `lots` by its badge on `day`. A pass over every lot of the catalogue: 200,000
// products with lots take longer than a frame.
ExpiryArticles expiryArticlesOf(const LotsByProduct& lots, const QString& day);

// The store's day on the program's clock in the store's zone, again when the clock provider
// or the store changes.
extern const state::Provider<QString> catalogStoreDayProvider;

// The sets and the week count of every product's lots on the store's day as one shared value
// nobody changes, never null (empty while the lots load). Made on a worker each time the lots
// or the day change, the last value kept on the way; a value equal to the last one comes as the
// very same value, so that the list reads its page again only when it differs (a week count
// that changed alone reads the same page again, by its anchor and without counting).
extern const state::Provider<SharedExpiryArticles> expiryArticlesProvider;

// The end of the last page the list showed and its counts, for the narrowing it was read with,
// so that the page after it is read by key and without counting again. Lives as long as the
// list's page is watched.
class ProductPageAnchors {
public:
    // The anchor for a request of the same narrowing (search, category, status, expiry sets,
    // language), none for another.
    std::optional<ProductPageAnchor> anchorFor(const ProductPageRequest& request) const;
    // The six counts of the last page of the same narrowing (without its rows), none for another:
    // another page of it needs no counting.
    std::optional<ProductPage> countsFor(const ProductPageRequest& request) const;
    // Whether a counted page was shown at all since the list opened.
    bool anyCounted() const { return m_counts.has_value(); }
    void keep(const ProductPageRequest& request, const ProductPage& page);

private:
    static ProductPageRequest narrowingOf(const ProductPageRequest& request);
    ProductPageRequest m_narrowing;
    std::optional<ProductPageAnchor> m_anchor;
    std::optional<ProductPage> m_counts;
};

extern const state::Provider<std::shared_ptr<ProductPageAnchors>> productPageAnchorsProvider;

// The page of the current filter, keyed by the interface language.
extern const state::StreamProviderFamily<ProductPage, QString> catalogProductPageProvider;

// The category and unit of the last product created in a store.
struct RememberedChoice {
    std::optional<QString> categoryId;
    std::optional<QString> unit;
    friend bool operator==(const RememberedChoice&, const RememberedChoice&) = default;
};

// In memory for the program's life, per store id.
class ProductFormMemory final : public state::Notifier<QHash<QString, RememberedChoice>> {
public:
    QHash<QString, RememberedChoice> build(state::Ref&) override { return {}; }
    void remember(const QString& storeId, const std::optional<QString>& categoryId, const std::optional<QString>& unit);
};

extern const state::NotifierProvider<ProductFormMemory> productFormMemoryProvider;

} // namespace tarlex
