#include "data/customers/debt_book.h"

#include <gtest/gtest.h>

namespace debt_book_test {

using namespace tarlex;

namespace {

// One dollar is 1,310 dinars.
const RateContext kDollarRate { QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000 };

CustomerRow limited(int64_t limitMinor, const char* currency)
{
    CustomerRow row;
    row.id = QStringLiteral("c1");
    row.name = QStringLiteral("Rawa");
    row.creditLimitMinor = limitMinor;
    row.creditLimitCurrency = QString::fromLatin1(currency);
    return row;
}

// Credit in one currency lowers what counts against the limit by exactly its converted
// worth: a credit that converts to a whole amount counts in full, not one unit less.
TEST(DebtBookCredit, CreditInAnotherCurrencyCountsItsWholeWorth)
{
    struct Case {
        const char* name;
        CustomerRow customer;
        Balances balances;
        CreditCheck expected;
        CustomerStanding standing;
    };
    const Case cases[] = {
        // 2,620 dinars owed, a dollar of credit (-1,310 dinars): 1,310 against 1,310.
        { "dollar credit against a dinar limit", limited(1310, "IQD"),
            { { QStringLiteral("IQD"), 2620 }, { QStringLiteral("USD"), -100 } }, CreditCheck { 1310, 1310, false, 0 },
            CustomerStanding::open },
        // 11.00 dollars owed, 1,310 dinars of credit (-100 cents): 1,000 cents against 1,000.
        { "dinar credit against a dollar limit", limited(1000, "USD"),
            { { QStringLiteral("USD"), 1100 }, { QStringLiteral("IQD"), -1310 } }, CreditCheck { 1000, 1000, false, 0 },
            CustomerStanding::open },
        // -655 dinars are -50 cents exactly: 1,051 - 50 = 1,001 cents, one over.
        { "one cent over after an exact credit", limited(1000, "USD"),
            { { QStringLiteral("USD"), 1051 }, { QStringLiteral("IQD"), -655 } }, CreditCheck { 1001, 1000, true, -1 },
            CustomerStanding::overLimit },
        // -654 dinars are -49.92 cents, nearest -50: as before.
        { "a credit of just under 50 cents", limited(1000, "USD"),
            { { QStringLiteral("USD"), 1051 }, { QStringLiteral("IQD"), -654 } }, CreditCheck { 1001, 1000, true, -1 },
            CustomerStanding::overLimit },
        // Only credit: -19.99 dollars are -26,186.9 dinars, nearest -26,187.
        { "only credit", limited(5000, "IQD"), { { QStringLiteral("USD"), -1999 } },
            CreditCheck { -26187, 5000, false, 31187 }, CustomerStanding::inCredit },
        // A debt in dollars: 1 dollar is 1,310 dinars, exactly the limit.
        { "a dollar debt at the limit", limited(1310, "IQD"), { { QStringLiteral("USD"), 100 } },
            CreditCheck { 1310, 1310, false, 0 }, CustomerStanding::open },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CreditCheck> credit = creditOf(c.customer, c.balances, QStringLiteral("IQD"), kDollarRate);
        ASSERT_TRUE(credit);
        EXPECT_EQ(*credit, c.expected);
        EXPECT_EQ(standingOf(c.balances, credit), c.standing);
    }
}

// The debt book counts the same credit check for a debtor, and the debtor is not counted
// over the limit when the credit brings the debt back to it exactly.
TEST(DebtBookCredit, TheBookCountsOnlyDebtorsReallyOverTheLimit)
{
    CustomerWithBalance atLimit { limited(1310, "IQD"),
        { { QStringLiteral("IQD"), 2620 }, { QStringLiteral("USD"), -100 } } };
    CustomerWithBalance over = atLimit;
    over.customer.id = QStringLiteral("c2");
    over.balances[QStringLiteral("IQD")] = 2621;
    const DebtBook book
        = buildDebtBook({ atLimit, over }, {}, 0, QStringLiteral("IQD"), kDollarRate, { QStringLiteral("IQD") });
    ASSERT_EQ(book.rows.size(), 2u);
    EXPECT_EQ(book.overLimitCount(), 1);
    EXPECT_EQ(book.rows[0].customer.id, QStringLiteral("c2"));
    EXPECT_EQ(book.rows[0].credit, (CreditCheck { 1311, 1310, true, -1 }));
    EXPECT_EQ(book.rows[1].credit, (CreditCheck { 1310, 1310, false, 0 }));
}

} // namespace

} // namespace debt_book_test
