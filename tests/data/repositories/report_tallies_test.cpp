#include "data/repositories/report_tallies.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace report_tallies_test {

using namespace tarlex;
using namespace tarlex::reports;

namespace {

// Cash that left the drawer in the second currency (more change handed back in dollars than
// taken in) is a negative share, worth exactly its converted amount in the report's currency.
TEST(PaymentTallyShares, ANegativeShareConvertsToItsWholeWorth)
{
    const RateContext rate { QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000 };
    PaymentTally tally;
    tally.addCashIn(QStringLiteral("IQD"), 20'000);
    tally.addChange(QStringLiteral("USD"), 100);
    tally.addCashIn(QStringLiteral("USD"), 0);
    const std::vector<PaymentShare> shares = tally.finish(QStringLiteral("IQD"), rate);
    std::optional<int64_t> dollars;
    for (const PaymentShare& share : shares) {
        if (share.currencyCode == QLatin1String("USD"))
            dollars = share.primaryMinor;
    }
    EXPECT_EQ(dollars, -1310);
    EXPECT_EQ(convertReportAmount(-1310, QStringLiteral("IQD"), QStringLiteral("USD"), rate), -100);
}

SoldOrderFacts soldFacts()
{
    SoldOrderFacts order;
    order.soldAtMs = 1'740'819'600'000;
    order.currencyCode = QStringLiteral("IQD");
    order.totalMinor = 11'500;
    order.subtotalMinor = 10'000;
    order.discountMinor = 300;
    order.taxMinor = 1'500;
    order.taxBp = 1'500;
    order.serviceFeeMinor = 400;
    order.serviceTaxBp = 1'000;
    order.serviceTaxMinor = 40;
    order.codeDiscountMinor = 200;
    order.lines = { { QStringLiteral("p1"), 2'500, 6'000, 150, 900, 1'500, 6, 70 },
        { std::nullopt, 1'000, 4'000, std::nullopt, 600, 1'500, 1, 0 } };
    return order;
}

// Every figure is summed from the one form of a sold order: its amounts, each line's quantity
// in units, a cost only where it may be seen and is known, and a void time that reads as no
// text leaving the order valid. The form of one order serves the next without its lines.
TEST(SoldOrderForm, AnOrdersFactsAsTheRulesReadThem)
{
    struct Case {
        const char* name;
        std::optional<QDateTime> voidedAt;
        bool withCost;
        std::optional<QString> voidText;
        bool voided;
        int64_t firstCost;
    } cases[] = {
        { "valid, costs seen", std::nullopt, true, std::nullopt, false, 150 },
        { "costs hidden", std::nullopt, false, std::nullopt, false, 0 },
        { "voided", QDateTime::fromMSecsSinceEpoch(1'740'823'200'000, Qt::UTC), true,
            QStringLiteral("2025-03-01T10:00:00.000Z"), true, 150 },
        { "a void time that reads as no text", QDateTime(), true, QString(), false, 150 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoldOrderFacts facts = soldFacts();
        facts.voidedAt = c.voidedAt;
        SoldOrder sold;
        sold.lines.resize(5);
        toSoldOrder(facts, sold, c.withCost);
        EXPECT_EQ(sold.voidedAt, c.voidText);
        EXPECT_EQ(sold.isVoided(), c.voided);
        EXPECT_EQ((std::vector<int64_t> { sold.totalMinor, sold.subtotalMinor, sold.discountMinor, sold.taxMinor,
                      sold.serviceFeeMinor, sold.serviceTaxMinor, sold.codeDiscountMinor }),
            (std::vector<int64_t> { 11'500, 10'000, 300, 1'500, 400, 40, 200 }));
        ASSERT_EQ(sold.lines.size(), 2u) << "the lines of an earlier order are gone";
        const SoldLine& first = sold.lines[0];
        EXPECT_EQ(first.productId, QStringLiteral("p1"));
        EXPECT_DOUBLE_EQ(first.quantity, 2.5);
        EXPECT_EQ((std::vector<int64_t> { first.subtotalMinor, first.costMinor, first.packQty, first.taxMinor,
                      first.taxBp, first.promoDiscountMinor }),
            (std::vector<int64_t> { 6'000, c.firstCost, 6, 900, 1'500, 70 }));
        EXPECT_EQ(sold.lines[1].productId, std::nullopt);
        EXPECT_DOUBLE_EQ(sold.lines[1].quantity, 1);
        EXPECT_EQ(sold.lines[1].costMinor, 0) << "a cost never recorded";
    }
}

} // namespace

} // namespace report_tallies_test
