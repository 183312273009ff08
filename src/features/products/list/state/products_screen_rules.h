#pragma once

// The products screen's decisions on what it shows, from the page, the filter and the member:
// whether it is loading, failed, empty or browsing, its subtitle, which empty state and which
// filter chips it offers, and the selection of the selection mode. Plain values, no widgets.

#include "data/providers/catalog_page_providers.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::product_list {

// "/products?filter=ownTax" opens the own-tax bucket; any other value, or none, opens all.
std::optional<ProductStatusFilter> initialStatusFromRoute(const std::optional<QString>& filter);

struct ProductsScreenInputs {
    bool contextError = false;
    bool pageError = false;
    bool contextLoaded = false;
    // The page of the filter, when one has arrived.
    const ProductPage* page = nullptr;
    ProductFilter filter {};
    bool canWriteProducts = false;
    bool selecting = false;
    // The store's categories and whether it charges tax, from the catalog context.
    bool hasCategories = false;
    bool taxEnabled = false;
};

struct ProductsScreenView {
    bool error = false;
    bool ready = false;
    // Nothing in the catalogue at all (no search, no category narrows the count).
    bool catalogEmpty = false;
    bool browsing = false;
    // A loaded page without rows while neither category nor status narrows it.
    bool emptyWithoutNarrowing = false;
    bool showCreate = false;
    bool showChips = false;
    friend bool operator==(const ProductsScreenView&, const ProductsScreenView&) = default;
};

ProductsScreenView productsScreenView(const ProductsScreenInputs& in);

// The status chips in their order above the list; the category chip stands first when the
// store has categories.
enum class ProductChip { category, expired, expiring, low, hidden, ownTax };
std::vector<ProductChip> visibleProductChips(
    const ProductPage& page, ProductStatusFilter status, bool hasCategories, bool taxEnabled);
// The status a chip filters by (none for the category chip).
std::optional<ProductStatusFilter> statusOfChip(ProductChip chip);
// "filter-category", "filter-expired", ...
QString chipKey(ProductChip chip);
// Tapping a status chip: its status, or all when it is the one selected.
ProductStatusFilter statusAfterChipTap(ProductStatusFilter current, ProductStatusFilter chip);

// The header's subtitle while browsing.
struct ProductsSubtitle {
    enum class Kind { none, count, countOf, selected };
    Kind kind = Kind::none;
    int64_t shown = 0;
    int64_t total = 0;
    friend bool operator==(const ProductsSubtitle&, const ProductsSubtitle&) = default;
};
// `catalogTotal`: the number of live products, none while it loads (the page's total stands
// in for it then).
ProductsSubtitle productsSubtitle(const ProductsScreenView& view, const ProductPage* page, const ProductFilter& filter,
    std::optional<int64_t> catalogTotal, bool selecting, int selectedCount);

// Which empty state a page without rows shows.
enum class ProductsEmptyKind { catalog, narrowed, search };
ProductsEmptyKind productsEmptyKind(const ProductsScreenView& view, const ProductFilter& filter);

// A name for the "add as new product" button: at most 18 characters, else its first 18 and "…".
QString shortenedCreateName(const QString& name);

// The selected products in the order they were chosen.
class ProductSelection {
public:
    // Adds the id, or takes it out when it is there.
    void toggle(const QString& productId);
    void clear() { m_ids.clear(); }
    bool contains(const QString& productId) const;
    const std::vector<QString>& ids() const { return m_ids; }
    int size() const { return static_cast<int>(m_ids.size()); }

private:
    std::vector<QString> m_ids;
};

} // namespace tarlex::product_list
