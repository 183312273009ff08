/*
 * Checks the tables around an order against a real database, and the rules that derive values from
 * their rows. A test builds a companion with the required fields, passes it to insert and reads a
 * typed row back, so column defaults, converters and constraints are exercised together. Plain SQL
 * comes in where the stored text itself matters or the typed path would not write the value. Lines
 * also go through snapshots, which are compared with the row they came from. The tests for the VAT
 * number and the stock of pack lines work on plain values without a database.
 */
#include "../table_fixture.h"

#include "../db_fixtures.h"

#include "core/errors.h"
#include "data/db/converters.h"
#include "data/db/db_errors.h"
#include "data/db/table_rules/invoice_number.h"
#include "data/db/table_rules/order_item_snapshot.h"
#include "data/db/table_rules/order_item_stock.h"
#include "data/db/table_rules/order_vat_number.h"

namespace order_tables_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class OrderTables : public TableTest {
protected:
    // Inserts an order from its seven required values. Tests that do not care about the invoice
    // number share the default one, which works because the table accepts duplicates.
    void insertOrder(const QString& id, const QString& invoice = QStringLiteral("INV-000001"))
    {
        insert(db(), app().orders(),
            OrdersCompanion::insert(
                id, QStringLiteral("s1"), invoice, QStringLiteral("m1"), QStringLiteral("IQD"), at(), at()));
    }
    // Goes back to the database on each call. An unknown id gives an empty list, and at(0) then
    // throws instead of reading past the end.
    OrderRow order(const QString& id)
    {
        return selectRows(db(), app().orders(), QStringLiteral("WHERE id = ?"), { id }).at(0);
    }
    OrderItemRow item(const QString& id)
    {
        return selectRows(db(), app().orderItems(), QStringLiteral("WHERE id = ?"), { id }).at(0);
    }
};

TEST_F(OrderTables, OrderWithOnlyTheRequiredFieldsTakesTheDefaults)
{
    insertOrder(QStringLiteral("o1"));
    insertOrder(QStringLiteral("o2")); // the invoice number is indexed, not unique
    const OrderRow o = order(QStringLiteral("o1"));
    EXPECT_EQ(o.paymentStatusKey, QStringLiteral("paid"));
    EXPECT_EQ(o.channelKey, QStringLiteral("pos-desktop"));
    EXPECT_EQ(o.createdAt, at());

    const nlohmann::ordered_json json = o.toJson();
    ASSERT_EQ(json.size(), app().orders().columns().size());
    int nulls = 0;
    int zeros = 0;
    for (const ColumnInfo& c : app().orders().columns()) {
        const auto& v = json.at(c.field);
        nulls += v.is_null() ? 1 : 0;
        // Counts a column that declares a default and came back as the integer 0. The type test
        // must stand before get, which throws on a null.
        zeros += c.defaultLiteral && v.is_number_integer() && v.get<int64_t>() == 0 ? 1 : 0;
    }
    // The columns add up: 19 nulls, 13 zero defaults, the seven inserted values and the two text
    // defaults make 41. A new nullable column or one with a zero default changes these counts.
    EXPECT_EQ(nulls, 19);
    EXPECT_EQ(zeros, 13);
    EXPECT_TRUE(json.at("createdAt").is_number_integer());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders WHERE invoice_number = 'INV-000001'")), 2);
}

TEST_F(OrderTables, MissingRequiredFieldsAreNamedBeforeAnySqlRuns)
{
    OrdersCompanion c;
    c.createdAt = at();
    c.updatedAt = at();
    try {
        insert(db(), app().orders(), c);
        // Reached when insert did not throw; without it the test would pass with nothing checked.
        FAIL();
    } catch (const InvalidDataError& e) {
        // One exception has to name all the missing fields, not just the first one found.
        for (const char* field : { "id", "storeId", "invoiceNumber", "cashierId", "currencyCode" })
            EXPECT_TRUE(e.message().contains(QLatin1String(field))) << field;
    }
    // A missing time passes the check and meets the NOT NULL constraint.
    auto noTime = OrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("s1"), QStringLiteral("I"),
        QStringLiteral("m1"), QStringLiteral("IQD"), at(), at());
    // The companion is complete except for this value, so the refusal is about updatedAt.
    noTime.updatedAt = Value<QDateTime>::absent();
    EXPECT_THROW(insert(db(), app().orders(), noTime), DatabaseError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 0);
}

