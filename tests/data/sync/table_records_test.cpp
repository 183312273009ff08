#include "../table_fixture.h"
#include "core/errors.h"
#include "data/db/table_rules/kitchen_payload.h"
#include "data/sync/kv_keys.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/table_pull.h"
#include "data/sync/table_records.h"
#include "support/fake_clock.h"
#include "support/format_failure.h"

namespace table_records_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

// The fixtures' base time, for rows built outside a fixture.
QDateTime stampAt(int64_t offsetMs = 0)
{
    return QDateTime::fromMSecsSinceEpoch(1709285400000 + offsetMs, QTimeZone::utc());
}

OrderRow billRow()
{
    OrderRow row;
    row.id = QStringLiteral("o1");
    row.invoiceNumber = QStringLiteral("INV-000004");
    row.tableId = QStringLiteral("t1");
    row.cashierId = QStringLiteral("m1");
    row.shiftId = QStringLiteral("sh1");
    row.currencyCode = QStringLiteral("IQD");
    row.paymentStatusKey = QStringLiteral("paid");
    row.totalMinor = 9000;
    row.createdAt = stampAt();
    row.updatedAt = stampAt(60000);
    return row;
}

OrderItemRow line(const char* id, int64_t sortOrder, int64_t packQty = 1)
{
    OrderItemRow row;
    row.id = QString::fromLatin1(id);
    row.orderId = QStringLiteral("o1");
    row.quantityMilli = 2000;
    row.unitPriceMinor = 1500;
    row.subtotalMinor = 3000;
    row.sortOrder = sortOrder;
    row.packQty = packQty;
    return row;
}

TEST(TableRecords, ARoundTakesTheOrdersTableAndCashierWhenItHasNone)
{
    TableRoundRow round;
    round.id = QStringLiteral("r1");
    round.orderId = QStringLiteral("o1");
    round.printerKey = QStringLiteral("bar");
    round.createdAt = stampAt();
    const Json record = tableRoundToPush(round, billRow(), { line("second", 5, 6), line("first", 1) });
    EXPECT_EQ(record.dump(),
        R"({"id":"r1","tableId":"t1","orderId":"o1","invoiceNumber":"INV-000004","cashierId":"m1","shiftId":"sh1",)"
        R"("printerKey":"bar","printedAt":null,"createdAt":"2024-03-01T09:30:00.000Z","items":[)"
        R"({"id":"first","productId":null,"variantId":null,"lotId":null,"productNameI18n":{},"quantity":"2.000",)"
        R"("unitPriceMinor":1500,"discountMinor":0,"discountBp":0,"taxMinor":0,"taxBp":0,"subtotalMinor":3000},)"
        R"({"id":"second","productId":null,"variantId":null,"lotId":null,"productNameI18n":{},"quantity":"2.000",)"
        R"("unitPriceMinor":1500,"discountMinor":0,"discountBp":0,"taxMinor":0,"taxBp":0,"subtotalMinor":3000,)"
        R"("packQty":6,"packNameKey":"carton","packLabel":null}]})");
    round.tableId = QStringLiteral("t9");
    round.createdByUserId = QStringLiteral("m7");
    const Json own = tableRoundToPush(round, billRow(), {});
    EXPECT_EQ(own["tableId"], "t9");
    EXPECT_EQ(own["cashierId"], "m7");
    EXPECT_TRUE(own["items"].empty());
}

TEST(TableRecords, SettlementAndLineChangeRecords)
{
    OrderPaymentRow cash;
    cash.id = QStringLiteral("pay1");
    cash.orderId = QStringLiteral("o1");
    cash.methodKey = QStringLiteral("cash");
    cash.currencyCode = QStringLiteral("IQD");
    cash.amountMinor = 9000;
    const Json settlement = tableSettlementToPush(QStringLiteral("st1"), billRow(), { cash }, { QStringLiteral("r1") });
    EXPECT_EQ(settlement.dump(),
        R"({"id":"st1","tableId":"t1","orderId":"o1","invoiceNumber":"INV-000004","roundIds":["r1"],)"
        R"("cashierId":"m1","shiftId":"sh1","settledAt":"2024-03-01T09:31:00.000Z","customerId":null,)"
        R"("subtotalMinor":0,"discountMinor":0,"discountBp":0,"taxMinor":0,"taxBp":0,"totalMinor":9000,)"
        R"("roundingMinor":0,"serviceFeeBp":0,"serviceFeeMinor":0,"serviceTaxBp":0,"serviceTaxMinor":0,)"
        R"("secondaryCurrencyCode":null,"secondaryTotalMinor":null,"rateMicros":null,"paymentStatusKey":"paid",)"
        R"("discountApprovedByUserId":null,"vatNumber":null,"receiptNotes":null,"payments":[{"id":"pay1",)"
        R"("methodKey":"cash","currencyCode":"IQD","amountMinor":9000,"tenderedMinor":null,"changeMinor":0,)"
        R"("changeCurrencyCode":null,"rateMicros":null,"reference":null}]})");
    OrderRow settled = billRow();
    settled.settledAt = stampAt(1000);
    EXPECT_EQ(tableSettlementToPush(QStringLiteral("st1"), settled, {}, {})["settledAt"], "2024-03-01T09:30:01.000Z");

    TableLineChangeRow change;
    change.id = QStringLiteral("lc1");
    change.tableId = QStringLiteral("t1");
    change.orderId = QStringLiteral("o1");
    change.itemId = QStringLiteral("i1");
    change.quantityBeforeMilli = 3000;
    change.quantityMilli = 1000;
    change.userId = QStringLiteral("m1");
    change.createdAt = stampAt();
    EXPECT_EQ(tableLineChangeToPush(change).dump(),
        R"({"id":"lc1","tableId":"t1","orderId":"o1","itemId":"i1","quantityBefore":"3.000","quantity":"1.000",)"
        R"("userId":"m1","createdAt":"2024-03-01T09:30:00.000Z"})");
}

