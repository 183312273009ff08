// The device clock set back while a shift is open: a sale, a table bill, the void of a sale and
// the close of the shift are never stamped earlier than what they follow.

#include "../repo_fixture.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/shift_repository.h"
#include "table_bill_fixture.h"

namespace clock_set_back_test {

using namespace tarlex;

namespace {

// Plays sales, voids, shift closes and table bills through the repositories while the test clock
// is moved back partway, then reads the stored stamps with plain SQL. Each test first records
// something at a later time, keeps its stamp from the database, winds the clock back and writes
// what must follow. The checks compare stored stamps with one another, as the wound-back clock
// itself would give the wrong answer. Shop sales go through the repositories built here, table
// bills through the fixture at the end.
class ClockSetBack : public tarlex::testing::RepoTest {
protected:
    // The base set-up has to run first, since the store, member, product and repositories all rest
    // on its database. Both repositories get the address of the same clock and session, so they
    // work under one time and one signed-in member.
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        addMember(QStringLiteral("owner"), QStringLiteral("OWNER"));
        addProduct(QStringLiteral("p1"));
        signIn(QStringLiteral("owner"));
        shifts = std::make_unique<ShiftRepository>(app(), &clock, &session);
        orders = std::make_unique<OrderRepository>(app(), &clock, &session);
    }

    // Sells one unit at 1000, paid exactly in cash: quantity 1000 in thousandths times price 1000
    // gives subtotal, total and payment of 1000, with no change. The id also names the line, so it
    // must be new for each sale within a test.
    void sell(
        const QString& id, const std::optional<QString>& shiftId, const std::optional<QString>& deviceId = std::nullopt)
    {
        SaleDraft d;
        d.id = id;
        d.cashierId = QStringLiteral("owner");
        d.currencyCode = QStringLiteral("IQD");
        SaleLineDraft l;
        l.id = id + QStringLiteral("-l");
        l.productId = QStringLiteral("p1");
        l.quantityMilli = 1000;
        l.unitPriceMinor = 1000;
        l.subtotalMinor = 1000;
        d.lines = { l };
        d.payments = { SalePaymentDraft {
            QStringLiteral("cash"), QStringLiteral("IQD"), 1000, 1000, 0, QStringLiteral("IQD"), std::nullopt } };
        d.subtotalMinor = 1000;
        d.totalMinor = 1000;
        d.shiftId = shiftId;
        d.paymentStatusKey = QStringLiteral("paid");
        d.channelKey = QStringLiteral("pos-desktop");
        d.deviceId = deviceId;
        orders->createSale(d);
    }

    // Reads the first column of the first row, so the query must yield a whole number. A NULL,
    // such as MIN over no rows, makes std::get throw instead of passing as a zero stamp.
    int64_t millis(const QString& sql, const QString& id)
    {
        return std::get<int64_t>(db().select(sql, { id }).at(0).values().at(0));
    }