TEST_F(OrderTables, FulfillmentIsStoredAsItsObjectAndDamagedTextReadsAsNone)
{
    insertOrder(QStringLiteral("o1"));
    insertOrder(QStringLiteral("o2"));
    insertOrder(QStringLiteral("o3"));
    Fulfillment delivery { FulfillmentType::delivery, QStringLiteral("Rawa"), QStringLiteral("07701234567"),
        QStringLiteral("Erbil, 100m St") };
    OrdersCompanion change;
    // A nullable column takes two layers: the companion's value says whether the column is given,
    // the optional inside it whether it is null.
    change.fulfillment = std::optional<Fulfillment>(delivery);
    update(db(), app().orders(), change, QStringLiteral("id = 'o1'"));
    // A default Fulfillment is a pickup with empty parts; its stored text below holds the type
    // alone.
    change.fulfillment = std::optional<Fulfillment>(Fulfillment {});
    update(db(), app().orders(), change, QStringLiteral("id = 'o2'"));
    db().execute(QStringLiteral("UPDATE orders SET fulfillment = '{\"type\":\"drone\"}' WHERE id = 'o3'"));

    // Compares the raw text, so the key order type, name, phone, address is part of the stored
    // form.
    EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT fulfillment FROM orders WHERE id = 'o1'"))),
        QStringLiteral("{\"type\":\"delivery\",\"name\":\"Rawa\",\"phone\":\"07701234567\",\"address\":\"Erbil, "
                       "100m St\"}"));
    EXPECT_EQ(order(QStringLiteral("o1")).fulfillment, delivery);
    EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT fulfillment FROM orders WHERE id = 'o2'"))),
        QStringLiteral("{\"type\":\"pickup\"}"));
    // An unknown type makes the whole value read as none, while the order itself still loads.
    EXPECT_FALSE(order(QStringLiteral("o3")).fulfillment.has_value());
    EXPECT_EQ(order(QStringLiteral("o1")), order(QStringLiteral("o1")));
}

TEST_F(OrderTables, LinesAndPaymentsTakeTheirDefaults)
{
    insertOrder(QStringLiteral("o1"));
    // The figures fit together: 2000 thousandths is a quantity of 2, and 2 times the unit price
    // 750 gives the subtotal 1500.
    insert(db(), app().orderItems(),
        OrderItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("o1"), 2000, 750, 1500));
    const OrderItemRow i = item(QStringLiteral("i1"));
    EXPECT_TRUE(i.productNameI18n.empty());
    EXPECT_EQ(i.packQty, 1);
    EXPECT_EQ(i.discountMinor + i.discountBp + i.taxMinor + i.taxBp + i.sortOrder + i.promoDiscountMinor, 0);
    // An optional tests for presence, not for its value, so a stored 0 in costMinorSnapshot would
    // fail here as well.
    EXPECT_FALSE(i.productId || i.variantId || i.lotId || i.costMinorSnapshot || i.roundId || i.packNameKey
        || i.packLabel || i.promotionId);

    insert(db(), app().orderPayments(),
        OrderPaymentsCompanion::insert(
            QStringLiteral("p1"), QStringLiteral("o1"), QStringLiteral("cash"), QStringLiteral("IQD"), 1500));
    const OrderPaymentRow p = selectRows(db(), app().orderPayments()).at(0);
    EXPECT_EQ(p.changeMinor, 0);
    EXPECT_FALSE(p.tenderedMinor || p.changeCurrencyCode || p.rateMicros || p.reference);
}

