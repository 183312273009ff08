/*
 * Follows table bills from the first round through reductions, pushes and pulls, and checks the
 * orders, lines, stock movements and outbox rows left by each step. The first round of a table
 * opens the order and draws its invoice number; later rounds and line changes build on that order.
 * Reductions depend on whether the round may already have reached the server: before that the
 * waiting round covers them, afterwards each travels as a line change of its own. OutboxDao and
 * SyncStore run the device's side of the exchange, while the server's answers are written by hand.
 */
#include "table_bill_fixture.h"

#include "data/repositories/order_repository.h"
#include "data/sync/kv_keys.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/push_results.h"
#include "data/sync/sync_store.h"
#include "support/event_loop.h"

namespace table_bill_repository_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

class TableBills : public TableBillTest { };

TEST_F(TableBills, NoOpenOrderOfATableMeansNoBill)
{
    EXPECT_TRUE(repo->openTables().empty());
    EXPECT_FALSE(repo->bill(QStringLiteral("t1")));
    openOrder("walk-in", nullptr, "IQD", 0); // open, but at no table
    orderLine("l1", "walk-in", 1000);
    EXPECT_TRUE(repo->openTables().empty());
}

TEST_F(TableBills, TheFirstRoundOpensAnOrderAndTheNextOneJoinsIt)
{
    // The round comes to 2 x 1000 + 2 x 500 + 1 x 300 + 0 = 3300, and the next one adds 1000 to
    // reach the 4300 checked below. The pack of six changes the stock taken, not the price.
    repo->addRound(round("r1",
        { line("l1", QStringLiteral("p1"), 2000), line("l2", QStringLiteral("p2"), 2000, 500, 6),
            line("l3", std::nullopt, 1000, 300), line("l4", QStringLiteral("p1"), 0) }));
    // One minute later, so that r2 sorts after r1 and the order's updated_at can be told apart
    // from its opening time.
    wall.advance(std::chrono::milliseconds(60'000));
    signIn(QStringLiteral("c1")); // the member signed in books the round and is recorded
    repo->addRound(round("r2", { line("l5", QStringLiteral("p2"), 1000) }, "t1", "c1"));
    signIn(QStringLiteral("m1"));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 1);
    const QString orderId = theOrderId();
    // The order keeps m1, who opened it, as its cashier although c1 booked the second round.
    EXPECT_EQ(column(QStringLiteral("SELECT invoice_number || ' ' || payment_status_key || ' ' || table_id || ' ' || "
                                    "cashier_id || ' ' || currency_code || ' ' || terminal_id || ' ' || total_minor "
                                    "FROM orders")),
        QStringLiteral("INV-B2-000001 open t1 m1 IQD term1 4300"));
    // Sort numbers run on across rounds, so l5 gets 4 instead of starting again at 0. The pack
    // name survives only on l2, the one line whose pack holds more than one.
    EXPECT_EQ(column(QStringLiteral("SELECT id || ':' || sort_order || ':' || round_id || ':' || "
                                    "IFNULL(pack_name_key, '-') FROM order_items ORDER BY sort_order")),
        QStringLiteral("l1:0:r1:-,l2:1:r1:box,l3:2:r1:-,l4:3:r1:-,l5:4:r2:-"));
    // A pack of six taken twice leaves twelve units; no movement for a line without
    // product or without quantity.
    EXPECT_EQ(column(QStringLiteral("SELECT product_id || ':' || type_key || ':' || qty_delta_milli || ':' || ref_type "
                                    "|| ':' || ref_id FROM stock_movements ORDER BY created_at, qty_delta_milli")),
        QStringLiteral("p2:SALE:-12000:tableRound:r1,p1:SALE:-2000:tableRound:r1,p2:SALE:-1000:tableRound:r2"));
    EXPECT_EQ(outboxOf("tableRounds"), QStringLiteral("r1,r2"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind = 'stockMovements'")), 3);
    EXPECT_EQ(outboxOf("orders"), QString()); // the rounds carry the bill
    EXPECT_EQ(column(QStringLiteral("SELECT created_by_user_id || ':' || IFNULL(printed_at, '-') FROM table_rounds "
                                    "ORDER BY created_at")),
        QStringLiteral("m1:-,c1:-"));
    EXPECT_EQ(column(QStringLiteral("SELECT updated_at FROM orders")), QString::number(at(60'000).toMSecsSinceEpoch()));
    EXPECT_FALSE(orderId.isEmpty());
}

// Sales and table rounds draw from one counter through one rule: a device code stored with
// blanks around it gives the same number form both ways.
TEST_F(TableBills, ASaleAndATableRoundDrawTheSameInvoiceNumbers)
{
    setKv(QStringLiteral("deviceCode"), QStringLiteral("  B2 "));
    insert(db(), app().currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 1000) }));
    EXPECT_EQ(column(QStringLiteral("SELECT invoice_number FROM orders")), QStringLiteral("INV-B2-000001"));

    SaleDraft sale;
    sale.id = QStringLiteral("o-sale");
    sale.cashierId = QStringLiteral("m1");
    sale.currencyCode = QStringLiteral("IQD");
    sale.lines = { line("l9", QStringLiteral("p2"), 1000) };
    sale.subtotalMinor = 1000;
    sale.totalMinor = 1000;
    sale.paymentStatusKey = QStringLiteral("paid");
    sale.channelKey = QStringLiteral("pos-desktop");
    sale.payments = { SalePaymentDraft { .methodKey = QStringLiteral("cash"),
        .currencyCode = QStringLiteral("IQD"),
        .amountMinor = 1000,
        .tenderedMinor = 1000,
        .changeMinor = 0,
        .changeCurrencyCode = std::nullopt,
        .rateMicros = std::nullopt } };
    OrderRepository orders(app(), &clock, &session);
    EXPECT_EQ(orders.createSale(sale).invoiceNumber, QStringLiteral("INV-B2-000002"));
}

TEST_F(TableBills, AResentRoundIsStoredOnce)
{
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 1000) }));
    const int64_t outboxRows = count(QStringLiteral("SELECT COUNT(*) FROM outbox"));
    // Same round id, different line id: the repeat has to be recognised by the round. Matching by
    // line would book the dish and its stock twice.
    repo->addRound(round("r1", { line("l1-again", QStringLiteral("p1"), 1000) }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_items")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), outboxRows);
    // The repeat draws no invoice number either, so the counter stays at 1.
    EXPECT_EQ(kvValue(db(), QStringLiteral("invoiceSeq")), QStringLiteral("1"));
}

TEST_F(TableBills, ARefusedRoundLeavesNothingBehind)
{
    // This product exists, but in store s2. For a round in s1 it has to be reported just like one
    // that does not exist at all.
    addProduct(QStringLiteral("elsewhere"), QStringLiteral("s2"));
    try {
        repo->addRound(round("r1", {}));
        ADD_FAILURE() << "a round without lines was booked";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Runde ohne Positionen"));
    }
    try {
        repo->addRound(round("r1",
            { line("l1", QStringLiteral("p1"), 1000), line("l2", QStringLiteral("zz"), 1000),
                line("l3", QStringLiteral("elsewhere"), 1000) }));
        ADD_FAILURE() << "a round of unknown products was booked";
    } catch (const UnknownProductsException& e) {
        // The ids come back sorted, not in the order of the lines, where zz stands before
        // elsewhere. The valid p1 is not among them.
        EXPECT_EQ(e.productIds(), (std::vector<QString> { QStringLiteral("elsewhere"), QStringLiteral("zz") }));
    }
    for (const char* table : { "orders", "order_items", "table_rounds", "stock_movements", "outbox" })
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
    // A refused round must not use up an invoice number, or the sequence would get a gap. The
    // counter has not even been created.
    EXPECT_EQ(kvValue(db(), QStringLiteral("invoiceSeq")), QStringLiteral("<absent>"));
}

TEST_F(TableBills, TheBillGroupsItsLinesByRound)
{
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 1000) }));
    // The pauses give each round a creation time of its own, which settles their order on the
    // bill.
    wall.advance(std::chrono::milliseconds(1000));
    signIn(QStringLiteral("c1")); // the member signed in books the round and is recorded
    repo->addRound(round("r2", { line("l2", QStringLiteral("p2"), 2000) }, "t1", "c1"));
    signIn(QStringLiteral("m1"));
    wall.advance(std::chrono::milliseconds(1000));
    repo->addRound(round("r3", { line("l3", QStringLiteral("p1"), 1000) }));

    std::optional<TableBill> bill = repo->bill(QStringLiteral("t1"));
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->summary.invoiceNumber, QStringLiteral("INV-B2-000001"));
    EXPECT_EQ(bill->summary.cashierName, std::optional<QString>(QStringLiteral("Ali")));
    // Counts lines, not units: the three lines hold four units, which make up the total of 4000.
    EXPECT_EQ(bill->summary.itemCount, 3);
    EXPECT_EQ(bill->summary.totalMinor, 4000);
    ASSERT_EQ(bill->rounds.size(), 3u);
    EXPECT_EQ(bill->rounds[0].number, 1);
    EXPECT_EQ(bill->rounds[0].createdByName, std::optional<QString>(QStringLiteral("Ali")));
    EXPECT_EQ(bill->rounds[1].number, 2);
    EXPECT_EQ(bill->rounds[1].createdByName, std::nullopt); // a blank name reads as unknown
    // The bill opened with its first round; the two later rounds, one and two seconds on, do not
    // move this time.
    EXPECT_EQ(bill->summary.toDomain().openedAt, QStringLiteral("2024-03-01T09:30:00.000Z"));

    // A line of no known round leads without a number; a round left without lines keeps
    // its id in the list but takes no number.
    orderLine("loose", theOrderId().toLatin1().constData(), 1000, QStringLiteral("gone"), 9);
    // Deleting the line directly leaves the row of r2 in table_rounds, which makes it a round
    // without lines.
    db().execute(QStringLiteral("DELETE FROM order_items WHERE round_id = 'r2'"));
    bill = repo->bill(QStringLiteral("t1"));
    ASSERT_TRUE(bill);
    std::vector<std::pair<std::optional<QString>, int64_t>> groups;
    for (const BillRound& r : bill->rounds)
        groups.emplace_back(r.id, r.number);
    // The number is the place in the list. The group without a round takes the first place but
    // shows 0, so r1 becomes 2 and r3 becomes 3, while r2 takes no place.
    EXPECT_EQ(groups,
        (std::vector<std::pair<std::optional<QString>, int64_t>> {
            { std::nullopt, 0 }, { QStringLiteral("r1"), 2 }, { QStringLiteral("r3"), 3 } }));
    EXPECT_EQ(bill->rounds[0].items.at(0).id, QStringLiteral("loose"));
    EXPECT_EQ(bill->emptyRoundIds, std::vector<QString> { QStringLiteral("r2") });
    // Rounds with lines come first and the empty ones after them, so r2 stands last although it
    // was booked before r3. The group without a round has no id to list.
    EXPECT_EQ(
        bill->roundIds(), (std::vector<QString> { QStringLiteral("r1"), QStringLiteral("r3"), QStringLiteral("r2") }));
}

