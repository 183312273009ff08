/*
 * Feeds pages of pulled orders through PullApplier into a test database and checks which local
 * rows survive, which are replaced and where the invoice counter ends up. A test first writes the
 * local state, marks in the outbox what is still unsent, then pulls JSON built by record and item,
 * and reads the outcome back with text or kvValue. The local rows and their outbox marks have to
 * exist before the pull, because the merge depends on both. Local and pulled bills differ in their
 * cashier, m1 against m2, so a result can show which side it came from.
 */
#include "../db_fixtures.h"
#include "../table_fixture.h"
#include "data/sync/kv_keys.h"
#include "data/sync/order_pull.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/pull_applier.h"
#include "support/fake_clock.h"

namespace order_pull_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

class OrderPull : public TableTest {
protected:
    // The base SetUp has to run first, since app() and db() are used right after it. The store row
    // matters to the invoice counter test, whose UPDATE of invoice_prefix would otherwise hit no
    // row.
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        actor.set(QStringLiteral("m1"));
        insert(db(), app().stores(),
            StoresCompanion::insert(
                QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), at()));
    }
    // Builds a pulled bill with the same id and invoice number as localOrder, but with sync number
    // 30 against 20 there.
    static Json record(const char* status, Json extra = Json::object())
    {
        Json r = { { "id", "o1" }, { "invoiceNumber", "INV-B2-000001" }, { "cashierId", "m2" },
            { "currencyCode", "IQD" }, { "tableId", "t1" }, { "paymentStatusKey", status }, { "totalMinor", 3000 },
            { "syncSeq", 30 }, { "createdAt", "2024-03-01T09:30:00.000Z" } };
        // Assigning by key replaces a default instead of adding a second entry, so an extra of id
        // "o2" turns the record into another bill.
        for (const auto& [k, v] : extra.items())
            r[k] = v;
        return r;
    }
    // The quantity is decimal text, which the pull stores in thousandths: "3" becomes 3000. Price
    // and subtotal stay at 1000 whatever the quantity is, so a test that counts on the subtotal
    // has to use "1".
    static Json item(const char* id, const char* quantity, const char* roundId = nullptr)
    {
        Json i = { { "id", id }, { "quantity", quantity }, { "unitPriceMinor", 1000 }, { "subtotalMinor", 1000 } };
        // Without a round the key is left out altogether, not sent as null.
        if (roundId)
            i["roundId"] = roundId;
        return i;
    }
    // Each call uses a fresh applier and announces 9 as the next position. A failing record throws
    // through this helper to the test.
    PullApplied pull(const std::vector<Json>& orders)
    {
        return PullApplier(app(), clock).apply(Json { { "changes", { { "orders", orders } } }, { "nextSince", "9" } });
    }
    void localOrder(const char* status, int64_t total = 3000)
    {
        OrdersCompanion c = OrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("s1"),
            QStringLiteral("INV-B2-000001"), QStringLiteral("m1"), QStringLiteral("IQD"), at(), at());
        c.paymentStatusKey = QString::fromLatin1(status);
        c.totalMinor = total;
        c.syncSeq = 20;
        insert(db(), app().orders(), c);
    }
    // The subtotal equals the quantity in thousandths because the unit price is 1000: 2000
    // thousandths are 2 units, which cost 2000.
    void localItem(const char* id, int64_t quantityMilli, std::optional<QString> roundId = std::nullopt)
    {
        OrderItemsCompanion c = OrderItemsCompanion::insert(
            QString::fromLatin1(id), QStringLiteral("o1"), quantityMilli, 1000, quantityMilli);
        c.roundId = roundId;
        insert(db(), app().orderItems(), c);
    }
    // The UPDATE has no WHERE and so voids every order in the table; call it while the bill under
    // test is the only one. It leaves the payment status alone, which the caller sets to "void"
    // through localOrder.
    void localVoid(const char* reason)
    {
        db().execute(QStringLiteral("UPDATE orders SET voided_at = ?, voided_by_user_id = 'm1', void_reason = ?, "
                                    "step_up_by_user_id = 'boss'"),
            { at(5000).toMSecsSinceEpoch(), QString::fromLatin1(reason) });
    }
    // Writes the change and its outbox mark together, since the mark is what makes the change
    // count as pending. Both quantities are in thousandths.
    void lineChange(const char* id, const char* itemId, int64_t before, int64_t after)
    {
        insert(db(), app().tableLineChanges(),
            TableLineChangesCompanion::insert(QString::fromLatin1(id), QStringLiteral("t1"), QStringLiteral("o1"),
                QString::fromLatin1(itemId), before, after, QStringLiteral("m1"), at()));
        outbox->markDirty(QStringLiteral("tableLineChanges"), QString::fromLatin1(id));
    }
    void setKv(const QString& key, const QString& value)
    {
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrUpdate);
    }
    // Flattens the first column of a result into one string, for example "pay-2,pay-1". Values
    // that are neither text nor integer read "null", and no rows give an empty string. A query
    // that can return several rows needs an ORDER BY to compare reliably.
    QString text(const QString& sql)
    {
        QStringList list;
        for (const ResultRow& row : db().select(sql)) {
            const SqlValue& v = row.values().at(0);
            list << (std::holds_alternative<QString>(v)  ? std::get<QString>(v)
                    : std::holds_alternative<int64_t>(v) ? QString::number(std::get<int64_t>(v))
                                                         : QStringLiteral("null"));
        }
        return list.join(QLatin1Char(','));
    }

    SessionActor actor;
    // One hour after at(), so a time wrongly taken from the clock can't pass for one taken from
    // the record.
    FakeClock clock { at(3'600'000) };
    std::unique_ptr<OutboxDao> outbox;
};