// Rows compare by value, map fields included: two reads of one stored line are equal.
TEST_F(OrderTables, RowsCompareByValue)
{
    insertOrder(QStringLiteral("o1"));
    auto line = OrderItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("o1"), 1000, 500, 500);
    // The map is a list of pairs, which is why the rename below addresses a name by index.
    line.productNameI18n
        = I18nMap { { QStringLiteral("ar"), QStringLiteral("شاي") }, { QStringLiteral("en"), QStringLiteral("Tea") } };
    insert(db(), app().orderItems(), line);
    const OrderItemRow a = item(QStringLiteral("i1"));
    const OrderItemRow b = item(QStringLiteral("i1"));
    EXPECT_EQ(a, b);
    // Equal rows must hash alike, or a hashed container could hold the same row twice.
    EXPECT_EQ(a.hash(), b.hash());
    OrderItemRow renamed = a;
    renamed.productNameI18n[1].second = QStringLiteral("Chai");
    EXPECT_NE(renamed, a);

    OrderRow later = order(QStringLiteral("o1"));
    later.updatedAt = later.updatedAt.addMSecs(1);
    EXPECT_NE(later, order(QStringLiteral("o1")));
}

TEST_F(OrderTables, SnapshotWritesEveryKeyInColumnOrderAndReadsBack)
{
    insertOrder(QStringLiteral("o1"));
    insert(db(), app().orderItems(),
        OrderItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("o1"), 2000, 750, 1500));
    const OrderItemRow plain = item(QStringLiteral("i1"));
    const JsonMap snapshot = orderItemSnapshot(plain);
    std::vector<std::string> keys;
    // ordered_json iterates in insertion order, so the first and last key show the order in which
    // the snapshot was written.
    for (const auto& [key, value] : snapshot.items())
        keys.push_back(key);
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys.front(), "id");
    EXPECT_EQ(keys.back(), "promoDiscountMinor");
    // Absent values are written as null rather than left out, because a missing key has a meaning
    // of its own: a snapshot from before that column.
    for (const char* key : { "productId", "variantId", "lotId", "costMinorSnapshot", "roundId", "packNameKey",
             "packLabel", "promotionId" })
        EXPECT_TRUE(snapshot.at(key).is_null()) << key;
    EXPECT_EQ(snapshot.at("productNameI18n"), nlohmann::ordered_json::object());
    // The result is an optional, so an empty one would count as unequal. With all keys present
    // both readers agree; they differ once later keys are missing.
    EXPECT_EQ(readOrderItemSnapshot(snapshot), plain);
    EXPECT_EQ(OrderItemRow::fromJson(snapshot), plain);

    // Moves several fields off their defaults, among them a negative cost, so that a reader that
    // filled in defaults would be noticed.
    OrderItemRow full = plain;
    full.productId = QStringLiteral("p1");
    full.productNameI18n = { { QStringLiteral("de"), QStringLiteral("Tee") } };
    full.packQty = 12;
    full.packNameKey = QStringLiteral("carton");
    full.costMinorSnapshot = -3;
    full.promotionId = QStringLiteral("promo");
    full.promoDiscountMinor = 40;
    // Through its stored text, as the line-change journal keeps it.
    EXPECT_EQ(readOrderItemSnapshot(JsonMapConverter::fromSql(JsonMapConverter::toSql(orderItemSnapshot(full)))), full);
}