TEST_F(TableBills, ATableWithOrdersInTwoCurrenciesTotalsTheFirstCurrencyOnly)
{
    // The same opening time: the smaller id is the first order.
    openOrder("ob", "t1", "IQD", 0);
    openOrder("oa", "t1", "USD", 0);
    openOrder("oc", "t1", "USD", 5000);
    orderLine("b1", "ob", 4000);
    orderLine("a1", "oa", 1000);
    orderLine("c1", "oc", 2000);
    openOrder("other", "t2", "IQD", -1000);
    orderLine("x1", "other", 1000);

    const OpenTables open = repo->openTables();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].first, QStringLiteral("t2")); // its first order is the earliest
    const OpenTableBill* t1 = findOpenTable(open, QStringLiteral("t1"));
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->orderId, QStringLiteral("oa"));
    EXPECT_EQ(
        t1->orderIds, (std::vector<QString> { QStringLiteral("oa"), QStringLiteral("ob"), QStringLiteral("oc") }));
    EXPECT_EQ(t1->currencyCode, QStringLiteral("USD"));
    // oa and oc add up to 1000 + 2000 in USD. The 4000 of ob are in IQD and stay out of the total,
    // yet ob is still listed among the order ids and its line is in the item count.
    EXPECT_EQ(t1->totalMinor, 3000);
    EXPECT_EQ(t1->itemCount, 3);
}

