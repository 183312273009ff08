/*
 * Turns a stream of pseudo-random draws into rows that refer to each other by id. buildDemoHistory
 * walks the days, draws the sale times of a shift, then draws lines, discount and payment for each
 * sale; demoTenderFor does the cash arithmetic, and its amounts and change feed the drawer counts
 * that close the day. One generator serves the whole walk, so the order of the draws is part of
 * the result: an added or moved draw changes what follows it. demoTableRows stands apart, uses no
 * randomness, and its rows are written by insertInto.
 */
#include "data/demo/demo_history.h"

#include "core/errors.h"
#include "core/ids.h"
#include "core/money/checked_math.h"
#include "core/restaurant/floor_plan_geometry.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace tarlex {

namespace {

const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");
// Every shift opens with the same float: 100,000 dinars and 5,000 cents, which is $50.
constexpr int64_t kOpeningIqd = 100'000;
constexpr int64_t kOpeningUsdCents = 5'000;
// The shift seven days back is counted 4,750 dinars short, so the history holds one cash
// difference.
constexpr int64_t kShortDayOffset = 7;
constexpr int64_t kShortage = 4'750;

// The smallest multiple of step that is at least value; 0 for nothing to round.
int64_t demoRoundUp(int64_t value, int64_t step)
{
    if (value <= 0)
        return 0;
    // Int128 keeps value + step − 1 from overflowing before the division. 12,250 by 1,000 gives
    // 13,249 / 1,000 = 13, so 13,000; a value already on a step stays as it is.
    return narrowToInt64(((Int128(value) + step - 1) / step) * step);
}

OrderPaymentsCompanion demoPaymentRow(const Clock& clock, const QString& orderId, const DemoTender& tender)
{
    OrderPaymentsCompanion row
        = OrderPaymentsCompanion::insert(newId(clock), orderId, tender.method, tender.currency, tender.amount);
    row.tenderedMinor = tender.tendered;
    row.changeMinor = tender.change;
    // Change is in dinars even when the sale was paid in dollars; without change the currency
    // stays null.
    row.changeCurrencyCode = tender.change >= 1 ? std::optional<QString>(kIqd) : std::nullopt;
    row.rateMicros = tender.rateMicros;
    return row;
}

ShiftCashCountsCompanion demoCountRow(
    const QString& shiftId, const QString& currency, int64_t opening, int64_t expected, int64_t counted)
{
    ShiftCashCountsCompanion row = ShiftCashCountsCompanion::insert(shiftId, currency);
    row.openingMinor = opening;
    row.expectedMinor = expected;
    row.countedMinor = counted;
    // Negative when the drawer holds less than expected.
    row.varianceMinor = checkedSub(counted, expected);
    return row;
}

// The total in dollar cents at 1,530, rounded half up.
int64_t demoSecondaryTotal(int64_t total)
{
    // The rate is dinars per dollar times 1,000,000, so total × 100 × 1,000,000 / rate gives
    // cents, and 765,000,000 is half the divisor. 10,000 dinars give 654 cents.
    return narrowToInt64((Int128(total) * 100'000'000 + 765'000'000) / Int128(kDemoRateMicros));
}

} // namespace