// A snapshot written by an older version lacks the keys of later columns; they read with
// the column's default. Keys of the first version stay required, and every present value
// must have its kind.
TEST_F(OrderTables, SnapshotsOfOlderVersionsReadWithTheLaterColumnsDefaults)
{
    // taxBp, packQty and promoDiscountMinor get values other than their defaults, so a default
    // read after the keys are erased cannot be a leftover of this line.
    OrderItemRow line;
    line.id = QStringLiteral("i1");
    line.orderId = QStringLiteral("o1");
    line.quantityMilli = 2000;
    line.unitPriceMinor = 750;
    line.subtotalMinor = 1500;
    line.taxBp = 500;
    line.packQty = 6;
    line.promoDiscountMinor = 10;
    const JsonMap current = orderItemSnapshot(line);

    JsonMap old = current;
    // Removing these seven later keys leaves 14 of the 21, the form of the first version.
    for (const char* key :
        { "taxBp", "roundId", "packQty", "packNameKey", "packLabel", "promotionId", "promoDiscountMinor" })
        old.erase(key);
    const auto read = readOrderItemSnapshot(old);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->taxBp, 0);
    EXPECT_EQ(read->packQty, 1);
    EXPECT_EQ(read->promoDiscountMinor, 0);
    EXPECT_EQ(read->subtotalMinor, 1500);
    EXPECT_THROW(OrderItemRow::fromJson(old), RowJsonError); // the plain row reader stays strict

    struct Case {
        const char* what;
        std::function<void(JsonMap&)> damage;
    };
    // Three cases drop a key of the first version, the other four keep the key with a value of the
    // wrong kind. A null promoDiscountMinor is refused although leaving the key out gives 0, and
    // the text 500 is not turned into a number.
    const std::vector<Case> broken = {
        { "no quantity", [](JsonMap& j) { j.erase("quantityMilli"); } },
        { "no id", [](JsonMap& j) { j.erase("id"); } },
        { "no discount", [](JsonMap& j) { j.erase("discountMinor"); } },
        { "tax rate as text", [](JsonMap& j) { j["taxBp"] = "500"; } },
        { "null promotion discount", [](JsonMap& j) { j["promoDiscountMinor"] = nullptr; } },
        { "price as real", [](JsonMap& j) { j["unitPriceMinor"] = 7.5; } },
        { "names as list", [](JsonMap& j) { j["productNameI18n"] = nlohmann::ordered_json::array(); } },
    };
    for (const auto& c : broken) {
        // Starts from the intact snapshot each time, so that one damage cannot hide behind
        // another.
        JsonMap j = current;
        c.damage(j);
        EXPECT_THROW(readOrderItemSnapshot(j), RowJsonError) << c.what;
    }

    // Names come back as text to text: numbers as their text, nulls left out.
    JsonMap names = current;
    // nlohmann turns a list whose entries are all pairs starting with a string into an object, so
    // this is a map of three names.
    names["productNameI18n"] = { { "ar", "شاي" }, { "en", nullptr }, { "ckb", 5 } };
    EXPECT_EQ(readOrderItemSnapshot(names)->productNameI18n,
        (I18nMap { { QStringLiteral("ar"), QStringLiteral("شاي") }, { QStringLiteral("ckb"), QStringLiteral("5") } }));

    EXPECT_FALSE(readOrderItemSnapshot(JsonMap::object())); // the column default holds no line
}

