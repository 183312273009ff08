/*
 * Builds product rows, name cells, prices, stock cells and selection tiles from hand-made products
 * and checks which named parts they contain. A product from item() goes through Facts::of(), which
 * joins it with lots, promotion rules and the price context, and the resulting facts go to the
 * widget builders. The widgets are then looked up by object name, so those names are part of what
 * is tested. The clock and the store's day are fixed, which keeps the expiry and offer results the
 * same on every run.
 */
#include "features/products/list/view/product_row.h"

#include "core/catalog/unit_text.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"
#include "ui/controls/money_text.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace tarlex::product_list::product_rows_test {
namespace {

// The store's day in these tests. Expiry is counted from it: a lot of 2026-03-27 has 20 days left,
// one of 2026-03-01 is expired.
const QString kDay = QStringLiteral("2026-03-07");

// A themed English window the rows are built in.
struct RowWindow {
    // The localization scope and the theme are set before a row is built, since the rows take
    // their texts, money format and fonts from the window they are placed in. The layout installs
    // itself on the window, and the tests that show a widget add it there.
    RowWindow()
    {
        const AppLocale locale = AppLocale::fromTag(QStringLiteral("en"));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        ui::applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        new QVBoxLayout(&window);
        window.resize(700, 200);
    }
    QWidget window;
    UnitText units;
};

// By default a visible, tracked product with stock 10'000, no minimum, and one IQD price that
// sells at 10000 and costs 6000. A test overrides just the value it is about, and the id also ends
// the name, as in "Tea p1".
ProductListItem item(
    const QString& id, bool active = true, bool tracked = true, int64_t stockMilli = 10'000, int64_t minMilli = 0)
{
    ProductListItem out;
    out.product.id = id;
    out.product.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Tea ") + id } };
    out.product.unitKey = QStringLiteral("pc");
    out.product.isActive = active;
    out.product.stockTracked = tracked;
    out.product.minStockMilli = minMilli;
    out.stockMilli = stockMilli;
    ProductPriceRow price;
    price.productId = id;
    price.currencyCode = QStringLiteral("IQD");
    price.sellMinor = 10000;
    price.costMinor = 6000;
    out.prices.push_back(price);
    return out;
}

// One lot in a map keyed by its product, so several results can be merged as long as their ids
// differ.
LotsByProduct lotsExpiring(const QString& id, const QString& expiry)
{
    LotsByProduct lots;
    ProductLots of;
    of.productId = id;
    Lot lot;
    lot.id = QStringLiteral("l-") + id;
    lot.expiryDate = expiry;
    lot.quantity = 3;
    of.lots.push_back(lot);
    lots[id] = of;
    return lots;
}

// The rate is in basis points: 2000 takes a fifth off, so 10000 becomes 8000. The rule starts at
// 0, before the time of 1000 that Facts::of() passes, so it is already running.
PromotionRule percentOff(int64_t bp)
{
    PromotionRule rule;
    rule.id = QStringLiteral("o1");
    rule.kindKey = QStringLiteral("percent");
    rule.percentBp = bp;
    rule.startsAt = 0;
    return rule;
}

// Owns the data that the row sources merely point at. A test changes lots, rules or context first
// and calls of() afterwards; facts made earlier have to be made again to take in a change, as the
// dollar price below shows.
struct Facts {
    LotsByProduct lots;
    QHash<QString, std::vector<PromotionRule>> rules;
    CatalogContext context;
    Facts() { context.store.primaryCurrencyCode = QStringLiteral("IQD"); }
    ProductRowFacts of(const ProductListItem& product)
    {
        ProductRowSources sources;
        sources.context = &context;
        sources.lots = &lots;
        sources.storeDay = kDay;
        sources.rules = &rules;
        sources.nowMs = 1000;
        sources.language = QStringLiteral("en");
        return productRowFacts(product, sources);
    }
};

// The keys of the row's parts that are present.
bool has(QWidget* row, const char* key)
{
    // findChild looks through the descendants at every depth but not at the widget itself. A part
    // that is the root of what a builder returns must therefore be checked by its own
    // objectName(), as the price and stock checks do.
    return row->findChild<QWidget*>(QString::fromLatin1(key)) != nullptr;
}

TEST(ProductRows, MarksComeBeforeTheOfferBadgeWhileThePriceStillShowsTheOffer)
{
    RowWindow w;
    Facts facts;
    facts.lots = lotsExpiring(QStringLiteral("p-old"), QStringLiteral("2026-03-01"));
    facts.lots.merge(lotsExpiring(QStringLiteral("p-today"), kDay));
    facts.lots.merge(lotsExpiring(QStringLiteral("p-soon"), QStringLiteral("2026-03-27")));
    // p-today, p-soon and p-plain get no rule, which is why their cases expect the ordinary price.
    for (const char* id : { "p-hidden", "p-old", "p-offer" })
        facts.rules[QString::fromLatin1(id)] = { percentOff(2000) };
    struct Case {
        ProductListItem product;
        const char* badge;
        const char* price;
        QString badgeText {};
    };
    // The order of rank is expiry, then hidden, then offer. p-old has all three reasons for a
    // badge and shows just the expired one, yet its price is still the offer price.
    const Case cases[] = {
        // Hidden without expiry: the hidden mark, no offer badge, but the offer price.
        { item(QStringLiteral("p-hidden"), false), "row-badge-hidden", "row-offer-price", QStringLiteral("Hidden") },
        // Expired stock outranks hidden.
        { item(QStringLiteral("p-old"), false), "expiry-badge-expired", "row-offer-price", QStringLiteral("expired") },
        { item(QStringLiteral("p-today")), "expiry-badge-week", "row-price", QStringLiteral("expires today") },
        { item(QStringLiteral("p-soon")), "expiry-badge-soon", "row-price", QStringLiteral("20 days left") },
        { item(QStringLiteral("p-offer")), "row-badge-offer", "row-offer-price" },
        { item(QStringLiteral("p-plain")), nullptr, "row-price" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product.product.id.toStdString());
        const ProductRowFacts f = facts.of(c.product);
        auto* row = new ProductRow(f, w.units, {}, nullptr, &w.window);
        // One badge at most may be present: the expected key must be found and the other four must
        // be absent. A null badge, as for p-plain, makes the expected value false for all five.
        for (const char* key :
            { "row-badge-hidden", "expiry-badge-expired", "expiry-badge-week", "expiry-badge-soon", "row-badge-offer" })
            EXPECT_EQ(has(row, key), c.badge && QByteArray(key) == c.badge) << key;
        EXPECT_TRUE(has(row, c.price));
        // The offer case leaves its text empty, so there the badge is checked by key alone.
        if (!c.badgeText.isEmpty()) {
            EXPECT_EQ(row->findChild<QWidget*>(QString::fromLatin1(c.badge))->accessibleName(), c.badgeText);
        }
        // The name cell is built from the same facts and must choose the same badge as the row.
        auto* cell = makeNameCell(f, nullptr, &w.window);
        for (const char* key : { "row-badge-hidden", "expiry-badge-expired", "row-badge-offer" })
            EXPECT_EQ(has(cell, key), c.badge && QByteArray(key) == c.badge) << key;
        // Both widgets are children of the window and would otherwise stay there until the test
        // ends.
        delete row;
        delete cell;
    }
    const ProductRowFacts offer = facts.of(item(QStringLiteral("p-offer")));
    ASSERT_TRUE(offer.offer);
    QWidget* price = makeRowPrice(offer, false, &w.window);
    const QList<ui::MoneyText*> amounts = price->findChildren<ui::MoneyText*>();
    // An assertion that stops the test, because the next lines index the list. The stored 10000
    // comes first and struck out, then 8000, which is 10000 less 20 percent.
    ASSERT_EQ(amounts.size(), 2);
    EXPECT_TRUE(amounts[0]->struckOut());
    EXPECT_EQ(amounts[0]->firstText(), ui::defaultMoneyFormat(&w.window, 10000, QStringLiteral("IQD")));
    EXPECT_EQ(amounts[1]->firstText(), ui::defaultMoneyFormat(&w.window, 8000, QStringLiteral("IQD")));
}

TEST(ProductRows, PricesAndCostsShowOnlyStoredAmountsAndStockItsWarnings)
{
    RowWindow w;
    Facts facts;
    ProductListItem dollars = item(QStringLiteral("p-usd"));
    dollars.prices[0].currencyCode = QStringLiteral("USD");
    dollars.prices[0].sellMinor = 900;
    // Returns the name of the built widget itself, which tells which form of price was chosen. The
    // widget has the window as parent, but deleting it early is fine: a Qt child takes itself off
    // its parent when destroyed.
    auto priceKey = [&](const ProductRowFacts& f, bool cost) {
        std::unique_ptr<QWidget> widget(makeRowPrice(f, cost, &w.window));
        return widget->objectName();
    };
    // Without a rate the dollar price cannot be shown; with one it shows in dollars.
    EXPECT_EQ(priceKey(facts.of(dollars), false), QStringLiteral("price-unknown"));
    facts.context.rate = RateContext { QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000 };
    // The facts are made anew after the rate is set. The amount stays the stored 900 in USD; the
    // rate decides whether it can be shown, not what is shown.
    ProductRowFacts converted = facts.of(dollars);
    std::unique_ptr<QWidget> usd(makeRowPrice(converted, false, &w.window));
    // The cast relies on the builder returning the MoneyText itself for a plain price; an offer
    // price holds two of them as children instead.
    EXPECT_EQ(static_cast<ui::MoneyText*>(usd.get())->firstText(),
        ui::defaultMoneyFormat(&w.window, 900, QStringLiteral("USD")));
    ProductListItem noCost = item(QStringLiteral("p-nocost"));
    // A cost of 0 counts as not known and is not drawn as a zero amount.
    noCost.prices[0].costMinor = 0;
    EXPECT_EQ(priceKey(facts.of(noCost), true), QStringLiteral("cost-unknown"));
    EXPECT_EQ(priceKey(facts.of(item(QStringLiteral("p-cost"))), true), QStringLiteral("row-cost"));

    struct Case {
        ProductListItem product;
        const char* key;
    };
    // Low means strictly under the minimum: 2000 against 5000 is low, 5000 against 5000 is not.
    // Stock of 0 is empty even with a minimum of 0, and an untracked product says so whatever its
    // stock, hidden or not.
    const Case stocks[] = {
        { item(QStringLiteral("a"), true, false, 5000), "stock-untracked" },
        { item(QStringLiteral("b"), true, true, 0), "stock-empty" },
        { item(QStringLiteral("c"), true, true, 2000, 5000), "stock-low" },
        { item(QStringLiteral("d"), true, true, 5000, 5000), "stock-ok" },
        // Hidden products show their stock as it is, never a warning.
        { item(QStringLiteral("e"), false, true, -3000), "stock-ok" },
        { item(QStringLiteral("f"), false, false, -3000), "stock-untracked" },
    };
    for (const Case& c : stocks) {
        std::unique_ptr<QWidget> stock(makeRowStock(facts.of(c.product), w.units, &w.window));
        EXPECT_EQ(stock->objectName(), QString::fromLatin1(c.key)) << c.product.product.id.toStdString();
    }
}

TEST(ProductRows, TheTileNamesItsRowAndInTheSelectionModeItsCheckBox)
{
    RowWindow w;
    Facts facts;
    int taps = 0;
    int toggles = 0;
    QWidget* tile = makeProductRowTile(facts.of(item(QStringLiteral("p1"))), w.units,
        { .onTap = [&] { ++taps; }, .selecting = true, .selected = true, .onToggle = [&] { ++toggles; } }, nullptr,
        &w.window);
    // The tile is laid out, shown and its events drained before the clicks, so that the check box
    // and the row have their real places when the mouse reaches them.
    w.window.layout()->addWidget(tile);
    w.window.show();
    test::drainEvents();
    EXPECT_EQ(tile->objectName(), QStringLiteral("row-p1"));
    auto* check = tile->findChild<QCheckBox*>(QStringLiteral("select-p1"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isChecked());
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    auto* row = tile->findChild<ProductRow*>();
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    // Taps are first read after both clicks, so 1 also proves that the click on the check box did
    // not count as a tap on the row.
    EXPECT_EQ(taps, 1);
}

// An Arabic name in an English list is drawn in the Arabic face, a Latin one in the Latin face.
TEST(ProductRows, AnArabicNameOnALatinScreenIsDrawnInTheArabicFace)
{
    const struct {
        const char* name;
        const char* face;
    } cases[] = {
        { "نقي", "Noto Kufi Arabic" },
        { "باراسيتامول 500", "Noto Kufi Arabic" },
        { "Tea", "IBM Plex Sans" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowWindow w;
        Facts facts;
        ProductListItem product = item(QStringLiteral("p1"));
        // The name is stored under "en" even when it is Arabic, so the face has to follow from the
        // letters and not from the language of the entry. The second case mixes in digits and
        // still expects the Arabic face.
        product.product.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromUtf8(c.name) } };
        auto* row = new ProductRow(facts.of(product), w.units, {}, nullptr, &w.window);
        w.window.layout()->addWidget(row);
        w.window.show();
        test::drainEvents();
        QWidget* name = row->findChild<QWidget*>(QStringLiteral("row-name"));
        ASSERT_NE(name, nullptr);
        // front() on an empty list is not allowed, so the test stops here if the font names no
        // family.
        ASSERT_FALSE(name->font().families().isEmpty());
        EXPECT_EQ(name->font().families().front(), QString::fromLatin1(c.face));
    }
}

} // namespace
} // namespace tarlex::product_list::product_rows_test
