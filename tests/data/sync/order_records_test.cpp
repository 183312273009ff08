/*
 * Checks the translation of orders between database rows and the JSON exchanged with the server.
 * On the way out, orderToPush and orderLineToPush turn rows into records whose keys, order and
 * number formats are compared exactly. On the way in, orderFromPull turns a record into companions
 * for the order, its lines and its payments, fills in defaults and throws on missing or malformed
 * fields. These tests work on values built by hand; just the last one needs a database, because it
 * reads payments back in the order they were booked.
 */
#include "../table_fixture.h"
#include "data/sync/order_records.h"
#include "support/format_failure.h"

namespace order_records_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

// The fixtures' base time, for rows built outside a fixture.
QDateTime stampAt(int64_t offsetMs = 0)
{
    // The offset is in milliseconds. The result is in UTC, as are the times in the records.
    return QDateTime::fromMSecsSinceEpoch(1709285400000 + offsetMs, QTimeZone::utc());
}

// Returns the keys in the order they were inserted, which ordered_json keeps. With the plain json
// type they would come out sorted, and the check of the key order would mean nothing.
std::vector<std::string> keysOf(const Json& record)
{
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// A paid bill for the push direction. The update time lies one millisecond after creation, so the
// two can be told apart, and two of the fulfillment's optional fields are left empty to show what
// is written for them.
OrderRow orderRow()
{
    OrderRow row;
    row.id = QStringLiteral("o1");
    row.storeId = QStringLiteral("s1");
    row.invoiceNumber = QStringLiteral("INV-A1-000001");
    row.cashierId = QStringLiteral("m1");
    row.currencyCode = QStringLiteral("IQD");
    row.totalMinor = 5000;
    row.paymentStatusKey = QStringLiteral("paid");
    row.channelKey = QStringLiteral("pos-desktop");
    row.rateMicros = 1'310'000'000;
    row.fulfillment = Fulfillment { FulfillmentType::pickup, QStringLiteral("Sara"), std::nullopt, std::nullopt };
    row.createdAt = stampAt();
    row.updatedAt = stampAt(1);
    row.settledAt = stampAt();
    row.syncSeq = 9;
    return row;
}

// 1500 thousandths at a price of 1000 make the subtotal of 1500. With the default pack quantity of
// 1 the line counts as single units.
OrderItemRow item(const char* id, int64_t sortOrder, int64_t packQty = 1)
{
    OrderItemRow row;
    row.id = QString::fromLatin1(id);
    row.orderId = QStringLiteral("o1");
    row.quantityMilli = 1500;
    row.unitPriceMinor = 1000;
    row.subtotalMinor = 1500;
    row.sortOrder = sortOrder;
    row.packQty = packQty;
    return row;
}

// Holds the few fields these tests always send; other fields take their defaults or stay unset.
// Extras replace by key, so passing null for invoiceNumber removes its value and provokes the
// failure for a missing field.
Json orderRecord(const Json& extra = Json::object())
{
    Json r = { { "id", "o1" }, { "invoiceNumber", "INV-B2-000007" }, { "cashierId", "m2" }, { "currencyCode", "IQD" },
        { "createdAt", "2024-03-01T09:30:00.000Z" } };
    for (const auto& [k, v] : extra.items())
        r[k] = v;
    return r;
}

// The sequence of keys is part of what is checked, not just their presence. The row also has a
// store id, a settlement time and a sync number, and none of these three is sent.
TEST(OrderRecords, AnOrderRecordWritesItsFortyKeysAndLinesBySortOrder)
{
    OrderPaymentRow cash;
    cash.id = QStringLiteral("pay1");
    cash.orderId = QStringLiteral("o1");
    cash.methodKey = QStringLiteral("cash");
    cash.currencyCode = QStringLiteral("IQD");
    cash.amountMinor = 5000;
    cash.rateMicros = 1000000;
    // The lines are handed over in the wrong order, so the record has to sort them itself: sort
    // order 1 goes before 2.
    const Json record = orderToPush(orderRow(), { item("late", 2), item("early", 1) }, { cash });
    EXPECT_EQ(keysOf(record),
        (std::vector<std::string> { "id", "invoiceNumber", "shiftId", "terminalId", "customerId", "tableId",
            "cashierId", "currencyCode", "subtotalMinor", "discountMinor", "discountBp", "taxMinor", "taxBp",
            "totalMinor", "roundingMinor", "serviceFeeBp", "serviceFeeMinor", "serviceTaxBp", "serviceTaxMinor",
            "promotionCodeId", "couponCode", "codeDiscountMinor", "fulfillment", "secondaryCurrencyCode",
            "secondaryTotalMinor", "rateMicros", "paymentStatusKey", "channelKey", "receiptNotes", "voidedAt",
            "voidedByUserId", "voidReason", "stepUpByUserId", "discountApprovedByUserId", "vatNumber", "originDeviceId",
            "createdAt", "updatedAt", "items", "payments" }));
    // Rates travel as text, while amounts in minor units are plain numbers.
    EXPECT_EQ(record["rateMicros"], "1310000000");
    // Empty fulfillment fields are left out, unlike an empty product or lot on a line, which is
    // written as null.
    EXPECT_EQ(record["fulfillment"].dump(), R"({"type":"pickup","name":"Sara"})");
    EXPECT_EQ(record["items"][0]["id"], "early");
    EXPECT_EQ(record["items"][1]["id"], "late");
    // 1500 thousandths are written as "1.500", with all three decimals. A line of single units
    // without a promotion has no pack or promotion keys at all.
    EXPECT_EQ(record["items"][0].dump(),
        R"({"id":"early","productId":null,"variantId":null,"lotId":null,"productNameI18n":{},"quantity":"1.500",)"
        R"("unitPriceMinor":1000,"discountMinor":0,"discountBp":0,"taxMinor":0,"taxBp":0,"subtotalMinor":1500,)"
        R"("sortOrder":1})");
    EXPECT_EQ(record["payments"].dump(),
        R"([{"id":"pay1","methodKey":"cash","currencyCode":"IQD","amountMinor":5000,"tenderedMinor":null,)"
        R"("changeMinor":0,"changeCurrencyCode":null,"rateMicros":"1000000","reference":null}])");
    // Without lines or payments the record still carries both keys, each with an empty array.
    const Json empty = orderToPush(orderRow(), {}, {});
    EXPECT_TRUE(empty["items"].is_array() && empty["items"].empty());
    EXPECT_TRUE(empty["payments"].is_array() && empty["payments"].empty());
}

// The pack keys and the promotion keys each come as a group or not at all. A pack quantity above 1
// writes all three pack keys, with "carton" when no name is stored, and the label goes out just
// for a custom pack. Either a promotion id or a discount other than 0 is enough to write both
// promotion keys.
TEST(OrderRecords, PackAndPromotionKeysOfALine)
{
    struct Case {
        const char* name;
        int64_t packQty;
        std::optional<QString> packNameKey;
        std::optional<QString> packLabel;
        std::optional<QString> promotionId;
        int64_t promoDiscount;
        const char* extraKeys;
    };
    const Case cases[] = {
        { "single units", 1, std::nullopt, QStringLiteral("ignored"), std::nullopt, 0, "" },
        { "a pack without a name", 6, std::nullopt, QStringLiteral("ignored"), std::nullopt, 0,
            R"("packQty":6,"packNameKey":"carton","packLabel":null)" },
        { "a custom pack", 4, QStringLiteral("custom"), QStringLiteral("Tray"), std::nullopt, 0,
            R"("packQty":4,"packNameKey":"custom","packLabel":"Tray")" },
        { "a promotion discount without an id", 1, std::nullopt, std::nullopt, std::nullopt, 50,
            R"("promotionId":null,"promoDiscountMinor":50)" },
        { "a promotion without a discount", 1, std::nullopt, std::nullopt, QStringLiteral("pr1"), 0,
            R"("promotionId":"pr1","promoDiscountMinor":0)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderItemRow line = item("l1", 0, c.packQty);
        line.packNameKey = c.packNameKey;
        line.packLabel = c.packLabel;
        line.promotionId = c.promotionId;
        line.promoDiscountMinor = c.promoDiscount;
        const std::string dump = orderLineToPush(line, true).dump();
        // The text searched for is 13 characters long, so the tail begins right behind it. A line
        // without extra keys leaves just the closing brace.
        const std::string tail = dump.substr(dump.find(R"("sortOrder":0)") + 13);
        // The leading comma is expected when the case lists keys, since they follow sortOrder.
        EXPECT_EQ(tail, std::string(*c.extraKeys ? "," : "") + c.extraKeys + "}");
    }
}

// A companion field can be absent, present with null, or present with a value, and the test keeps
// these apart. Absent means that the record said nothing about the column, while present with null
// means that it is to be emptied.
TEST(OrderRecords, APulledOrderReadsItsDefaultsAndLeavesAbsentGroupsAlone)
{
    const PulledOrder bare = orderFromPull(orderRecord({ { "couponCode", "SAVE" } }), QStringLiteral("s1"));
    const OrdersCompanion& o = bare.order;
    EXPECT_EQ(o.storeId.value(), QStringLiteral("s1"));
    EXPECT_EQ(o.paymentStatusKey.value(), QStringLiteral("paid"));
    EXPECT_EQ(o.channelKey.value(), QStringLiteral("pos-web"));
    EXPECT_EQ(o.updatedAt.value(), o.createdAt.value());
    EXPECT_EQ(o.settledAt.value(), o.createdAt.value());
    EXPECT_EQ(o.syncSeq.value(), 0);
    // The coupon code was sent, yet it stays absent, because the code fields are taken over as a
    // group and codeDiscountMinor is missing here.
    for (bool present : { o.couponCode.present(), o.promotionCodeId.present(), o.codeDiscountMinor.present(),
             o.fulfillment.present(), o.discountApprovedByUserId.present(), o.vatNumber.present() })
        EXPECT_FALSE(present);

    // Now codeDiscountMinor is sent, so the coupon code is present too, although the record has
    // none. The discount arrives as text, "250", and is read as a number. The fulfillment given
    // here yields no usable value, but its key was there, so the field is present and null.
    const PulledOrder open = orderFromPull(
        orderRecord({ { "paymentStatusKey", "open" }, { "codeDiscountMinor", "250" },
            { "fulfillment", { { "type", "courier" } } }, { "vatNumber", nullptr }, { "rateMicros", "" } }),
        QStringLiteral("s1"));
    // An open bill has no settlement time, whereas the paid one above took its creation time.
    EXPECT_EQ(open.order.settledAt.value(), std::nullopt);
    EXPECT_EQ(open.order.codeDiscountMinor.value(), 250);
    EXPECT_TRUE(open.order.couponCode.present());
    EXPECT_EQ(open.order.fulfillment.value(), std::nullopt);
    EXPECT_TRUE(open.order.fulfillment.present());
    EXPECT_TRUE(open.order.vatNumber.present());
    EXPECT_EQ(open.order.rateMicros.value(), std::nullopt);
    // The rate is also accepted as a JSON number, not just as text.
    EXPECT_EQ(orderFromPull(orderRecord({ { "rateMicros", 1310000 } }), "s1").order.rateMicros.value(), 1310000);
    // An explicit null is kept even for a paid bill; the creation time stands in just when the key
    // is missing.
    EXPECT_EQ(orderFromPull(orderRecord({ { "settledAt", nullptr } }), "s1").order.settledAt.value(), std::nullopt);
}

TEST(OrderRecords, PulledLinesPaymentsAndTickets)
{
    struct PackCase {
        const char* name;
        Json packQty;
        int64_t stored;
    };
    // Whatever gives no usable pack quantity falls back to 1 instead of failing the order. Text
    // must be a whole number, so "2.5" gives 1, while the JSON number 2.5 is rounded to 3.
    const PackCase packs[] = {
        { "zero", 0, 1 },
        { "above the limit", 10001, 1 },
        { "a text with a fraction", "2.5", 1 },
        { "a text that is no number", "six", 1 },
        { "twelve", 12, 12 },
        { "twelve as text", "12", 12 },
        { "a real rounds", 2.5, 3 },
        { "missing", nullptr, 1 },
    };
    for (const PackCase& c : packs) {
        SCOPED_TRACE(c.name);
        Json line = { { "id", "l1" }, { "quantity", "1" } };
        // A null in the table stands for a record without the key, so the key isn't written.
        if (!c.packQty.is_null())
            line["packQty"] = c.packQty;
        const PulledOrder p = orderFromPull(orderRecord({ { "items", Json::array({ line }) } }), "s1");
        EXPECT_EQ(p.items.at(0).packQty.value(), c.stored);
    }

    // The 5 among the lines and the "x" among the tickets are no objects and are skipped without
    // an error. The translation that is null is dropped, leaving the English name alone.
    const PulledOrder p
        = orderFromPull(orderRecord({ { "items",
                                          Json::array({ 5,
                                              { { "id", "l1" }, { "quantity", 2 }, { "roundId", "r1" },
                                                  { "productNameI18n", { { "en", "Tea" }, { "de", nullptr } } } } }) },
                            { "payments",
                                Json::array({ { { "id", "pay1" }, { "methodKey", "card" }, { "currencyCode", "USD" },
                                    { "amountMinor", 12 }, { "rateMicros", "1310000000" } } }) },
                            { "tickets", Json::array({ { { "id", "r1" }, { "extra", true } }, "x" }) } }),
            "s1");
    ASSERT_EQ(p.items.size(), 1u);
    // The line in the record carries no order id; it is taken from the order around it.
    EXPECT_EQ(p.items[0].orderId.value(), QStringLiteral("o1"));
    EXPECT_EQ(p.items[0].quantityMilli.value(), 2000);
    EXPECT_EQ(p.items[0].roundId.value(), QStringLiteral("r1"));
    EXPECT_EQ(p.items[0].productNameI18n.value(), (I18nMap { { QStringLiteral("en"), QStringLiteral("Tea") } }));
    ASSERT_EQ(p.payments.size(), 1u);
    EXPECT_EQ(p.payments[0].rateMicros.value(), 1310000000);
    EXPECT_EQ(p.payments[0].orderId.value(), QStringLiteral("o1"));
    ASSERT_EQ(p.tickets.size(), 1u);
    // Tickets are handed on as JSON, so a key the reader has no use for is still there.
    EXPECT_EQ(p.tickets[0]["extra"], true);

    struct Failure {
        const char* name;
        Json extra;
        const char* message;
    };
    // Unlike a bad pack quantity, these gaps fail the whole order. The last case has no message,
    // which means that it must fail but its wording is left open.
    const Failure failures[] = {
        { "no invoice number", { { "invoiceNumber", nullptr } }, "Feld invoiceNumber fehlt" },
        { "no creation time", { { "createdAt", "" } }, "Zeitpunkt fehlt: " },
        { "a line without quantity", { { "items", Json::array({ { { "id", "l1" } } }) } }, "Menge fehlt" },
        { "a line without id", { { "items", Json::array({ { { "quantity", "1" } } }) } }, "Feld id fehlt" },
        { "a payment without method", { { "payments", Json::array({ { { "id", "p" }, { "currencyCode", "IQD" } } }) } },
            "Feld methodKey fehlt" },
        { "a rate that is no number", { { "rateMicros", "12a" } }, nullptr },
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        const QString message = tarlex::test::formatFailureOf([&] { orderFromPull(orderRecord(f.extra), "s1"); });
        if (f.message)
            EXPECT_EQ(message, QString::fromUtf8(f.message));
        else
            EXPECT_NE(message, QStringLiteral("<no failure>"));
    }
}

class OrderPayments : public TableTest { };

// The payments alternate between two orders and their ids aren't sorted. Sorting by id would give
// a, m, z and grouping by order would give z, m, a; just the order of booking gives z, a, m.
TEST_F(OrderPayments, PaymentsComeInTheOrderTheyWereBooked)
{
    for (const char* order : { "o1", "o2" })
        insert(db(), app().orders(),
            OrdersCompanion::insert(QString::fromLatin1(order), QStringLiteral("s1"), QString::fromLatin1(order),
                QStringLiteral("m1"), QStringLiteral("IQD"), at(), at()));
    for (const auto& [id, order] : { std::pair { "z", "o1" }, { "a", "o2" }, { "m", "o1" } }) {
        insert(db(), app().orderPayments(),
            OrderPaymentsCompanion::insert(
                QString::fromLatin1(id), QString::fromLatin1(order), QStringLiteral("cash"), QStringLiteral("IQD"), 1));
    }
    std::vector<QString> ids;
    for (const OrderPaymentRow& row : paymentsInBookingOrder(app(), { QStringLiteral("o1"), QStringLiteral("o2") }))
        ids.push_back(row.id);
    EXPECT_EQ(ids, (std::vector<QString> { QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m") }));
}

} // namespace

} // namespace order_records_test