    // Members of the derived fixture are destroyed before those of its base, so the repositories
    // go before the clock and session they were given.
    std::unique_ptr<ShiftRepository> shifts;
    std::unique_ptr<OrderRepository> orders;
};

TEST_F(ClockSetBack, SalesVoidsAndTheCloseNeverComeBeforeWhatTheyFollow)
{
    const QString shiftId = shifts->openShift({ { QStringLiteral("IQD"), 0 } }, std::nullopt, QStringLiteral("owner"));
    const int64_t openedAt = millis(QStringLiteral("SELECT opened_at FROM cashier_shifts WHERE id = ?"), shiftId);
    wall.advance(std::chrono::minutes(10));
    sell(QStringLiteral("before"), shiftId);
    const int64_t soldAt
        = millis(QStringLiteral("SELECT created_at FROM orders WHERE id = ?"), QStringLiteral("before"));

    // The sale was made ten minutes after opening, so the clock now stands 47 hours 50 minutes
    // before the shift opened. Everything below is written at that time.
    wall.advance(-std::chrono::hours(48));
    sell(QStringLiteral("after"), shiftId);
    ASSERT_TRUE(orders->voidOrder(QStringLiteral("before"), std::nullopt, QStringLiteral("wrong item")));
    shifts->closeShift(shiftId, {}, std::nullopt);

    // All three stamps are checked, as a single one taken straight from the clock would put the
    // sale before its shift.
    for (const char* column : { "created_at", "updated_at", "settled_at" }) {
        SCOPED_TRACE(column);
        EXPECT_GE(millis(QStringLiteral("SELECT %1 FROM orders WHERE id = ?").arg(QLatin1String(column)),
                      QStringLiteral("after")),
            openedAt)
            << "a sale of the shift is not stamped before it opened";
    }
    EXPECT_GE(millis(QStringLiteral("SELECT voided_at FROM orders WHERE id = ?"), QStringLiteral("before")), soldAt)
        << "a void is not stamped before its sale";
    // The void is also kept in a row of its own, whose stamp has to hold to the same rule as the
    // one on the order.
    EXPECT_GE(millis(QStringLiteral("SELECT voided_at FROM order_voids WHERE order_id = ?"), QStringLiteral("before")),
        soldAt);
    // MAX takes in the sale made after the clock went back too, so the close is held against the
    // latest stamp of either sale.
    EXPECT_GE(millis(QStringLiteral("SELECT closed_at FROM cashier_shifts WHERE id = ?"), shiftId),
        millis(QStringLiteral("SELECT MAX(created_at) FROM orders WHERE shift_id = ?"), shiftId))
        << "the shift closes after its sales";
    EXPECT_GE(millis(QStringLiteral("SELECT closed_at FROM cashier_shifts WHERE id = ?"), shiftId), openedAt);
}

TEST_F(ClockSetBack, SalesAfterTheClockWentBackFollowTheSaleBeforeItInInvoiceOrder)
{
    struct Case {
        const char* name;
        bool inShift;
        std::optional<QString> deviceId;
        std::chrono::minutes back;
    };
    const Case cases[] = {
        { "back ten minutes, inside the shift", true, QStringLiteral("dev-a"), std::chrono::minutes(10) },
        { "back two days, no shift", false, QStringLiteral("dev-a"), std::chrono::minutes(48 * 60) },
        { "an offline device without an id", true, std::nullopt, std::chrono::minutes(10) },
    };
    // Numbers the rounds so that ids differ between cases sharing one database: "r1-20" and
    // "r2-20" are separate sales.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> shiftId = c.inShift
            ? std::optional<QString>(
                shifts->openShift({ { QStringLiteral("IQD"), 0 } }, std::nullopt, QStringLiteral("owner")))
            : std::nullopt;
        const QString prefix = QStringLiteral("r%1-").arg(++round);
        for (int i = 1; i <= 20; ++i) {
            wall.advance(std::chrono::minutes(1));
            sell(prefix + QString::number(i), shiftId, c.deviceId);
        }
        // Another device's sale, pulled in with a clock an hour ahead, moves nothing here.
        const QDateTime aheadElsewhere = clock.now().addSecs(3600);
        OrdersCompanion pulled = OrdersCompanion::insert(QStringLiteral("pulled") + prefix, QStringLiteral("s1"),
            QStringLiteral("INV-X-") + prefix, QStringLiteral("owner"), QStringLiteral("IQD"), aheadElsewhere,
            aheadElsewhere);
        pulled.originDeviceId = std::optional<QString>(QStringLiteral("dev-other"));
        insert(db(), app().orders(), pulled);

        // The last sale before the clock goes back carries the latest stamp of this run, which
        // sale 21 must not fall below.
        const int64_t twentieth
            = millis(QStringLiteral("SELECT created_at FROM orders WHERE id = ?"), prefix + QStringLiteral("20"));
        wall.advance(-c.back);
        // Forty sales five seconds apart take 200 seconds, less than the smallest step back of ten
        // minutes. The clock is thus still 6 minutes 40 seconds short of sale 20 at the end, and
        // all forty are made under a clock that is behind.
        for (int i = 21; i <= 60; ++i) {
            wall.advance(std::chrono::seconds(5));
            sell(prefix + QString::number(i), shiftId, c.deviceId);
        }

        int64_t previous = 0;
        QString previousInvoice;
        // The pattern is anchored at the start of the id, so "r1-%" finds the sixty sales of this
        // round and passes over "pulledr1-".
        for (const ResultRow& row : db().select(QStringLiteral("SELECT invoice_number, created_at, updated_at, "
                                                               "settled_at FROM orders WHERE id LIKE ? "
                                                               "ORDER BY invoice_number"),
                 { prefix + QStringLiteral("%") })) {
            const QString invoice = std::get<QString>(row.values().at(0));
            for (std::size_t column = 1; column <= 3; ++column) {
                const int64_t stamp = std::get<int64_t>(row.values().at(column));
                EXPECT_GE(stamp, previous)
                    << qPrintable(invoice) << " is stamped before " << qPrintable(previousInvoice);
                // The upper bound catches a stamp lifted to the pulled order's time, an hour past
                // sale 20, which the check for rising stamps alone would let through.
                EXPECT_LT(stamp, aheadElsewhere.toMSecsSinceEpoch()) << qPrintable(invoice);
            }
            // The next invoice is compared with this one's creation stamp, so its update and
            // settlement stamps may not precede that either.
            previous = std::get<int64_t>(row.values().at(1));
            previousInvoice = invoice;
        }
        EXPECT_GE(
            millis(QStringLiteral("SELECT MIN(created_at) FROM orders WHERE id = ?"), prefix + QStringLiteral("21")),
            twentieth);
        EXPECT_GE(millis(QStringLiteral("SELECT MIN(created_at) FROM stock_movements WHERE ref_id = ?"),
                      prefix + QStringLiteral("21")),
            twentieth)
            << "the stock of a sale leaves at the sale's time";
        if (shiftId)
            shifts->closeShift(*shiftId, {}, std::nullopt);
        // Undoes the step back and adds two hours, which passes the pulled order's stamp one hour
        // ahead. The next round therefore starts later than anything stored so far, and its own
        // step back is what gets tested.
        wall.advance(c.back + std::chrono::hours(2));
    }
}

