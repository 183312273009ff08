/*
 * Checks the expiry counts, their message and the reorder stock text of the home view's cards.
 * Lots built from literals are keyed by product and counted against a fixed day, while the text
 * tests use the English localizations, so expected strings are written in English.
 */
#include "features/home/view/home_cards.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/typography.h"

#include <gtest/gtest.h>

namespace home_cards_rules_test {

namespace {

using namespace tarlex;
using namespace tarlex::home;

// The running number keeps lot ids distinct within a product, and stockMilli is kept equal to the
// sum of the lot quantities in thousandths. The cast cuts off anything finer than a thousandth.
ProductLots lotsOf(const char* id, std::vector<std::pair<const char*, double>> lots)
{
    ProductLots product;
    product.productId = QString::fromLatin1(id);
    int n = 0;
    for (const auto& [expiry, quantity] : lots) {
        Lot lot;
        lot.id = product.productId + QString::number(++n);
        // Without this check a nullptr would still assign a date value; skipped, the lot keeps its
        // default and counts as undated.
        if (expiry) {
            lot.expiryDate = QString::fromLatin1(expiry);
        }
        lot.quantity = quantity;
        product.lots.push_back(lot);
        product.stockMilli += int64_t(quantity * 1000);
    }
    return product;
}

// Each product counts once: expired stock first, else stock that expires within a week.
TEST(HomeExpiry, CountsPerProductOnTheStoreDay)
{
    LotsByProduct all;
    // The dates sit on both edges of the rule for May 10th: the 9th is expired, the 10th and 17th
    // fall within the week, the 18th is outside. The empty lot of gone is not counted in spite of
    // its date.
    for (ProductLots product : { lotsOf("milk", { { "2027-05-09", 2 }, { "2027-05-12", 3 } }),
             lotsOf("yogurt", { { "2027-05-01", 1 } }), lotsOf("cheese", { { "2027-05-10", 4 } }),
             lotsOf("bread", { { "2027-05-17", 1 } }), lotsOf("rice", { { "2027-05-18", 9 } }),
             lotsOf("salt", { { nullptr, 5 } }), lotsOf("gone", { { "2027-05-01", 0 } }) }) {
        all[product.productId] = product;
    }
    const ExpiryCounts counts = expiryCountsOf(all, QStringLiteral("2027-05-10"));
    EXPECT_EQ(counts.expired, 2) << "milk and yogurt hold stock expired before today";
    EXPECT_EQ(counts.week, 2) << "cheese expires today, bread in 7 days; rice in 8 days is later";

    const AppLocalizations& texts = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    struct Case {
        const char* name;
        ExpiryCounts counts;
        QString message;
    };
    // The separator appears only when both counts are above zero.
    const Case cases[] = {
        { "both", { 2, 3 }, QStringLiteral("2 expired · 3 in 7 days") },
        { "only expired", { 1, 0 }, QStringLiteral("1 expired") },
        { "only soon", { 0, 4 }, QStringLiteral("4 in 7 days") },
        { "nothing", { 0, 0 }, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expiryMessage(texts, c.counts), c.message);
    }
}

TEST(HomeReorder, StockInTheProductsUnit)
{
    const AppLocalizations& texts = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // Only unitKey changes between cases; the amount is passed separately, so the product's own
    // stock fields play no part in the expected text.
    ProductRow product;
    struct Case {
        const char* name;
        const char* unit;
        int64_t stockMilli;
        QString text;
    };
    // Only the number goes through ltrIsolated; the space and the unit stay outside it. Comparing
    // with plain "3 pcs" would fail if the helper adds marks around the number. Amounts are
    // thousandths: 500 reads 0.500 for kilograms, 2000 reads 2 for a crate.
    const Case cases[] = {
        { "half a kilogram", "kg", 500, tarlex::ui::ltrIsolated(QStringLiteral("0.500")) + QStringLiteral(" kg") },
        { "pieces", "piece", 3000, tarlex::ui::ltrIsolated(QStringLiteral("3")) + QStringLiteral(" pcs") },
        { "nothing left", "piece", 0, tarlex::ui::ltrIsolated(QStringLiteral("0")) + QStringLiteral(" pcs") },
        { "the store's own unit by its name", "u-crate", 2000,
            tarlex::ui::ltrIsolated(QStringLiteral("2")) + QStringLiteral(" Crate") },
        { "an own unit the store no longer lists", "u-gone", 2000,
            tarlex::ui::ltrIsolated(QStringLiteral("2")) + QStringLiteral(" pcs") },
    };
    // The list holds u-crate alone, so u-gone finds no name and its text ends in pcs rather than
    // showing the raw key.
    StoreUnitRef crate;
    crate.id = QStringLiteral("u-crate");
    crate.name = QStringLiteral("Crate");
    const std::vector<StoreUnitRef> units { crate };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        product.unitKey = QString::fromLatin1(c.unit);
        EXPECT_EQ(reorderStockText(texts, product, c.stockMilli, QStringLiteral("en"), units), c.text);
    }
}

} // namespace

} // namespace home_cards_rules_test
