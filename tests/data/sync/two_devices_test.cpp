// Two devices of one store and a cloud service that keeps books: what both devices did to the
// same sale, and a sale the service refused, end with the same stock, debts, orders and empty
// outboxes on both devices and on the service, through lost answers and refusals.

#include "data/repositories/catalog_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "data/sync/cost_wipe.h"
#include "support/loopback_cloud.h"
#include "sync_device_fixture.h"

namespace two_devices_test {

using namespace tarlex;
using namespace tarlex::testing;
using Fault = test::LoopbackCloud::Fault;

namespace {

void addReference(SyncDevice& device)
{
    Database& db = device.app->db();
    insert(db, device.app->currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
    for (const auto& [id, role] : { std::pair { "cashier", "CASHIER" }, std::pair { "owner", "OWNER" } }) {
        insert(db, device.app->members(),
            MembersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"), QString::fromLatin1(id),
                QString::fromLatin1(role), syncAt()));
    }
}

SaleLineDraft line(const QString& id, const QString& productId, int64_t quantityMilli, int64_t unitPrice)
{
    SaleLineDraft l;
    l.id = id;
    l.productId = productId;
    l.productNameI18n = I18nMap { { QStringLiteral("ar"), QStringLiteral("شاي") } };
    l.quantityMilli = quantityMilli;
    l.unitPriceMinor = unitPrice;
    l.subtotalMinor = quantityMilli * unitPrice / 1000;
    l.packQty = 1;
    return l;
}

SalePaymentDraft payment(const QString& method, int64_t amount)
{
    const bool cash = method == QStringLiteral("cash");
    return SalePaymentDraft { .methodKey = method,
        .currencyCode = QStringLiteral("IQD"),
        .amountMinor = amount,
        .tenderedMinor = cash ? std::optional<int64_t>(amount) : std::nullopt,
        .changeMinor = 0,
        .changeCurrencyCode = std::nullopt,
        .rateMicros = std::nullopt };
}

// Two teas and three coffees, 2,000 paid in cash and the rest left as the guest's debt.
SaleDraft sale(const QString& id)
{
    SaleDraft d;
    d.id = id;
    d.cashierId = QStringLiteral("cashier");
    d.currencyCode = QStringLiteral("IQD");
    d.lines = { line(id + QStringLiteral("-l1"), QStringLiteral("tea"), 2000, 1000),
        line(id + QStringLiteral("-l2"), QStringLiteral("coffee"), 3000, 1000) };
    d.payments = { payment(QStringLiteral("cash"), 2000), payment(QStringLiteral("debt"), 3000) };
    d.subtotalMinor = 5000;
    d.totalMinor = 5000;
    d.customerId = QStringLiteral("guest");
    d.debtMinor = 3000;
    d.paymentStatusKey = QStringLiteral("partial");
    d.channelKey = QStringLiteral("pos-desktop");
    return d;
}

// What a device and the service must agree on.
struct Figures {
    int64_t tea = 0;
    int64_t coffee = 0;
    int64_t guestDebt = 0;
    std::vector<QString> orders; // id and whether voided
    int64_t outbox = 0;

    bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Figures& f)
{
    out << "tea " << f.tea << ", coffee " << f.coffee << ", guest owes " << f.guestDebt << ", outbox " << f.outbox
        << ", orders";
    for (const QString& order : f.orders)
        out << ' ' << order.toStdString();
    return out;
}

class TwoDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        cloud.foldRecords();
        addReference(owner);
        addReference(till);
        // The products and the guest come from the owner's device through the service.
        owner.app->db().transaction([&] {
            for (const char* product : { "tea", "coffee" }) {
                const QString id = QString::fromLatin1(product);
                insert(owner.app->db(), owner.app->products(),
                    ProductsCompanion::insert(id, QStringLiteral("s1"), syncAt(), owner.wall.now()));
                owner.outbox->markDirty(QStringLiteral("products"), id, owner.wall.now());
            }
        });
        owner.writeCustomer(QStringLiteral("guest"), QStringLiteral("Guest"));
        ASSERT_TRUE(owner.run().ok());
        ASSERT_TRUE(till.run().ok());
        ASSERT_EQ(till.count(QStringLiteral("SELECT COUNT(*) FROM products")), 2);
        tillOrders = std::make_unique<OrderRepository>(*till.app, &till.clock, &till.actor);
        ownerOrders = std::make_unique<OrderRepository>(*owner.app, &owner.clock, &owner.actor);
    }