TEST(TableRecords, APulledTicketBecomesARoundOfItsOrder)
{
    const JsonMap payload = kitchenPayload({ KitchenPayloadLine { {}, 1500 } });
    const TableRoundsCompanion round = roundFromPull(
        Json { { "id", 7 }, { "createdAt", "2024-03-01T09:30:00.000Z" }, { "other", 1 } }, "o1", payload, std::nullopt);
    EXPECT_EQ(round.id.value(), QStringLiteral("7"));
    EXPECT_EQ(round.printerKey.value(), QStringLiteral("kueche"));
    EXPECT_EQ(round.orderId.value(), QStringLiteral("o1"));
    EXPECT_TRUE(round.tableId.present());
    EXPECT_EQ(round.payload.value(), payload);
    EXPECT_EQ(round.printedAt.value(), std::nullopt);
    EXPECT_EQ(tarlex::test::formatFailureOf([&] {
        roundFromPull(Json { { "id", "r1" } }, "o1", payload, QStringLiteral("t1"));
    }),
        QStringLiteral("Zeitpunkt fehlt: null"));
}

class TablePullTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        actor.set(QStringLiteral("m1"));
    }
    void order(const char* id, const char* status, int64_t syncSeq)
    {
        OrdersCompanion c = OrdersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
            QString::fromLatin1(id), QStringLiteral("m1"), QStringLiteral("IQD"), at(), at());
        c.paymentStatusKey = QString::fromLatin1(status);
        c.syncSeq = syncSeq;
        insert(db(), app().orders(), c);
    }
    void round(const char* id, const char* orderId, std::optional<QDateTime> printedAt = std::nullopt)
    {
        TableRoundsCompanion c
            = TableRoundsCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(orderId), at());
        c.printedAt = printedAt;
        insert(db(), app().tableRounds(), c);
    }
    void setKv(const QString& key, const QString& value)
    {
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrUpdate);
    }
    void reject(const char* kind, const char* id)
    {
        outbox->markDirty(QString::fromLatin1(kind), QString::fromLatin1(id));
        db().execute(QStringLiteral("UPDATE outbox SET rejected_reason = 'invalid' WHERE entity_id = ?"),
            { QString::fromLatin1(id) });
    }
    QString ids(const QString& sql)
    {
        QStringList list;
        for (const ResultRow& row : db().select(sql))
            list << std::get<QString>(row.values().at(0));
        return list.join(QLatin1Char(','));
    }

    SessionActor actor;
    FakeClock clock { at() };
    std::unique_ptr<OutboxDao> outbox;
};

