/*
 * Checks the rules that turn the state of the products screen into what it shows: readiness,
 * create action, filter chips, subtitle, empty states and the selection. No window is needed, as
 * the rules are plain functions of their inputs and results are compared as values. Small builders
 * make a page, a filter and the screen inputs. Several tests then pass the view from
 * productsScreenView() on to the subtitle, as its result decides whether there is one.
 */
#include "features/products/list/state/products_screen_rules.h"

#include <gtest/gtest.h>

namespace tarlex::product_list::products_screen_rules_test {
namespace {

// The total and the number of rows are separate, so a page can hold 50 of 400 products, or 50 rows
// with a total of 0 while the counts are pending. The rows get the ids p0, p1 and so on.
ProductPage pageWith(int64_t total, int64_t items, int64_t low = 0, int64_t inactive = 0, int64_t ownTax = 0,
    int64_t expired = 0, int64_t expiring = 0, ProductStatusFilter status = ProductStatusFilter::all)
{
    ProductPage page;
    page.total = total;
    page.lowCount = low;
    page.inactiveCount = inactive;
    page.ownTaxCount = ownTax;
    page.expiredCount = expired;
    page.expiringCount = expiring;
    page.status = status;
    for (int64_t i = 0; i < items; ++i) {
        ProductListItem item;
        item.product.id = QStringLiteral("p%1").arg(i);
        page.items.push_back(item);
    }
    return page;
}

// Without arguments nothing narrows the list: empty query, no category, status `all`.
ProductFilter filterOf(const QString& query = {}, std::optional<QString> category = std::nullopt,
    ProductStatusFilter status = ProductStatusFilter::all)
{
    ProductFilter filter;
    filter.query = query;
    filter.categoryId = std::move(category);
    filter.status = status;
    return filter;
}

// Keeps the pointer to the page and does not copy it, so the page has to outlive the inputs; the
// tests hold pages in locals for that. A null page stands for one still loading.
ProductsScreenInputs inputsOf(const ProductPage* page, ProductFilter filter, bool canWrite = true)
{
    ProductsScreenInputs in;
    in.contextLoaded = true;
    in.page = page;
    in.filter = std::move(filter);
    in.canWriteProducts = canWrite;
    return in;
}

TEST(ProductsScreenRules, TheRouteOpensTheOwnTaxBucketOnlyForItsValue)
{
    EXPECT_EQ(initialStatusFromRoute(QStringLiteral("ownTax")), ProductStatusFilter::ownTax);
    // "low" names a real status, yet the route may not open it: just the own-tax value gives a
    // status, and other text is ignored like a route without one.
    EXPECT_EQ(initialStatusFromRoute(QStringLiteral("low")), std::nullopt);
    EXPECT_EQ(initialStatusFromRoute(std::nullopt), std::nullopt);
}

TEST(ProductsScreenRules, ReadinessEmptinessAndTheCreateAction)
{
    const ProductPage empty = pageWith(0, 0);
    const ProductPage some = pageWith(12, 12);
    struct Case {
        const char* name;
        ProductsScreenInputs in;
        ProductsScreenView want;
    };
    // This input still has its 12 rows, and the error wins over them: the view is in error and not
    // ready.
    ProductsScreenInputs failed = inputsOf(&some, filterOf());
    failed.pageError = true;
    ProductsScreenInputs loading = inputsOf(nullptr, filterOf());
    ProductsScreenInputs selecting = inputsOf(&some, filterOf());
    selecting.selecting = true;
    // Each expected view names the fields that differ from the defaults, and the whole view is
    // compared. A query does not count as narrowing for emptyWithoutNarrowing, while a category
    // does. The create action goes away without the right to write and while selecting.
    const Case cases[] = {
        { "failed", failed, { .error = true, .showCreate = true } },
        { "loading", loading, {} },
        { "empty catalogue", inputsOf(&empty, filterOf()),
            { .ready = true, .catalogEmpty = true, .emptyWithoutNarrowing = true } },
        // A search of an empty catalogue is browsing: the not-found state with its create action.
        { "search without hits", inputsOf(&empty, filterOf(QStringLiteral("tea"))),
            { .ready = true, .browsing = true, .emptyWithoutNarrowing = true } },
        { "a category without products", inputsOf(&empty, filterOf({}, QStringLiteral("c1"))),
            { .ready = true, .browsing = true, .showCreate = true, .showChips = false } },
        { "browsing", inputsOf(&some, filterOf()), { .ready = true, .browsing = true, .showCreate = true } },
        { "cashier", inputsOf(&some, filterOf(), false), { .ready = true, .browsing = true } },
        { "selecting", selecting, { .ready = true, .browsing = true } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(productsScreenView(c.in), c.want) << c.name;
}

TEST(ProductsScreenRules, RowsBeforeTheirCountsShowWithoutChipsAndTheSubtitleFromTheTotal)
{
    ProductPage early = pageWith(0, 50);
    // The total of 0 is not a count yet. The 50 rows already prove that the catalogue is not
    // empty, so the screen is ready and browsing, but hasCategories alone brings no chips before
    // the counts arrive.
    early.countsPending = true;
    ProductsScreenInputs in = inputsOf(&early, filterOf());
    in.hasCategories = true;
    EXPECT_EQ(productsScreenView(in), (ProductsScreenView { .ready = true, .browsing = true, .showCreate = true }));
    // The catalogue's own total of 1'000'000 fills both numbers, as the page's 0 must not be
    // shown.
    EXPECT_EQ(productsSubtitle(productsScreenView(in), &early, filterOf(), 1'000'000, false, 0),
        (ProductsSubtitle { ProductsSubtitle::Kind::count, 1'000'000, 1'000'000 }));
    // With the page's counts pending and no catalogue total there is no number to fall back on, so
    // no subtitle is shown.
    EXPECT_EQ(productsSubtitle(productsScreenView(in), &early, filterOf(), std::nullopt, false, 0).kind,
        ProductsSubtitle::Kind::none);
    // No rows yet: the counts must tell whether the catalogue is empty.
    ProductPage none = pageWith(0, 0);
    // Without this flag the same page would mean an empty catalogue. With it the screen must not
    // claim that, so it is neither ready nor empty.
    none.countsPending = true;
    EXPECT_FALSE(productsScreenView(inputsOf(&none, filterOf())).ready);
    EXPECT_FALSE(productsScreenView(inputsOf(&none, filterOf())).catalogEmpty);
}

TEST(ProductsScreenRules, ChipsShowForCountsOrTheirSelectedStatusAndTheOwnTaxChipOnlyWithTax)
{
    const ProductPage plain = pageWith(10, 10);
    // The last two arguments are whether there are categories and whether tax is on. Tax alone
    // brings no chip while the own-tax count is 0.
    EXPECT_TRUE(visibleProductChips(plain, ProductStatusFilter::all, false, true).empty());
    // In order: 3 low, 1 hidden, 2 with own tax, 1 expired, 4 expiring. The chips keep an order of
    // their own, with category first, and the 2 own-tax products give no chip while tax is off.
    const ProductPage counted = pageWith(10, 10, 3, 1, 2, 1, 4);
    EXPECT_EQ(visibleProductChips(counted, ProductStatusFilter::all, true, false),
        (std::vector { ProductChip::category, ProductChip::expired, ProductChip::expiring, ProductChip::low,
            ProductChip::hidden }));
    EXPECT_EQ(visibleProductChips(counted, ProductStatusFilter::all, false, true).back(), ProductChip::ownTax);
    // A selected status keeps its chip at 0 (the last expired lot written off); the route's
    // own-tax bucket shows its chip without tax.
    EXPECT_EQ(
        visibleProductChips(plain, ProductStatusFilter::expired, false, false), (std::vector { ProductChip::expired }));
    EXPECT_EQ(
        visibleProductChips(plain, ProductStatusFilter::ownTax, false, false), (std::vector { ProductChip::ownTax }));
    // The first argument is the status in force, the second the chip tapped. A tap on the chosen
    // chip goes back to `all`; a tap on another replaces the status, so two are not held together.
    EXPECT_EQ(statusAfterChipTap(ProductStatusFilter::all, ProductStatusFilter::low), ProductStatusFilter::low);
    EXPECT_EQ(statusAfterChipTap(ProductStatusFilter::low, ProductStatusFilter::low), ProductStatusFilter::all);
    EXPECT_EQ(statusAfterChipTap(ProductStatusFilter::low, ProductStatusFilter::expired), ProductStatusFilter::expired);

    ProductsScreenInputs in = inputsOf(&plain, filterOf());
    in.taxEnabled = true;
    EXPECT_FALSE(productsScreenView(in).showChips);
    const ProductPage taxed = pageWith(10, 10, 0, 0, 2);
    // The inputs now point at the page with 2 own-tax products. That count and the tax setting are
    // both needed: switching tax off again below hides the chips.
    in.page = &taxed;
    EXPECT_TRUE(productsScreenView(in).showChips);
    in.taxEnabled = false;
    EXPECT_FALSE(productsScreenView(in).showChips);
}

TEST(ProductsScreenRules, TheSubtitleCountsOfTheTotalWheneverSomethingNarrowsTheList)
{
    // 400 products in total, 50 of them on this page, 120 low in stock. The subtitle is built from
    // the counts, so the 50 does not appear in it.
    const ProductPage all = pageWith(400, 50, 120);
    const ProductsScreenView browsing { .ready = true, .browsing = true };
    using K = ProductsSubtitle::Kind;
    EXPECT_EQ(productsSubtitle(browsing, &all, filterOf(), 400, false, 0), (ProductsSubtitle { K::count, 400, 400 }));
    // The catalogue's total still loading: the page's total stands in.
    EXPECT_EQ(productsSubtitle(browsing, &all, filterOf(), std::nullopt, false, 0).kind, K::count);
    // Products of another store count in the total but not on the page.
    EXPECT_EQ(productsSubtitle(browsing, &all, filterOf(), 410, false, 0), (ProductsSubtitle { K::countOf, 400, 410 }));
    // Under a status filter the first number is that status's own count, 120, and not the page's
    // total of 400.
    EXPECT_EQ(productsSubtitle(browsing, &all, filterOf({}, std::nullopt, ProductStatusFilter::low), 400, false, 0),
        (ProductsSubtitle { K::countOf, 120, 400 }));
    // A query of blanks is no search. The real query "te" gives the "count of" form even though
    // 400 of 400 match: the form follows from the narrowing, not from the numbers differing.
    EXPECT_EQ(productsSubtitle(browsing, &all, filterOf(QStringLiteral(" ")), 400, false, 0).kind, K::count);
    EXPECT_EQ(productsSubtitle(browsing, &all, filterOf(QStringLiteral("te")), 400, false, 0).kind, K::countOf);
    // Selecting with nothing chosen still shows the counts.
    EXPECT_EQ(productsSubtitle(browsing, &all, filterOf(), 400, true, 0).kind, K::count);
    // Once something is chosen, the number chosen replaces the counts and the second number is
    // left at 0.
    EXPECT_EQ(productsSubtitle(browsing, &all, filterOf(), 400, true, 3), (ProductsSubtitle { K::selected, 3, 0 }));
    EXPECT_EQ(productsSubtitle({ .ready = true, .catalogEmpty = true }, &all, filterOf(), 0, false, 0).kind, K::none);
}

TEST(ProductsScreenRules, EmptyStatesAndTheShortenedName)
{
    const ProductsScreenView catalog { .ready = true, .catalogEmpty = true };
    const ProductsScreenView browsing { .ready = true, .browsing = true };
    EXPECT_EQ(productsEmptyKind(catalog, filterOf()), ProductsEmptyKind::catalog);
    // A category or a status outranks the query: with both "x" and a category the state is
    // `narrowed`, and `search` is left for a query on its own.
    EXPECT_EQ(
        productsEmptyKind(browsing, filterOf(QStringLiteral("x"), QStringLiteral("c1"))), ProductsEmptyKind::narrowed);
    EXPECT_EQ(
        productsEmptyKind(browsing, filterOf({}, std::nullopt, ProductStatusFilter::low)), ProductsEmptyKind::narrowed);
    EXPECT_EQ(productsEmptyKind(browsing, filterOf(QStringLiteral("x"))), ProductsEmptyKind::search);

    EXPECT_EQ(shortenedCreateName(QStringLiteral("Sugar 1kg")), QStringLiteral("Sugar 1kg"));
    // Exactly 18 characters is the longest name kept whole. The next one is longer and is cut
    // after 18, "Basmati rice extra", with the ellipsis added on top of those.
    EXPECT_EQ(shortenedCreateName(QStringLiteral("123456789012345678")), QStringLiteral("123456789012345678"));
    EXPECT_EQ(shortenedCreateName(QStringLiteral("Basmati rice extra long 5kg")),
        QStringLiteral("Basmati rice extra") + QChar(0x2026));
    // A character outside the basic plane at the cut is left out whole.
    const QString emoji = QStringLiteral("12345678901234567") + QString::fromUcs4(U"\U0001F34E") + QStringLiteral("x");
    // The emoji takes two UTF-16 units, the 18th and 19th, so a cut after 18 units would leave
    // half of it. The name therefore ends after the 17 digits.
    EXPECT_EQ(shortenedCreateName(emoji), QStringLiteral("12345678901234567") + QChar(0x2026));
}

TEST(ProductsScreenRules, TheSelectionKeepsTheOrderOfChoosing)
{
    ProductSelection selection;
    // The second "a" takes the first one out again, and the rest keep their places: c, a, b, then
    // c, b, then c, b, d.
    for (const char* id : { "c", "a", "b", "a", "d" })
        selection.toggle(QString::fromLatin1(id));
    EXPECT_EQ(
        selection.ids(), (std::vector<QString> { QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("d") }));
    EXPECT_TRUE(selection.contains(QStringLiteral("b")));
    EXPECT_FALSE(selection.contains(QStringLiteral("a")));
    selection.clear();
    EXPECT_EQ(selection.size(), 0);
}

} // namespace
} // namespace tarlex::product_list::products_screen_rules_test