TEST_F(TableBills, ForeignPricedProductsHaveAPositivePriceInAnotherCurrency)
{
    auto price = [&](const char* product, const char* currency, int64_t sell) {
        ProductPricesCompanion p
            = ProductPricesCompanion::insert(QString::fromLatin1(product), QString::fromLatin1(currency), at());
        p.sellMinor = sell;
        insert(db(), app().productPrices(), p);
    };
    // A price of 0 does not count as a price, and p1's other price is in IQD, the bill's own
    // currency. That leaves p2, with 5 in USD, as the only match.
    price("p1", "USD", 0);
    price("p1", "IQD", 1000);
    price("p2", "USD", 5);
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 1000), line("l2", QStringLiteral("p2"), 1000) }));
    EXPECT_EQ(repo->bill(QStringLiteral("t1"))->foreignPricedProductIds, std::set<QString> { QStringLiteral("p2") });
}

TEST_F(TableBills, TheWatchedBillsFollowTheRounds)
{
    std::vector<OpenTables> seen;
    std::vector<std::optional<TableBill>> bills;
    auto openWatch = repo->watchOpenTables([&](const OpenTables& t) { seen.push_back(t); });
    auto billWatch
        = repo->watchBill(QStringLiteral("t1"), [&](const std::optional<TableBill>& b) { bills.push_back(b); });
    // A watch reports the current state once as soon as it starts, before any event has run, so
    // the exact count is known here.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.back().empty());
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 1000) }));
    // Later reports come through the event loop; checking before the pending events have run could
    // miss them.
    tarlex::test::drainEvents();
    // How many reports one round causes is left open. There has to be at least one more, and the
    // latest has to show the round.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back().size(), 1u);
    ASSERT_TRUE(bills.back());
    EXPECT_EQ(bills.back()->roundIds(), std::vector<QString> { QStringLiteral("r1") });
}

