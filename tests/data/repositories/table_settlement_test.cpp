#include "table_bill_fixture.h"

#include "data/sync/kv_keys.h"

namespace table_settlement_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class TableSettlement : public TableBillTest {
protected:
    void SetUp() override
    {
        TableBillTest::SetUp();
        setKv(QStringLiteral("appMode"), QStringLiteral("cloud"));
    }
    TableSettlementDraft draft(std::vector<QString> roundIds, const char* id = "st1")
    {
        TableSettlementDraft d;
        d.settlementId = QString::fromLatin1(id);
        d.tableId = QStringLiteral("t1");
        d.roundIds = std::move(roundIds);
        d.cashierId = QStringLiteral("c1");
        d.payments = { SalePaymentDraft { .methodKey = QStringLiteral("cash"),
            .currencyCode = QStringLiteral("IQD"),
            .amountMinor = 5000,
            .tenderedMinor = 5000,
            .changeMinor = 0,
            .changeCurrencyCode = std::nullopt,
            .rateMicros = std::nullopt } };
        d.subtotalMinor = 5000;
        d.totalMinor = 5000;
        d.paymentStatusKey = QStringLiteral("paid");
        return d;
    }
    // The seeded bill: two rounds sent from here, a line reduced, and a second open order of
    // the same table opened elsewhere, later, with a round of its own.
    void seedBill()
    {
        repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 2000), line("l2", QStringLiteral("p2"), 1000) }));
        wall.advance(std::chrono::milliseconds(1000));
        repo->addRound(round("r2", { line("l3", QStringLiteral("p1"), 1000) }));
        ASSERT_TRUE(repo->changeLine(
            QStringLiteral("lc1"), QStringLiteral("l1"), 1000, QStringLiteral("t1"), QStringLiteral("m1")));
        openOrder("later", "t1", "IQD", 60'000);
        orderRound("rw", "later", 60'000);
        orderLine("w1", "later", 2000, QStringLiteral("rw"));
    }
};