// The outbox row names just the settlement; the bill it concerns is found through the orderId in
// the settlement's kv entry. While that is pending, the pulled open bill of 3000 must not replace
// the local paid one of 9000. The stale marker of o1 goes all the same, whereas o2, which the page
// doesn't mention, keeps its own.
TEST_F(OrderPull, APendingSettlementHoldsTheBillBackButItsStaleMarkerGoes)
{
    localOrder("paid", 9000);
    outbox->markDirty(QStringLiteral("tableSettlements"), QStringLiteral("st1"));
    setKv(KvKeys::tableSettlement(QStringLiteral("st1")), QStringLiteral(R"({"orderId":"o1","roundIds":[]})"));
    setKv(KvKeys::staleBill(QStringLiteral("o1")), QStringLiteral("1"));
    setKv(KvKeys::staleBill(QStringLiteral("o2")), QStringLiteral("1"));
    // Applied directly because pull has no way to set hasMore.
    PullApplier(app(), clock)
        .apply(Json { { "changes", { { "orders", Json::array({ record("open") }) } } }, { "hasMore", true } });
    EXPECT_EQ(text(QStringLiteral("SELECT payment_status_key || ':' || total_minor FROM orders")),
        QStringLiteral("paid:9000"));
    EXPECT_EQ(kvValue(db(), KvKeys::staleBill(QStringLiteral("o1"))), QStringLiteral("<absent>"));
    EXPECT_EQ(kvValue(db(), KvKeys::staleBill(QStringLiteral("o2"))), QStringLiteral("1"));
}