    // A sale at the till that both devices have.
    void sellAndShare(const QString& orderId)
    {
        till.actor.set(QStringLiteral("cashier"));
        tillOrders->createSale(sale(orderId));
        ASSERT_TRUE(till.run().ok());
        ASSERT_TRUE(owner.run().ok());
        ASSERT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = ?"), { orderId }), 1);
    }

    static void voidOn(SyncDevice& device, OrderRepository& orders, const QString& orderId)
    {
        device.wall.advance(std::chrono::milliseconds(1500));
        device.actor.set(QStringLiteral("owner"));
        ASSERT_TRUE(orders.voidOrder(orderId, std::nullopt, QStringLiteral("wrong table")));
    }

    // Both devices sync in turn until nothing is left to send.
    void syncBoth(int rounds = 2)
    {
        for (int i = 0; i < rounds; ++i) {
            for (SyncDevice* device : { &till, &owner })
                device->run();
        }
    }

    static Figures figuresOf(SyncDevice& device)
    {
        Figures f;
        const auto stock = [&](const char* product) {
            return device.count(
                QStringLiteral("SELECT p.stock_qty_milli + COALESCE((SELECT SUM(m.qty_delta_milli) FROM "
                               "stock_movements m WHERE m.product_id = p.id), 0) FROM products p WHERE "
                               "p.id = ?"),
                { QString::fromLatin1(product) });
        };
        f.tea = stock("tea");
        f.coffee = stock("coffee");
        f.guestDebt = device.count(QStringLiteral(
            "SELECT COALESCE(SUM(amount_minor), 0) FROM customer_ledger_entries WHERE customer_id = 'guest'"));
        for (const ResultRow& row :
            device.app->db().select(QStringLiteral("SELECT id, voided_at IS NOT NULL FROM orders ORDER BY id"))) {
            f.orders.push_back(std::get<QString>(row.values().at(0))
                + (std::get<int64_t>(row.values().at(1)) ? QStringLiteral(":voided") : QStringLiteral(":sold")));
        }
        f.outbox = device.count(QStringLiteral("SELECT COUNT(*) FROM outbox"));
        return f;
    }

    Figures figuresOfService()
    {
        test::LoopbackBooks& books = cloud.books();
        Figures f;
        f.tea = books.stockMilli(QStringLiteral("tea"));
        f.coffee = books.stockMilli(QStringLiteral("coffee"));
        f.guestDebt = books.debtMinor(QStringLiteral("guest"));
        std::vector<QString> ids = books.orderIds();
        std::sort(ids.begin(), ids.end());
        for (const QString& id : ids) {
            const auto order = books.order(id);
            const bool voided = order && order->contains("voidedAt") && !(*order)["voidedAt"].is_null();
            f.orders.push_back(id + (voided ? QStringLiteral(":voided") : QStringLiteral(":sold")));
        }
        return f;
    }

    // The till, the owner's device and the service hold the same figures, and these.
    void expectConverged(const Figures& expected)
    {
        EXPECT_EQ(figuresOfService(), expected) << "the service";
        EXPECT_EQ(figuresOf(till), expected) << "the till";
        EXPECT_EQ(figuresOf(owner), expected) << "the owner's device";
    }

    test::LoopbackCloud cloud;
    SyncDevice owner { cloud.url(), QStringLiteral("owner") };
    SyncDevice till { cloud.url(), QStringLiteral("till") };
    std::unique_ptr<OrderRepository> tillOrders, ownerOrders;
};

