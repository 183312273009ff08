/*
 * Checks the generated two weeks of sales as plain rows in memory, with no database. The cases
 * build a history from a fixed rota, product list and time, then recompute totals, stock, customer
 * debt and drawer contents from the detail rows and compare them with what the generator reported.
 * The random generator and the choice of tender are also tested alone, since the larger checks
 * rest on their exact results. Most expectations hold only for the fixed random state, so a change
 * in the number or order of draws can break them.
 */
#include "core/errors.h"
#include "data/demo/demo_history.h"
#include "support/fake_clock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tarlex::testing {
namespace demo_history_test {
namespace {

QDateTime utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

class DemoHistoryTest : public ::testing::Test {
protected:
    // The generator is taken by value and defaults to a fresh DemoRng, so two calls with the same
    // arguments start from the same state.
    DemoHistory build(const QDateTime& now,
        std::vector<QString> debtors = { QStringLiteral("d1"), QStringLiteral("d2") }, DemoRng rng = DemoRng())
    {
        return buildDemoHistory(rota, debtors, QStringLiteral("INV-D1"), now, products, QStringLiteral("s1"),
            QStringLiteral("t1"), clock, rng);
    }

    // The order matters: the shift of i days ago belongs to rota[i % 3]. Today's goes to the
    // cashier, and the oldest, 13 days back, to index 1, the manager.
    const std::vector<QString> rota { QStringLiteral("cashier"), QStringLiteral("manager"), QStringLiteral("owner") };
    // Only p2 has its last flag off; the stock checks below rely on it being the one product that
    // moves no stock.
    const std::vector<DemoSaleProduct> products {
        { QStringLiteral("p1"), { { QStringLiteral("en"), QStringLiteral("Rice") } }, 10'500, 12'500, true },
        { QStringLiteral("p2"), { { QStringLiteral("en"), QStringLiteral("Bread") } }, 175, 250, false },
        { QStringLiteral("p3"), { { QStringLiteral("en"), QStringLiteral("Cola") } }, 375, 500, true },
        { QStringLiteral("p4"), { { QStringLiteral("en"), QStringLiteral("Tea") } }, 4'750, 6'000, true },
    };
    FakeClock clock { utc(2026, 3, 18, 10) };
};

// What a payment is worth in dinars before its change.
int64_t dinarsOf(const OrderPaymentsCompanion& payment)
{
    // Dollar amounts are in cents and the rate is 1,530 dinars in millionths; adding 500,000
    // rounds to the nearest dinar. For 500 cents: 500 * 1,530,000,000 / 100 = 7,650,000,000, which
    // gives 7,650 dinars.
    if (payment.currencyCode.value() == u"USD")
        return (payment.amountMinor.value() * 1'530'000'000 / 100 + 500'000) / 1'000'000;
    return payment.amountMinor.value();
}

TEST(DemoRng, StartsFromItsFixedState)
{
    // The expected numerators are raw 32-bit states divided by 2^32, which a double holds exactly.
    // The first draw is about 0.403; three times that is about 1.21, in line with below(3) giving
    // 1.
    DemoRng rng;
    EXPECT_DOUBLE_EQ(rng.next(), 1'731'900'931.0 / 4'294'967'296.0);
    EXPECT_DOUBLE_EQ(rng.next(), 2'772'067'206.0 / 4'294'967'296.0);
    EXPECT_DOUBLE_EQ(rng.next(), 2'619'565'357.0 / 4'294'967'296.0);
    EXPECT_EQ(DemoRng().below(3), 1);
}

TEST(DemoTender, PaysInWholeNotesAndRoundsTheChangeUp)
{
    struct Case {
        const char* name;
        DemoTenderKind kind;
        int64_t total;
        const char* method;
        const char* currency;
        // In the currency of the payment, so cents for USD, while total, change and rounding are
        // in dinars in every case.
        int64_t amount;
        std::optional<int64_t> tendered;
        int64_t change;
        int64_t rounding;
    };
    // Each row keeps worth paid - change + rounding = total. Ten dollars for 7,700 are worth
    // 15,300 dinars; the change of 7,600 goes up to 7,750, the next multiple of 250, and the
    // rounding of 150 makes up the difference: 15,300 - 7,750 + 150 = 7,700. In the row a dinar
    // short, no change is given and the rounding carries the missing dinar.
    const Case cases[] = {
        { "dinars, change in 250 steps", DemoTenderKind::iqdCash, 7'250, "cash", "IQD", 8'000, 8'000, 750, 0 },
        { "dinars, change rounded up", DemoTenderKind::iqdCash, 7'100, "cash", "IQD", 8'000, 8'000, 1'000, 100 },
        { "dinars, exact notes", DemoTenderKind::iqdCash, 9'000, "cash", "IQD", 9'000, 9'000, 0, 0 },
        { "dollars worth exactly the total", DemoTenderKind::usdCash, 7'650, "cash", "USD", 500, 500, 0, 0 },
        { "dollars, next five-dollar note", DemoTenderKind::usdCash, 7'700, "cash", "USD", 1'000, 1'000, 7'750, 150 },
        { "dollars a dinar short", DemoTenderKind::usdCash, 7'651, "cash", "USD", 500, 500, 0, 1 },
        { "card", DemoTenderKind::card, 4'321, "fib", "IQD", 4'321, std::nullopt, 0, 0 },
        { "debt", DemoTenderKind::debt, 4'321, "debt", "IQD", 4'321, std::nullopt, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DemoTender t = demoTenderFor(c.kind, c.total);
        EXPECT_EQ(t.method, QLatin1String(c.method));
        EXPECT_EQ(t.currency, QLatin1String(c.currency));
        EXPECT_EQ(t.amount, c.amount);
        EXPECT_EQ(t.tendered, c.tendered);
        EXPECT_EQ(t.change, c.change);
        EXPECT_EQ(t.rounding, c.rounding);
        EXPECT_EQ(t.rateMicros.has_value(), c.kind == DemoTenderKind::usdCash);
    }
}

// Indexes the rows by order and shift first, then checks in layers: lines against orders, stock
// movements against lines, ledger entries against debt sales, and last the cash counts against the
// payments of each shift.
TEST_F(DemoHistoryTest, EverySaleAddsUpAndEveryShiftBalances)
{
    const QDateTime now = utc(2026, 3, 18, 10);
    const DemoHistory h = build(now);

    ASSERT_EQ(h.shifts.size(), 14u);
    ASSERT_EQ(h.counts.size(), 28u);
    std::map<QString, size_t> shiftIndex;
    for (size_t s = 0; s < h.shifts.size(); ++s) {
        SCOPED_TRACE(s);
        const CashierShiftsCompanion& shift = h.shifts[s];
        // Shifts come oldest first, so index 0 is 13 days back and index 13 is today.
        const int64_t i = 13 - int64_t(s);
        shiftIndex[shift.id.value()] = s;
        EXPECT_EQ(shift.userId.value(), rota[size_t(i) % 3]);
        EXPECT_EQ(shift.statusKey.value(), QStringLiteral("closed"));
        EXPECT_EQ(shift.terminalId.value(), QStringLiteral("t1"));
        const QDateTime day(now.date().addDays(-i), QTime(0, 0), QTimeZone::utc());
        // A shift runs from 05:30 to 18:30 UTC, 19,800 and 66,600 seconds after midnight. Today's
        // closes two minutes before now instead, here at 09:58.
        EXPECT_EQ(shift.openedAt.value(), day.addSecs(19'800));
        EXPECT_EQ(*shift.closedAt.value(), i == 0 ? now.addSecs(-120) : day.addSecs(66'600));
    }
    EXPECT_EQ(h.shifts.front().userId.value(), QStringLiteral("manager")) << "the oldest day";

    std::map<QString, const OrdersCompanion*> orders;
    std::vector<std::vector<const OrdersCompanion*>> perShift(h.shifts.size());
    for (size_t n = 0; n < h.orders.size(); ++n) {
        const OrdersCompanion& order = h.orders[n];
        orders[order.id.value()] = &order;
        // Invoice numbers run without gaps in the order of the list, across shifts: the first is
        // INV-D1-000001.
        EXPECT_EQ(order.invoiceNumber.value(), QStringLiteral("INV-D1-%1").arg(n + 1, 6, 10, QLatin1Char('0')));
        perShift[shiftIndex.at(*order.shiftId.value())].push_back(&order);
    }
    std::map<QString, int64_t> lineSums;
    std::map<QString, int64_t> trackedMilli;
    for (const OrderItemsCompanion& item : h.orderItems) {
        // Dividing first is exact only for whole units, such as 2000 / 1000 * 250 = 500; a
        // quantity of 2500 would be counted as 2.
        EXPECT_EQ(item.subtotalMinor.value(), item.quantityMilli.value() / 1000 * item.unitPriceMinor.value());
        EXPECT_GE(item.quantityMilli.value(), 1000);
        EXPECT_LE(item.quantityMilli.value(), 3000);
        lineSums[item.orderId.value()] += item.subtotalMinor.value();
        if (*item.productId.value() != u"p2")
            trackedMilli[item.orderId.value()] += item.quantityMilli.value();
    }
    std::map<QString, int64_t> movedMilli;
    std::map<QString, int64_t> movedByProduct;
    for (const StockMovementsCompanion& movement : h.movements) {
        EXPECT_NE(movement.productId.value(), QStringLiteral("p2")) << "untracked products move no stock";
        EXPECT_EQ(movement.typeKey.value(), QStringLiteral("SALE"));
        EXPECT_EQ(movement.createdAt.value(), orders.at(*movement.refId.value())->createdAt.value());
        EXPECT_EQ(*movement.userId.value(), orders.at(*movement.refId.value())->cashierId.value());
        // A sale's delta is negative, so subtracting it gives the quantity sold as a positive
        // number, to compare with the order lines.
        movedMilli[*movement.refId.value()] -= movement.qtyDeltaMilli.value();
        movedByProduct[movement.productId.value()] -= movement.qtyDeltaMilli.value();
    }
    // Both maps get an entry only when a tracked product is involved, so a sale of p2 alone has to
    // be missing from both.
    EXPECT_EQ(movedMilli, trackedMilli);
    EXPECT_EQ(h.stockDelta, movedByProduct);
    EXPECT_EQ(h.stockDelta.count(QStringLiteral("p2")), 0u);

    std::map<QString, const OrderPaymentsCompanion*> payments;
    for (const OrderPaymentsCompanion& payment : h.payments)
        EXPECT_TRUE(payments.emplace(payment.orderId.value(), &payment).second) << "one payment per sale";
    std::map<QString, int64_t> charges;
    for (const CustomerLedgerEntriesCompanion& entry : h.ledger) {
        EXPECT_EQ(entry.typeKey.value(), QStringLiteral("CHARGE"));
        const OrdersCompanion& order = *orders.at(*entry.refId.value());
        EXPECT_EQ(*order.customerId.value(), entry.customerId.value());
        // A debt sale is charged in full, after its discount; no part is paid at once.
        EXPECT_EQ(entry.amountMinor.value(), order.totalMinor.value());
        charges[entry.customerId.value()] += entry.amountMinor.value();
    }
    std::map<QString, int64_t> debtTotals;
    std::set<QString> methods;
    int64_t discounted = 0;
    for (const auto& [id, order] : orders) {
        SCOPED_TRACE(order->invoiceNumber.value().toStdString());
        const OrderPaymentsCompanion& payment = *payments.at(id);
        const int64_t subtotal = order->subtotalMinor.value();
        const int64_t total = order->totalMinor.value();
        EXPECT_EQ(subtotal, lineSums.at(id));
        EXPECT_EQ(total, subtotal - order->discountMinor.value());
        EXPECT_EQ(order->discountMinor.value() % 250, 0);
        // The discount is at most 5% of the subtotal plus 125, half a step of 250, which leaves
        // room for rounding to the nearest step. For a subtotal of 12,500, 5% is 625 and the
        // highest discount allowed is 750.
        EXPECT_LE(order->discountMinor.value() * 100, subtotal * 5 + 12'500);
        discounted += order->discountMinor.value() > 0 ? 1 : 0;
        // The total in cents at 1,530 dinars to the dollar; adding 765, half the divisor, rounds
        // to the nearest cent. A total of 500 gives 50,765 / 1,530 = 33.
        EXPECT_EQ(*order->secondaryTotalMinor.value(), (total * 100 + 765) / 1'530);
        // What the drawer took, less the change, is the total with its rounding.
        EXPECT_EQ(dinarsOf(payment) - payment.changeMinor.value() + order->roundingMinor.value(), total);
        EXPECT_EQ(payment.changeCurrencyCode.value().has_value(), payment.changeMinor.value() >= 1);
        const bool debt = payment.methodKey.value() == u"debt";
        EXPECT_EQ(order->paymentStatusKey.value(), debt ? QStringLiteral("debt") : QStringLiteral("paid"));
        EXPECT_EQ(order->customerId.value().has_value(), debt);
        if (debt)
            debtTotals[*order->customerId.value()] += total;
        methods.insert(payment.methodKey.value() + payment.currencyCode.value());
    }
    EXPECT_EQ(charges, debtTotals);
    EXPECT_GT(discounted, 0);
    // An exact set: each of the four ways to pay must occur at least once in the two weeks, and no
    // other combination may.
    EXPECT_EQ(methods,
        (std::set<QString> { QStringLiteral("cashIQD"), QStringLiteral("cashUSD"), QStringLiteral("debtIQD"),
            QStringLiteral("fibIQD") }));

    for (size_t s = 0; s < h.shifts.size(); ++s) {
        SCOPED_TRACE(s);
        const CashierShiftsCompanion& shift = h.shifts[s];
        const int weekday = shift.openedAt.value().date().dayOfWeek();
        const size_t sales = perShift[s].size();
        // Thursdays and Fridays have 3 to 5 sales, other days 2 to 4: a base plus 0, 1 or 2.
        const size_t least = weekday == Qt::Thursday || weekday == Qt::Friday ? 3 : 2;
        EXPECT_GE(sales, least);
        EXPECT_LE(sales, least + 2);
        // Replays the drawer from its opening cash, 100,000 dinars and 5,000 cents.
        int64_t iqd = 100'000;
        int64_t usd = 5'000;
        QDateTime previous = shift.openedAt.value();
        for (const OrdersCompanion* order : perShift[s]) {
            EXPECT_GE(order->createdAt.value(), previous);
            EXPECT_LE(order->createdAt.value(), *shift.closedAt.value());
            previous = order->createdAt.value();
            const OrderPaymentsCompanion& payment = *payments.at(order->id.value());
            // Only cash reaches the drawer, each currency in its own sum. Change always leaves in
            // dinars, even for a dollar payment, so a dollar sale can raise one sum and lower the
            // other.
            if (payment.methodKey.value() == u"cash")
                (payment.currencyCode.value() == u"USD" ? usd : iqd) += payment.amountMinor.value();
            iqd -= payment.changeMinor.value();
        }
        // Each shift has two neighbouring counts, dinars first, in the order of the shifts.
        const ShiftCashCountsCompanion& dinar = h.counts[2 * s];
        const ShiftCashCountsCompanion& dollar = h.counts[2 * s + 1];
        EXPECT_EQ(dinar.shiftId.value(), shift.id.value());
        EXPECT_EQ(dinar.currencyCode.value(), QStringLiteral("IQD"));
        EXPECT_EQ(dinar.openingMinor.value(), 100'000);
        EXPECT_EQ(dinar.expectedMinor.value(), iqd);
        // Index 6 is 13 - 6 = 7 days back. The negative variance means that the counted cash is
        // 4,750 below the expected sum.
        EXPECT_EQ(dinar.varianceMinor.value(), s == 6 ? -4'750 : 0) << "a week ago the drawer was short";
        EXPECT_EQ(dinar.countedMinor.value(), dinar.expectedMinor.value() + dinar.varianceMinor.value());
        EXPECT_EQ(dollar.currencyCode.value(), QStringLiteral("USD"));
        EXPECT_EQ(dollar.expectedMinor.value(), usd);
        EXPECT_EQ(dollar.countedMinor.value(), usd);
        EXPECT_EQ(dollar.varianceMinor.value(), 0);
    }
}

TEST_F(DemoHistoryTest, TheSameSeedMakesTheSameChoices)
{
    // Flattens what the random draws decide into comparable text and leaves out the ids, which
    // differ between two builds from the same state.
    const auto choices = [](const DemoHistory& h) {
        std::vector<QString> out;
        for (const OrdersCompanion& order : h.orders)
            out.push_back(order.createdAt.value().toString(Qt::ISODate) + QLatin1Char(' ')
                + QString::number(order.totalMinor.value()) + QLatin1Char(' ') + order.paymentStatusKey.value());
        for (const OrderItemsCompanion& item : h.orderItems)
            out.push_back(*item.productId.value() + QString::number(item.quantityMilli.value()));
        for (const OrderPaymentsCompanion& payment : h.payments)
            out.push_back(payment.methodKey.value() + payment.currencyCode.value());
        return out;
    };
    const QDateTime now = utc(2026, 3, 18, 10);
    const DemoHistory first = build(now);
    const DemoHistory second = build(now);
    EXPECT_EQ(choices(first), choices(second));
    EXPECT_NE(first.orders.front().id.value(), second.orders.front().id.value()) << "ids are new every time";
    EXPECT_NE(choices(first), choices(build(now, { QStringLiteral("d1"), QStringLiteral("d2") }, DemoRng(7))));
    // The first day, 13 days back, is a Thursday; its first draw below(3) is 1: 1 + 2 + 1 = 4 sales.
    EXPECT_EQ(first.shifts.front().openedAt.value().date().dayOfWeek(), Qt::Thursday);
    // Indexes start at 0, so the fourth order still belongs to the first shift and the fifth does
    // not.
    EXPECT_EQ(first.orders.at(3).shiftId.value(), first.shifts.front().id.value());
    EXPECT_NE(first.orders.at(4).shiftId.value(), first.shifts.front().id.value());
}

TEST_F(DemoHistoryTest, TodaysShiftEndsJustBeforeNow)
{
    // At 01:00 the usual opening at 05:30 is still to come. The shift opens three hours before now
    // instead, on the previous date, and still closes two minutes before now.
    const QDateTime now = utc(2026, 3, 18, 1);
    const DemoHistory h = build(now);
    EXPECT_EQ(h.shifts.back().openedAt.value(), utc(2026, 3, 17, 22));
    EXPECT_EQ(*h.shifts.back().closedAt.value(), utc(2026, 3, 18, 0, 58));
    for (const OrdersCompanion& order : h.orders)
        EXPECT_LT(order.createdAt.value(), now);
}

TEST_F(DemoHistoryTest, WithoutDebtorsNoSaleGoesOnAccount)
{
    // An empty list of debtors is valid input: the sales stay, without ledger entries or
    // customers, and dollar payments still occur.
    const DemoHistory h = build(utc(2026, 3, 18, 10), {});
    EXPECT_TRUE(h.ledger.empty());
    int64_t dollars = 0;
    for (const OrderPaymentsCompanion& payment : h.payments) {
        EXPECT_NE(payment.methodKey.value(), QStringLiteral("debt"));
        dollars += payment.currencyCode.value() == u"USD" ? 1 : 0;
    }
    for (const OrdersCompanion& order : h.orders)
        EXPECT_FALSE(order.customerId.value().has_value());
    EXPECT_GT(dollars, 0);
    // An empty rota leaves nobody to work the shifts, so it must be refused with an ArgumentError.
    EXPECT_THROW(buildDemoHistory({}, {}, QStringLiteral("INV"), utc(2026, 3, 18, 10), products, QStringLiteral("s"),
                     QStringLiteral("t"), clock),
        ArgumentError);
}

} // namespace
} // namespace demo_history_test
} // namespace tarlex::testing
