/*
 * Checks how customer balances become debt totals per currency, in which order those currencies
 * are shown, and which word of a member's name a greeting uses. The functions are called directly
 * on values built in place, so no database or provider is involved.
 */
#include "features/home/state/home_data.h"

#include <gtest/gtest.h>

#include <limits>

namespace home_data_test {

namespace {

using namespace tarlex;
using namespace tarlex::home;

// Positive amounts are debts and negative ones credits, so one customer can owe in one currency
// and be in credit in another.
CustomerWithBalance owing(const char* id, Balances balances)
{
    CustomerWithBalance customer;
    customer.customer.id = QString::fromLatin1(id);
    customer.balances = std::move(balances);
    return customer;
}

TEST(HomeData, DebtTotalsAddOnlyWhatIsOwed)
{
    const DebtTotals totals = debtTotalsOf({
        owing("a", { { QStringLiteral("IQD"), 5000 }, { QStringLiteral("USD"), -300 } }),
        owing("b", { { QStringLiteral("IQD"), 2500 }, { QStringLiteral("EUR"), 40 } }),
        owing("c", { { QStringLiteral("USD"), 700 } }),
    });
    // Customer a counts as a debtor for the IQD debt despite the USD credit, and once only, as b
    // does with two debts. USD stays at 700; netting a's -300 would give 400.
    EXPECT_EQ(totals.debtors, 3);
    EXPECT_EQ(totals.byCurrency,
        (std::map<QString, int64_t> {
            { QStringLiteral("EUR"), 40 }, { QStringLiteral("IQD"), 7500 }, { QStringLiteral("USD"), 700 } }))
        << "a credit in one currency does not lower another customer's debt";
}

// A balance read from ledger rows beyond what the program writes stands at the end of the 64-bit
// range; the total of the debts stands there with it instead of wrapping to a negative debt.
TEST(HomeData, DebtTotalsStandAtTheEndOfTheRangeBeyondIt)
{
    // With one debt already at the maximum, adding 2500 would overflow, which is undefined for
    // signed integers, so the sum has to be capped before the addition.
    const int64_t highest = std::numeric_limits<int64_t>::max();
    const DebtTotals totals = debtTotalsOf({
        owing("a", { { QStringLiteral("IQD"), highest } }),
        owing("b", { { QStringLiteral("IQD"), 2500 } }),
    });
    EXPECT_EQ(totals.byCurrency, (std::map<QString, int64_t> { { QStringLiteral("IQD"), highest } }));
}

TEST(HomeData, PrimaryCurrencyFirstThenByCode)
{
    // The map sorts by code, so EUR would come first; IQD must be moved ahead of it. A primary
    // currency without a debt is not added, as the USD case shows. The 1 passed beside the totals
    // is the debtor count and does not affect the expected order.
    struct Case {
        const char* name;
        std::map<QString, int64_t> totals;
        std::vector<QString> order;
    } cases[] = {
        { "primary with others",
            { { QStringLiteral("USD"), 1 }, { QStringLiteral("IQD"), 1 }, { QStringLiteral("EUR"), 1 } },
            { QStringLiteral("IQD"), QStringLiteral("EUR"), QStringLiteral("USD") } },
        { "only another currency", { { QStringLiteral("USD"), 1 } }, { QStringLiteral("USD") } },
        { "nothing owed", {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(debtCurrencyOrder({ c.totals, 1 }, QStringLiteral("IQD")), c.order);
    }
}

TEST(HomeData, GreetingTakesTheFirstWord)
{
    // Spaces and tabs both separate words, and leading ones are skipped instead of yielding an
    // empty first word. A blank name gives an empty string.
    struct Case {
        const char* name;
        QString member;
        QString word;
    } cases[] = {
        { "leading spaces and two words", QStringLiteral("  Sara   Ahmed "), QStringLiteral("Sara") },
        { "tab between the words", QStringLiteral("Ali\tHassan"), QStringLiteral("Ali") },
        { "Arabic", QStringLiteral("أحمد علي"), QStringLiteral("أحمد") },
        { "blank", QStringLiteral("   "), QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(greetingWord(c.member), c.word);
    }
}

} // namespace

} // namespace home_data_test
