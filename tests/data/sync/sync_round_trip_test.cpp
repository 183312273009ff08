// One change's road: marked with its write, packaged, acknowledged, and a pulled page landing
// in the tables, idempotently.

#include "../db_fixtures.h"
#include "../table_fixture.h"
#include "core/search_text.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/push_results.h"
#include "data/sync/sync_store.h"
#include "support/fake_clock.h"

namespace sync_round_trip_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

// Gives each test a store s1 with IQD as its primary currency and the member m1 as session actor.
// With the actor set before anything is marked, nextPush can be called without a member even for
// kinds that need one.
class SyncRoundTrip : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        syncStore = std::make_unique<SyncStore>(app(), *outbox, clock);
        actor.set(QStringLiteral("m1"));
        insert(db(), app().stores(),
            StoresCompanion::insert(
                QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), at()));
    }
    // A write and its mark in one transaction, as a repository makes them.
    void writeCustomer(const char* id)
    {
        db().transaction([&] {
            // Replacing lets a test write the same customer a second time, which stands for an
            // edit.
            insert(db(), app().customers(),
                CustomersCompanion::insert(
                    QString::fromLatin1(id), QStringLiteral("s1"), QStringLiteral("Local"), at(), at(1000)),
                InsertMode::insertOrReplace);
            outbox->markDirty(QStringLiteral("customers"), QString::fromLatin1(id), at(1000));
        });
    }
    // Every row of the synced tables, as text, to compare two states.
    QString snapshot()
    {
        // The outbox and kv are in the list so that a repeated pull which queued something or
        // altered a stored value would show up too. Products and orders are not; the test that
        // pulls them passes its own list.
        return snapshot({ "customers", "customer_ledger_entries", "cashier_shifts", "shift_cash_counts", "employees",
            "employee_advances", "salary_payouts", "expense_categories", "expenses", "outbox", "kv", "stores",
            "currencies", "store_currencies", "exchange_rates", "members", "terminals", "service_areas",
            "restaurant_tables", "area_fixtures", "reservations" });
    }
    QString snapshot(std::initializer_list<const char*> tables)
    {
        QString text;
        for (const char* table : tables) {
            // Sorted by the first column, so rows that were replaced and now lie elsewhere in the
            // table still compare equal.
            for (const ResultRow& row :
                db().select(QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral(" ORDER BY 1"))) {
                text += QLatin1String(table) + QLatin1Char(':');
                for (const SqlValue& v : row.values()) {
                    // Text and integers are written out. Any other value, null included, adds
                    // nothing before its separator.
                    if (const auto* s = std::get_if<QString>(&v))
                        text += *s;
                    else if (const auto* i = std::get_if<int64_t>(&v))
                        text += QString::number(*i);
                    text += QLatin1Char('|');
                }
                text += QLatin1Char('\n');
            }
        }
        return text;
    }

    SessionActor actor;
    FakeClock clock { at(5000) };
    std::unique_ptr<OutboxDao> outbox;
    std::unique_ptr<SyncStore> syncStore;
};