// The same sale voided on both devices before either synced: the service takes the second void
// as the first again, or refuses it. Either way the stock comes back once and the debt is
// reversed once, on both devices and at the service; also when the first answer is lost.
TEST_F(TwoDevices, TheSameSaleVoidedOnBothDevicesBeforeEitherSyncsIsVoidedOnce)
{
    struct Case {
        const char* name;
        bool refuseSecond;
        bool dropFirstAnswer;
    };
    const Case cases[] = {
        { "second void taken as a duplicate", false, false },
        { "second void refused", true, false },
        { "second void refused, the first answer lost", true, true },
    };
    int sold = 0;
    Figures expected { .tea = 0, .coffee = 0, .guestDebt = 0, .orders = {}, .outbox = 0 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.books().refuseSecondVoids(c.refuseSecond);
        const QString orderId = QStringLiteral("o%1").arg(++sold);
        sellAndShare(orderId);
        voidOn(till, *tillOrders, orderId);
        voidOn(owner, *ownerOrders, orderId);
        if (c.dropFirstAnswer)
            cloud.fault(Fault::dropAck, "/api/v1/sync/push");
        syncBoth(3);
        expected.orders.push_back(orderId + QStringLiteral(":voided"));
        expectConverged(expected);
        EXPECT_EQ(till.count(QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE type_key = 'RETURN' AND "
                                            "push_state = 0")),
            0)
            << "no return left on the till that the service does not count";
    }
}