TEST_F(TableBills, ReducingTheOnlyLineOfAnUnsentRoundTakesTheRoundBack)
{
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 3000, 1000, 2) }));
    // The quantity passed is what remains on the line, not what is taken off, so 0 removes it
    // entirely.
    const std::optional<LineChangeResult> result
        = repo->changeLine(QStringLiteral("lc1"), QStringLiteral("l1"), 0, QStringLiteral("t1"), QStringLiteral("m1"));
    ASSERT_TRUE(result);
    // The removed amount is in the line's own quantity, three packs here, and the pack size is
    // returned beside it. The stock movement below counts units instead.
    EXPECT_EQ(result->removedMilli, 3000);
    EXPECT_TRUE(result->orderVoided);
    EXPECT_EQ(result->packQty, 2);
    EXPECT_EQ(result->packNameKey, std::optional<QString>(QStringLiteral("box")));
    // The round never left the device, so there is nothing to correct on the server: the round and
    // its outbox entry disappear and no line change is queued.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM table_rounds")), 0);
    EXPECT_EQ(outboxOf("tableRounds"), QString());
    EXPECT_EQ(outboxOf("tableLineChanges"), QString());
    // The order row is not deleted. It stays as void with a total of 0 and keeps its invoice
    // number.
    EXPECT_EQ(
        column(QStringLiteral("SELECT payment_status_key || ':' || void_reason || ':' || total_minor FROM orders")),
        QStringLiteral("void:merged:0"));
    // The return belongs to the round, and both movements are pushed as stock.
    const QString back = column(QStringLiteral("SELECT id FROM stock_movements WHERE type_key = 'RETURN'"));
    // Three packs of two come back as 6000 and cancel the sale of -6000, which is why the sum
    // below is 0.
    EXPECT_EQ(column(QStringLiteral("SELECT qty_delta_milli || ':' || ref_type || ':' || ref_id FROM stock_movements "
                                    "WHERE type_key = 'RETURN'")),
        QStringLiteral("6000:tableRound:r1"));
    EXPECT_TRUE(outboxOf("stockMovements").contains(back));
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(qty_delta_milli) FROM stock_movements")), 0);
    EXPECT_FALSE(repo->bill(QStringLiteral("t1")));
}

