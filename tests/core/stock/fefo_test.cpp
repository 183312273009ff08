/*
 * Checks the arithmetic on stock lots: days until expiry, the order in which lots are used, how
 * movements change them, and how much stock expiry takes away. Dates are compared with one fixed
 * day, so results do not depend on the clock. The larger tests walk through a table of cases, and
 * SCOPED_TRACE names the failing row. Quantities are compared exactly and not within a tolerance,
 * which holds the code to clean decimal results.
 */
#include "core/stock/fefo.h"
#include "core/stock/stock_tracking.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace fefo_test {
namespace {

// Most expected numbers and buckets below are counted from this day; moving it means recalculating
// them.
const QString today = QStringLiteral("2025-06-15");

// Takes cost last because few tests need it, whereas Lot itself stores it before the received
// date. The default received date makes lots tie on it unless a test sets one.
Lot lot(const char* id, std::optional<QString> expiry, double quantity, const char* received = "2025-01-01T00:00:00Z",
    int64_t cost = 0)
{
    return Lot { QString::fromLatin1(id), std::nullopt, std::move(expiry), quantity, cost,
        QString::fromLatin1(received) };
}

// Keeps the order of the lots and includes those at 0, so expected lists can be matched by
// position.
std::vector<double> quantities(const std::vector<Lot>& lots)
{
    std::vector<double> q;
    for (const Lot& l : lots) {
        q.push_back(l.quantity);
    }
    return q;
}

TEST(Fefo, DaysUntilExpiry)
{
    struct Case {
        std::optional<QString> expiry;
        // Empty means that there is no usable date, which differs from 0, the expiry day being
        // today.
        std::optional<int64_t> days;
    };
    // A month or a year alone counts from its first day: "2025-07" is the 1st of July, 15 + 1 = 16
    // days away. A day past the month's end rolls over, but month 13 and day 00 are refused.
    // Signed years need six digits.
    const Case cases[] = {
        { QStringLiteral("2025-06-15"), 0 },
        { QStringLiteral("2025-06-14"), -1 },
        { QStringLiteral("2025-07"), 16 },
        { QStringLiteral("2025-04-31"), -45 }, // rolls over to the 1st of May
        { QStringLiteral("+002025-06-16"), 1 },
        { QStringLiteral("2025-13-01"), std::nullopt },
        { QStringLiteral("20250615"), std::nullopt },
        { QStringLiteral(""), std::nullopt },
        { std::nullopt, std::nullopt },
        { QStringLiteral("-000000-01-01"), std::nullopt },
        { QStringLiteral("+999999-01-01"), std::nullopt }, // beyond what a date can hold
        { QStringLiteral("2026"), 200 },
        { QStringLiteral("2025-6-15"), std::nullopt },
        { QStringLiteral("2025-06-15x"), std::nullopt },
        { QStringLiteral("2025-06-"), std::nullopt },
        { QStringLiteral("+2025-06-16"), std::nullopt },
        { QStringLiteral("-000001-01-01"), -740'147 },
        { QStringLiteral(" 2025-06-15"), std::nullopt },
        { QStringLiteral("2025-06-00"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry ? "\"" + c.expiry->toStdString() + "\"" : std::string("no expiry"));
        EXPECT_EQ(daysUntilExpiry(c.expiry, today), c.days);
    }
    // Goods may still be used on the expiry day itself; they are expired from -1 day on, and never
    // without a date.
    EXPECT_FALSE(isExpired(QStringLiteral("2025-06-15"), today));
    EXPECT_TRUE(isExpired(QStringLiteral("2025-06-14"), today));
    EXPECT_FALSE(isExpired(std::nullopt, today));
}

// Sorted by expiry, then by received date, then by id, with undated lots last. Lot c was received
// before a and b, and those two differ only in id; b stands first in the input, so leaving out the
// id would show.
TEST(Fefo, Order)
{
    const std::vector<Lot> lots = { lot("march", QStringLiteral("2026-03-01"), 1), lot("none", std::nullopt, 1),
        lot("empty", QStringLiteral(""), 1, "2024-01-01"), lot("feb", QStringLiteral("2026-02-01"), 1),
        lot("b", QStringLiteral("2026-01-01"), 1, "2025-02-01"),
        lot("a", QStringLiteral("2026-01-01"), 1, "2025-02-01"),
        lot("c", QStringLiteral("2026-01-01"), 1, "2025-01-01") };
    std::vector<QString> ids;
    for (const Lot& l : sortFefo(lots)) {
        ids.push_back(l.id);
    }
    EXPECT_EQ(ids,
        (std::vector<QString> { QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("feb"),
            QStringLiteral("march"), QStringLiteral("empty"), QStringLiteral("none") }));
}

// The type of movement decides where the quantity is taken from when no lot is named.
TEST(Fefo, LotsAfterMovement)
{
    // A expired (2), B next month (5), C undated lot (3); stock 12, so 2 undated.
    const std::vector<Lot> lots = { lot("A", QStringLiteral("2025-06-01"), 2),
        lot("B", QStringLiteral("2025-07-15"), 5), lot("C", std::nullopt, 3) };
    struct Case {
        LotMovement movement;
        // May exceed the sum of the lots; the rest is stock that belongs to no lot.
        double stockBefore;
        // Quantities of A, B and C after the movement.
        std::vector<double> expected;
    };
    // The first three rows all take 6. The sale spares expired A and empties B before taking 1
    // from C. The transfer uses the 2 without a lot first, then 4 of B. The adjustment takes those
    // 2 as well, but clears A before it takes 2 of B.
    const Case cases[] = {
        { { QStringLiteral("SALE"), -6, std::nullopt }, 12, { 2, 0, 2 } },
        { { QStringLiteral("TRANSFER"), -6, std::nullopt }, 12, { 2, 1, 3 } },
        { { QStringLiteral("ADJUSTMENT"), -6, std::nullopt }, 12, { 0, 3, 3 } },
        { { QStringLiteral("PURCHASE"), 4, QStringLiteral("C") }, 12, { 2, 5, 7 } },
        { { QStringLiteral("PURCHASE"), 4, std::nullopt }, 12, { 2, 5, 3 } },
        // A sale beyond the valid lots comes from undated stock; the lots stay within the stock.
        { { QStringLiteral("SALE"), -11, std::nullopt }, 12, { 1, 0, 0 } },
        // A transfer beyond undated and valid stock reaches the expired lots.
        { { QStringLiteral("TRANSFER"), -11, std::nullopt }, 12, { 1, 0, 0 } },
        // A named lot that does not exist: treated as a movement without lot.
        { { QStringLiteral("SALE"), -1, QStringLiteral("zz") }, 12, { 2, 4, 3 } },
        // Stock below the lots' sum: the expired lots go first.
        { { QStringLiteral("COUNT"), -1, QStringLiteral("B") }, 9, { 1, 4, 3 } },
    };
    // Each row starts from the same constant lots, so the rows do not build on each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.movement.typeKey.toStdString() << " " << c.movement.quantity << " lot "
                                        << c.movement.lotId.value_or(QStringLiteral("none")).toStdString() << ", stock "
                                        << c.stockBefore);
        EXPECT_EQ(quantities(lotsAfterMovement(lots, c.movement, today, c.stockBefore)), c.expected);
    }
}

TEST(Fefo, AllocationAndShortfall)
{
    const std::vector<Lot> lots
        = { lot("old", QStringLiteral("2025-01-01"), 3), lot("new", QStringLiteral("2026-01-01"), 2) };
    // With nothing needed the result is completely empty, even though an expired lot exists.
    EXPECT_EQ(allocateFefo(lots, today, 0), (FefoResult { 0, {} }));
    // Only the 2 valid units can be used, so 2 of 4 remain open. The expired lot is reported but
    // not used.
    const FefoResult four = allocateFefo(lots, today, 4);
    EXPECT_EQ(four.remaining, 2);
    EXPECT_EQ(four.expired, std::vector<Lot> { lots[0] });
    EXPECT_EQ(shortfallFromExpiry(four), 2);
    // Here 8 remain open, but only 3 of them are due to expiry, so the shortfall is capped at the
    // expired quantity.
    EXPECT_EQ(shortfallFromExpiry(allocateFefo(lots, today, 10)), 3);

    // Undated stock counts as a lot after all dated ones.
    const std::vector<Lot> expiredOnly = { lot("old", QStringLiteral("2025-01-01"), 3) };
    // Of 5 in stock 3 are expired, which leaves 2 undated ones for the 4 needed.
    EXPECT_EQ(expiryShortfall(expiredOnly, today, 5, 4), 2);
    EXPECT_EQ(undatedQuantity(expiredOnly, 5), 2);
    // Lots can add up to more than the stock; the result then stops at 0 and does not become -2.
    EXPECT_EQ(undatedQuantity(expiredOnly, 1), 0);
    EXPECT_EQ(expiredQuantity(lots, today), 3);
    EXPECT_EQ(sellableStock(lots, today, 10), 7);
    EXPECT_EQ(sellableStock(lots, today, 1), 0);
    // Fractions stay exact in thousandths.
    EXPECT_EQ(allocateFefo({ lot("x", std::nullopt, 0.1) }, today, 0.3).remaining, 0.2);
    // In plain doubles 0.1 + 0.2 is not exactly 0.3, so the exact comparison below would fail
    // without rounding. The negative lot is left out of the sum, or it would give -0.1.
    const std::vector<Lot> tenths = { lot("a", QStringLiteral("2025-01-01"), 0.1),
        lot("b", QStringLiteral("2025-02-01"), 0.2), lot("c", QStringLiteral("2025-03-01"), -0.4) };
    EXPECT_EQ(expiredQuantity(tenths, today), 0.3);
    EXPECT_EQ(sellableStock(tenths, today, 1), 0.7);
}

TEST(Fefo, ExpiryReport)
{
    // Days left are 7, 8, 30, 31 and 91 from "week" to "ok", which marks the bucket limits: 7 is
    // still week, 30 still critical and 91 is ok. The lot with quantity 0 does not appear in the
    // report.
    const std::vector<Lot> lots = {
        lot("zero", QStringLiteral("2025-06-20"), 0),
        lot("week", QStringLiteral("2025-06-22"), 1),
        lot("crit8", QStringLiteral("2025-06-23"), 1),
        lot("crit30", QStringLiteral("2025-07-15"), 1),
        lot("soon", QStringLiteral("2025-07-16"), 1),
        lot("ok", QStringLiteral("2025-09-14"), 1),
        lot("gone", QStringLiteral("2025-06-14"), 2.5, "", 999),
        lot("undated", std::nullopt, 1),
    };
    // The result is ordered by expiry, so the expired lot comes first although it is next to last
    // in the input.
    const std::vector<ExpiryEntry> report = expiryReport(lots, today);
    std::vector<ExpiryBucket> buckets;
    for (const ExpiryEntry& e : report) {
        buckets.push_back(e.bucket);
    }
    EXPECT_EQ(buckets,
        (std::vector<ExpiryBucket> { ExpiryBucket::expired, ExpiryBucket::week, ExpiryBucket::critical,
            ExpiryBucket::critical, ExpiryBucket::soon, ExpiryBucket::ok, ExpiryBucket::ok }));
    // 2.5 * 999 = 2497.5, rounded up to whole minor units.
    EXPECT_EQ(report.front().valueMinor, 2498);
    // The undated lot comes last; it is in the ok bucket but has no day count.
    EXPECT_EQ(report.back().daysLeft, std::nullopt);
}

TEST(Fefo, ParseExpiryInput)
{
    struct Case {
        QString text;
        QString status;
        // Set only when the status is ok.
        std::optional<QString> day;
        // Marks a day before today that is still accepted, so it goes with status ok.
        bool past;
    };
    // A month without a day means its last day here, so 8/26 becomes the 31st, unlike in
    // daysUntilExpiry. Days beyond the month's end are invalid and do not roll over. Accepted
    // dates reach from one year back to 15 years ahead, both limits included: 15.06.2024 passes
    // and 14.06.2024 does not.
    const Case cases[] = {
        { QStringLiteral("15.08.2026"), QStringLiteral("ok"), QStringLiteral("2026-08-15"), false },
        { QStringLiteral("\u0661\u0665/\u0660\u0668/\u0662\u0660\u0662\u0666"), QStringLiteral("ok"),
            QStringLiteral("2026-08-15"), false },
        { QStringLiteral("8/26"), QStringLiteral("ok"), QStringLiteral("2026-08-31"), false },
        { QStringLiteral("2026-02"), QStringLiteral("ok"), QStringLiteral("2026-02-28"), false },
        { QStringLiteral("2028-02"), QStringLiteral("ok"), QStringLiteral("2028-02-29"), false },
        { QStringLiteral("2026 2 30"), QStringLiteral("invalid"), std::nullopt, false },
        { QStringLiteral("1.1.24"), QStringLiteral("invalid"), std::nullopt, false },
        { QStringLiteral("15.06.2040"), QStringLiteral("ok"), QStringLiteral("2040-06-15"), false },
        { QStringLiteral("16.06.2040"), QStringLiteral("invalid"), std::nullopt, false },
        { QStringLiteral("3/2025"), QStringLiteral("ok"), QStringLiteral("2025-03-31"), true },
        { QStringLiteral("15.06.2024"), QStringLiteral("ok"), QStringLiteral("2024-06-15"), true },
        { QStringLiteral("14.06.2024"), QStringLiteral("invalid"), std::nullopt, false },
        { QStringLiteral("abc"), QStringLiteral("invalid"), std::nullopt, false },
        { QStringLiteral("   "), QStringLiteral("empty"), std::nullopt, false },
        { QStringLiteral("1 2 3 2026"), QStringLiteral("invalid"), std::nullopt, false },
        { QStringLiteral("2026"), QStringLiteral("invalid"), std::nullopt, false },
        { QStringLiteral("13/2026"), QStringLiteral("invalid"), std::nullopt, false },
        { QStringLiteral("15.08.226"), QStringLiteral("invalid"), std::nullopt, false },
        { QStringLiteral("2026-008-01"), QStringLiteral("invalid"), std::nullopt, false },
        // White space is the ECMAScript set, as separator and at both ends.
        { QStringLiteral("15\u00A008\u202F2026"), QStringLiteral("ok"), QStringLiteral("2026-08-15"), false },
        { QStringLiteral("\uFEFF15.08.2026\u3000"), QStringLiteral("ok"), QStringLiteral("2026-08-15"), false },
        { QStringLiteral("\uFEFF"), QStringLiteral("empty"), std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text.toStdString() + "\"");
        EXPECT_EQ(parseExpiryInput(c.text, today), (ExpiryParse { c.status, c.day, c.past }));
    }
}

// Sales and returns are the exceptions; a key that is not one of them, even a default-constructed
// one, counts as tracking.
TEST(StockTracking, SalesAndReturnsDoNotTrack)
{
    EXPECT_FALSE(tracksStock(QStringLiteral("SALE")));
    EXPECT_FALSE(tracksStock(QStringLiteral("RETURN")));
    EXPECT_TRUE(tracksStock(QStringLiteral("PURCHASE")));
    EXPECT_TRUE(tracksStock(QString()));
}

} // namespace
} // namespace fefo_test
} // namespace tarlex