class ClockSetBackAtTables : public tarlex::testing::TableBillTest { };

TEST_F(ClockSetBackAtTables, ABillOpenedAfterTheClockWentBackFollowsTheLastOneAndIsSettledAfterItOpened)
{
    // Expects one order per table; a second round on the same table joins the open bill, as r4
    // does on t2.
    auto createdAt = [&](const char* table) {
        return column(
            QStringLiteral("SELECT created_at FROM orders WHERE table_id = ?"), { QString::fromLatin1(table) })
            .toLongLong();
    };
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 1000) }, "t1"));
    wall.advance(std::chrono::minutes(30));
    repo->addRound(round("r2", { line("l2", QStringLiteral("p1"), 1000) }, "t2"));
    const int64_t secondOpened = createdAt("t2");

    // The second bill opened 30 minutes after the first, so the clock now stands 30 minutes before
    // the first and an hour before the second.
    wall.advance(-std::chrono::hours(1));
    repo->addRound(round("r3", { line("l3", QStringLiteral("p2"), 1000) }, "t3"));
    EXPECT_GE(createdAt("t3"), secondOpened) << "the third bill's number follows the second's";
    repo->addRound(round("r4", { line("l4", QStringLiteral("p2"), 1000) }, "t2"));
    EXPECT_GE(column(QStringLiteral("SELECT created_at FROM table_rounds WHERE id = 'r4'")).toLongLong(), secondOpened)
        << "a round is not stamped before the bill it joins";

    setKv(QStringLiteral("appMode"), QStringLiteral("offline"));
    // Settles both rounds of t2 in one payment of 2000. The clock has not moved on since r4, so it
    // is still an hour behind the bill's opening.
    TableSettlementDraft d;
    d.settlementId = QStringLiteral("st1");
    d.tableId = QStringLiteral("t2");
    d.roundIds = { QStringLiteral("r2"), QStringLiteral("r4") };
    d.payments = { SalePaymentDraft { .methodKey = QStringLiteral("cash"),
        .currencyCode = QStringLiteral("IQD"),
        .amountMinor = 2000,
        .tenderedMinor = 2000,
        .changeMinor = 0,
        .changeCurrencyCode = std::nullopt,
        .rateMicros = std::nullopt } };
    d.subtotalMinor = 2000;
    d.totalMinor = 2000;
    d.paymentStatusKey = QStringLiteral("paid");
    repo->settle(d);
    EXPECT_GE(column(QStringLiteral("SELECT settled_at FROM orders WHERE table_id = 't2'")).toLongLong(), secondOpened)
        << "a bill is not settled before it was opened";
    EXPECT_GE(column(QStringLiteral("SELECT updated_at FROM orders WHERE table_id = 't2'")).toLongLong(), secondOpened);
}

} // namespace

} // namespace clock_set_back_test