TEST_F(TableBills, AReductionInAnUnsentRoundKeepsTheRoundWhileItHasLines)
{
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 3000), line("l2", QStringLiteral("p2"), 1000) }));
    const std::optional<LineChangeResult> result = repo->changeLine(
        QStringLiteral("lc1"), QStringLiteral("l1"), 1000, QStringLiteral("t1"), QStringLiteral("m1"));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->orderVoided);
    EXPECT_EQ(result->removedMilli, 2000);
    // The round is still waiting and covers the reduction, so no line change is queued beside it.
    EXPECT_EQ(outboxOf("tableRounds"), QStringLiteral("r1"));
    EXPECT_EQ(outboxOf("tableLineChanges"), QString());
    EXPECT_EQ(column(QStringLiteral("SELECT quantity_milli FROM order_items WHERE id = 'l1'")), QStringLiteral("1000"));
    // One p1 and one p2 remain, 1000 each.
    EXPECT_EQ(column(QStringLiteral("SELECT total_minor FROM orders")), QStringLiteral("2000"));
    // The change is recorded on the device even when it is not pushed, with the quantities before
    // and after and a snapshot that still names the line's round.
    EXPECT_EQ(column(QStringLiteral("SELECT quantity_before_milli || '>' || quantity_milli || ':' || "
                                    "json_extract(item_snapshot, '$.roundId') FROM table_line_changes")),
        QStringLiteral("3000>1000:r1"));
}

TEST_F(TableBills, AReductionOfASentRoundTravelsAsALineChange)
{
    struct Case {
        const char* name;
        std::function<void(OutboxDao&)> send;
    };
    // Each of the three states means that the server may already know the round. In the second the
    // outbox entry is still there, and only the stored round body tells that an earlier push may
    // have carried it.
    const Case cases[] = {
        { "taken by a push in flight", [](OutboxDao& outbox) { ASSERT_TRUE(outbox.pendingForBatch(100)); } },
        { "waiting again after a push that may have booked it",
            [this](OutboxDao&) { setKv(KvKeys::tableRoundBody(QStringLiteral("r1")), QStringLiteral("{}")); } },
        { "acknowledged and gone from the queue",
            [this](OutboxDao&) { db().execute(QStringLiteral("DELETE FROM outbox")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the ids r1, l1 and lc1, so rows left by the previous case would make the
        // new round look like a repeat. A round body left in kv would also make the next r1 count
        // as sent from the start.
        for (const char* table :
            { "orders", "order_items", "table_rounds", "table_line_changes", "stock_movements", "outbox", "kv" })
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 3000) }));
        OutboxDao outbox(app(), session, clock);
        // A failed ASSERT inside a send step leaves only that lambda; the case itself goes on.
        c.send(outbox);
        ASSERT_TRUE(repo->changeLine(
            QStringLiteral("lc1"), QStringLiteral("l1"), 0, QStringLiteral("t1"), QStringLiteral("m1")));
        EXPECT_EQ(outboxOf("tableLineChanges"), QStringLiteral("lc1"));
        // The only line went down to 0, yet the round stays, unlike a round that was never sent.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM table_rounds")), 1);
        const QString back = column(QStringLiteral("SELECT id FROM stock_movements WHERE type_key = 'RETURN'"));
        EXPECT_EQ(
            column(QStringLiteral("SELECT ref_type || ':' || ref_id FROM stock_movements WHERE id = ?"), { back }),
            QStringLiteral("tableLineChange:lc1"));
        // Pushed as a stock movement as well, the return would be booked twice on the server.
        EXPECT_FALSE(outboxOf("stockMovements").contains(back));
    }
}

