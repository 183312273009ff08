/*
 * Checks the rules behind the product overview and its offers: which offers are listed, what price
 * they preview, stock levels, pack prices, alternatives and icons. The rule tests pass plain
 * structs to functions and compare the results with expected values, and offer times count from a
 * fixed moment instead of the clock. The product offers test goes through the database instead,
 * saving promotions and waiting on the event loop until the providers have a value. The route test
 * only moves a router, and the glyph test reads the icon font from the application's resources.
 */
#include "overview_window.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "data/db/promotion_store.h"
#include "features/catalog/state/product_alternatives_rule.h"
#include "features/catalog/state/product_offers.h"
#include "features/catalog/state/product_overview_rules.h"
#include "features/offers/state/offer_providers.h"
#include "ui/controls/overview_icons.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>

#include <gtest/gtest.h>

namespace tarlex::catalog {
namespace product_overview_rules_test {
namespace {

using catalog_window::CatalogWindow;

constexpr int64_t kNow = 1'772'874'000'000; // 2026-03-07 09:00 UTC
constexpr int64_t kHour = 3'600'000;

// With only an id and a start this is an open-ended offer of 10 percent, since 1000 basis points
// are 10 percent. The end given by endsAt is the planned one; endedAt records a stop that can come
// earlier. An amount offer passes its own kind, amount and currency and leaves the percentage
// empty.
PromotionView offer(const QString& id, int64_t startsAt, std::optional<int64_t> endsAt = std::nullopt,
    std::optional<int64_t> endedAt = std::nullopt, const QString& kind = QStringLiteral("percent"),
    std::optional<int64_t> percentBp = 1000, std::optional<int64_t> amount = std::nullopt,
    std::optional<QString> currency = std::nullopt)
{
    PromotionView view;
    view.promotion.id = id;
    view.promotion.storeId = QStringLiteral("s1");
    view.promotion.kindKey = kind;
    view.promotion.percentBp = percentBp;
    view.promotion.amountMinor = amount;
    view.promotion.currencyCode = currency;
    view.promotion.startsAt = QDateTime::fromMSecsSinceEpoch(startsAt, Qt::UTC);
    if (endsAt)
        view.promotion.endsAt = QDateTime::fromMSecsSinceEpoch(*endsAt, Qt::UTC);
    if (endedAt)
        view.promotion.endedAt = QDateTime::fromMSecsSinceEpoch(*endedAt, Qt::UTC);
    view.productIds = { QStringLiteral("p1") };
    return view;
}

// Keeps the order of the list, so comparing the ids also checks how the offers are arranged.
std::vector<QString> idsOf(const std::vector<ShownOffer>& shown)
{
    std::vector<QString> ids;
    for (const ShownOffer& s : shown)
        ids.push_back(s.rule.id);
    return ids;
}

TEST(ProductOffers, ListsRunningAndComingOffersOnlyWithTheirStatus)
{
    // Three of the five must drop out. The first was stopped an hour ago although its planned end
    // is two days ahead. The fourth starts and ends at the same instant, so it has no running
    // time. The last ends exactly now, which already counts as over.
    const std::vector<PromotionView> views {
        offer(QStringLiteral("stopped"), kNow - 48 * kHour, kNow + 48 * kHour, kNow - kHour),
        offer(QStringLiteral("tomorrow"), kNow + 24 * kHour, kNow + 72 * kHour),
        offer(QStringLiteral("hour-ago"), kNow - kHour),
        offer(QStringLiteral("never-runs"), kNow + kHour, kNow + kHour),
        offer(QStringLiteral("over"), kNow - 48 * kHour, kNow),
    };
    const std::vector<ShownOffer> shown = shownProductOffers(views, std::nullopt, kNow);
    EXPECT_EQ(idsOf(shown), (std::vector<QString> { "tomorrow", "hour-ago" }));
    EXPECT_EQ(shown.at(0).status, PromotionStatus::upcoming);
    EXPECT_EQ(shown.at(1).status, PromotionStatus::active);
    // Without a price there is nothing to preview.
    EXPECT_FALSE(shown.at(1).offerPriceMinor.has_value());

    PromotionView deleted = offer(QStringLiteral("deleted"), kNow - kHour);
    // The offer started an hour ago and has no end, so the deletion mark is the only thing that
    // can keep it out.
    deleted.promotion.deletedAt = QDateTime::fromMSecsSinceEpoch(kNow - 1, Qt::UTC);
    EXPECT_TRUE(shownProductOffers({ deleted }, std::nullopt, kNow).empty());
}

TEST(ProductOffers, PreviewsThePriceOnlyInTheOffersOwnCurrency)
{
    const StoredPrice price { QStringLiteral("IQD"), 995, std::nullopt };
    struct Case {
        PromotionView view;
        std::optional<int64_t> expected;
    };
    // The amounts are taken off the price of 995: 200 IQD leave 795, and 5000 IQD stop at 0
    // instead of going negative. The 200 USD cannot be taken from an IQD price, so that case has
    // no preview.
    const std::vector<Case> cases {
        // 10 % of 995 is 99.5, rounded half up to 100.
        { offer(QStringLiteral("ten"), kNow - kHour), 895 },
        { offer(QStringLiteral("iqd"), kNow - kHour, {}, {}, QStringLiteral("amount"), {}, 200, QStringLiteral("IQD")),
            795 },
        { offer(QStringLiteral("usd"), kNow - kHour, {}, {}, QStringLiteral("amount"), {}, 200, QStringLiteral("USD")),
            std::nullopt },
        { offer(QStringLiteral("big"), kNow - kHour, {}, {}, QStringLiteral("amount"), {}, 5000, QStringLiteral("IQD")),
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.promotion.id.toStdString());
        const std::vector<ShownOffer> shown = shownProductOffers({ c.view }, price, kNow);
        // The offer is listed in every case, also in the USD one, where only its preview price is
        // empty.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front().offerPriceMinor, c.expected);
    }
}

TEST(OfferProviders, CouponSummaryCountsSharedCodesOnce)
{
    const auto code = [](bool singleUse, int64_t uses) {
        PromotionCodeRow row;
        row.singleUse = singleUse;
        return CouponCodeUses { row, uses };
    };
    struct Case {
        std::vector<CouponCodeUses> codes;
        CouponSummary expected;
    };
    // The expected pair is the number of codes and the number of uses. Uses of single-use codes
    // add up, while shared codes each carry the same common count, which is taken once: two shared
    // codes with 4 uses give 4, not 8. In the mixed case, 1 for the single-use code and 5 for the
    // shared ones give 6.
    const std::vector<Case> cases {
        { { code(false, 4), code(false, 4) }, { 2, 4 } },
        { { code(true, 1), code(true, 0), code(true, 1) }, { 3, 2 } },
        { { code(true, 1), code(false, 5), code(false, 5) }, { 3, 6 } },
        { {}, { 0, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(couponSummary(c.codes), c.expected);
}

TEST(OfferProviders, StoredPricesKeepTheRowsOrderAndCosts)
{
    ProductPriceRow iqd;
    iqd.currencyCode = QStringLiteral("IQD");
    iqd.sellMinor = 1500;
    iqd.costMinor = 900;
    ProductPriceRow usd;
    usd.currencyCode = QStringLiteral("USD");
    usd.sellMinor = 125;
    // The USD row has no cost, and it must stay empty rather than turn into 0.
    EXPECT_EQ(storedPricesOf({ iqd, usd }),
        (std::vector<StoredPrice> { { "IQD", 1500, 900 }, { "USD", 125, std::nullopt } }));
}

TEST(OfferProviders, ProductOffersLeaveOutCouponsThatListTheProduct)
{
    CatalogWindow w("OWNER", "en", [](AppDatabase& app) {
        overview_window::addProduct(
            app, { .id = QStringLiteral("p1"), .name = QStringLiteral("Tea"), .sellMinor = 1000 });
    });
    auto promotions = w.container->read(promotionRepositoryProvider);
    PromotionDraft plain;
    plain.kindKey = QStringLiteral("percent");
    plain.percent = 10;
    plain.productIds = { QStringLiteral("p1") };
    const QString offerId = promotions->save(plain);
    // A copy of the plain offer for the same product that differs only in needing a code, so
    // nothing else can explain why it is left out.
    PromotionDraft coupon = plain;
    coupon.requiresCode = true;
    promotions->save(coupon);

    // The listener does nothing itself; the subscription is held in a local so that it lasts while
    // the loop below waits for the first value.
    auto subscription = w.container->listen(productOffersProvider(QStringLiteral("p1")), [](auto, auto&) {});
    // The value arrives through the event loop, so the test waits for it, up to two seconds. The
    // assertion ends the test on a timeout, before value() is asked for something that never came.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return w.container->read(productOffersProvider(QStringLiteral("p1"))).hasValue(); }, 2000));
    const auto views = w.container->read(productOffersProvider(QStringLiteral("p1"))).value();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views.front().promotion.id, offerId);
    auto all = w.container->listen(offerViewsProvider, [](auto, auto&) {});
    ASSERT_TRUE(test::processEventsUntil([&] { return w.container->read(offerViewsProvider).hasValue(); }, 2000));
    // Both promotions are seen here, which proves that the coupon was saved and that its absence
    // above comes from the product's own list.
    EXPECT_EQ(w.container->read(offerViewsProvider).value().size(), 2u);
}

TEST(OfferRoutes, OpensTheOfferPagesByTheirLocations)
{
    CatalogWindow w;
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/products")));
    struct Case {
        std::function<void()> move;
        const char* expected;
    };
    // An empty list of products gives a plain address without a query. Two ids are joined with a
    // comma, which is escaped as %2C.
    const std::vector<Case> cases {
        { [&] { router.push(app_state::Routes::productOfferNew({})); }, "/products/offers/new" },
        { [&] {
             router.push(app_state::Routes::productOfferNew({ "p1", "p2" }));
         },
            "/products/offers/new?ids=p1%2Cp2" },
        { [&] { router.push(app_state::Routes::productOffer(QStringLiteral("o1"))); }, "/products/offers/o1" },
        { [&] { router.push(app_state::Routes::productOfferCodes(QStringLiteral("o1"))); },
            "/products/offers/o1/codes" },
    };
    for (const Case& c : cases) {
        // Each case starts again from the product list, so no location pushed by the case before
        // can affect the next.
        router.go(QStringLiteral("/products"));
        c.move();
        EXPECT_EQ(router.currentLocation().toString(), QString::fromLatin1(c.expected));
    }
}

TEST(OverviewRules, StockLevelsFollowTheMinimum)
{
    struct Case {
        bool tracked;
        int64_t stock;
        int64_t min;
        StockLevel expected;
    };
    // The cases sit on the boundaries. Low means strictly below the minimum, so 999 of 1000 is low
    // and 1000 is fine. Zero or less is empty even with a minimum of 0, and an untracked product
    // stays untracked whatever its stock.
    const std::vector<Case> cases {
        { false, 5000, 1000, StockLevel::untracked },
        { true, 0, 1000, StockLevel::empty },
        { true, -2000, 0, StockLevel::empty },
        { true, 999, 1000, StockLevel::low },
        { true, 1000, 1000, StockLevel::ok },
        { true, 1, 0, StockLevel::ok },
    };
    for (const Case& c : cases)
        EXPECT_EQ(overviewStockLevel(c.tracked, c.stock, c.min), c.expected) << c.stock << " " << c.min;
}

TEST(OverviewRules, LevelPricesFallBackToTheUnitPrice)
{
    ProductPriceRow price;
    price.currencyCode = QStringLiteral("IQD");
    price.sellMinor = 250;
    // No pack price is stored, so it is worked out from the unit price: 250 times 12 is 3000.
    EXPECT_EQ(packPriceOf(price, 12), 3000);
    price.packSellMinor = 0; // a stored 0 is no price of its own
    EXPECT_EQ(packPriceOf(price, 12), 3000);
    price.packSellMinor = 2800;
    EXPECT_EQ(packPriceOf(price, 12), 2800);
    // A stored price above 0 wins however small it is: the result is 1, not 6 times 250.
    price.midSellMinor = 1;
    EXPECT_EQ(midPriceOf(price, 6), 1);
    // A unit price that does not fit times the pack size gives no pack price, not a wrapped one.
    ProductPriceRow huge;
    huge.sellMinor = INT64_MAX / 2;
    EXPECT_EQ(midPriceOf(huge, 6), std::nullopt);

    ProductListItem item;
    EXPECT_EQ(shownPriceOf(item, QStringLiteral("IQD")), std::nullopt);
    ProductPriceRow eur;
    eur.currencyCode = QStringLiteral("EUR");
    ProductPriceRow usd;
    usd.currencyCode = QStringLiteral("USD");
    item.prices = { eur, usd };
    EXPECT_EQ(shownPriceOf(item, QStringLiteral("USD"))->currencyCode, u"USD");
    // No row is in IQD, so the first one in the list is shown instead, here EUR.
    EXPECT_EQ(shownPriceOf(item, QStringLiteral("IQD"))->currencyCode, u"EUR");
}

TEST(OverviewRules, PackSetupAndAlternativesFollowUnitAndStore)
{
    EXPECT_TRUE(offersPackSetup(QStringLiteral("piece")));
    EXPECT_FALSE(offersPackSetup(QStringLiteral("kg")));
    // A unit key in the form of an id is treated like piece, not like kg, and offers the pack
    // setup.
    EXPECT_TRUE(offersPackSetup(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));

    ProductRow plain;
    // Set to an empty object explicitly, because a default-constructed JSON value is null and the
    // rule should be asked about a product that has attributes but no ingredient.
    plain.attributes = nlohmann::ordered_json::object();
    ProductRow medicine = plain;
    medicine.attributes = { { "activeIngredient", "Paracetamol" } };
    // In a pharmacy even a product without an active ingredient shows alternatives. In a
    // supermarket the plain product does not, and the one with an ingredient does.
    EXPECT_TRUE(showProductAlternatives(QStringLiteral("PHARMACY"), false, plain));
    EXPECT_FALSE(showProductAlternatives(QStringLiteral("SUPERMARKET"), false, plain));
    EXPECT_TRUE(showProductAlternatives(QStringLiteral("SUPERMARKET"), false, medicine));
    // 1.2345 is 1234.5 thousandths, which is rounded to 1235 and not cut to 1234.
    EXPECT_EQ(expiredMilliOf(1.2345), 1235);
    EXPECT_EQ(expiredMilliOf(0), 0);
}

TEST(OverviewRules, TheOverviewGlyphsAreInTheIconFont)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    const QRawFont font(QStringLiteral(":/fonts/lucide/lucide.ttf"), 20);
    for (const ui::TarlexIcon& icon : overview_icons::all) {
        SCOPED_TRACE(icon.glyphName);
        // A name missing from the map reads as -1, which no code point equals, so a misspelt glyph
        // name fails here under its own trace.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(icon.glyphName)).toInt(-1), static_cast<int>(icon.codePoint));
        // The map and the font are separate files, so the font itself is asked as well; an entry
        // in the map alone does not prove that the glyph can be drawn.
        EXPECT_TRUE(font.supportsCharacter(icon.codePoint));
    }
}

} // namespace
} // namespace product_overview_rules_test
} // namespace tarlex::catalog