// A local void gives way to a pulled open bill, and to a pulled sale if its reason is "merged" and
// no void is queued. In the other cases shown it stays. Keeping it protects just the void details:
// cashier and total come from the server either way, so a merged bill of 0 still ends at 3000.
TEST_F(OrderPull, ALocalVoidSurvivesAPulledSaleWithoutOne)
{
    struct Case {
        const char* name;
        const char* reason;
        int64_t localTotal;
        bool voidQueued;
        const char* pulledStatus;
        bool keepsVoid;
    };
    const Case cases[] = {
        { "a void still queued", "mistake", 3000, true, "paid", true },
        { "a void already pushed", "mistake", 3000, false, "paid", true },
        { "a merged void never queued", "merged", 0, false, "paid", false },
        { "a merged void that is queued", "merged", 0, true, "paid", true },
        { "a pulled open bill", "mistake", 3000, true, "open", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A voids mark left over from the case before would make the merged void that was never
        // queued look queued.
        for (const char* table : { "orders", "outbox" })
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        localOrder("void", c.localTotal);
        localVoid(c.reason);
        if (c.voidQueued)
            outbox->markDirty(QStringLiteral("voids"), QStringLiteral("o1"));
        pull({ record(c.pulledStatus, { { "items", Json::array({ item("l1", "1") }) } }) });
        // In SQL, joining text with NULL gives NULL, so the columns that may be empty are replaced
        // by "-" first.
        EXPECT_EQ(text(QStringLiteral("SELECT IFNULL(void_reason, '-') || ':' || IFNULL(step_up_by_user_id, '-') || "
                                      "':' || cashier_id || ':' || total_minor FROM orders")),
            c.keepsVoid ? QString::fromLatin1(c.reason) + QStringLiteral(":boss:m2:3000")
                        : QStringLiteral("-:-:m2:3000"));
    }
}

// The pull replaces the lines, rounds and payments of the bill, apart from what belongs to a round
// still in the outbox. So "stale" goes with its sent round, and "loose" goes because it has no
// round at all.
TEST_F(OrderPull, LinesWaitingInAPendingRoundStayAndTheTotalsCountThem)
{
    localOrder("open");
    localItem("kept-1", 1000, QStringLiteral("r-pending"));
    localItem("kept-2", 2000, QStringLiteral("r-pending"));
    localItem("stale", 5000, QStringLiteral("r-old"));
    localItem("loose", 1000);
    insert(db(), app().tableRounds(),
        TableRoundsCompanion::insert(QStringLiteral("r-pending"), QStringLiteral("o1"), at()));
    insert(
        db(), app().tableRounds(), TableRoundsCompanion::insert(QStringLiteral("r-old"), QStringLiteral("o1"), at()));
    // This mark is the one difference between the two rounds; without it r-pending and its two
    // lines would be dropped like r-old.
    outbox->markDirty(QStringLiteral("tableRounds"), QStringLiteral("r-pending"));
    insert(db(), app().orderPayments(),
        OrderPaymentsCompanion::insert(
            QStringLiteral("pay-local"), QStringLiteral("o1"), QStringLiteral("cash"), QStringLiteral("IQD"), 1));

    // The tickets of the record become rows in table_rounds. The payments are listed against the
    // order of their ids, so that sorting by id would show.
    pull({ record("open",
        { { "items", Json::array({ item("pulled", "1", "r-server") }) },
            { "tickets", Json::array({ { { "id", "r-server" }, { "createdAt", "2024-03-01T09:31:00.000Z" } } }) },
            { "payments",
                Json::array({ { { "id", "pay-2" }, { "methodKey", "card" }, { "currencyCode", "IQD" } },
                    { { "id", "pay-1" }, { "methodKey", "cash" }, { "currencyCode", "IQD" } } }) } }) });
    EXPECT_EQ(text(QStringLiteral("SELECT id FROM order_items ORDER BY id")), QStringLiteral("kept-1,kept-2,pulled"));
    EXPECT_EQ(text(QStringLiteral("SELECT id FROM table_rounds ORDER BY id")), QStringLiteral("r-pending,r-server"));
    // Reading by rowid gives the order of insertion, which must be the order in the record.
    EXPECT_EQ(text(QStringLiteral("SELECT id FROM order_payments ORDER BY rowid")), QStringLiteral("pay-2,pay-1"));
    // 1 + 2 + 1 units at 10.00 each, not the pulled 30.00 of the server's lines alone.
    EXPECT_EQ(
        text(QStringLiteral("SELECT subtotal_minor || ':' || total_minor FROM orders")), QStringLiteral("4000:4000"));
}

// A pending change lowers the pulled line to its own target and never raises it. Pulled "3" with a
// target of 1000 ends at 1000 and the total is worked out again as 1000. Pulled "1" with a target
// of 2000 stays at 1000, and as nothing was changed, the bill keeps the pulled total of 3000.
TEST_F(OrderPull, PendingLineReductionsAreAppliedAgain)
{
    struct Case {
        const char* name;
        const char* pulledQuantity;
        int64_t changeTo;
        const char* items; // quantity of the line after the pull, "-" when gone
        const char* order; // status, void reason and total after the pull
    };
    const Case cases[] = {
        { "a reduction the server has not seen", "3", 1000, "1000", "open:-:1000" },
        { "a reduction to nothing voids the emptied bill", "3", 0, "-", "void:merged:0" },
        { "the server is already lower", "1", 2000, "1000", "open:-:3000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both changes are written again under the same ids in each case, so the old ones have to
        // go first.
        for (const char* table : { "orders", "outbox", "table_line_changes" })
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        localOrder("open");
        lineChange("lc1", "line", 3000, c.changeTo);
        lineChange("lc-other", "elsewhere", 3000, 0); // a line this bill does not have
        pull({ record("open", { { "items", Json::array({ item("line", c.pulledQuantity) }) } }) });
        const QString items = text(QStringLiteral("SELECT quantity_milli FROM order_items"));
        EXPECT_EQ(items.isEmpty() ? QStringLiteral("-") : items, QString::fromLatin1(c.items));
        EXPECT_EQ(
            text(QStringLiteral(
                "SELECT payment_status_key || ':' || IFNULL(void_reason, '-') || ':' || total_minor FROM orders")),
            QString::fromLatin1(c.order));
    }
}

// The record carries neither a channel nor a settlement time. A paid bill then takes its creation
// time as the time it was settled, not the time of the pull.
TEST_F(OrderPull, ThePulledChannelDefaultIsTheServersNotTheTills)
{
    pull({ record("paid") });
    EXPECT_EQ(text(QStringLiteral("SELECT channel_key || ':' || settled_at FROM orders")),
        QStringLiteral("pos-web:") + QString::number(at().toMSecsSinceEpoch()));
}

// The counter moves to the highest number that starts with this store's prefix and device code,
// and never down. From 1241, INV-A1-001245 raises it to 1245, while INV-B2-003099 is higher but
// belongs to another device.
TEST_F(OrderPull, TheInvoiceCounterFollowsThisDevicesPulledNumbers)
{
    struct Case {
        const char* name;
        const char* prefix;
        const char* deviceCode; // nullptr: no key
        const char* counter; // nullptr: no key
        std::vector<const char*> numbers;
        const char* after;
    };
    // Prefix and code are compared as plain text. Read as a regular expression, "I.V" would also
    // match INV-A1-000050 and give 50 instead of 4. The number with twenty digits exceeds 64 bits
    // and is skipped without stopping the rest of the page, so INV-A1-000002 still counts.
    const Case cases[] = {
        { "raised to the highest own number", "INV", "A1", "1241", { "INV-A1-001245", "INV-B2-003099" }, "1245" },
        { "never lowered", "INV", "A1", "1241", { "INV-A1-001240" }, "1241" },
        { "without a counter", "INV", "A1", nullptr, { "INV-A1-000007" }, "7" },
        { "a counter that is no number counts as 0", "INV", "A1", "abc", { "INV-A1-000003" }, "3" },
        { "text after the digits is allowed", "INV", "A1", "0", { "INV-A1-000050-R" }, "50" },
        { "without a device code nothing moves", "INV", nullptr, "5", { "INV-A1-000050" }, "5" },
        { "a blank device code is none", "INV", "  ", "5", { "INV--000050" }, "5" },
        { "the prefix is no pattern", "I.V", "A1", "0", { "INV-A1-000050", "I.V-A1-000004" }, "4" },
        { "nor is the device code", "INV", "A+", "0", { "INV-AA-000050", "INV-A+-000006" }, "6" },
        { "case counts", "INV", "a1", "0", { "INV-A1-000050" }, "0" },
        { "a number too long for the counter is passed over", "INV", "A1", "0",
            { "INV-A1-99999999999999999999", "INV-A1-000002" }, "2" },
        { "no digits", "INV", "A1", "0", { "INV-A1-", "INV-A1-x1" }, "0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases with a nullptr rely on the key being absent, so entries from the case before
        // must not remain.
        for (const char* table : { "orders", "kv" })
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        db().execute(QStringLiteral("UPDATE stores SET invoice_prefix = ?"), { QString::fromLatin1(c.prefix) });
        if (c.deviceCode)
            setKv(QStringLiteral("deviceCode"), QString::fromLatin1(c.deviceCode));
        if (c.counter)
            setKv(QStringLiteral("invoiceSeq"), QString::fromLatin1(c.counter));
        std::vector<Json> orders;
        int n = 0;
        // The orders get the ids o1, o2 and so on; under one shared id they would be the same
        // bill.
        for (const char* number : c.numbers)
            orders.push_back(record("paid", { { "id", "o" + std::to_string(++n) }, { "invoiceNumber", number } }));
        pull(orders);
        const QString after = kvValue(db(), QStringLiteral("invoiceSeq"));
        EXPECT_EQ(after == QLatin1String("<absent>") ? QStringLiteral("0") : after, QString::fromLatin1(c.after));
    }
}

// An open bill without lines is cleared away when a page brings orders, but a page with none must
// not trigger that. The second pull shows the difference: it brings o2, and the empty o1
// disappears.
TEST_F(OrderPull, APageWithoutOrdersLeavesBillsAndCounterAlone)
{
    localOrder("open");
    setKv(QStringLiteral("deviceCode"), QStringLiteral("A1"));
    setKv(QStringLiteral("invoiceSeq"), QStringLiteral("12"));
    EXPECT_EQ(pull({}).applied, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 1);
    EXPECT_EQ(kvValue(db(), QStringLiteral("invoiceSeq")), QStringLiteral("12"));
    pull({ record("paid", { { "id", "o2" } }) });
    EXPECT_EQ(text(QStringLiteral("SELECT id FROM orders")), QStringLiteral("o2")); // the emptied bill went
}

// The good order comes first and is valid, yet it must not be stored either, because a page is
// written whole or not at all. The stored position stays at 4 instead of moving to 9, so the next
// pull can fetch the same page again.
TEST_F(OrderPull, ABrokenOrderNamesItselfAndLeavesThePageUnwritten)
{
    setKv(QStringLiteral("lastPullSeq"), QStringLiteral("4"));
    try {
        pull({ record("paid", { { "id", "good" } }),
            record("paid", { { "id", "bad" }, { "items", Json::array({ { { "id", "l" } } }) } }) });
        FAIL() << "applied a line without a quantity";
    } catch (const PullRecordError& e) {
        EXPECT_EQ(e.kind(), QStringLiteral("orders"));
        EXPECT_EQ(e.entityId(), QStringLiteral("bad"));
        EXPECT_EQ(e.reason(), QStringLiteral("Menge fehlt"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 0);
    EXPECT_EQ(kvValue(db(), QStringLiteral("lastPullSeq")), QStringLiteral("4"));
}

} // namespace

} // namespace order_pull_test