TEST_F(TableSettlement, TheOpenOrdersAreMergedIntoTheEarliestWhichIsPaid)
{
    seedBill();
    const QString paid = theOrderId();
    TableSettlementDraft d = draft({ QStringLiteral("rw"), QStringLiteral("r2"), QStringLiteral("r1") });
    // Prices with tax in them: the line's tax is inside the total.
    db().execute(QStringLiteral("UPDATE stores SET tax_inclusive = 1"));
    d.lineTaxMinor = { { QStringLiteral("l3"), 70 }, { QStringLiteral("l2"), 0 } };
    d.taxMinor = 70;
    signIn(QStringLiteral("c1")); // the member signed in is the cashier of the paid order
    const SettleResult result = repo->settle(d);
    EXPECT_EQ(result,
        (SettleResult { .orderId = paid, .invoiceNumber = QStringLiteral("INV-B2-000001"), .replayed = false }));

    EXPECT_EQ(column(QStringLiteral("SELECT id FROM orders")), paid);
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT order_id FROM order_items")), paid);
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT order_id FROM table_rounds")), paid);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_items")), 4);
    EXPECT_EQ(column(QStringLiteral("SELECT id || ':' || tax_minor FROM order_items ORDER BY id")),
        QStringLiteral("l1:0,l2:0,l3:70,w1:0"));
    EXPECT_EQ(
        column(QStringLiteral("SELECT payment_status_key || ' ' || cashier_id || ' ' || terminal_id || ' ' || "
                              "total_minor || ' ' || IFNULL(vat_number, 'null') || ' ' || settled_at FROM orders")),
        QStringLiteral("paid c1 term1 5000  ") + QString::number(at(1000).toMSecsSinceEpoch()));
    EXPECT_EQ(column(QStringLiteral("SELECT method_key || ':' || amount_minor FROM order_payments")),
        QStringLiteral("cash:5000"));
    EXPECT_EQ(kvValue(db(), KvKeys::tableSettlement(QStringLiteral("st1"))),
        QStringLiteral(R"({"orderId":")") + paid + QStringLiteral(R"(","tableId":"t1","roundIds":["rw","r2","r1"]})"));
    EXPECT_EQ(outboxOf("tableSettlements"), QStringLiteral("st1"));
    EXPECT_EQ(outboxOf("orders"), QString());
    EXPECT_EQ(outboxOf("customerLedgerEntries"), QString());
    EXPECT_FALSE(repo->bill(QStringLiteral("t1")));

    // Confirmed again after an uncertain failure: the same answer, nothing written.
    const int64_t payments = count(QStringLiteral("SELECT COUNT(*) FROM order_payments"));
    EXPECT_EQ(repo->settle(d),
        (SettleResult { .orderId = paid, .invoiceNumber = QStringLiteral("INV-B2-000001"), .replayed = true }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_payments")), payments);
    setKv(KvKeys::tableSettlement(QStringLiteral("broken")), QStringLiteral("not json"));
    EXPECT_EQ(
        repo->settle(draft({}, "broken")), (SettleResult { .orderId = {}, .invoiceNumber = {}, .replayed = true }));
}

TEST_F(TableSettlement, ABillThatChangedSinceItWasShownIsRefused)
{
    seedBill();
    try {
        repo->settle(draft({ QStringLiteral("r1"), QStringLiteral("r2") }));
        ADD_FAILURE() << "a round the cashier did not see was paid";
    } catch (const TableBillChangedException& e) {
        EXPECT_EQ(
            e.roundIds(), (std::vector<QString> { QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("rw") }));
    }
    TableSettlementDraft elsewhere = draft({});
    elsewhere.tableId = QStringLiteral("t9");
    try {
        repo->settle(elsewhere);
        ADD_FAILURE() << "a table without bill was paid";
    } catch (const TableBillChangedException& e) {
        EXPECT_TRUE(e.roundIds().empty());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 2);
    EXPECT_EQ(outboxOf("tableSettlements"), QString());
}

// One payment in one currency cannot pay orders kept in another: the bill's total leaves
// them out, so settling would book them as paid without anyone paying for them.
TEST_F(TableSettlement, OrdersInTwoCurrenciesAreNotSettledTogether)
{
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 1000) }));
    openOrder("dollars", "t1", "USD", 60'000);
    orderRound("rd", "dollars", 60'000);
    orderLine("d1", "dollars", 1000, QStringLiteral("rd"));
    try {
        repo->settle(draft({ QStringLiteral("r1"), QStringLiteral("rd") }));
        ADD_FAILURE() << "settled across currencies";
    } catch (const TableBillException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("mixedCurrencies"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders WHERE payment_status_key = 'open'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_payments")), 0);
    EXPECT_EQ(kvValue(db(), KvKeys::tableSettlement(QStringLiteral("st1"))), QStringLiteral("<absent>"));
}

TEST_F(TableSettlement, WithTheCloudABillNeedsRoundsAndNoStaleMarker)
{
    struct Case {
        const char* name;
        const char* mode;
        bool rounds;
        bool stale;
        bool settles;
    };
    const Case cases[] = {
        { "cloud, with rounds", "cloud", true, false, true },
        { "cloud, no rounds", "cloud", false, false, false },
        { "cloud, stale", "cloud", true, true, false },
        { "offline, no rounds", "offline", false, false, true },
        { "demo, stale", "demo", true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : { "orders", "order_items", "table_rounds", "order_payments", "outbox", "kv" })
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        setKv(QStringLiteral("appMode"), QString::fromLatin1(c.mode));
        openOrder("o1", "t1", "IQD", 0);
        orderLine("i1", "o1", 1000, c.rounds ? std::optional<QString>(QStringLiteral("r1")) : std::nullopt);
        if (c.rounds)
            orderRound("r1", "o1", 0);
        if (c.stale)
            setKv(KvKeys::staleBill(QStringLiteral("o1")), QStringLiteral("1"));
        const std::optional<TableBill> bill = repo->bill(QStringLiteral("t1"));
        ASSERT_TRUE(bill);
        EXPECT_EQ(repo->canSettleHere(*bill), c.settles);
        // The payment of the bill's one line of 1,000.
        TableSettlementDraft paying = draft(bill->roundIds());
        paying.subtotalMinor = 1000;
        paying.totalMinor = 1000;
        if (c.settles) {
            EXPECT_FALSE(repo->settle(paying).replayed);
        } else {
            EXPECT_THROW(repo->settle(paying), TableBillWithoutRoundsException);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_payments")), 0);
        }
    }
}

TEST_F(TableSettlement, APartLeftOnAccountIsChargedToTheCustomer)
{
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 5000) }));
    TableSettlementDraft d = draft({ QStringLiteral("r1") });
    d.debtMinor = 2000;
    d.paymentStatusKey = QStringLiteral("partial");
    d.rateMicros = 1'310'000;
    try {
        repo->settle(d);
        ADD_FAILURE() << "debt without customer";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Verkauf auf Rechnung braucht einen Kunden"));
    }
    d.paymentStatusKey = QStringLiteral("open");
    EXPECT_THROW(repo->settle(d), ArgumentError);
    d.paymentStatusKey = QStringLiteral("partial");
    d.customerId = QStringLiteral("cu1");
    insert(db(), app().customers(),
        CustomersCompanion::insert(QStringLiteral("cu1"), QStringLiteral("s1"), QStringLiteral("Ali"), at(), at()));
    signIn(QStringLiteral("c1"));
    const SettleResult result = repo->settle(d);
    EXPECT_EQ(
        column(QStringLiteral("SELECT type_key || ' ' || customer_id || ' ' || currency_code || ' ' || amount_minor "
                              "|| ' ' || rate_micros || ' ' || ref_type || ' ' || ref_id || ' ' || user_id FROM "
                              "customer_ledger_entries")),
        QStringLiteral("CHARGE cu1 IQD 2000 1310000 order ") + result.orderId + QStringLiteral(" c1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind = 'customerLedgerEntries'")), 1);
}

} // namespace

} // namespace table_settlement_test