TEST_F(SyncRoundTrip, MarkedPackagedAcknowledgedAndPulledTwiceWithoutChange)
{
    // Each id is named after what will happen to it in the server's answer below.
    for (const char* id : { "done", "again", "refused", "unanswered", "duplicate" })
        writeCustomer(id);
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 5);

    const std::optional<PushPackage> package = syncStore->nextPush(std::nullopt, 200);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->entityCount, 5);
    ASSERT_EQ(package->body["customers"].size(), 5u);
    // The mark is renewed after the batch was packaged. The server will accept the older state, so
    // the acknowledgement must leave this row in the queue or the edit would never be sent.
    writeCustomer("again"); // edited while the request travels

    // The answer says nothing about "unanswered", which is how a record without a result is
    // tested.
    const Json answer = Json::parse(R"({"results": {"customers": {
        "accepted": ["done", "again"], "duplicates": ["duplicate"],
        "rejected": [{"id": "refused", "reason": "invalid_phone"}]}}})");
    // The five records sent add up as 3, 1 and 1: done, again and duplicate count as accepted,
    // then comes the refused one, then the one without an answer. A duplicate is as good as
    // accepted, since the server already has it.
    EXPECT_EQ(outbox->ack(package->batchId, PushKindResult::parseAll(answer.at("results"))), (AckSummary { 3, 1, 1 }));
    std::vector<QString> left;
    for (const OutboxRow& row : selectRows(db(), app().outbox(), QStringLiteral("ORDER BY id")))
        left.push_back(row.entityId + QLatin1Char(':') + row.lastError.value_or(QStringLiteral("-")) + QLatin1Char(':')
            + row.rejectedReason.value_or(QStringLiteral("-")));
    // The edited customer waits with no error and still stands first, so it kept its place in the
    // queue. The refused one carries the server's reason in both columns, while the unanswered one
    // has an error but no rejection.
    EXPECT_EQ(left,
        (std::vector<QString> { QStringLiteral("again:-:-"), QStringLiteral("refused:invalid_phone:invalid_phone"),
            QStringLiteral("unanswered:no_result:-") }));

    // Six records of six kinds, some depending on others: the ledger entry names customer c9 and
    // the expense names category x1, both from this same page.
    const Json page = Json::parse(R"({
        "nextSince": "42", "hasMore": false, "refHash": "ref-1",
        "changes": {
            "customers": [{"id": "c9", "name": "Pulled", "phone": "+9647501234567",
                "createdAt": "2024-03-01T08:00:00.000Z", "updatedAt": "2024-03-01T08:30:00.000Z", "syncSeq": 40}],
            "customerLedgerEntries": [{"id": "l1", "customerId": "c9", "typeKey": "debt", "currencyCode": "IQD",
                "amountMinor": 2500, "createdAt": "2024-03-01T08:31:00.000Z", "syncSeq": 41}],
            "cashierShifts": [{"id": "sh1", "userId": "m2", "openedAt": "2024-03-01T07:00:00.000Z",
                "counts": [{"currencyCode": "IQD", "openingMinor": 1000}]}],
            "employees": [{"id": "e1", "name": "Sara", "salaryCurrency": "IQD",
                "createdAt": "2024-03-01T06:00:00.000Z", "updatedAt": "2024-03-01T06:00:00.000Z"}],
            "expenseCategories": [{"id": "x1", "name": "Rent",
                "createdAt": "2024-03-01T06:00:00.000Z", "updatedAt": "2024-03-01T06:00:00.000Z"}],
            "expenses": [{"id": "ex1", "categoryId": "x1", "currencyCode": "IQD", "amountMinor": 9000,
                "spentOn": "2024-03-01", "createdAt": "2024-03-01T06:10:00.000Z"}]
        }})");
    const PullApplied first = syncStore->applyPull(page);
    // The 6 counts one for each record in the page. The shift's cash count is part of its shift
    // and adds nothing.
    EXPECT_EQ(first, (PullApplied { QStringLiteral("42"), false, 6, QStringLiteral("ref-1") }));
    // The pulled customer names no store; the row must still belong to s1.
    EXPECT_EQ(
        std::get<QString>(stored(QStringLiteral("SELECT name || '/' || store_id FROM customers WHERE id = 'c9'"))),
        QStringLiteral("Pulled/s1"));
    EXPECT_EQ(count(QStringLiteral("SELECT amount_minor FROM customer_ledger_entries WHERE id = 'l1'")), 2500);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM shift_cash_counts WHERE shift_id = 'sh1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT amount_minor FROM expenses WHERE id = 'ex1'")), 9000);

    const QString once = snapshot();
    // The result is the same as before, 6 included, so records are counted even when applying them
    // changes nothing.
    EXPECT_EQ(syncStore->applyPull(page), first);
    EXPECT_EQ(snapshot(), once);
}