TEST_F(OrderTables, DeletingAnOrderTakesItsLinesPaymentsVoidAndRounds)
{
    // o2 gets the same dependants as o1 and shows what a delete of o1 must leave alone.
    insertOrder(QStringLiteral("o1"));
    insertOrder(QStringLiteral("o2"));
    for (const char* order : { "o1", "o2" }) {
        const QString o = QString::fromLatin1(order);
        insert(db(), app().orderItems(), OrderItemsCompanion::insert(o + QStringLiteral("-i"), o, 1000, 1, 1));
        insert(db(), app().orderPayments(),
            OrderPaymentsCompanion::insert(
                o + QStringLiteral("-p"), o, QStringLiteral("cash"), QStringLiteral("IQD"), 1));
        // A void is identified by its order id, so an order can have one void; the second one
        // tried below is refused.
        insert(db(), app().orderVoids(),
            OrderVoidsCompanion::insert(o, at(), QStringLiteral("m1"), QStringLiteral("typo")));
        insert(db(), app().tableRounds(), TableRoundsCompanion::insert(o + QStringLiteral("-r"), o, at()));
    }
    // The line change names both o1 and its line, yet it has to outlive them, as the count after
    // the delete shows.
    insert(db(), app().tableLineChanges(),
        TableLineChangesCompanion::insert(QStringLiteral("c1"), QStringLiteral("t1"), QStringLiteral("o1"),
            QStringLiteral("o1-i"), 2000, 1000, QStringLiteral("m1"), at()));
    insert(db(), app().reservations(),
        ReservationsCompanion::insert(
            QStringLiteral("r1"), QStringLiteral("t1"), QStringLiteral("Ali"), at(), at(), at()));

    EXPECT_THROW(
        insert(db(), app().orderVoids(),
            OrderVoidsCompanion::insert(QStringLiteral("o1"), at(), QStringLiteral("m1"), QStringLiteral("again"))),
        DatabaseError);
    EXPECT_THROW(insert(db(), app().orderItems(),
                     OrderItemsCompanion::insert(QStringLiteral("x"), QStringLiteral("nope"), 1, 1, 1)),
        DatabaseError);

    // The dependence runs one way: removing a line and a payment leaves their order in place.
    remove(db(), app().orderItems(), QStringLiteral("id = 'o2-i'"));
    remove(db(), app().orderPayments(), QStringLiteral("id = 'o2-p'"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = 'o2'")), 1);

    remove(db(), app().orders(), QStringLiteral("id = 'o1'"));
    for (const char* table : { "order_items", "order_payments", "order_voids", "table_rounds" })
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE order_id = 'o1'").arg(QLatin1String(table))), 0)
            << table;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM table_line_changes")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM reservations")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_voids WHERE order_id = 'o2'")), 1);
}

TEST_F(OrderTables, MapReadsPrefixedColumnsAndTreatsMissingOnesAsNull)
{
    insertOrder(QStringLiteral("o1"));
    // Builds a row as a join would give it: prefixed names, plus a bare id with a wrong value. If
    // map took the unprefixed name, the id would read as bare and the comparison would fail.
    const auto rows = db().select(QStringLiteral("SELECT o.id AS \"o.id\", o.store_id AS \"o.store_id\", 'bare' AS id, "
                                                 "o.* FROM orders o"));
    std::vector<QString> names;
    std::vector<SqlValue> values;
    for (size_t i = 0; i < rows[0].names().size(); ++i) {
        const QString name = rows[0].names()[i];
        // The first three columns keep their aliases. Those from o.* come back without a table
        // name and get the prefix here, so o.id and o.store_id occur twice with equal values.
        names.push_back(i < 3 ? name : QStringLiteral("o.") + name);
        values.push_back(rows[0].values()[i]);
    }
    const ResultRow prefixed(names, values);
    EXPECT_EQ(app().orders().map(prefixed, QStringLiteral("o")), order(QStringLiteral("o1")));

    // Only the required columns: the nullable ones read absent, a missing required one fails.
    const auto few
        = db().select(QStringLiteral("SELECT id, store_id, invoice_number, cashier_id, currency_code, "
                                     "subtotal_minor, discount_minor, discount_bp, tax_minor, tax_bp, "
                                     "total_minor, rounding_minor, payment_status_key, channel_key, sync_seq, "
                                     "created_at, updated_at, service_fee_bp, service_fee_minor, service_tax_bp, "
                                     "service_tax_minor, code_discount_minor FROM orders"));
    // The 19 columns left out of the query are null in the stored order too, which is why both
    // rows are equal.
    EXPECT_EQ(app().orders().map(few[0]), order(QStringLiteral("o1")));
    const auto lacking = db().select(QStringLiteral("SELECT id, store_id FROM orders"));
    EXPECT_THROW(app().orders().map(lacking[0]), RowMappingError);
}

// The running number skips numbers already used (a pulled order may hold one) and is
// kept for the next draw; a damaged counter starts again from 0.
TEST_F(OrderTables, InvoiceNumbersAreDrawnPastUsedOnes)
{
    insertOrder(QStringLiteral("o1"), QStringLiteral("INV-000001"));
    insertOrder(QStringLiteral("o2"), QStringLiteral("INV-000002"));
    // 1 and 2 are taken by the orders above, so 3 is the first free number. The counter then keeps
    // the number drawn, not the next one.
    EXPECT_EQ(drawInvoiceNumber(db(), QStringLiteral("INV")), QStringLiteral("INV-000003"));
    EXPECT_EQ(kvValue(db(), QStringLiteral("invoiceSeq")), QStringLiteral("3"));
    EXPECT_EQ(drawInvoiceNumber(db(), QStringLiteral("INV")), QStringLiteral("INV-000004"));

    // The device code goes between prefix and number with its blanks trimmed. The counter still
    // runs on from 4 to 5 although the form of the number has changed.
    insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("deviceCode"), QStringLiteral(" K2 ")),
        InsertMode::insertOrUpdate);
    EXPECT_EQ(drawInvoiceNumber(db(), QStringLiteral("INV")), QStringLiteral("INV-K2-000005"));

    // Counting from 0 again skips 1 and 2 as before. The result is 3 in each round because the
    // drawn numbers are not stored as orders here. 12x is damaged as a whole; taking its leading
    // 12 would give 13.
    for (const char* damaged : { "abc", "-7", "", "12x" }) {
        insert(db(), app().kvEntries(),
            KvEntriesCompanion::insert(QStringLiteral("invoiceSeq"), QString::fromLatin1(damaged)),
            InsertMode::insertOrUpdate);
        // Takes away the code K2 set above, which would otherwise still stand in the numbers.
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("deviceCode"), QString()),
            InsertMode::insertOrUpdate);
        EXPECT_EQ(drawInvoiceNumber(db(), QStringLiteral("INV")), QStringLiteral("INV-000003")) << damaged;
    }
    // The largest int64 has no successor, so the draw throws, and the counter must keep its value.
    insert(db(), app().kvEntries(),
        KvEntriesCompanion::insert(QStringLiteral("invoiceSeq"), QString::number(INT64_MAX)),
        InsertMode::insertOrUpdate);
    EXPECT_THROW(drawInvoiceNumber(db(), QStringLiteral("INV")), RangeError);
    EXPECT_EQ(kvValue(db(), QStringLiteral("invoiceSeq")), QString::number(INT64_MAX));
}

