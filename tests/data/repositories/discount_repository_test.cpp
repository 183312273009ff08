/*
 * Checks which sales count towards a cashier's discounts of the store day, and how that count and
 * a member's policy decide on a new discount. The fixture seeds a store, sets the time to noon
 * there and writes order rows straight into the database with sell, their times given in hours
 * from kDayStart. Each test stores its sales first and then asks the repository, whose answers
 * depend on those rows, the current time and the store's time zone.
 */
#include "people_fixture.h"

#include "data/repositories/discount_repository.h"

namespace discount_repository_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

// 2024-03-01 00:00 in Baghdad (UTC+3) is 2024-02-29 21:00 UTC.
const QDateTime kDayStart = QDateTime::fromMSecsSinceEpoch(1709240400000, QTimeZone::utc());
constexpr int64_t kHour = 3600000;

class Discounts : public PeopleRepoTest {
protected:
    void SetUp() override
    {
        PeopleRepoTest::SetUp();
        seedStore();
        wall.set(kDayStart.addMSecs(12 * kHour)); // noon in the store
        repo = std::make_unique<DiscountRepository>(app(), &clock);
    }
    // The defaults describe a sale that counts, so a case names just the fields it varies.
    // Designated initialisers must follow the order in which the fields are declared.
    struct Sale {
        QString cashier = PeopleRepoTest::kCashier;
        int64_t discount = 500;
        int64_t codeDiscount = 0;
        int64_t createdHours = 1; // hours after the store day's start
        std::optional<int64_t> settledHours = std::nullopt;
        QString status = QStringLiteral("paid");
        bool voided = false;
    };
    void sell(const Sale& sale)
    {
        // The running number keeps the ids of one test distinct; the same text is also the row's
        // third value.
        const QString id = QStringLiteral("o%1").arg(++m_orders);
        auto row = OrdersCompanion::insert(id, kStore, id, sale.cashier, QStringLiteral("IQD"),
            kDayStart.addMSecs(sale.createdHours * kHour), kDayStart.addMSecs(sale.createdHours * kHour));
        row.discountMinor = sale.discount;
        row.codeDiscountMinor = sale.codeDiscount;
        row.paymentStatusKey = sale.status;
        if (sale.settledHours)
            row.settledAt = std::optional<QDateTime>(kDayStart.addMSecs(*sale.settledHours * kHour));
        if (sale.voided)
            row.voidedAt = std::optional<QDateTime>(kDayStart.addMSecs(2 * kHour));
        insert(db(), app().orders(), row);
    }
    std::unique_ptr<DiscountRepository> repo;
    int m_orders = 0;
};

TEST_F(Discounts, OnlyRealDiscountedSalesOfTheStoreDayCount)
{
    struct Case {
        const char* name;
        Sale sale;
        bool counts;
    };
    // Once settled, a sale belongs to the day of its payment: opened at hour 2 and settled at hour
    // 25, it is tomorrow's. The look-back to the opening time is bounded, reaching 30 days but not
    // 40. Hour 20 counts although the clock stands at hour 12, because the whole day is covered.
    const std::vector<Case> cases {
        { "a discounted sale this morning", {}, true },
        { "the whole discount from a coupon", { .discount = 300, .codeDiscount = 300 }, false },
        { "more than the coupon gave", { .discount = 301, .codeDiscount = 300 }, true },
        { "no discount", { .discount = 0 }, false },
        { "voided", { .voided = true }, false },
        { "a table bill still open", { .status = QStringLiteral("open") }, false },
        { "another cashier", { .cashier = PeopleRepoTest::kManager }, false },
        { "yesterday evening", { .createdHours = -2 }, false },
        { "opened before midnight, paid after", { .createdHours = -1, .settledHours = 1 }, true },
        { "opened this morning, paid tomorrow", { .createdHours = 2, .settledHours = 25 }, false },
        { "opened 40 days ago, paid today", { .createdHours = -40 * 24, .settledHours = 3 }, false },
        { "opened 30 days ago, paid today", { .createdHours = -30 * 24, .settledHours = 3 }, true },
        { "later today than now", { .createdHours = 20 }, true },
    };
    // The sales pile up in one database, so this is a running total that ends at 5. A case that
    // does not count must leave it unchanged.
    int64_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sell(c.sale);
        expected += c.counts ? 1 : 0;
        EXPECT_EQ(repo->discountUsedToday(kCashier), expected);
    }
}