// Areas and tables are both queued under the one kind floorPlan, told apart only by their ids.
// After the acknowledgement the pulled reference must overwrite the local table, and applying it
// again must change nothing.
TEST_F(SyncRoundTrip, AFloorPlanEditGoesOutAndTheReferenceComesBackTwiceWithoutChange)
{
    db().transaction([&] {
        insert(db(), app().serviceAreas(),
            ServiceAreasCompanion::insert(QStringLiteral("a1"), QStringLiteral("s1"), at(1000)));
        RestaurantTablesCompanion table = RestaurantTablesCompanion::insert(
            QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("T1"), at(2000));
        table.x = int64_t(250);
        insert(db(), app().restaurantTables(), table);
        // The table is marked before its area on purpose, to show below that the area still goes
        // out first.
        outbox->markDirty(QStringLiteral("floorPlan"), QStringLiteral("t1"), at(2000));
        outbox->markDirty(QStringLiteral("floorPlan"), QStringLiteral("a1"), at(2000));
    });
    const std::optional<PushPackage> package = syncStore->nextPush(std::nullopt, 200);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->body.at("actorUserId"), "m1");
    const Json& plan = package->body.at("floorPlan");
    ASSERT_EQ(plan.size(), 2u);
    // Outgoing entries form a flat list, each with its own kind, whereas the pulled reference
    // nests the tables inside their area. The area leads because the table refers to it.
    EXPECT_EQ(std::make_pair(plan[0]["kind"], plan[1]["kind"]), std::make_pair(Json("area"), Json("table")));
    EXPECT_EQ(plan[1]["x"], 250);
    // One result list covers the whole kind, with area and table ids side by side.
    EXPECT_EQ(outbox->ack(package->batchId,
                  PushKindResult::parseAll(Json::parse(R"({"floorPlan": {"accepted": ["a1", "t1"]}})"))),
        (AckSummary { 2, 0, 0 }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);

    // Another device moved the table and added one; the server sends the whole picture back.
    const Json page = Json::parse(R"({
        "nextSince": "77", "hasMore": false, "refHash": "ref-2",
        "reference": {
            "organization": {"id": "o1", "name": "Org"},
            "store": {"id": "s1", "name": "Shop", "primaryCurrencyCode": "IQD", "logoPath": "../../x.png",
                      "updatedAt": "2024-03-01T11:00:00.000Z"},
            "currencies": [{"code": "USD", "symbol": "$", "minorUnits": 2}],
            "storeCurrencies": [{"currencyCode": "USD", "displayOrder": 2}],
            "exchangeRates": [{"id": "r1", "baseCode": "USD", "quoteCode": "IQD", "rateMicros": "1462500",
                               "effectiveFrom": "2024-03-01T00:00:00.000Z"}],
            "members": [{"userId": "m1", "name": "Owner", "roleKey": "OWNER", "pinHash": "h"}],
            "terminals": [{"id": "till-1", "name": "Till"}],
            "floorPlan": [{"id": "a1", "updatedAt": "2024-03-01T11:00:00.000Z", "tables": [
                {"id": "t1", "name": "T1", "x": 400, "updatedAt": "2024-03-01T11:00:00.000Z"},
                {"id": "t2", "name": "T2", "updatedAt": "2024-03-01T11:00:00.000Z"}]}],
            "storeDevicesNeedingUpdate": []
        },
        "changes": {
            "reservations": [{"id": "res1", "tableId": "t2", "guestName": "Hasan",
                "startsAt": "2024-03-01T19:00:00.000Z", "createdAt": "2024-03-01T10:00:00.000Z"}]
        }})");
    const PullApplied first = syncStore->applyPull(page);
    // The 1 is the reservation. What comes under "reference" is not part of the count.
    EXPECT_EQ(first, (PullApplied { QStringLiteral("77"), false, 1, QStringLiteral("ref-2") }));
    // The local 250 gives way to the server's 400. The edit had been acknowledged, so no mark for
    // t1 was left in the outbox.
    EXPECT_EQ(count(QStringLiteral("SELECT x FROM restaurant_tables WHERE id = 't1'")), 400);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM restaurant_tables WHERE deleted_at IS NULL")), 2);
    // The rate arrives as text, "1462500", and is stored as an integer.
    EXPECT_EQ(count(QStringLiteral("SELECT rate_micros FROM exchange_rates")), 1462500);
    // The page's logoPath leads out of its folder with "../", and such a path is not stored: the
    // column stays null.
    EXPECT_EQ(count(QStringLiteral("SELECT logo_path IS NULL FROM stores")), 1);
    // The reservation refers to t2, a table this device first learns of from the reference in the
    // same page.
    EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT guest_name || '@' || table_id FROM reservations"))),
        QStringLiteral("Hasan@t2"));
    EXPECT_EQ(kvValue(db(), QStringLiteral("storeId")), QStringLiteral("s1"));

    const QString once = snapshot();
    EXPECT_EQ(syncStore->applyPull(page), first);
    EXPECT_EQ(snapshot(), once);
}

