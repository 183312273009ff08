/*
 * Checks the rules behind the home cards against numbers worked out by hand: expiry counts and
 * their message, revenue per store day, today's earnings and the stock text of a product to
 * reorder. Small builders turn literals into lots, receipts and receipt lines, which the tests
 * pass on with a fixed day, time zone or currency, so the expected values do not move with the
 * clock.
 */
#include "features/home/home_cards.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

namespace {

using namespace tarlex;
using namespace tarlex::home;

// Lot ids are the product id plus a number counted from 1, as in "milk1" and "milk2". stockMilli
// sums the lots in thousandths, so milk's 2 and 3 give 5000.
ProductLots lotsOf(const char* id, std::vector<std::pair<const char*, double>> lots)
{
    ProductLots product;
    product.productId = QString::fromLatin1(id);
    int n = 0;
    for (const auto& [expiry, quantity] : lots) {
        Lot lot;
        lot.id = product.productId + QString::number(++n);
        // A nullptr expiry leaves the lot's date untouched, which is how salt becomes stock that
        // does not expire.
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
    // Milk has one expired lot and one due in 2 days; counted per lot it would raise week to 3.
    // Gone is past its date but has quantity 0, so it must not raise expired to 3.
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
    // A count of zero drops its part together with the separator, and two zeros give an empty
    // message.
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

// Leaves settledAt unset, so such a receipt is expected on the day of createdAt. The "Z" in the
// literal makes the time UTC.
OrderDetail soldAt(const char* at, int64_t total, const char* currency = "IQD")
{
    OrderDetail detail;
    detail.order.createdAt = QDateTime::fromString(QString::fromLatin1(at), Qt::ISODate);
    detail.order.totalMinor = total;
    detail.order.currencyCode = QString::fromLatin1(currency);
    return detail;
}

// The days are the store's: a sale at 22:30 UTC falls on the next day in Baghdad.
TEST(HomeWeek, RevenuePerStoreDay)
{
    OrderDetail settledLater = soldAt("2027-05-03T10:00:00Z", 700);
    // Created on the 3rd, a day before the window opens, this receipt counts only because its
    // settlement on the 10th decides the day.
    settledLater.order.settledAt = QDateTime::fromString(QStringLiteral("2027-05-10T09:00:00Z"), Qt::ISODate);
    const std::vector<OrderDetail> sold { soldAt("2027-05-04T08:00:00Z", 1000), soldAt("2027-05-09T22:30:00Z", 500),
        soldAt("2027-05-10T07:00:00Z", 250), soldAt("2027-05-10T07:30:00Z", 900, "USD"), settledLater,
        soldAt("2027-05-01T08:00:00Z", 5000) };
    const std::vector<DayRevenue> days
        = dayRevenueOf(sold, QStringLiteral("2027-05-10"), QStringLiteral("Asia/Baghdad"), QStringLiteral("IQD"));
    // Must stop the test on failure, since front() and back() need a filled vector. Seven entries
    // are expected although sales fall on two days only: days without a sale keep their place.
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days.front().day, QStringLiteral("2027-05-04"));
    EXPECT_EQ(days.front().revenueMinor, 1000);
    EXPECT_EQ(days.back().day, QStringLiteral("2027-05-10"));
    EXPECT_EQ(days.back().revenueMinor, 500 + 250 + 700) << "the late-evening sale and the later settlement count";
    EXPECT_EQ(days.back().receipts, 4) << "a receipt in another currency counts, its amount does not";
    int64_t week = 0;
    for (const DayRevenue& day : days) {
        week += day.revenueMinor;
    }
    // 1000 on the 4th plus 1450 on the 10th; the 5000 of May 1st would show up here if it slipped
    // into a day.
    EXPECT_EQ(week, 2450) << "the sale before the seven days is left out";
}

// Quantity is in thousandths while cost is for one unit: 10000 at a cost of 600 is 10 × 600 =
// 6000. A nullopt cost means unknown, which differs from a cost of 0.
OrderItemRow line(const char* productId, int64_t quantityMilli, int64_t subtotal, std::optional<int64_t> cost)
{
    OrderItemRow item;
    item.productId = QString::fromLatin1(productId);
    item.quantityMilli = quantityMilli;
    item.subtotalMinor = subtotal;
    item.costMinorSnapshot = cost;
    item.packQty = 1;
    return item;
}

TEST(HomeToday, AverageReceiptAndGrossProfit)
{
    OrderDetail costed = soldAt("2027-05-10T08:00:00Z", 10000);
    costed.items = { line("tea", 10000, 10000, 600) };
    OrderDetail uncosted = soldAt("2027-05-10T09:00:00Z", 5000);
    uncosted.items = { line("bread", 2000, 5000, std::nullopt) };
    OrderDetail dollars = soldAt("2027-05-10T09:30:00Z", 40, "USD");
    dollars.items = { line("tea", 1000, 40, 1) };
    OrderDetail discounted = soldAt("2027-05-10T10:00:00Z", 9000);
    discounted.order.discountMinor = 1000;
    discounted.items = { line("cake", 1000, 10000, std::nullopt) };
    discounted.items.front().promoDiscountMinor = 500;
    struct Case {
        const char* name;
        std::vector<OrderDetail> sold;
        TodayEarnings earnings;
    };
    // In the second case the dollar receipt is ignored: (10000 + 5000) / 2 = 7500 on average, and
    // 15000 - 6000 = 9000 profit, so bread without a cost counts in full. In the last, 1500 is the
    // receipt discount of 1000 plus the line offer of 500, and the average stays at the receipt
    // total of 9000.
    const Case cases[] = {
        { "no sale", {}, {} },
        { "a costed and an uncosted receipt", { costed, uncosted, dollars }, { 7500, 9000, 6000 } },
        { "no line carries a cost: no profit to tell", { uncosted }, { 5000, std::nullopt, 0 } },
        { "line offers and the receipt discount are given away", { discounted }, { 9000, std::nullopt, 0, 1500 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(todayEarningsOf(c.sold, QStringLiteral("IQD")), c.earnings);
    }
}

TEST(HomeReorder, StockInTheProductsUnit)
{
    const AppLocalizations& texts = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    ProductRow product;
    struct Case {
        const char* name;
        const char* unit;
        int64_t stockMilli;
        QString text;
    };
    // Kilograms keep three decimals and pieces none. A unit key found neither among the built-in
    // units nor in the store's list falls back to pieces.
    const Case cases[] = {
        { "half a kilogram", "kg", 500, QStringLiteral("0.500 kg") },
        { "pieces", "piece", 3000, QStringLiteral("3 pcs") },
        { "nothing left", "piece", 0, QStringLiteral("0 pcs") },
        { "the store's own unit by its name", "u-crate", 2000, QStringLiteral("2 Crate") },
        { "an own unit the store no longer lists", "u-gone", 2000, QStringLiteral("2 pcs") },
    };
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