// The day follows the store's zone: at 23:30 UTC Baghdad is already at 02:30 of the next day.
TEST_F(Discounts, TheDayEndsAtTheStoresMidnight)
{
    sell({ .createdHours = 23 }); // 20:00 UTC, 23:00 in the store
    sell({ .createdHours = 25 }); // 22:00 UTC, 01:00 of the next store day
    wall.set(kDayStart.addMSecs(26 * kHour + kHour / 2));
    EXPECT_EQ(repo->discountUsedToday(kCashier), 1);
    // In UTC the current day runs from hour 3 to hour 27 after kDayStart and holds both sales. In
    // Baghdad it starts at hour 24 and holds just the one at hour 25.
    db().execute(QStringLiteral("UPDATE stores SET timezone = 'UTC'"));
    EXPECT_EQ(repo->discountUsedToday(kCashier), 2);
    db().execute(QStringLiteral("UPDATE stores SET timezone = 'Nowhere/Town'")); // unreadable: Baghdad
    EXPECT_EQ(repo->discountUsedToday(kCashier), 1);
    // Without a store row the day is again Baghdad's.
    db().execute(QStringLiteral("DELETE FROM stores"));
    EXPECT_EQ(repo->discountUsedToday(kCashier), 1);
}

TEST_F(Discounts, VerdictsFollowThePolicyAndTheDailyCount)
{
    db().execute(QStringLiteral("UPDATE members SET discount_policy = ? WHERE user_id = ?"),
        { QStringLiteral("{\"allowed\":true,\"maxPercentBp\":2000,\"maxPerDay\":null}"), kManager });
    sell({});
    sell({});
    struct Case {
        const char* name;
        QString member;
        int64_t discount;
        std::optional<DiscountDenial> denial;
        int64_t usedToday;
    };
    // A subtotal of 10,000: a cashier may give 10 % twice a day, the manager's own policy 20 %.
    const std::vector<Case> cases {
        { "a member id without a row", QStringLiteral("stranger"), 1, DiscountDenial::notAllowed, 0 },
        { "the cashier's third discount today", kCashier, 500, DiscountDenial::tooOften, 2 },
        { "the cashier above the limit", kCashier, 1001, DiscountDenial::tooHigh, 2 },
        { "no discount at all", kCashier, 0, std::nullopt, 0 },
        { "the manager's own policy", kManager, 2000, std::nullopt, 0 },
        { "the manager above it", kManager, 2001, DiscountDenial::tooHigh, 0 },
        { "the owner, without a daily limit", kOwner, 10000, std::nullopt, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a subtotal of 10000 a discount equals its share in basis points: 1001 is 10.01 %,
        // above the cashier's 1000. That cashier has also used up the daily limit, yet the verdict
        // is tooHigh, so the percentage outranks the count. A zero discount passes and reports 0
        // used despite the two sales.
        const DiscountVerdict verdict = repo->check(c.discount, 10000, c.member);
        EXPECT_EQ(verdict.denial, c.denial);
        EXPECT_EQ(verdict.usedToday, c.usedToday);
    }
    EXPECT_EQ(repo->policyFor(QStringLiteral("stranger")),
        (DiscountPolicy { .allowed = false, .maxPercentBp = 0, .maxPerDay = 0 }));
    EXPECT_EQ(repo->policyFor(kCashier), (DiscountPolicy { .allowed = true, .maxPercentBp = 1000, .maxPerDay = 2 }));
}

} // namespace

} // namespace discount_repository_test