// Sends a product and an order, feeds the sent records back as a pulled page and compares whole
// rows. A column that is lost or altered on the way out or back makes a comparison fail, so a
// newly synced column can be covered by setting it here.
TEST_F(SyncRoundTrip, ACatalogAndAnOrderRecordComeBackAsTheRowsTheyLeftFrom)
{
    const I18nMap names { { QStringLiteral("en"), QStringLiteral("Tea") } };
    ProductsCompanion product = ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), at(), at(1000));
    product.nameI18n = names;
    // The product row is compared whole after the pull, so the search text must already be what
    // buildProductSearch gives for these names.
    product.nameSearch = buildProductSearch(names, std::nullopt, std::nullopt);
    product.unitKey = QStringLiteral("kg");
    // A plain file name, which must survive the pull, unlike the store's logo path in the test
    // above.
    product.imagePath = std::optional<QString>(QStringLiteral("tea.png"));
    product.packQty = std::optional<int64_t>(12);
    product.packNameKey = std::optional<QString>(QStringLiteral("carton"));
    product.defaultSaleUnit = QStringLiteral("pack");
    ProductPricesCompanion price
        = ProductPricesCompanion::insert(QStringLiteral("p1"), QStringLiteral("IQD"), at(1000));
    price.sellMinor = 1500;
    price.packSellMinor = std::optional<int64_t>(17000);
    OrdersCompanion order = OrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("s1"),
        QStringLiteral("INV-000001"), QStringLiteral("m1"), QStringLiteral("IQD"), at(), at(2000));
    order.totalMinor = 3000;
    order.subtotalMinor = 3000;
    order.settledAt = std::optional<QDateTime>(at());
    // The amounts agree with each other: a quantity of 2000 thousandths at 1500 makes 3000, which
    // is also the order's total and the payment.
    OrderItemsCompanion line
        = OrderItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("o1"), 2000, 1500, 3000);
    line.productId = std::optional<QString>(QStringLiteral("p1"));
    line.productNameI18n = names;
    OrderPaymentsCompanion paid = OrderPaymentsCompanion::insert(
        QStringLiteral("pay1"), QStringLiteral("o1"), QStringLiteral("cash"), QStringLiteral("IQD"), 3000);
    db().transaction([&] {
        insert(db(), app().products(), product);
        insert(db(), app().productPrices(), price);
        // Only the product and the order are marked. The price has to travel inside the product's
        // record, and the line and the payment inside the order's.
        outbox->markDirty(QStringLiteral("products"), QStringLiteral("p1"), at(1000));
        insert(db(), app().orders(), order);
        insert(db(), app().orderItems(), line);
        insert(db(), app().orderPayments(), paid);
        outbox->markDirty(QStringLiteral("orders"), QStringLiteral("o1"), at(2000));
    });
    // Read back from the tables and not taken from the companions, so that columns filled in by
    // the database are compared as well.
    const std::tuple<ProductRow, ProductPriceRow, OrderRow, OrderItemRow, OrderPaymentRow> before {
        selectRows(db(), app().products()).at(0), selectRows(db(), app().productPrices()).at(0),
        selectRows(db(), app().orders()).at(0), selectRows(db(), app().orderItems()).at(0),
        selectRows(db(), app().orderPayments()).at(0)
    };

    const std::optional<PushPackage> package = syncStore->nextPush(std::nullopt, 200);
    ASSERT_TRUE(package);
    std::vector<std::string> kinds;
    for (auto it = package->body.begin(); it != package->body.end(); ++it)
        kinds.push_back(it.key());
    // No kind of their own for prices, lines or payments.
    EXPECT_EQ(kinds, (std::vector<std::string> { "batchId", "actorUserId", "products", "orders" }));
    const Json answer = Json::parse(R"({"products": {"accepted": ["p1"]}, "orders": {"accepted": ["o1"]}})");
    EXPECT_EQ(outbox->ack(package->batchId, PushKindResult::parseAll(answer)).accepted, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);

    // What went out comes back from the server as it was, with its sequence numbers.
    Json pulledProduct = package->body["products"].at(0);
    pulledProduct["syncSeq"] = 51;
    Json pulledOrder = package->body["orders"].at(0);
    pulledOrder["syncSeq"] = 52;
    // hasMore and refHash are left out, and the page must be applied without them. Json::array is
    // spelled out so that a list with one record stays an array.
    const Json page = { { "nextSince", "52" },
        { "changes", { { "products", Json::array({ pulledProduct }) }, { "orders", Json::array({ pulledOrder }) } } } };
    // One product and one order; the rows nested in them are not counted.
    EXPECT_EQ(syncStore->applyPull(page).applied, 2);

    // Copies the saved rows, then sets the sequence numbers the server added. These are the only
    // two differences allowed; the price, line and payment rows must come back exactly as they
    // were.
    auto [product0, price0, order0, line0, paid0] = before;
    product0.syncSeq = 51;
    order0.syncSeq = 52;
    EXPECT_EQ(selectRows(db(), app().products()).at(0), product0);
    EXPECT_EQ(selectRows(db(), app().productPrices()).at(0), price0);
    EXPECT_EQ(selectRows(db(), app().orders()).at(0), order0);
    EXPECT_EQ(selectRows(db(), app().orderItems()).at(0), line0);
    EXPECT_EQ(selectRows(db(), app().orderPayments()).at(0), paid0);

    // product_barcodes and table_rounds are included although this test writes nothing to them, so
    // a second pull that added rows there would be noticed.
    const QString once = snapshot({ "products", "product_prices", "product_barcodes", "orders", "order_items",
        "order_payments", "table_rounds", "outbox", "kv" });
    syncStore->applyPull(page);
    EXPECT_EQ(snapshot({ "products", "product_prices", "product_barcodes", "orders", "order_items", "order_payments",
                  "table_rounds", "outbox", "kv" }),
        once);
}

} // namespace

} // namespace sync_round_trip_test