DemoTender demoTenderFor(DemoTenderKind kind, int64_t total)
{
    switch (kind) {
    case DemoTenderKind::debt:
        return { QStringLiteral("debt"), kIqd, total, std::nullopt, 0, std::nullopt, 0 };
    case DemoTenderKind::card:
        return { QStringLiteral("fib"), kIqd, total, std::nullopt, 0, std::nullopt, 0 };
    case DemoTenderKind::usdCash: {
        // For 10,000 dinars, 654 cents round up to 1,000, worth 15,300 dinars. The exact change is
        // 5,300, the customer gets 5,500, and 200 goes into the rounding.
        const int64_t cents = demoRoundUp(demoSecondaryTotal(total), 500);
        const int64_t dinars = narrowToInt64((Int128(cents) * kDemoRateMicros / 100 + 500'000) / 1'000'000);
        const int64_t exact = checkedSub(dinars, total);
        // The cents were rounded to the nearest, so the notes can be worth slightly less than the
        // total: 7,651 dinars give 500 cents, worth 7,650. Then no change is due and the rounding
        // is the missing 1.
        const int64_t change = exact > 0 ? demoRoundUp(exact, 250) : 0;
        return { QStringLiteral("cash"), kUsd, cents, cents, change, kDemoRateMicros, checkedSub(change, exact) };
    }
    case DemoTenderKind::iqdCash:
        break;
    }
    // For 12,100 dinars, 13,000 is tendered, 900 is the exact change, 1,000 is handed back and the
    // rounding is 100. The amount is the full tendered sum, so a drawer count must subtract the
    // change itself.
    const int64_t tendered = demoRoundUp(total, 1000);
    const int64_t exact = checkedSub(tendered, total);
    const int64_t change = demoRoundUp(exact, 250);
    return { QStringLiteral("cash"), kIqd, tendered, tendered, change, std::nullopt, checkedSub(change, exact) };
}

double DemoRng::next()
{
    // The wrap of the unsigned 32-bit state is the generator's modulus, 2^32; a wider state would
    // give another sequence.
    m_state = m_state * 1'664'525u + 1'013'904'223u;
    // Division by 2^32 keeps even the largest state below 1, so a draw scaled by a list's size
    // stays a valid index.
    return double(m_state) / 4'294'967'296.0;
}

int64_t DemoRng::below(int64_t n)
{
    return int64_t(std::floor(next() * double(n)));
}

DemoHistory buildDemoHistory(const std::vector<QString>& rota, const std::vector<QString>& debtors,
    const QString& invoicePrefix, const QDateTime& now, const std::vector<DemoSaleProduct>& products,
    const QString& storeId, const QString& tillId, const Clock& clock, DemoRng rng)
{
    // The rota's size is a divisor below and a product is picked for every line, so neither list
    // can be empty.
    if (rota.empty())
        throw ArgumentError(QStringLiteral("rota"), {}, QStringLiteral("darf nicht leer sein"));
    if (products.empty())
        throw ArgumentError(QStringLiteral("products"), {}, QStringLiteral("darf nicht leer sein"));

    DemoHistory history;
    const QDateTime nowUtc = now.toUTC();
    const QDateTime today(nowUtc.date(), QTime(0, 0), QTimeZone::utc());
    const auto pickIndex = [&rng](size_t size) { return size_t(std::floor(rng.next() * double(size))); };
    int64_t saleNumber = 0;

    for (int64_t i = 13; i >= 0; --i) {
        const QDateTime day = today.addDays(-i);
        const QString& member = rota[size_t(i) % rota.size()];
        // 05:30 to 18:30 UTC, a shift of 13 hours.
        QDateTime opened = day.addSecs(19'800);
        QDateTime closed = day.addSecs(66'600);
        // Today's shift must not reach into the future. It closes two minutes before now, and if
        // 05:30 is less than an hour ago or still to come, it opens three hours before now: at
        // 05:00 it runs from 02:00 to 04:58.
        if (i == 0) {
            if (opened > nowUtc.addSecs(-3'600))
                opened = nowUtc.addSecs(-3 * 3'600);
            closed = nowUtc.addSecs(-120);
        }
        const QString shiftId = newId(clock);
        CashierShiftsCompanion shift = CashierShiftsCompanion::insert(shiftId, storeId, member, opened);
        shift.statusKey = QStringLiteral("closed");
        shift.terminalId = tillId;
        shift.closedAt = closed;
        history.shifts.push_back(shift);

        const int weekday = day.date().dayOfWeek();
        const bool busy = weekday == Qt::Thursday || weekday == Qt::Friday;
        // Two to four sales, or three to five on Thursdays and Fridays.
        const int64_t sales = rng.below(3) + 2 + (busy ? 1 : 0);

        // Whole minutes, 780 on a full day. The drawn minute stays below the span and the second
        // below 60, so each sale falls before the shift closes.
        const int64_t span = std::clamp<int64_t>(opened.secsTo(closed) / 60, 1, 1'440);
        std::vector<QDateTime> times;
        for (int64_t s = 0; s < sales; ++s) {
            const auto minute = int64_t(std::floor(rng.next() * double(span)));
            const auto second = int64_t(std::floor(rng.next() * 60));
            times.push_back(opened.addSecs(minute * 60 + second));
        }
        // Sorted before the sales are made, so that the running invoice number rises with the time
        // within the shift.
        std::stable_sort(times.begin(), times.end());

        int64_t iqdReceived = 0;
        int64_t usdReceived = 0;
        // Dinars only, from dinar and dollar sales alike, since both give change in dinars.
        int64_t changeGiven = 0;
        for (const QDateTime& time : times) {
            const QString orderId = newId(clock);
            const int64_t lines = int64_t(std::floor(rng.next() * 4)) + 1;
            int64_t subtotal = 0;
            for (int64_t k = 0; k < lines; ++k) {
                const DemoSaleProduct& product = products[pickIndex(products.size())];
                const int64_t units = int64_t(std::floor(rng.next() * 3)) + 1;
                const int64_t lineTotal = checkedMul(units, product.sellMinor);
                // Quantities are in thousandths: 2 units are stored as 2,000, while the line total
                // is worked out from whole units.
                OrderItemsCompanion item
                    = OrderItemsCompanion::insert(newId(clock), orderId, units * 1000, product.sellMinor, lineTotal);
                item.productId = product.id;
                item.productNameI18n = product.names;
                item.costMinorSnapshot = product.costMinor;
                item.sortOrder = k;
                history.orderItems.push_back(item);
                subtotal = checkedAdd(subtotal, lineTotal);
                if (product.tracked) {
                    // A sale takes stock out, so the movement is negative; the sum in stockDelta
                    // below counts the same quantity as positive.
                    StockMovementsCompanion movement = StockMovementsCompanion::insert(
                        newId(clock), storeId, product.id, QStringLiteral("SALE"), -units * 1000, time);
                    movement.refType = QStringLiteral("order");
                    movement.refId = orderId;
                    movement.userId = member;
                    history.movements.push_back(movement);
                    int64_t& sold = history.stockDelta[product.id];
                    sold = checkedAdd(sold, units * 1000);
                }
            }

            int64_t discount = 0;
            // About one sale in eight gets 5% off, rounded to the nearest 250: a subtotal of
            // 12,000 gives 600, so 500. Small subtotals can round to no discount at all.
            if (rng.next() < 0.12)
                discount = int64_t(std::round(double(subtotal) * 0.05 / 250)) * 250;
            const int64_t total = checkedSub(subtotal, discount);
            const int64_t secondaryTotal = demoSecondaryTotal(total);

            DemoTender tender;
            std::optional<QString> customer;
            QString status = QStringLiteral("paid");
            const double x = rng.next();
            // One draw decides the payment: below 0.12 debt, below 0.22 dollars, from 0.28 on
            // dinars, and card in between. Without debtors the debt share falls to dollars.
            if (x < 0.12 && !debtors.empty()) {
                customer = debtors[pickIndex(debtors.size())];
                tender = demoTenderFor(DemoTenderKind::debt, total);
                status = QStringLiteral("debt");
                // The order alone does not put the debt on the customer's account; this charge
                // does, for the same total and pointing back to the order.
                CustomerLedgerEntriesCompanion charge = CustomerLedgerEntriesCompanion::insert(
                    newId(clock), storeId, *customer, QStringLiteral("CHARGE"), kIqd, total, time);
                charge.userId = member;
                charge.rateMicros = kDemoRateMicros;
                charge.refType = QStringLiteral("order");
                charge.refId = orderId;
                history.ledger.push_back(charge);
            } else if (x < 0.22) {
                tender = demoTenderFor(DemoTenderKind::usdCash, total);
                usdReceived = checkedAdd(usdReceived, tender.amount);
                changeGiven = checkedAdd(changeGiven, tender.change);
            } else if (x >= 0.28) {
                tender = demoTenderFor(DemoTenderKind::iqdCash, total);
                iqdReceived = checkedAdd(iqdReceived, tender.amount);
                changeGiven = checkedAdd(changeGiven, tender.change);
            } else {
                tender = demoTenderFor(DemoTenderKind::card, total);
            }
            history.payments.push_back(demoPaymentRow(clock, orderId, tender));

            // Runs on across the days, so the last number equals the count of orders; the seeder
            // stores that count as the invoice sequence.
            ++saleNumber;
            const QString invoice
                = invoicePrefix + QLatin1Char('-') + QString::number(saleNumber).rightJustified(6, QLatin1Char('0'));
            OrdersCompanion order = OrdersCompanion::insert(orderId, storeId, invoice, member, kIqd, time, time);
            order.channelKey = QStringLiteral("pos-desktop");
            order.settledAt = time;
            order.paymentStatusKey = status;
            order.shiftId = shiftId;
            order.terminalId = tillId;
            order.customerId = customer;
            order.subtotalMinor = subtotal;
            order.discountMinor = discount;
            order.totalMinor = total;
            order.roundingMinor = tender.rounding;
            order.secondaryCurrencyCode = kUsd;
            order.secondaryTotalMinor = secondaryTotal;
            order.rateMicros = kDemoRateMicros;
            history.orders.push_back(order);
        }

        // The dinar drawer also pays the change of dollar sales. With 40,000 received and 3,250
        // given back, 136,750 is expected.
        const int64_t expectedIqd = checkedSub(checkedAdd(kOpeningIqd, iqdReceived), changeGiven);
        const int64_t countedIqd = i == kShortDayOffset ? expectedIqd - kShortage : expectedIqd;
        history.counts.push_back(demoCountRow(shiftId, kIqd, kOpeningIqd, expectedIqd, countedIqd));
        // No dollars are ever handed back, so this drawer only grows, and its count always
        // matches.
        const int64_t usd = checkedAdd(kOpeningUsdCents, usdReceived);
        history.counts.push_back(demoCountRow(shiftId, kUsd, kOpeningUsdCents, usd, usd));
    }
    return history;
}

void DemoTableRows::insertInto(AppDatabase& database) const
{
    Database& db = database.db();
    // The area goes first because the tables and fixtures carry its id.
    insert(db, database.serviceAreas(), area);
    for (const RestaurantTablesCompanion& table : tables)
        insert(db, database.restaurantTables(), table);
    for (const AreaFixturesCompanion& fixture : fixtures)
        insert(db, database.areaFixtures(), fixture);
}

DemoTableRows demoTableRows(const QString& storeId, const QDateTime& time, const Clock& clock)
{
    DemoTableRows rows;
    const QString areaId = newId(clock);
    rows.area = ServiceAreasCompanion::insert(areaId, storeId, time);
    rows.area.nameI18n = LocalizedText {
        { QStringLiteral("ar"), QStringLiteral("الصالة") },
        { QStringLiteral("ckb"), QStringLiteral("هۆڵ") },
        { QStringLiteral("kmr"), QStringLiteral("هۆل") },
        { QStringLiteral("en"), QStringLiteral("Hall") },
        { QStringLiteral("de"), QStringLiteral("Saal") },
    };
    rows.area.sortOrder = 10;
    for (int64_t n = 0; n < 6; ++n) {
        const tables::PlanRect place = tables::clampToPlan(tables::initialPlacement(n));
        RestaurantTablesCompanion table
            = RestaurantTablesCompanion::insert(newId(clock), areaId, QString::number(n + 1), time);
        // Seats alternate 4, 2, 4, 2, 4, 2; the sixth table is the round one.
        table.seats = n % 2 == 0 ? 4 : 2;
        table.x = int64_t(std::trunc(place.x));
        table.y = int64_t(std::trunc(place.y));
        table.w = place.w;
        table.h = place.h;
        table.shapeKey = n == 5 ? QStringLiteral("circle") : QStringLiteral("rect");
        rows.tables.push_back(table);
    }
    AreaFixturesCompanion bar = AreaFixturesCompanion::insert(newId(clock), areaId, QStringLiteral("bar"), time, time);
    bar.x = 640;
    bar.y = 880;
    bar.w = 300;
    bar.h = 60;
    rows.fixtures.push_back(bar);
    return rows;
}

} // namespace tarlex
