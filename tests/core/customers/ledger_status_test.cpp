/*
 * Checks the customer ledger's sums, credit check and ageing of debts, and the naming, colouring
 * and ordering of customer statuses. Ledger entries come from at(), which dates them backwards
 * from the fixed instant kNow; passing the same instant to agingBuckets keeps the results
 * independent of the real clock. Amounts are signed integers in minor units. The cases share
 * constants but no changing state.
 */
#include "core/customers/customer_status.h"
#include "core/customers/ledger.h"
#include "core/errors.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace tarlex {
namespace ledger_status_test {
namespace {

const QString IQD = QStringLiteral("IQD");
const QString USD = QStringLiteral("USD");
constexpr int64_t kDay = 86'400'000;
const int64_t kNow
    = QDateTime::fromString(QStringLiteral("2025-06-01T12:00:00.000Z"), Qt::ISODateWithMs).toMSecsSinceEpoch();

QString isoAt(int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Positive amounts raise the debt and negative ones lower it; the kind stays CHARGE either way, so
// the results rest on the sign. A negative msAgo gives a date after kNow.
LedgerEntry at(int64_t msAgo, int64_t amount, const QString& currency = IQD, const char* id = "")
{
    return { QString::fromUtf8(id), QStringLiteral("CHARGE"), currency, amount, isoAt(kNow - msAgo) };
}

TEST(Ledger, CheckCredit)
{
    struct Case {
        const char* name;
        int64_t balance, amount, limit;
        CreditCheck result;
    };
    // The last result value is the room left under the limit: 6000 - 7000 = -1000. Reaching the
    // limit exactly is not over it. Without a limit, or with a negative one, limit and room are
    // both reported as 0.
    const Case cases[] = {
        { "no limit", 5000, 2000, 0, { 7000, 0, false, 0 } },
        { "over the limit", 5000, 2000, 6000, { 7000, 6000, true, -1000 } },
        { "exactly at the limit", 4000, 2000, 6000, { 6000, 6000, false, 0 } },
        { "negative limit counts as none", 5000, 2000, -10, { 7000, 0, false, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkCredit(c.balance, c.amount, c.limit), c.result);
    }
    // The new balance would not fit an int64. This is refused even though a limit of 0 means that
    // no credit limit applies.
    EXPECT_THROW(checkCredit(INT64_MAX, 1, 0), RangeError);
}

TEST(Ledger, BalancesAndRunningBalancePerCurrency)
{
    const std::vector<LedgerEntry> entries {
        at(1 * kDay, 100, USD, "u1"),
        at(3 * kDay, 500, IQD, "i1"),
        at(2 * kDay, -200, IQD, "i2"),
        at(2 * kDay, 50, IQD, "i3"), // same instant as i2: stays after it
        at(5 * kDay, 7, USD, "u2"),
    };
    EXPECT_EQ(balancesByCurrency(entries), (std::vector<std::pair<QString, int64_t>> { { USD, 107 }, { IQD, 350 } }));
    // Rows are filtered to one currency and put oldest first before adding up. i2 and i3 share an
    // instant and keep their input order; swapped, the balances would run 500, 550, 350 instead of
    // 500, 300, 350.
    const auto rows = withRunningBalance(entries, IQD);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, QStringLiteral("i1"));
    EXPECT_EQ(rows[0].balanceMinor, 500);
    EXPECT_EQ(rows[1].id, QStringLiteral("i2"));
    EXPECT_EQ(rows[1].balanceMinor, 300);
    EXPECT_EQ(rows[2].id, QStringLiteral("i3"));
    EXPECT_EQ(rows[2].balanceMinor, 350);
    EXPECT_TRUE(withRunningBalance(entries, QStringLiteral("EUR")).empty());
}

TEST(Ledger, AgingAppliesPaymentsToTheOldestCharges)
{
    struct Case {
        const char* name;
        std::vector<LedgerEntry> entries;
        AgingBuckets buckets;
    };
    // In the first case the payment of 120 clears the 100 from 40 days ago and 20 of the 50 from
    // 10 days ago, leaving 30 as current. A boundary belongs to the younger bucket, and one
    // millisecond more moves the amount on. An overpayment leaves zeros, not a negative bucket.
    const Case cases[] = {
        { "payment settles the oldest charge first", { at(40 * kDay, 100), at(10 * kDay, 50), at(1 * kDay, -120) },
            { 30, 0, 0, 0 } },
        { "30 days old is still current", { at(30 * kDay, 10) }, { 10, 0, 0, 0 } },
        { "just over 30 days", { at(30 * kDay + 1, 10) }, { 0, 10, 0, 0 } },
        { "just over 60 days", { at(60 * kDay + 1, 10) }, { 0, 0, 10, 0 } },
        { "90 days old is in the 60-day bucket", { at(90 * kDay, 10) }, { 0, 0, 10, 0 } },
        { "just over 90 days", { at(90 * kDay + 1, 10) }, { 0, 0, 0, 10 } },
        { "overpaid", { at(100 * kDay, 10), at(5 * kDay, -50) }, { 0, 0, 0, 0 } },
        { "other currency ignored", { at(100 * kDay, 10), at(5 * kDay, 20, USD) }, { 0, 0, 0, 10 } },
        { "dated in the future", { at(-kDay, 10) }, { 10, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agingBuckets(c.entries, IQD, kNow), c.buckets);
    }
    EXPECT_EQ((AgingBuckets { 30, 0, 0, 0 }).toString(),
        QStringLiteral("AgingBuckets(current: 30, days30: 0, days60: 0, days90: 0)"));
    // An unreadable date stops the calculation instead of putting the amount in some bucket.
    EXPECT_THROW(agingBuckets({ { "x", "CHARGE", IQD, 10, "yesterday" } }, IQD, kNow), FormatException);
}

TEST(CustomerStatus, DefaultsColoursAndNames)
{
    const auto en = defaultStatusRows(QStringLiteral("en"));
    EXPECT_EQ(en,
        (std::vector<StatusSeed> { { "new", "New", "blue", 10, true }, { "regular", "Regular", "green", 20, false },
            { "vip", "VIP", "amber", 30, false } }));
    EXPECT_EQ(defaultStatusRows(QStringLiteral("de"))[1].name, QStringLiteral("Stammkunde"));
    // French has no names of its own here and gets the Arabic ones.
    EXPECT_EQ(defaultStatusRows(QStringLiteral("fr"))[0].name, QStringLiteral("جديد"));
    EXPECT_EQ(defaultStatusRows(QStringLiteral("ckb"))[2].name, QStringLiteral("تایبەت"));

    EXPECT_EQ(statusColorKeys().size(), 10u);
    EXPECT_TRUE(isStatusColorKey(QStringLiteral("brown")));
    EXPECT_FALSE(isStatusColorKey(QStringLiteral("Blue")));
    EXPECT_EQ(statusTone(QStringLiteral("blue"), false), (StatusTone { 0xFF1E40AF, 0xFFDBEAFE }));
    EXPECT_EQ(statusTone(QStringLiteral("brown"), true), (StatusTone { 0xFFE7D3C1, 0xFF4A3222 }));
    // An unknown key gives a grey tone instead of an error, so a mistyped colour can still be
    // drawn.
    EXPECT_EQ(statusTone(QStringLiteral("bleu"), true), (StatusTone { 0xFFE5E7EB, 0xFF374151 }));

    EXPECT_EQ(
        statusNameKey(QStringLiteral("  Very \t  Important\u00A0Person ")), QStringLiteral("very important person"));
    const std::vector<std::pair<QString, QString>> statuses { { "s1", "New" }, { "s3", "VIP" } };
    EXPECT_TRUE(isDuplicateStatusName(QStringLiteral("  vip "), statuses));
    // Leaving out s3 lets a status keep its own name when it is saved again.
    EXPECT_FALSE(isDuplicateStatusName(QStringLiteral("  vip "), statuses, QStringLiteral("s3")));
    EXPECT_FALSE(isDuplicateStatusName(QStringLiteral("regular"), statuses));
}

TEST(CustomerStatus, SortOrders)
{
    EXPECT_EQ(nextSortOrder({}), 10);
    EXPECT_EQ(nextSortOrder({ 10, 30, 20 }), 40);
    // Counting starts from zero at the lowest, so -5 gives 10 and not 5.
    EXPECT_EQ(nextSortOrder({ -5 }), 10);
    EXPECT_THROW(nextSortOrder({ INT64_MAX }), RangeError);

    const std::vector<StatusSortKey> three { { "c", "C", 30 }, { "a", "A", 10 }, { "b", "B", 20 } };
    using Changes = std::vector<std::pair<QString, int64_t>>;
    // The order after the move is b, a, c, numbered 10, 20, 30. c already has 30, so just the two
    // changed rows are returned.
    EXPECT_EQ(moveStatus(three, QStringLiteral("b"), -1), (Changes { { "b", 10 }, { "a", 20 } }));
    EXPECT_EQ(moveStatus(three, QStringLiteral("a"), -1), Changes {});
    EXPECT_EQ(moveStatus(three, QStringLiteral("c"), 1), Changes {});
    EXPECT_EQ(moveStatus(three, QStringLiteral("zz"), 1), Changes {});
    // A step past the end changes nothing; it does not move the row to the last place.
    EXPECT_EQ(moveStatus(three, QStringLiteral("a"), INT64_MAX), Changes {});
    EXPECT_EQ(moveStatus(three, QStringLiteral("a"), 0), Changes {});

    const std::vector<StatusSortKey> ties { { "y", "Same", 5 }, { "x", "Same", 5 }, { "w", "Alpha", 40 } };
    // Equal order and equal name leave the id to decide, so x precedes y. A step of 0 still
    // renumbers: 5, 5, 40 become 10, 20, 30, and all three rows are returned.
    EXPECT_EQ(moveStatus(ties, QStringLiteral("x"), 0), (Changes { { "x", 10 }, { "y", 20 }, { "w", 30 } }));

    const auto sorted = sortStatuses(ties, [](const StatusSortKey& s) { return s; });
    EXPECT_EQ(sorted[0].id, QStringLiteral("x"));
    EXPECT_EQ(ties[0].id, QStringLiteral("y")); // the input is not changed
}

} // namespace
} // namespace ledger_status_test
} // namespace tarlex