// The server books a sent round's return when it applies the line change; the device must
// then neither lose the reduction to a pull of the bill nor count the return again once the
// server's stock comes back.
TEST_F(TableBills, ASentRoundsReturnIsCountedOnceThroughPushAndPull)
{
    db().execute(QStringLiteral("UPDATE products SET stock_qty_milli = 10000 WHERE id = 'p1'"));
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 3000) }));
    const QString orderId = theOrderId();
    // Read while the sale is the only movement; after the reduction this query would return two
    // ids.
    const QString sale = column(QStringLiteral("SELECT id FROM stock_movements"));
    OutboxDao outbox(app(), session, clock);
    SyncStore sync(app(), outbox, clock);
    // Stock on hand is the product's stored quantity plus the movements still kept on the device,
    // here 10000 - 3000 = 7000 after the round. IFNULL is needed because SUM over no rows is NULL
    // and would make the whole result NULL.
    auto stock = [&] {
        return count(QStringLiteral("SELECT stock_qty_milli + IFNULL((SELECT SUM(qty_delta_milli) FROM "
                                    "stock_movements WHERE product_id = 'p1'), 0) FROM products WHERE id = 'p1'"));
    };
    // Takes the next batch and acknowledges it with the given results. The calls therefore have to
    // follow the order in which the batches leave: the round, its stock, then the line change.
    auto accept = [&](const Json& results) {
        const std::optional<OutboxBatch> batch = outbox.pendingForBatch(100);
        ASSERT_TRUE(batch);
        outbox.ack(batch->batchId, PushKindResult::parseAll(results));
    };
    // The order as the server knows it before the change, still with a quantity of "3". Its
    // quantities are text in whole units, against thousandths on the device.
    const Json order = { { "id", orderId.toStdString() }, { "invoiceNumber", "INV-B2-000001" }, { "cashierId", "m1" },
        { "currencyCode", "IQD" }, { "tableId", "t1" }, { "paymentStatusKey", "open" }, { "syncSeq", 5 },
        { "createdAt", "2024-03-01T09:30:00.000Z" },
        { "items",
            Json::array({ { { "id", "l1" }, { "productId", "p1" }, { "quantity", "3" }, { "unitPriceMinor", 1000 },
                { "subtotalMinor", 3000 }, { "roundId", "r1" } } }) } };
    // Runs a complete pull of a single page; applyPull stands between beginPull and endPull.
    auto pullPage = [&](Json changes) {
        sync.beginPull();
        sync.applyPull(Json { { "changes", std::move(changes) }, { "nextSince", "1" } });
        sync.endPull();
    };

    // The round's stock leaves in the package after the round's.
    accept({ { "tableRounds", { { "accepted", { "r1" } } } } });
    accept({ { "stockMovements", { { "accepted", { sale.toStdString() } } } } });
    // The round has been acknowledged by now, so the reduction is queued as line change lc1 and
    // its return is not pushed as stock.
    ASSERT_TRUE(repo->changeLine(
        QStringLiteral("lc1"), QStringLiteral("l1"), 1000, QStringLiteral("t1"), QStringLiteral("m1")));
    // 10000 - 3000 for the sale + 2000 for the return.
    EXPECT_EQ(stock(), 9000);

    // The server has the round but not yet the change: the bill it sends back keeps the
    // line reduced here.
    pullPage({ { "orders", Json::array({ order }) } });
    EXPECT_EQ(column(QStringLiteral("SELECT quantity_milli FROM order_items WHERE id = 'l1'")), QStringLiteral("1000"));
    // The pulled order brings no stock figure, so both local movements still have to count.
    EXPECT_EQ(stock(), 9000);

    // The change is accepted; the server's stock now holds the sale and the return, and the
    // pulled product replaces both local movements instead of adding the return again.
    accept({ { "tableLineChanges", { { "accepted", { "lc1" } } } } });
    pullPage({ { "products",
        Json::array(
            { { { "id", "p1" }, { "nameI18n", { { "en", "Tea" } } }, { "unitKey", "piece" }, { "stockQuantity", "9" },
                { "createdAt", "2024-03-01T09:30:00.000Z" }, { "updatedAt", "2024-03-01T11:00:00.000Z" } } }) } });
    // With both movements gone, the 9000 comes from the pulled product alone. A return left behind
    // would raise it to 11000.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 0);
    EXPECT_EQ(stock(), 9000);
}

TEST_F(TableBills, ALineChangeRefusesClosedBillsAndQuantitiesNotBelowTheLine)
{
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 2000) }));
    auto change = [&](const char* id, const char* lineId, int64_t quantity, const char* table) {
        return repo->changeLine(QString::fromLatin1(id), QString::fromLatin1(lineId), quantity,
            QString::fromLatin1(table), QStringLiteral("m1"));
    };
    EXPECT_THROW(change("a", "missing", 0, "t1"), TableBillClosedException);
    // The line exists, but on the bill of t1. Naming another table is refused in the same way as a
    // closed bill.
    EXPECT_THROW(change("a", "l1", 0, "t2"), TableBillClosedException);
    // A new quantity has to be at least 0 and below the current 2000; keeping the same quantity is
    // refused as well.
    for (const int64_t quantity : { int64_t(2000), int64_t(2500), int64_t(-1) }) {
        SCOPED_TRACE(quantity);
        try {
            change("a", "l1", quantity, "t1");
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.name(), QStringLiteral("quantityMilli"));
            EXPECT_EQ(e.value(), QString::number(quantity));
        }
    }
    // The id "a" was refused several times above and is accepted now, so a refused change does not
    // use up its id.
    ASSERT_TRUE(change("a", "l1", 1000, "t1"));
    EXPECT_FALSE(change("a", "l1", 0, "t1")); // resent: nothing more
    EXPECT_EQ(column(QStringLiteral("SELECT quantity_milli FROM order_items")), QStringLiteral("1000"));
    db().execute(QStringLiteral("UPDATE orders SET payment_status_key = 'paid'"));
    EXPECT_THROW(change("b", "l1", 0, "t1"), TableBillClosedException);
    // Only the accepted change left a row; neither the repeat nor the refusals did.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM table_line_changes")), 1);
}

