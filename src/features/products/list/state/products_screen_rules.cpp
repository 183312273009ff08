/*
 * Decides what the products screen shows, as plain functions over the page, the filter and the
 * member's rights. `productsScreenView` comes first: its result feeds the subtitle and the choice
 * of empty state. A page may arrive before its counts, and the rules here avoid relying on counts
 * that are still pending. The chip functions translate between chips, statuses and widget keys,
 * and ProductSelection holds the ids picked in selection mode.
 */
#include "features/products/list/state/products_screen_rules.h"

#include "core/js_string.h"

#include <algorithm>

namespace tarlex::product_list {

std::optional<ProductStatusFilter> initialStatusFromRoute(const std::optional<QString>& filter)
{
    // The match is case-sensitive, and an absent filter compares unequal.
    if (filter == QStringLiteral("ownTax"))
        return ProductStatusFilter::ownTax;
    return std::nullopt;
}

ProductsScreenView productsScreenView(const ProductsScreenInputs& in)
{
    ProductsScreenView view;
    view.error = in.contextError || in.pageError;
    // Rows that came before their counts are shown; an empty page waits for its counts, which
    // tell an empty catalogue.
    const bool pending = in.page != nullptr && in.page->countsPending;
    // A pending page with 20 rows is ready at once; a pending page with none still counts as
    // loading.
    view.ready = !view.error && in.contextLoaded && in.page != nullptr && !(pending && in.page->items.empty());
    // The status plays no part: with a total of 0, no search and no category, the catalogue is
    // empty whichever status is chosen.
    view.catalogEmpty
        = view.ready && !pending && in.page->total == 0 && jsTrim(in.filter.query).isEmpty() && !in.filter.categoryId;
    view.browsing = view.ready && !view.catalogEmpty;
    // The search text is not looked at, so a search without hits counts here too and hides the
    // create button below.
    view.emptyWithoutNarrowing = in.page != nullptr && in.page->items.empty() && !in.filter.categoryId
        && in.filter.status == ProductStatusFilter::all;
    view.showCreate = in.canWriteProducts && in.page != nullptr && !view.emptyWithoutNarrowing && !in.selecting;
    // The chips show their counts: they come with the counted page.
    if (view.browsing && in.contextLoaded && !pending) {
        const ProductPage& page = *in.page;
        const ProductStatusFilter status = in.filter.status;
        // These tests mirror those of `visibleProductChips`; change both together, or the bar
        // could show without chips or hide some.
        view.showChips = in.hasCategories || page.expiredCount > 0 || page.expiringCount > 0 || page.lowCount > 0
            || page.inactiveCount > 0 || status != ProductStatusFilter::all || (in.taxEnabled && page.ownTaxCount > 0);
    }
    return view;
}

std::vector<ProductChip> visibleProductChips(
    const ProductPage& page, ProductStatusFilter status, bool hasCategories, bool taxEnabled)
{
    std::vector<ProductChip> chips;
    if (hasCategories)
        chips.push_back(ProductChip::category);
    // The selected status keeps its chip at a count of 0, so that it can still be tapped off. The
    // same holds for the chips below.
    if (page.expiredCount > 0 || status == ProductStatusFilter::expired)
        chips.push_back(ProductChip::expired);
    if (page.expiringCount > 0 || status == ProductStatusFilter::expiring)
        chips.push_back(ProductChip::expiring);
    if (page.lowCount > 0 || status == ProductStatusFilter::low)
        chips.push_back(ProductChip::low);
    if (page.inactiveCount > 0 || status == ProductStatusFilter::inactive)
        chips.push_back(ProductChip::hidden);
    // With tax off the own-tax chip appears only while its status is selected, for example when
    // the route opened it.
    if ((taxEnabled && page.ownTaxCount > 0) || status == ProductStatusFilter::ownTax)
        chips.push_back(ProductChip::ownTax);
    return chips;
}

std::optional<ProductStatusFilter> statusOfChip(ProductChip chip)
{
    switch (chip) {
    case ProductChip::category:
        return std::nullopt;
    case ProductChip::expired:
        return ProductStatusFilter::expired;
    case ProductChip::expiring:
        return ProductStatusFilter::expiring;
    case ProductChip::low:
        return ProductStatusFilter::low;
    case ProductChip::hidden:
        return ProductStatusFilter::inactive;
    case ProductChip::ownTax:
        return ProductStatusFilter::ownTax;
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new chip is not handled.
    return std::nullopt;
}

QString chipKey(ProductChip chip)
{
    switch (chip) {
    case ProductChip::category:
        return QStringLiteral("filter-category");
    case ProductChip::expired:
        return QStringLiteral("filter-expired");
    case ProductChip::expiring:
        return QStringLiteral("filter-expiring");
    case ProductChip::low:
        return QStringLiteral("filter-low");
    case ProductChip::hidden:
        return QStringLiteral("filter-hidden");
    case ProductChip::ownTax:
        return QStringLiteral("filter-own-tax");
    }
    return {};
}

ProductStatusFilter statusAfterChipTap(ProductStatusFilter current, ProductStatusFilter chip)
{
    return current == chip ? ProductStatusFilter::all : chip;
}

ProductsSubtitle productsSubtitle(const ProductsScreenView& view, const ProductPage* page, const ProductFilter& filter,
    std::optional<int64_t> catalogTotal, bool selecting, int selectedCount)
{
    if (!view.browsing || page == nullptr)
        return {};
    // Selection mode with nothing selected yet falls through to the usual count.
    if (selecting && selectedCount > 0)
        return { ProductsSubtitle::Kind::selected, selectedCount, 0 };
    if (page->countsPending) {
        // Only the list that nothing narrows comes before its counts: the catalogue's total
        // is its count.
        if (!catalogTotal)
            return {};
        return { ProductsSubtitle::Kind::count, *catalogTotal, *catalogTotal };
    }
    const int64_t shown = page->countOf(filter.status);
    const int64_t total = catalogTotal.value_or(page->total);
    const bool narrowed
        = !jsTrim(filter.query).isEmpty() || filter.categoryId.has_value() || filter.status != ProductStatusFilter::all;
    // With 120 live products, a status holding 5 gives "5 of 120". A search that matches all of
    // them still gives "120 of 120", since it narrows, and 118 shown without narrowing gives "118
    // of 120". Only an unnarrowed, equal pair becomes the plain count.
    if (narrowed || shown != total)
        return { ProductsSubtitle::Kind::countOf, shown, total };
    return { ProductsSubtitle::Kind::count, total, total };
}

ProductsEmptyKind productsEmptyKind(const ProductsScreenView& view, const ProductFilter& filter)
{
    // The order matters: a category or status wins over a search text when both are set. `search`
    // is also what remains when nothing narrows the list.
    if (view.catalogEmpty)
        return ProductsEmptyKind::catalog;
    if (filter.categoryId || filter.status != ProductStatusFilter::all)
        return ProductsEmptyKind::narrowed;
    return ProductsEmptyKind::search;
}

QString shortenedCreateName(const QString& name)
{
    constexpr qsizetype kShown = 18;
    if (name.size() <= kShown)
        return name;
    // A pair of surrogates is never cut in half.
    qsizetype cut = kShown;
    // The size counts UTF-16 units. A 20-unit name becomes 18 units and the ellipsis; if the 18th
    // unit starts a pair, 17 are kept.
    if (name.at(cut - 1).isHighSurrogate())
        --cut;
    return name.left(cut) + QChar(0x2026);
}

void ProductSelection::toggle(const QString& productId)
{
    // Each id is held at most once. Taking one out and adding it again moves it to the end: a, b,
    // c becomes b, c, a after two toggles of a.
    const auto found = std::find(m_ids.begin(), m_ids.end(), productId);
    if (found != m_ids.end())
        m_ids.erase(found);
    else
        m_ids.push_back(productId);
}

bool ProductSelection::contains(const QString& productId) const
{
    return std::find(m_ids.begin(), m_ids.end(), productId) != m_ids.end();
}

} // namespace tarlex::product_list