TEST(OrderVatNumber, OnlyTaxedOrdersFreezeTheStoresNumber)
{
    const std::vector<int64_t> untaxedLines = { 0, 0 };
    const std::vector<int64_t> taxedLine = { 0, 500 };
    const auto vat = std::optional<QString>(QStringLiteral("  DE123 "));
    EXPECT_EQ(frozenVatNumber(0, untaxedLines, vat), std::nullopt);
    // The first argument is 0 here and the second line alone makes the order taxed. The blanks
    // around the number are trimmed.
    EXPECT_EQ(frozenVatNumber(0, taxedLine, vat), QStringLiteral("DE123"));
    EXPECT_EQ(frozenVatNumber(1, untaxedLines, vat), QStringLiteral("DE123"));
    // A taxed order of a store without a number gets an empty text while an untaxed one gets
    // nullopt, so the two stay distinguishable.
    const auto none = frozenVatNumber(1, untaxedLines, std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty()); // an empty text, not no number
}

TEST(OrderItemStock, PackLinesMoveTheirBaseUnits)
{
    OrderItemRow line;
    line.quantityMilli = 2000;
    // Pack size, expected stock in thousandths, expected pack name. Stock is quantity times pack:
    // 2000 * 12 = 24000. Sizes from 1 to 10000 count; 0, -6 and 10001 lie outside and are treated
    // as a pack of 1 without a name.
    const std::vector<std::tuple<int64_t, int64_t, std::optional<QString>>> cases = {
        { 1, 2000, std::nullopt },
        { 12, 24000, QStringLiteral("carton") },
        { 10000, 20000000, QStringLiteral("carton") },
        { 0, 2000, std::nullopt },
        { -6, 2000, std::nullopt },
        { 10001, 2000, std::nullopt },
    };
    for (const auto& [pack, stock, name] : cases) {
        line.packQty = pack;
        EXPECT_EQ(orderItemStockMilli(line), stock) << pack;
        EXPECT_EQ(orderItemPackNameKey(line), name) << pack;
    }
    line.packQty = 6;
    // A name stored on the line wins over the carton that a pack gets by default.
    line.packNameKey = QStringLiteral("custom");
    EXPECT_EQ(orderItemPackNameKey(line), QStringLiteral("custom"));
    // INT64_MAX / 2 fits, but six times that does not. The rule has to throw, because a wrapped
    // product would move a wrong amount of stock.
    line.quantityMilli = INT64_MAX / 2;
    EXPECT_THROW(orderItemStockMilli(line), RangeError);
}

} // namespace

} // namespace order_tables_test