TEST_F(TablePullTest, TheGuardHoldsOnlyWorkThatWasNotRejected)
{
    outbox->markDirty(QStringLiteral("tableRounds"), QStringLiteral("r1"));
    reject("tableRounds", "r-refused");
    outbox->markDirty(QStringLiteral("kitchenDone"), QStringLiteral("r2"));
    outbox->markDirty(QStringLiteral("tableLineChanges"), QStringLiteral("lc1"));
    outbox->markDirty(QStringLiteral("tableSettlements"), QStringLiteral("st1"));
    outbox->markDirty(QStringLiteral("tableSettlements"), QStringLiteral("st-list"));
    outbox->markDirty(QStringLiteral("tableSettlements"), QStringLiteral("st-number"));
    reject("tableSettlements", "st-split");
    setKv(KvKeys::tableSettlement(QStringLiteral("st1")), QStringLiteral(R"({"orderId":"o1","roundIds":[]})"));
    setKv(KvKeys::tableSettlement(QStringLiteral("st-list")), QStringLiteral("[1]"));
    setKv(KvKeys::tableSettlement(QStringLiteral("st-number")), QStringLiteral(R"({"orderId":5})"));
    setKv(KvKeys::tableSettlement(QStringLiteral("st-split")), QStringLiteral(R"({"orderId":"o-split"})"));
    setKv(KvKeys::staleBill(QStringLiteral("o9")), QStringLiteral("1"));

    const TablePull guard = TablePull::load(app());
    EXPECT_EQ(guard.pendingRoundIds, std::set<QString> { QStringLiteral("r1") });
    EXPECT_EQ(guard.pendingKitchenDoneIds, std::set<QString> { QStringLiteral("r2") });
    EXPECT_EQ(guard.pendingLineChangeIds, std::set<QString> { QStringLiteral("lc1") });
    EXPECT_EQ(guard.settlingOrderIds, std::set<QString> { QStringLiteral("o1") });
    EXPECT_EQ(guard.staleBillIds, std::set<QString> { QStringLiteral("o9") });

    setKv(KvKeys::tableSettlement(QStringLiteral("st1")), QStringLiteral("{broken"));
    EXPECT_THROW(TablePull::load(app()), FormatException);
}

TEST_F(TablePullTest, PulledRoundsReplaceTheLocalOnesExceptThosePending)
{
    order("o1", "open", 3);
    round("r-gone", "o1");
    round("r-pending", "o1");
    round("r-done-here", "o1", at(1000));
    round("r-done-remote", "o1", at(1000));
    outbox->markDirty(QStringLiteral("kitchenDone"), QStringLiteral("r-done-here"));
    outbox->markDirty(QStringLiteral("kitchenDone"), QStringLiteral("r-done-remote"));
    const TablePull guard = TablePull::load(app());

    const PulledOrder pulled = orderFromPull(
        Json { { "id", "o1" }, { "invoiceNumber", "o1" }, { "cashierId", "m1" }, { "currencyCode", "IQD" },
            { "tableId", "t4" }, { "paymentStatusKey", "open" }, { "createdAt", "2024-03-01T09:30:00.000Z" },
            { "items",
                Json::array({ { { "id", "a" }, { "quantity", "1.5" }, { "roundId", "r-new" },
                                  { "productNameI18n", { { "en", "Tea" } } } },
                    { { "id", "b" }, { "quantity", "2" }, { "roundId", "r-other" } } }) },
            { "tickets",
                Json::array({ { { "id", "r-new" }, { "createdAt", "2024-03-01T09:31:00.000Z" } },
                    { { "printerKey", "no id" } },
                    { { "id", "r-done-here" }, { "printedAt", nullptr }, { "createdAt", "2024-03-01T09:30:00.000Z" } },
                    { { "id", "r-done-remote" }, { "printedAt", "2024-03-01T09:40:00.000Z" },
                        { "createdAt", "2024-03-01T09:30:00.000Z" } } }) } },
        QStringLiteral("s1"));
    applyPulledRounds(app(), pulled, { QStringLiteral("r-pending") }, guard);

    EXPECT_EQ(ids(QStringLiteral("SELECT id FROM table_rounds ORDER BY id")),
        QStringLiteral("r-done-here,r-done-remote,r-new,r-pending"));
    const TableRoundRow fresh = selectRows(db(), app().tableRounds(), QStringLiteral("WHERE id = 'r-new'")).at(0);
    EXPECT_EQ(fresh.tableId, QStringLiteral("t4"));
    EXPECT_EQ(readKitchenPayload(fresh.payload),
        (std::vector<KitchenPayloadLine> {
            KitchenPayloadLine { { { QStringLiteral("en"), QStringLiteral("Tea") } }, 1500 } }));
    EXPECT_EQ(count(QStringLiteral("SELECT printed_at FROM table_rounds WHERE id = 'r-done-here'")),
        at(1000).toMSecsSinceEpoch());
    EXPECT_EQ(count(QStringLiteral("SELECT printed_at FROM table_rounds WHERE id = 'r-done-remote'")),
        at(600000).toMSecsSinceEpoch());
}

TEST_F(TablePullTest, FinishingRemovesEmptyOpenBillsButNotOnesOpenedHereAndNotYetSent)
{
    order("o-empty-known", "open", 4); // emptied, not in the page
    order("o-empty-paid", "paid", 4);
    order("o-with-round", "open", 4);
    round("r1", "o-with-round");
    order("o-opened-here", "open", 0);
    order("o-opened-in-page", "open", 0);
    TablePull::finish(app(), { QStringLiteral("o-opened-in-page") });
    EXPECT_EQ(ids(QStringLiteral("SELECT id FROM orders ORDER BY id")),
        QStringLiteral("o-empty-paid,o-opened-here,o-with-round"));
}

} // namespace

} // namespace table_records_test