TEST_F(TableBills, TheKitchenMarksARoundOnce)
{
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 1000) }));
    repo->addRound(round("r9", { line("l9", QStringLiteral("p1"), 1000) }, "t2"));
    EXPECT_EQ(repo->markKitchenDone(QStringLiteral("t1"), QStringLiteral("r9")), 0); // another table's round
    EXPECT_EQ(repo->markKitchenDone(QStringLiteral("t3"), QStringLiteral("r1")), 0); // no open order
    EXPECT_EQ(repo->markKitchenDone(QStringLiteral("t1"), QStringLiteral("r1")), 1);
    // The result is the number of rounds newly marked. The second call finds the round done,
    // returns 0 and adds no second outbox entry.
    EXPECT_EQ(repo->markKitchenDone(QStringLiteral("t1"), QStringLiteral("r1")), 0);
    EXPECT_EQ(outboxOf("kitchenDone"), QStringLiteral("r1"));
    EXPECT_EQ(column(QStringLiteral("SELECT printed_at FROM table_rounds WHERE id = 'r1'")),
        QString::number(at().toMSecsSinceEpoch()));
}

TEST_F(TableBills, WritesNeedAnActiveMemberWhoMayTakeOrders)
{
    addMember(QStringLiteral("gone"), QStringLiteral("CASHIER"), false);
    addMember(QStringLiteral("odd"), QStringLiteral("GUEST"));
    // Booked while m1 is still signed in, so the line and round named in the cases below exist and
    // the acting member is the only thing that varies.
    repo->addRound(round("r1", { line("l1", QStringLiteral("p1"), 2000) }));
    struct Case {
        const char* name;
        std::optional<QString> actor;
    };
    const Case cases[] = {
        { "nobody signed in", std::nullopt },
        { "a member without a row", QStringLiteral("stranger") },
        { "a deactivated member", QStringLiteral("gone") },
        { "a role without the right", QStringLiteral("odd") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.actor)
            session.set(*c.actor);
        else
            session.clear();
        // Only the code "forbidden" counts as refused. A write that goes through or fails with
        // another code gives false, and other types of exception escape and fail the test.
        auto refused = [](const std::function<void()>& write) {
            try {
                write();
                return false;
            } catch (const TableBillException& e) {
                return e.code() == QStringLiteral("forbidden");
            }
        };
        EXPECT_TRUE(refused([&] { repo->addRound(round("r2", { line("l2", QStringLiteral("p1"), 1000) })); }));
        EXPECT_TRUE(refused([&] {
            repo->changeLine(QStringLiteral("lc"), QStringLiteral("l1"), 0, QStringLiteral("t1"), QStringLiteral("m1"));
        }));
        EXPECT_TRUE(refused([&] { repo->markKitchenDone(QStringLiteral("t1"), QStringLiteral("r1")); }));
        TableSettlementDraft draft;
        draft.settlementId = QStringLiteral("st");
        draft.tableId = QStringLiteral("t1");
        draft.roundIds = { QStringLiteral("r1") };
        draft.paymentStatusKey = QStringLiteral("paid");
        EXPECT_TRUE(refused([&] { repo->settle(draft); }));
    }
    // Four attempts to add r2 have left no line; the one counted is l1.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_items")), 1);
    // The cashier may take orders, and r2 is still free after the refusals, so the same draft now
    // goes through.
    signIn(QStringLiteral("c1"));
    EXPECT_NO_THROW(repo->addRound(round("r2", { line("l2", QStringLiteral("p1"), 1000) }, "t1", "c1")));
}

} // namespace

} // namespace table_bill_repository_test
