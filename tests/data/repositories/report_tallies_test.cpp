#include "data/repositories/report_tallies.h"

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

} // namespace

} // namespace report_tallies_test
