// A sale booked at the till through the order repository reaches the owner's device through
// the loopback cloud whole (lines, payments, its debt entry; its stock movement reaches the
// cloud) and exactly once: also after an acknowledgement was lost and the batch resent, and
// when the owner pulls everything again.

#include "data/repositories/order_repository.h"
#include "data/sync/cost_wipe.h"
#include "support/loopback_cloud.h"
#include "sync_device_fixture.h"

namespace sync_order_crossing_test {

using namespace tarlex;
using namespace tarlex::testing;
using Fault = test::LoopbackCloud::Fault;

namespace {

// What both devices hold before the sale, as the store's set-up would have written it.
void addReference(SyncDevice& device)
{
    Database& db = device.app->db();
    insert(db, device.app->currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
    insert(db, device.app->members(),
        MembersCompanion::insert(QStringLiteral("cashier"), QStringLiteral("s1"), QStringLiteral("Sara"),
            QStringLiteral("CASHIER"), syncAt()));
}

SaleLineDraft line(const QString& id, std::optional<QString> productId, int64_t quantityMilli, int64_t unitPrice)
{
    SaleLineDraft l;
    l.id = id;
    l.productId = std::move(productId);
    l.productNameI18n = I18nMap { { QStringLiteral("ar"), QStringLiteral("شاي") } };
    l.quantityMilli = quantityMilli;
    l.unitPriceMinor = unitPrice;
    l.subtotalMinor = quantityMilli * unitPrice / 1000;
    l.packQty = 1;
    return l;
}

SalePaymentDraft payment(const QString& method, int64_t amount)
{
    return SalePaymentDraft { .methodKey = method,
        .currencyCode = QStringLiteral("IQD"),
        .amountMinor = amount,
        .tenderedMinor = method == QStringLiteral("cash") ? std::optional<int64_t>(amount) : std::nullopt,
        .changeMinor = 0,
        .changeCurrencyCode = std::nullopt,
        .rateMicros = std::nullopt };
}

// Two teas and a custom amount, 2,000 paid in cash and 1,000 left as the customer's debt.
SaleDraft sale(const QString& id)
{
    SaleDraft d;
    d.id = id;
    d.cashierId = QStringLiteral("cashier");
    d.currencyCode = QStringLiteral("IQD");
    d.lines = { line(id + QStringLiteral("-l1"), QStringLiteral("p1"), 2000, 1000),
        line(id + QStringLiteral("-l2"), std::nullopt, 1000, 1000) };
    d.payments = { payment(QStringLiteral("cash"), 2000), payment(QStringLiteral("debt"), 1000) };
    d.subtotalMinor = 3000;
    d.totalMinor = 3000;
    d.customerId = QStringLiteral("guest");
    d.debtMinor = 1000;
    d.paymentStatusKey = QStringLiteral("partial");
    d.channelKey = QStringLiteral("pos-desktop");
    return d;
}

// The rows of one order as text, to compare the devices (ids, amounts, methods).
std::vector<QString> rowsOf(SyncDevice& device, const QString& orderId)
{
    std::vector<QString> rows;
    const auto add = [&](const QString& sql) {
        for (const ResultRow& row : device.app->db().select(sql, { orderId })) {
            QStringList cells;
            for (const SqlValue& value : row.values()) {
                if (const auto* text = std::get_if<QString>(&value))
                    cells << *text;
                else if (const auto* number = std::get_if<int64_t>(&value))
                    cells << QString::number(*number);
                else
                    cells << QStringLiteral("null");
            }
            rows.push_back(cells.join(QLatin1Char('|')));
        }
    };
    add(QStringLiteral("SELECT 'order', id, invoice_number, total_minor, payment_status_key, customer_id, cashier_id "
                       "FROM orders WHERE id = ?"));
    add(QStringLiteral("SELECT 'item', id, product_id, quantity_milli, unit_price_minor, subtotal_minor FROM "
                       "order_items WHERE order_id = ? ORDER BY id"));
    add(QStringLiteral("SELECT 'payment', method_key, amount_minor FROM order_payments WHERE order_id = ? ORDER BY "
                       "method_key"));
    add(QStringLiteral("SELECT 'ledger', id, customer_id, type_key, amount_minor FROM customer_ledger_entries WHERE "
                       "ref_id = ? ORDER BY id"));
    return rows;
}

class OrderCrossing : public ::testing::Test {
protected:
    void SetUp() override
    {
        addReference(owner);
        addReference(till);
        // The product and the customer come from the owner's device through the cloud.
        owner.app->db().transaction([&] {
            insert(owner.app->db(), owner.app->products(),
                ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), syncAt(), owner.wall.now()));
            owner.outbox->markDirty(QStringLiteral("products"), QStringLiteral("p1"), owner.wall.now());
        });
        owner.writeCustomer(QStringLiteral("guest"), QStringLiteral("Guest"));
        ASSERT_TRUE(owner.run().ok());
        ASSERT_TRUE(till.run().ok());
        ASSERT_EQ(till.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = 'p1'")), 1);
        ASSERT_EQ(till.count(QStringLiteral("SELECT COUNT(*) FROM customers WHERE id = 'guest'")), 1);
        till.actor.set(QStringLiteral("cashier"));
        orders = std::make_unique<OrderRepository>(*till.app, &till.clock, &till.actor);
    }
    // Every record of the order on the other device, and nothing twice.
    void expectCrossedOnce(const QString& orderId)
    {
        const std::vector<QString> booked = rowsOf(till, orderId);
        ASSERT_EQ(booked.size(), 6u) << "order, two lines, two payments, one debt entry";
        EXPECT_EQ(rowsOf(owner, orderId), booked);
        EXPECT_EQ(cloud.timesStored(QStringLiteral("orders"), orderId), 1);
        const std::vector<ResultRow> movement = till.app->db().select(
            QStringLiteral("SELECT id, qty_delta_milli FROM stock_movements WHERE ref_id = ?"), { orderId });
        ASSERT_EQ(movement.size(), 1u);
        const QString movementId = std::get<QString>(movement.front().values().at(0));
        EXPECT_EQ(std::get<int64_t>(movement.front().values().at(1)), -2000);
        EXPECT_EQ(cloud.timesStored(QStringLiteral("stockMovements"), movementId), 1)
            << "the sale's stock movement reached the cloud once";
    }

    test::LoopbackCloud cloud;
    SyncDevice owner { cloud.url(), QStringLiteral("owner") };
    SyncDevice till { cloud.url(), QStringLiteral("till") };
    std::unique_ptr<OrderRepository> orders;
};

TEST_F(OrderCrossing, ASaleBookedAtTheTillArrivesWholeOnTheOwnersDeviceExactlyOnce)
{
    const SaleResult booked = orders->createSale(sale(QStringLiteral("o1")));
    EXPECT_FALSE(booked.replayed);
    ASSERT_TRUE(till.run().ok());
    EXPECT_EQ(till.outbox->countPending(), 0);
    ASSERT_TRUE(owner.run().ok());
    expectCrossedOnce(QStringLiteral("o1"));

    // The next sale's acknowledgement is lost: the resend under the same key is stored once.
    orders->createSale(sale(QStringLiteral("o2")));
    cloud.fault(Fault::dropAck, "/api/v1/sync/push");
    EXPECT_FALSE(till.run().ok());
    EXPECT_GT(till.outbox->countPending(), 0);
    ASSERT_TRUE(till.run().ok());
    EXPECT_EQ(till.outbox->countPending(), 0);
    ASSERT_TRUE(owner.run().ok());
    expectCrossedOnce(QStringLiteral("o2"));

    // Pulling everything again changes nothing.
    resetPullCursor(*owner.app);
    ASSERT_TRUE(owner.run().ok());
    expectCrossedOnce(QStringLiteral("o1"));
    expectCrossedOnce(QStringLiteral("o2"));
    EXPECT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM orders")), 2);
    EXPECT_EQ(owner.count(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) FROM customer_ledger_entries WHERE "
                                         "customer_id = 'guest'")),
        2000)
        << "the guest owes both sales' debt once";
}

} // namespace

} // namespace sync_order_crossing_test