// The service refuses a sale: its stock movements and debt entry wait with it and are
// refused with it instead of reaching the service alone; sent again, all three arrive.
TEST_F(TwoDevices, ASaleTheServiceRefusesKeepsItsStockAndDebtWithIt)
{
    cloud.refuse(QStringLiteral("orders"), QStringLiteral("o1"), QStringLiteral("forbidden"));
    till.actor.set(QStringLiteral("cashier"));
    tillOrders->createSale(sale(QStringLiteral("o1")));
    syncBoth();
    EXPECT_EQ(figuresOfService(), (Figures { .tea = 0, .coffee = 0, .guestDebt = 0, .orders = {}, .outbox = 0 }))
        << "nothing of the refused sale at the service";
    for (const test::LoopbackCloud::Change& change : cloud.changes())
        EXPECT_NE(change.kind, QStringLiteral("stockMovements")) << "no stock movement of the refused sale stored";
    EXPECT_EQ(till.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE rejected_reason = 'forbidden'")), 4)
        << "the sale, two stock movements and the debt entry, refused together";
    EXPECT_EQ(figuresOf(owner).orders, std::vector<QString> {});

    cloud.acceptAgain(QStringLiteral("orders"), QStringLiteral("o1"));
    till.outbox->retryAllRejected();
    syncBoth();
    expectConverged(Figures {
        .tea = -2000, .coffee = -3000, .guestDebt = 3000, .orders = { QStringLiteral("o1:sold") }, .outbox = 0 });
}

// The service books the sale's stock movements but the answer is lost; the next push meets a
// gateway error and the pull brings the products with the service's stock, which already holds
// those movements; the third push gets the stored answer. The till counts them once.
TEST_F(TwoDevices, StockBookedBehindALostAnswerIsCountedOnceOnTheSellingDevice)
{
    for (const Fault second : { Fault::badGateway, Fault::dropAck }) {
        SCOPED_TRACE(second == Fault::badGateway ? "then a gateway error" : "then the answer lost again");
        const QString orderId = second == Fault::badGateway ? QStringLiteral("o1") : QStringLiteral("o2");
        bool armed = true;
        cloud.onRequest([&](const test::PeerRequest& request) {
            if (armed && request.path() == "/api/v1/sync/push" && request.body.contains("\"stockMovements\"")) {
                armed = false;
                cloud.fault(Fault::dropAck, "/api/v1/sync/push");
            }
        });
        till.actor.set(QStringLiteral("cashier"));
        tillOrders->createSale(sale(orderId));
        EXPECT_FALSE(till.run().ok()) << "the answer to the stock movements is lost";
        ASSERT_FALSE(armed);
        cloud.fault(second, "/api/v1/sync/push");
        EXPECT_FALSE(till.run().ok());
        cloud.onRequest({});
        syncBoth(3);
    }
    expectConverged(Figures { .tea = -4000,
        .coffee = -6000,
        .guestDebt = 6000,
        .orders = { QStringLiteral("o1:sold"), QStringLiteral("o2:sold") },
        .outbox = 0 });
}

// The till renames the tea (and the guest), 50 ms later the owner's device does too and syncs;
// the till's push meets server errors four times while it pulls the owner's newer name. When
// the service answers again the till's older name arrives last: both devices and the service
// end with one name, whichever the service kept last.
TEST_F(TwoDevices, AnEntityEditedOnBothDevicesEndsWithOneVersionEverywhere)
{
    struct Case {
        const char* kind;
        const char* id;
        const char* updateSql;
        const char* readSql;
        const char* wireKey;
        const char* tillValue;
        const char* ownerValue;
    };
    const Case cases[] = {
        { "products", "tea", "UPDATE products SET name_i18n = ?, updated_at = ? WHERE id = ?",
            "SELECT name_i18n FROM products WHERE id = ?", "nameI18n", R"({"en":"Till tea"})",
            R"({"en":"Owner tea"})" },
        { "customers", "guest", "UPDATE customers SET name = ?, updated_at = ? WHERE id = ?",
            "SELECT name FROM customers WHERE id = ?", "name", "Till guest", "Owner guest" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString kind = QString::fromLatin1(c.kind);
        const QString id = QString::fromLatin1(c.id);
        const auto edit = [&](SyncDevice& device, const QDateTime& at, const char* value) {
            device.app->db().transaction([&] {
                device.app->db().execute(
                    QString::fromLatin1(c.updateSql), { QString::fromUtf8(value), at.toMSecsSinceEpoch(), id });
                device.outbox->markDirty(kind, id, at);
            });
        };
        const auto valueOn = [&](SyncDevice& device) -> std::string {
            return std::get<QString>(
                device.app->db().select(QString::fromLatin1(c.readSql), { id }).at(0).values().at(0))
                .toStdString();
        };
        const QDateTime tillAt = std::max(till.wall.now(), owner.wall.now()).addMSecs(1000);
        edit(till, tillAt, c.tillValue);
        edit(owner, tillAt.addMSecs(50), c.ownerValue);
        ASSERT_TRUE(owner.run().ok());
        cloud.fault(Fault::badGateway, "/api/v1/sync/push", 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(till.run().ok());
        ASSERT_EQ(valueOn(till), c.ownerValue) << "the till pulled the newer version meanwhile";
        syncBoth(3);

        std::optional<test::LoopbackCloud::Json> last;
        for (const test::LoopbackCloud::Change& change : cloud.changes()) {
            if (change.kind == kind && change.id == id)
                last = change.record;
        }
        ASSERT_TRUE(last);
        const test::LoopbackCloud::Json& kept = (*last)[c.wireKey];
        EXPECT_EQ(valueOn(till), valueOn(owner));
        EXPECT_EQ(valueOn(owner), kept.is_string() ? kept.get<std::string>() : kept.dump())
            << "the devices hold what the service kept last";
        EXPECT_EQ(till.count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);
        EXPECT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);
    }
}

// Registrations without a terminal: one member opens a shift on each device. After they sync,
// each device's sales and close stay with the shift it opened, and both end closed everywhere.
TEST_F(TwoDevices, ShiftsWithoutATerminalStayWithTheDeviceThatOpenedThem)
{
    ShiftRepository tillShifts(*till.app, &till.clock, &till.actor);
    ShiftRepository ownerShifts(*owner.app, &owner.clock, &owner.actor);
    const QString member = QStringLiteral("cashier");
    till.actor.set(member);
    owner.actor.set(member);
    const QString x = ownerShifts.openShift({ { QStringLiteral("IQD"), 0 } }, std::nullopt, member);
    owner.wall.advance(std::chrono::milliseconds(500));
    till.wall.advance(std::chrono::milliseconds(1000));
    const QString y = tillShifts.openShift({ { QStringLiteral("IQD"), 0 } }, std::nullopt, member);
    syncBoth();
    ASSERT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM cashier_shifts WHERE status_key = 'open'")), 2);

    for (auto [device, shifts, mine] :
        { std::tuple { &owner, &ownerShifts, x }, std::tuple { &till, &tillShifts, y } }) {
        const std::optional<ShiftRow> open = shifts->currentOpenShift(std::nullopt, member);
        ASSERT_TRUE(open);
        EXPECT_EQ(open->id.toStdString(), mine.toStdString()) << "the shift this device opened";
        EXPECT_EQ(
            shifts->openShift({ { QStringLiteral("IQD"), 0 } }, std::nullopt, member).toStdString(), mine.toStdString())
            << "opening again finds it";
    }
    ownerShifts.closeShift(x, {}, std::nullopt);
    syncBoth();
    const std::optional<ShiftRow> stillOpen = tillShifts.currentOpenShift(std::nullopt, member);
    ASSERT_TRUE(stillOpen);
    EXPECT_EQ(stillOpen->id.toStdString(), y.toStdString());
    tillShifts.closeShift(y, {}, std::nullopt);
    syncBoth();
    for (SyncDevice* device : { &owner, &till }) {
        EXPECT_EQ(device->count(QStringLiteral("SELECT COUNT(*) FROM cashier_shifts WHERE status_key = 'closed'")), 2);
        EXPECT_EQ(device->count(QStringLiteral("SELECT COUNT(*) FROM cashier_shifts")), 2);
    }
}

// The service moves a paid sale's payments to a new order and the page lists the new order
// first: the page applies as it comes, and the payments end on the new order.
TEST_F(TwoDevices, APageThatListsAnOrderBeforeTheOneItsPaymentsLeftApplies)
{
    sellAndShare(QStringLiteral("o1"));
    std::optional<test::LoopbackCloud::Json> pushed;
    for (const test::LoopbackCloud::Change& change : cloud.changes()) {
        if (change.kind == QLatin1String("orders") && change.id == QLatin1String("o1"))
            pushed = change.record;
    }
    ASSERT_TRUE(pushed);
    ASSERT_EQ((*pushed)["payments"].size(), 2u);
    test::LoopbackCloud::Json moved = *pushed;
    moved["id"] = "o1-split";
    for (test::LoopbackCloud::Json& item : moved["items"])
        item["id"] = item["id"].get<std::string>() + "-split";
    test::LoopbackCloud::Json left = *pushed;
    left["payments"] = test::LoopbackCloud::Json::array();
    cloud.publish(QStringLiteral("orders"), QStringLiteral("o1-split"), moved);
    cloud.publish(QStringLiteral("orders"), QStringLiteral("o1"), left);
    for (SyncDevice* device : { &till, &owner }) {
        const SyncReport report = device->run();
        EXPECT_TRUE(report.ok()) << (report.failure ? report.failure->label().toStdString() : std::string());
        EXPECT_EQ(device->count(QStringLiteral("SELECT COUNT(*) FROM order_payments WHERE order_id = 'o1-split'")), 2);
        EXPECT_EQ(device->count(QStringLiteral("SELECT COUNT(*) FROM order_payments WHERE order_id = 'o1'")), 0);
    }
}

SaleLineDraft dish(const QString& id, const QString& productId, int64_t quantityMilli)
{
    SaleLineDraft l = line(id, productId, quantityMilli, 1000);
    l.productNameI18n = I18nMap { { QStringLiteral("en"), productId } };
    return l;
}

// A restaurant: the till opens a bill for table t1 in its shift, the owner's device adds a
// round to it, the till takes a line back while the owner renames a dish it sells, and the
// owner takes payment. Answers are lost on the way, and the till pulls everything again.
class TwoDevicesAtATable : public TwoDevices {
protected:
    void SetUp() override
    {
        for (SyncDevice* device : { &owner, &till }) {
            device->app->db().execute(QStringLiteral("UPDATE stores SET business_type_key = 'RESTAURANT'"));
            insert(device->app->db(), device->app->kvEntries(),
                KvEntriesCompanion::insert(
                    QStringLiteral("deviceCode"), device == &owner ? QStringLiteral("A1") : QStringLiteral("B2")),
                InsertMode::insertOrUpdate);
        }
        TwoDevices::SetUp();
        tillTables = std::make_unique<TableBillRepository>(*till.app, &till.clock, &till.actor);
        ownerTables = std::make_unique<TableBillRepository>(*owner.app, &owner.clock, &owner.actor);
        tillShifts = std::make_unique<ShiftRepository>(*till.app, &till.clock, &till.actor);
    }

    TableRoundDraft round(const QString& roundId, std::vector<SaleLineDraft> lines, const QString& userId,
        std::optional<QString> shiftId = std::nullopt)
    {
        TableRoundDraft d;
        d.roundId = roundId;
        d.tableId = QStringLiteral("t1");
        d.userId = userId;
        d.lines = std::move(lines);
        d.shiftId = std::move(shiftId);
        d.channelKey = QStringLiteral("pos-desktop");
        return d;
    }

    std::unique_ptr<TableBillRepository> tillTables, ownerTables;
    std::unique_ptr<ShiftRepository> tillShifts;
};

TEST_F(TwoDevicesAtATable, RoundsLineChangesAShiftAndACatalogEditEndInOneBillEverywhere)
{
    till.actor.set(QStringLiteral("cashier"));
    const QString shiftId
        = tillShifts->openShift({ { QStringLiteral("IQD"), 10000 } }, std::nullopt, QStringLiteral("cashier"));
    tillTables->addRound(round(QStringLiteral("r1"),
        { dish(QStringLiteral("r1-tea"), QStringLiteral("tea"), 2000),
            dish(QStringLiteral("r1-coffee"), QStringLiteral("coffee"), 1000) },
        QStringLiteral("cashier"), shiftId));
    cloud.fault(Fault::dropAck, "/api/v1/sync/push");
    EXPECT_FALSE(till.run().ok()) << "the answer to the first round is lost";
    syncBoth();
    ASSERT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM orders WHERE payment_status_key = 'open'")), 1);

    // The owner's device adds a round to the till's bill.
    owner.actor.set(QStringLiteral("owner"));
    ownerTables->addRound(round(QStringLiteral("r2"), { dish(QStringLiteral("r2-tea"), QStringLiteral("tea"), 1000) },
        QStringLiteral("owner")));
    // The till takes the coffee back, the owner renames the tea meanwhile.
    till.actor.set(QStringLiteral("cashier"));
    ASSERT_TRUE(tillTables->changeLine(
        QStringLiteral("c1"), QStringLiteral("r1-coffee"), 0, QStringLiteral("t1"), QStringLiteral("cashier")));
    owner.wall.advance(std::chrono::milliseconds(1000));
    owner.app->db().transaction([&] {
        owner.app->db().execute(QStringLiteral("UPDATE products SET updated_at = ? WHERE id = 'tea'"),
            { owner.wall.now().toMSecsSinceEpoch() });
        owner.outbox->markDirty(QStringLiteral("products"), QStringLiteral("tea"), owner.wall.now());
    });
    cloud.fault(Fault::dropAck, "/api/v1/sync/push");
    syncBoth(3);
    ASSERT_EQ(figuresOf(owner).tea, -3000) << figuresOf(owner);

    // The owner takes payment for the three teas.
    const std::optional<TableBill> bill = ownerTables->bill(QStringLiteral("t1"));
    ASSERT_TRUE(bill);
    TableSettlementDraft pay;
    pay.settlementId = QStringLiteral("s-t1");
    pay.tableId = QStringLiteral("t1");
    pay.roundIds = { QStringLiteral("r1"), QStringLiteral("r2") };
    pay.cashierId = QStringLiteral("owner");
    pay.payments = { payment(QStringLiteral("cash"), 3000) };
    pay.subtotalMinor = 3000;
    pay.totalMinor = 3000;
    pay.paymentStatusKey = QStringLiteral("paid");
    const SettleResult settled = ownerTables->settle(pay);
    cloud.fault(Fault::dropAck, "/api/v1/sync/push");
    syncBoth(3);

    // The till pulls everything again.
    resetPullCursor(*till.app);
    syncBoth();
    expectConverged(Figures { .tea = -3000,
        .coffee = 0,
        .guestDebt = 0,
        .orders = { settled.orderId + QStringLiteral(":sold") },
        .outbox = 0 });
    for (SyncDevice* device : { &till, &owner }) {
        EXPECT_EQ(device->count(QStringLiteral("SELECT COUNT(*) FROM orders WHERE payment_status_key = 'open'")), 0);
        EXPECT_EQ(
            device->count(QStringLiteral("SELECT total_minor FROM orders WHERE id = ?"), { settled.orderId }), 3000);
        EXPECT_EQ(
            device->count(QStringLiteral("SELECT COUNT(*) FROM order_items WHERE order_id = ?"), { settled.orderId }),
            2);
        EXPECT_EQ(device->count(QStringLiteral("SELECT COUNT(*) FROM cashier_shifts WHERE id = ?"), { shiftId }), 1);
    }
}

// The same bill settled on both devices before either synced: the till in cash, the owner's
// device on the guest's account. The service keeps the till's settlement and refuses the
// other with its debt entry; also when the owner's device pulled the till's settlement while
// its own still waited. Every device ends with the bill paid in cash and the guest owing
// nothing, and the owner's device lists one refused settlement.
TEST_F(TwoDevicesAtATable, ABillSettledOnBothDevicesKeepsOnlyTheWinnersPaymentAndNoDebt)
{
    for (const bool pulledFirst : { false, true }) {
        SCOPED_TRACE(pulledFirst ? "the winner pulled while the loser waited" : "no faults");
        const QString suffix = pulledFirst ? QStringLiteral("b") : QStringLiteral("a");
        till.actor.set(QStringLiteral("cashier"));
        tillTables->addRound(round(QStringLiteral("r-") + suffix,
            { dish(QStringLiteral("r-tea-") + suffix, QStringLiteral("tea"), 8000) }, QStringLiteral("cashier")));
        syncBoth();
        const std::optional<TableBill> bill = ownerTables->bill(QStringLiteral("t1"));
        ASSERT_TRUE(bill);
        TableSettlementDraft pay;
        pay.tableId = QStringLiteral("t1");
        pay.roundIds = { QStringLiteral("r-") + suffix };
        pay.subtotalMinor = 8000;
        pay.totalMinor = 8000;
        TableSettlementDraft cash = pay;
        cash.settlementId = QStringLiteral("s-cash-") + suffix;
        cash.cashierId = QStringLiteral("cashier");
        cash.payments = { payment(QStringLiteral("cash"), 8000) };
        cash.paymentStatusKey = QStringLiteral("paid");
        TableSettlementDraft onAccount = pay;
        onAccount.settlementId = QStringLiteral("s-debt-") + suffix;
        onAccount.cashierId = QStringLiteral("owner");
        onAccount.payments = { payment(QStringLiteral("debt"), 8000) };
        onAccount.paymentStatusKey = QStringLiteral("unpaid");
        onAccount.customerId = QStringLiteral("guest");
        onAccount.debtMinor = 8000;
        const QString orderId = tillTables->settle(cash).orderId;
        owner.actor.set(QStringLiteral("owner"));
        ASSERT_EQ(ownerTables->settle(onAccount).orderId, orderId);
        ASSERT_TRUE(till.run().ok());
        if (pulledFirst) {
            cloud.fault(Fault::badGateway, "/api/v1/sync/push");
            EXPECT_FALSE(owner.run().ok());
        }
        syncBoth(3);

        EXPECT_EQ(cloud.books().debtMinor(QStringLiteral("guest")), 0);
        for (SyncDevice* device : { &till, &owner }) {
            SCOPED_TRACE(device == &till ? "the till" : "the owner's device");
            EXPECT_EQ(device->count(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) FROM "
                                                   "customer_ledger_entries WHERE customer_id = 'guest'")),
                0);
            EXPECT_EQ(device->count(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = ? AND "
                                                   "payment_status_key = 'paid'"),
                          { orderId }),
                1);
            EXPECT_EQ(device->count(QStringLiteral("SELECT COUNT(*) FROM order_payments WHERE order_id = ? AND "
                                                   "method_key = 'cash'"),
                          { orderId }),
                1);
            EXPECT_EQ(
                device->count(
                    QStringLiteral("SELECT COUNT(*) FROM order_payments WHERE order_id = ? AND method_key <> 'cash'"),
                    { orderId }),
                0);
        }
        EXPECT_EQ(till.count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);
        EXPECT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind <> 'tableSettlements'")), 0)
            << "the refused debt entry is not listed beside its settlement";
        EXPECT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE entity_id = ? AND rejected_reason = "
                                             "'already_settled'"),
                      { onAccount.settlementId }),
            1);
    }
}

} // namespace

} // namespace two_devices_test
