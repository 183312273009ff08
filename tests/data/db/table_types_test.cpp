/*
 * Takes the typed table layer through its whole round on an in-memory database: companions are
 * checked and written, rows are read back, compared, copied and turned into JSON, and watches
 * follow the writes. A companion's slot is absent, present with a value, or present with none, and
 * much of what is tested hangs on that difference: absent leaves the column out, present none
 * writes NULL. What the typed layer lets through is left to SQLite's own constraints, which fail
 * with DatabaseError. Watched results need the event loop, while change listeners are called
 * before the write returns.
 */
#include "../db_fixtures.h"
#include "support/event_loop.h"

#include "data/db/app_database.h"
#include "data/db/column_forms.h"
#include "data/db/db_errors.h"
#include "data/db/table_access.h"

#include <gtest/gtest.h>

#include <limits>

namespace table_types_test {

using namespace tarlex;
using namespace tarlex::testing;
using tarlex::test::drainEvents;

namespace {

// A fixed instant in whole milliseconds, so that times can be compared exactly after being stored
// and read; the JSON test expects the same number.
const QDateTime kT0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

// The test framework builds a new fixture for each test, so each one starts with an empty database
// of its own.
class TableTypes : public ::testing::Test {
protected:
    TableTypes()
        : m_app(AppDatabase::open(QStringLiteral(":memory:")))
        , m_db(m_app->db())
    {
    }

    // Gives only the values that insert() asks for and returns the row as read back, so the other
    // fields show what the database filled in. The row is looked up by id, and at(0) throws if it
    // is not there.
    StoreRow insertBareStore(const QString& id = QStringLiteral("s1"))
    {
        insert(m_db, m_app->stores(),
            StoresCompanion::insert(id, QStringLiteral("org"), QStringLiteral("Shop"), QStringLiteral("IQD"), kT0));
        return selectRows(m_db, m_app->stores(), QStringLiteral("WHERE id = ?"), { id }).at(0);
    }

    // Must stay declared before m_db: members are initialised in this order, and m_db refers to
    // the database that m_app owns.
    std::unique_ptr<AppDatabase> m_app;
    Database& m_db;
};

TEST_F(TableTypes, StoreInsertedWithItsRequiredFieldsTakesEveryDefault)
{
    const StoreRow s = insertBareStore();
    // Empty text, not none: this column has a default, while phone below has none and stays NULL.
    EXPECT_EQ(s.organizationName, QString());
    EXPECT_EQ(s.businessTypeKey, QStringLiteral("SUPERMARKET"));
    EXPECT_EQ(s.countryCode, QStringLiteral("IQ"));
    EXPECT_EQ(s.timezone, QStringLiteral("Asia/Baghdad"));
    EXPECT_EQ(s.displayLocale, QStringLiteral("ar"));
    EXPECT_EQ(s.phone, std::nullopt);
    EXPECT_EQ(s.cashRoundingStep, 250);
    EXPECT_EQ(s.cashRoundingMode, QStringLiteral("up"));
    EXPECT_EQ(s.taxRegimeKey, QStringLiteral("NONE"));
    EXPECT_FALSE(s.taxEnabled);
    EXPECT_FALSE(s.taxInclusive);
    EXPECT_EQ(s.defaultTaxBp, 0);
    // The JSON columns read as empty containers and not as missing values.
    EXPECT_TRUE(s.receiptHeaderI18n.empty());
    EXPECT_TRUE(s.settings.empty());
    EXPECT_EQ(s.receiptWidthMm, 80);
    EXPECT_EQ(s.invoicePrefix, QStringLiteral("INV"));
    EXPECT_TRUE(s.printStations.empty());
    EXPECT_FALSE(s.serviceFeeEnabled);
    EXPECT_EQ(s.serviceFeeBp, 1000);
    EXPECT_EQ(s.serviceFeeMode, QStringLiteral("percent"));
    EXPECT_EQ(s.serviceFeeFixedMinor, 0);
    EXPECT_TRUE(
        s.catalogBackupEnabled && s.customersEnabled && s.expensesEnabled && s.payrollEnabled && s.customAmountEnabled);
    EXPECT_FALSE(s.creditSalesEnabled || s.reservationsEnabled || s.shiftsEnabled || s.kitchenPrintEnabled
        || s.pickupEnabled || s.deliveryEnabled || s.cashierExpensesAllowed || s.pharmacyFieldsEnabled);
    EXPECT_EQ(s.updatedAt, kT0);
    // The stored station list stays the column's own "[]".
    const SqlValue stations = m_db.select(QStringLiteral("SELECT print_stations FROM stores")).at(0).values()[0];
    // An empty list from the typed read does not show which text it came from, so the raw column
    // is compared as well.
    EXPECT_EQ(stations, SqlValue(QStringLiteral("[]")));
}

TEST_F(TableTypes, OtherTablesTakeTheirDefaults)
{
    // There is no store "s" in this database, and the insert passes all the same: the store id of
    // a product is not enforced as a reference.
    insert(m_db, m_app->products(), ProductsCompanion::insert(QStringLiteral("p"), QStringLiteral("s"), kT0, kT0));
    const ProductRow p = selectRows(m_db, m_app->products()).at(0);
    EXPECT_TRUE(p.nameI18n.empty());
    EXPECT_EQ(p.nameSearch, QString());
    EXPECT_EQ(p.unitKey, QStringLiteral("piece"));
    EXPECT_EQ(p.minStockMilli, 5000);
    EXPECT_FALSE(p.stockTracked);
    EXPECT_TRUE(p.isDiscountAllowed && p.isActive);
    EXPECT_EQ(p.taxBp, std::nullopt);
    EXPECT_EQ(p.defaultSaleUnit, QStringLiteral("base"));
    EXPECT_EQ(p.deletedAt, std::nullopt);

    // The product written above has to be there first, as prices and barcodes refer to it.
    insert(
        m_db, m_app->productPrices(), ProductPricesCompanion::insert(QStringLiteral("p"), QStringLiteral("IQD"), kT0));
    const ProductPriceRow price = selectRows(m_db, m_app->productPrices()).at(0);
    EXPECT_EQ(price.sellMinor, 0);
    // No cost is none, whereas the selling price defaults to 0; the two must not be mixed up.
    EXPECT_EQ(price.costMinor, std::nullopt);
    insert(
        m_db, m_app->productBarcodes(), ProductBarcodesCompanion::insert(QStringLiteral("p"), QStringLiteral("871")));
    EXPECT_EQ(selectRows(m_db, m_app->productBarcodes()).at(0).packSizeMilli, 1000);

    insert(m_db, m_app->categories(), CategoriesCompanion::insert(QStringLiteral("c"), QStringLiteral("s"), kT0, kT0));
    const CategoryRow c = selectRows(m_db, m_app->categories()).at(0);
    EXPECT_EQ(c.colorCode, QStringLiteral("#3B82F6"));
    EXPECT_EQ(c.sortOrder, 100);

    insert(m_db, m_app->members(),
        MembersCompanion::insert(
            QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("Ali"), QStringLiteral("OWNER"), kT0));
    const MemberRow m = selectRows(m_db, m_app->members()).at(0);
    EXPECT_TRUE(m.isActive);
    EXPECT_EQ(m.locale, QStringLiteral("ar"));
    EXPECT_FALSE(m.pinOnly || m.withoutPin);
    EXPECT_EQ(m.discountPolicy, std::nullopt);

    insert(m_db, m_app->promotions(),
        PromotionsCompanion::insert(
            QStringLiteral("pr"), QStringLiteral("s"), QStringLiteral("percent"), kT0, kT0, kT0));
    const PromotionRow pr = selectRows(m_db, m_app->promotions()).at(0);
    EXPECT_FALSE(pr.requiresCode);
    EXPECT_EQ(pr.targetKey, QStringLiteral("items"));
    EXPECT_EQ(pr.usageLimit, std::nullopt);

    insert(m_db, m_app->currencies(), CurrenciesCompanion::insert(QStringLiteral("USD"), QStringLiteral("$")));
    EXPECT_EQ(selectRows(m_db, m_app->currencies()).at(0).minorUnits, 2);
    insert(m_db, m_app->stockMovements(),
        StockMovementsCompanion::insert(
            QStringLiteral("m"), QStringLiteral("s"), QStringLiteral("p"), QStringLiteral("SALE"), -1000, kT0));
    EXPECT_EQ(selectRows(m_db, m_app->stockMovements()).at(0).pushState, 0);
}

TEST_F(TableTypes, BooleanChecksRefuseOtherValues)
{
    // An UPDATE on an empty table would touch no row, the check would not run and nothing would
    // throw.
    insertBareStore();
    // One column that defaults to off and one that defaults to on.
    for (const char* column : { "tax_enabled", "custom_amount_enabled" }) {
        EXPECT_THROW(m_db.execute(QStringLiteral("UPDATE stores SET %1 = 2").arg(QLatin1String(column))), DatabaseError)
            << column;
    }
    // A stored non-zero value that is not 1 (written before the check existed) reads as true.
    const ResultRow row({ QStringLiteral("x") }, { SqlValue(int64_t { 7 }) });
    // The row is put together by hand because the table itself would refuse the 7.
    EXPECT_TRUE(tarlex::db::mapColumn<bool>(row.values()[0], "x"));
}

TEST_F(TableTypes, IntegrityCheckNamesMissingAndNullFields)
{
    // Everything an insert requires except the name. The none in phone is allowed, since that
    // column can be NULL, so exactly one failure is left.
    StoresCompanion noName;
    noName.id = QStringLiteral("s");
    noName.organizationId = QStringLiteral("o");
    noName.primaryCurrencyCode = QStringLiteral("IQD");
    noName.updatedAt = kT0;
    noName.phone = std::nullopt; // present none
    // The true asks for the rules of an insert, where required fields must be present.
    const IntegrityReport missing = m_app->stores().validateIntegrity(noName, true);
    ASSERT_EQ(missing.failures.size(), 1u);
    EXPECT_EQ(missing.failures[0].field, QStringLiteral("name"));
    EXPECT_EQ(missing.failures[0].message, QStringLiteral("This value was required, but isn't present"));
    EXPECT_TRUE(missing.message().startsWith(QStringLiteral("Sorry, StoresCompanion(id: Value(s), ")));
    EXPECT_TRUE(missing.message().contains(QStringLiteral(" cannot be used for that because: \n• name: This value was "
                                                          "required, but isn't present\n")));
    // insert() makes the same check itself and fails with InvalidDataError, not with an error from
    // SQLite; the empty table below shows that nothing was written.
    EXPECT_THROW(insert(m_db, m_app->stores(), noName), InvalidDataError);
    EXPECT_TRUE(selectRows(m_db, m_app->stores()).empty());

    // On an update, absent required fields pass; a present none in a non-null column fails.
    EXPECT_TRUE(m_app->stores().validateIntegrity(StoresCompanion {}, false).ok());
    // A companion cannot even hold none for a non-null column; a raw column map can.
    EXPECT_FALSE((std::is_assignable_v<Value<QString>&, std::nullopt_t>));
    // Checked as an update, the map is not blamed for the required columns it lacks; only the NULL
    // in name counts.
    const IntegrityReport nullName
        = m_app->stores().validateColumns({ { QStringLiteral("name"), SqlValue() } }, false, QStringLiteral("update"));
    ASSERT_EQ(nullName.failures.size(), 1u);
    EXPECT_EQ(nullName.failures[0].message,
        QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus can't be "
                       "inserted."));

    // Converter columns are left to SQLite: an insert without updated_at passes the check
    // and is refused by NOT NULL.
    StoresCompanion noTime = StoresCompanion::insert(
        QStringLiteral("s"), QStringLiteral("o"), QStringLiteral("n"), QStringLiteral("IQD"), kT0);
    // insert() has already filled this slot, so it is set back to absent to leave the column out
    // of the statement.
    noTime.updatedAt = Value<QDateTime>::absent();
    EXPECT_TRUE(m_app->stores().validateIntegrity(noTime, true).ok());
    EXPECT_THROW(insert(m_db, m_app->stores(), noTime), DatabaseError);

    // A text column given NULL through raw column values is reported by field name.
    TerminalsCompanion t = TerminalsCompanion::insert(QStringLiteral("t"), QStringLiteral("Till"));
    EXPECT_TRUE(m_app->terminals().validateIntegrity(t, true).ok());
    // Only the id is given; the second value that insert() asks for is missing, and the check
    // reports it.
    EXPECT_FALSE(m_app->terminals().validateIntegrity(TerminalsCompanion { .id = QStringLiteral("t") }, true).ok());
}

TEST_F(TableTypes, RowsAndCompanionsWriteTheirColumnsAndJson)
{
    const StoreRow s = insertBareStore();
    // A row leaves out the columns whose value is none instead of writing them as NULL, hence four
    // fewer than the table has.
    const SqlColumns columns = s.toColumns();
    EXPECT_EQ(
        columns.size(), m_app->stores().columns().size() - 4u); // phone, address, vat number and logo path are none
    for (const auto& c : columns)
        EXPECT_NE(c.name, QStringLiteral("phone"));
    const auto json = s.toJson();
    // JSON differs from the columns here: a none keeps its key, with null as the value.
    EXPECT_TRUE(json.at("phone").is_null());
    EXPECT_EQ(json.at("updatedAt"), 1'700'000'000'000);
    EXPECT_TRUE(json.at("receiptHeaderI18n").is_object());
    EXPECT_TRUE(json.at("printStations").is_array());
    // ordered_json keeps its keys in the order they were added, so the first key is that of the
    // first field.
    EXPECT_EQ(json.begin().key(), "id");
    // Reading the JSON back must give an equal row, nones included.
    EXPECT_EQ(StoreRow::fromJson(json), s);
    EXPECT_THROW(StoreRow::fromJson(nlohmann::ordered_json::object()), RowJsonError);

    // phone is set before name, yet name is written first: the columns come in the order of the
    // table and not of the assignments. A companion does write its present none, as NULL, and
    // leaves out the absent slots.
    StoresCompanion c;
    c.phone = std::nullopt;
    c.name = QStringLiteral("New");
    const SqlColumns written = c.toColumns();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], (SqlColumn { QStringLiteral("name"), QStringLiteral("New") }));
    EXPECT_EQ(written[1], (SqlColumn { QStringLiteral("phone"), SqlValue() }));
    // The text lists absent slots too, which makes it possible to see what was left unset.
    EXPECT_TRUE(c.toString().endsWith(QStringLiteral(", rowid: Value.absent())")));
    EXPECT_EQ((PromotionItemRow { QStringLiteral("A"), QStringLiteral("B") }.toString()),
        QStringLiteral("PromotionItemRow(promotionId: A, productId: B)"));
}

// A row reader fails with its own row error only, also for a time outside the range of
// instants (whose converter raises a RangeError), so that a caller catching it sees them all.
TEST_F(TableTypes, RowReadersFailWithTheirRowErrorOnly)
{
    const auto json = insertBareStore().toJson();
    // The range ends at 8'640'000'000'000'000 ms on either side of 1970, and the first two values
    // lie one millisecond beyond it. The largest uint64_t does not even fit int64_t, the long date
    // text is the first instant past the upper end, "gestern" is no date at all, and 1.5 is no
    // whole number of milliseconds.
    const nlohmann::ordered_json badTimes[] = { int64_t { 8'640'000'000'000'001 }, int64_t { -8'640'000'000'000'001 },
        INT64_MAX, INT64_MIN, std::numeric_limits<uint64_t>::max(), "+275760-09-13T00:00:00.001Z", "gestern", 1.5 };
    for (const auto& bad : badTimes) {
        SCOPED_TRACE(bad.dump());
        // A copy of a readable object with a single field changed, so nothing else can cause the
        // error.
        auto broken = json;
        broken["updatedAt"] = bad;
        try {
            StoreRow::fromJson(broken);
            ADD_FAILURE() << "read";
        } catch (const RowJsonError& e) {
            // The message must name the field by its JSON key; for a mapped row further down it is
            // the column name, updated_at.
            EXPECT_TRUE(e.message().contains(QStringLiteral("updatedAt")));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a RowJsonError: " << e.what();
        }
    }
    auto atTheLimit = json;
    // The limit itself still belongs to the range and must be read.
    atTheLimit["updatedAt"] = int64_t { 8'640'000'000'000'000 };
    EXPECT_EQ(StoreRow::fromJson(atTheLimit).updatedAt.toMSecsSinceEpoch(), 8'640'000'000'000'000);

    // Writes the raw value with plain SQL, past the companion, whose slot takes only a QDateTime,
    // and then reads the row by its type. The UPDATE has no WHERE because there is just one store.
    const auto mapped = [this](const SqlValue& updatedAt) {
        m_db.execute(QStringLiteral("UPDATE stores SET updated_at = ?"), { updatedAt });
        return selectRows(m_db, m_app->stores()).at(0);
    };
    // The write has to succeed for these values, so that it is the reading that fails: a refusal
    // by SQLite would be another error and end in the general handler below. SQLite keeps text
    // that is no number even in a column declared as a number.
    for (const SqlValue& bad : { SqlValue(int64_t { 8'640'000'000'000'001 }), SqlValue(INT64_MIN), SqlValue(1e300),
             SqlValue(QStringLiteral("gestern")) }) {
        try {
            mapped(bad);
            ADD_FAILURE() << "mapped";
        } catch (const RowMappingError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("updated_at"))) << e.message().toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a RowMappingError: " << e.what();
        }
    }
    // The lower end of the range is included as well and comes back to the millisecond.
    EXPECT_EQ(
        mapped(SqlValue(int64_t { -8'640'000'000'000'000 })).updatedAt.toMSecsSinceEpoch(), -8'640'000'000'000'000);
}

TEST_F(TableTypes, UpdatesWriteOnlyPresentSlots)
{
    insertBareStore();
    StoresCompanion rename;
    rename.name = QStringLiteral("Renamed");
    rename.phone = QStringLiteral("0770");
    // update() returns how many rows it changed.
    EXPECT_EQ(update(m_db, m_app->stores(), rename, QStringLiteral("id = ?"), { QStringLiteral("s1") }), 1);
    StoreRow s = selectRows(m_db, m_app->stores()).at(0);
    EXPECT_EQ(s.name, QStringLiteral("Renamed"));
    EXPECT_EQ(s.phone, QStringLiteral("0770"));
    // The time was absent from the companion and keeps its value: an update does not move it by
    // itself.
    EXPECT_EQ(s.updatedAt, kT0);
    // With no slot present there is nothing to set, so the count is 0 although the table has a
    // row.
    EXPECT_EQ(update(m_db, m_app->stores(), StoresCompanion {}), 0);

    StoresCompanion clear;
    clear.phone = std::nullopt;
    // Without a condition the update applies to all rows of the table.
    update(m_db, m_app->stores(), clear);
    EXPECT_EQ(selectRows(m_db, m_app->stores()).at(0).phone, std::nullopt);

    // copyWith: present none clears, absent keeps.
    const StoreRow copy = s.copyWith(clear);
    EXPECT_EQ(copy.phone, std::nullopt);
    EXPECT_EQ(copy.name, QStringLiteral("Renamed"));
    EXPECT_EQ(s.copyWithCompanion(StoresCompanion {}), s);
}

TEST_F(TableTypes, RowsReadTwiceAreEqualByValue)
{
    // The JSON, map and list columns are filled because their values are separate objects in each
    // read; equality has to look at their contents.
    StoresCompanion c = StoresCompanion::insert(
        QStringLiteral("s1"), QStringLiteral("o"), QStringLiteral("n"), QStringLiteral("IQD"), kT0);
    c.settings = nlohmann::ordered_json { { "a", 1 } };
    c.receiptHeaderI18n = I18nMap { { QStringLiteral("ar"), QStringLiteral("أهلا") } };
    c.printStations = PrintStations { { QStringLiteral("grill"), QStringLiteral("Grill"), true } };
    insert(m_db, m_app->stores(), c);
    const StoreRow a = selectRows(m_db, m_app->stores()).at(0);
    const StoreRow b = selectRows(m_db, m_app->stores()).at(0);
    EXPECT_EQ(a, b);
    // Equal rows must have equal hashes, or a hashed container would not find one by the other.
    EXPECT_EQ(a.hash(), b.hash());
    // One differing field is enough to make two rows unequal.
    EXPECT_NE(a, a.copyWith(StoresCompanion { .name = QStringLiteral("other") }));
}

TEST_F(TableTypes, MappingReadsPrefixedColumnsOfJoins)
{
    insertBareStore();
    // The store id must be that of the store above, or the join would give no row.
    insert(m_db, m_app->members(),
        MembersCompanion::insert(
            QStringLiteral("u"), QStringLiteral("s1"), QStringLiteral("Ali"), QStringLiteral("OWNER"), kT0));
    // Both tables have a column called name. The member's columns carry the prefix "m." and the
    // store's name has none, so a reader that ignored the prefix would return Shop instead of Ali.
    const auto rows = m_db.select(QStringLiteral(
        "SELECT m.user_id AS \"m.user_id\", m.store_id AS \"m.store_id\", m.name AS \"m.name\", m.role_key AS "
        "\"m.role_key\", m.pin_hash AS \"m.pin_hash\", m.is_active AS \"m.is_active\", m.locale AS \"m.locale\", "
        "m.updated_at AS \"m.updated_at\", m.pin_only AS \"m.pin_only\", m.discount_policy AS \"m.discount_policy\", "
        "m.without_pin AS \"m.without_pin\", s.name AS name FROM members m JOIN stores s ON s.id = m.store_id"));
    // With the prefix "m" the mapping looks for "m.user_id", "m.name" and so on.
    const MemberRow m = m_app->members().map(rows.at(0), QStringLiteral("m"));
    EXPECT_EQ(m.name, QStringLiteral("Ali"));
    EXPECT_EQ(m.updatedAt, kT0);
    EXPECT_THROW(m_app->members().map(rows.at(0)), RowMappingError); // no plain user_id column

    // The alias is a table description of its own; the next line shows that the original keeps its
    // name. "excluded" is what SQLite calls the row that could not be inserted in an upsert.
    EXPECT_EQ(m_app->members().createAlias(QStringLiteral("excluded")).aliasedName(), QStringLiteral("excluded"));
    EXPECT_EQ(m_app->members().aliasedName(), QStringLiteral("members"));
    m_db.execute(QStringLiteral("UPDATE members SET name = NULL WHERE 0"));
    // Here the column is present but NULL, which must fail with the same error as a column that is
    // missing.
    EXPECT_THROW(m_app->members().map(ResultRow({ QStringLiteral("user_id") }, { SqlValue() })), RowMappingError);
}

TEST_F(TableTypes, DeclaredReferencesCascade)
{
    insert(m_db, m_app->products(), ProductsCompanion::insert(QStringLiteral("p"), QStringLiteral("s"), kT0, kT0));
    insert(
        m_db, m_app->productPrices(), ProductPricesCompanion::insert(QStringLiteral("p"), QStringLiteral("IQD"), kT0));
    insert(m_db, m_app->productBarcodes(), ProductBarcodesCompanion::insert(QStringLiteral("p"), QStringLiteral("1")));
    insert(m_db, m_app->promotions(),
        PromotionsCompanion::insert(
            QStringLiteral("pr"), QStringLiteral("s"), QStringLiteral("percent"), kT0, kT0, kT0));
    // Ties the promotion to the product, so both of its parents are in place before it.
    insert(m_db, m_app->promotionItems(), PromotionItemsCompanion::insert(QStringLiteral("pr"), QStringLiteral("p")));
    insert(m_db, m_app->promotionCodes(),
        PromotionCodesCompanion::insert(
            QStringLiteral("c"), QStringLiteral("s"), QStringLiteral("pr"), QStringLiteral("SAVE"), kT0, kT0));
    // The same pair of promotion and product a second time.
    EXPECT_THROW(insert(m_db, m_app->promotionItems(),
                     PromotionItemsCompanion::insert(QStringLiteral("pr"), QStringLiteral("p"))),
        DatabaseError); // primary key
    EXPECT_THROW(insert(m_db, m_app->promotionItems(),
                     PromotionItemsCompanion::insert(QStringLiteral("missing"), QStringLiteral("p"))),
        DatabaseError); // foreign key

    TableSet announced;
    // The subscription has to be kept in a variable, as listening ends with it. It is declared
    // after the set it fills and so goes away first.
    const Subscription listening = m_db.addChangeListener([&](const TableSet& t) { announced = t; });
    remove(m_db, m_app->products(), QStringLiteral("id = ?"), { QStringLiteral("p") });
    // The statement names products only, but the rows deleted along with it count as changes too.
    // promotion_items is not announced: its row names the deleted product and stays for now.
    EXPECT_EQ(announced,
        (TableSet {
            QStringLiteral("products"), QStringLiteral("product_prices"), QStringLiteral("product_barcodes") }));
    EXPECT_TRUE(selectRows(m_db, m_app->productPrices()).empty());
    EXPECT_TRUE(selectRows(m_db, m_app->productBarcodes()).empty());
    remove(m_db, m_app->promotions());
    // These rows follow the promotion, not the product.
    EXPECT_TRUE(selectRows(m_db, m_app->promotionItems()).empty());
    // A promotion code outlives its promotion, although it names it.
    EXPECT_EQ(selectRows(m_db, m_app->promotionCodes()).size(), 1u);
}

TEST_F(TableTypes, OrderAndShiftChildrenDieWithTheirParent)
{
    // The id is chosen here so that the children can name their parent; the columns not given are
    // left to insertMinimal.
    insertMinimal(m_db, QStringLiteral("orders"), { { QStringLiteral("id"), QStringLiteral("o") } });
    for (const char* child : { "order_items", "order_payments", "order_voids", "table_rounds" })
        insertMinimal(m_db, QString::fromLatin1(child), { { QStringLiteral("order_id"), QStringLiteral("o") } });
    insertMinimal(m_db, QStringLiteral("cashier_shifts"), { { QStringLiteral("id"), QStringLiteral("sh") } });
    insertMinimal(m_db, QStringLiteral("shift_cash_counts"), { { QStringLiteral("shift_id"), QStringLiteral("sh") } });
    // Removes all orders without a condition; the children must go with them, with no statement of
    // their own.
    remove(m_db, m_app->orders());
    remove(m_db, m_app->cashierShifts());
    for (const char* child : { "order_items", "order_payments", "order_voids", "table_rounds", "shift_cash_counts" }) {
        const auto n
            = m_db.select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(child))).at(0).values()[0];
        EXPECT_EQ(n, SqlValue(int64_t { 0 })) << child;
    }
}

TEST_F(TableTypes, ColumnReadsConvertLikeTheirSqlType)
{
    using tarlex::db::mapColumn;
    using tarlex::db::mapOptionalColumn;
    // Spaces around a number in text do not matter.
    EXPECT_EQ(mapColumn<int64_t>(SqlValue(QStringLiteral(" 12 ")), "c"), 12);
    EXPECT_EQ(mapColumn<int64_t>(SqlValue(2.9), "c"), 2);
    // Fractions are cut towards zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(mapColumn<int64_t>(SqlValue(-2.9), "c"), -2);
    // Text without a number is an error here, whereas a CAST in SQLite would turn it into 0.
    EXPECT_THROW(mapColumn<int64_t>(SqlValue(QStringLiteral("abc")), "c"), RowMappingError);
    EXPECT_THROW(mapColumn<int64_t>(SqlValue(), "c"), RowMappingError);
    EXPECT_EQ(mapColumn<QString>(SqlValue(int64_t { 5 }), "c"), QStringLiteral("5"));
    // NULL is a value only for the optional reader; mapColumn throws on it, as two lines above.
    EXPECT_EQ(mapOptionalColumn<QString>(SqlValue(), "c"), std::nullopt);
    EXPECT_FALSE(mapColumn<bool>(SqlValue(int64_t { 0 }), "c"));
    EXPECT_TRUE(mapColumn<bool>(SqlValue(int64_t { -1 }), "c"));
    // A fraction is not zero, although it truncates to 0 as an integer.
    EXPECT_TRUE(mapColumn<bool>(SqlValue(0.5), "c"));
    // Text is read as a number first, so "0.5" is true and " 0 " is false, while "yes" is no
    // number and fails instead of counting as true.
    EXPECT_TRUE(mapColumn<bool>(SqlValue(QStringLiteral("0.5")), "c"));
    EXPECT_FALSE(mapColumn<bool>(SqlValue(0.0), "c"));
    EXPECT_FALSE(mapColumn<bool>(SqlValue(QStringLiteral(" 0 ")), "c"));
    EXPECT_THROW(mapColumn<bool>(SqlValue(QStringLiteral("yes")), "c"), RowMappingError);
    // An array where an object is expected reads as an empty map and does not throw.
    EXPECT_TRUE(mapColumn<JsonMap>(SqlValue(QStringLiteral("[]")), "c").empty());
}

TEST_F(TableTypes, WipeAllEmptiesEveryTableButKv)
{
    for (const TableInfo* table : m_app->allTables()) {
        // These four refer to an order and cannot be filled before there is one, so this loop
        // leaves them out.
        if (table->tableName() == QLatin1String("order_voids") || table->tableName() == QLatin1String("order_items")
            || table->tableName() == QLatin1String("order_payments")
            || table->tableName() == QLatin1String("table_rounds"))
            continue;
        insertMinimal(m_db, table->tableName(), {});
    }
    // By now the loop above has written an order, whose id is "x".
    for (const char* child : { "order_voids", "order_items", "order_payments", "table_rounds" })
        insertMinimal(m_db, QString::fromLatin1(child), { { QStringLiteral("order_id"), QStringLiteral("x") } });
    int notifications = 0;
    TableSet written;
    // Added only after the tables are filled, so that the inserts are not counted.
    const Subscription listening = m_db.addChangeListener([&](const TableSet& t) {
        ++notifications;
        written = t;
    });
    m_app->wipeAll();
    for (const TableInfo* table : m_app->allTables()) {
        const auto count = std::get<int64_t>(
            m_db.select(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table->tableName())).at(0).values()[0]);
        // Each table held one row, so 1 for kv means that its row was kept.
        EXPECT_EQ(count, table->tableName() == QLatin1String("kv") ? 1 : 0) << table->tableName().toStdString();
    }
    // All tables are announced together: a watcher that reads several of them has one change to
    // answer, not one per table.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(written.size(), allTableSchemas().size() - 1); // every table but kv
    EXPECT_FALSE(written.count(QStringLiteral("kv")));
}

TEST_F(TableTypes, WatchedRowsFollowCommittedWrites)
{
    std::vector<std::vector<QString>> seen;
    // The first result comes without a write, and as the table is still empty it is the empty list
    // at the start of the expected sequence.
    auto watch = watchRows(
        m_db, m_app->terminals(), QStringLiteral("ORDER BY id"), {}, [&](const std::vector<TerminalRow>& rows) {
            std::vector<QString> ids;
            for (const auto& r : rows)
                ids.push_back(r.id);
            seen.push_back(ids);
        });
    // Two inserts in one transaction give one new result, not one each. t2 is written first, so
    // the expected order t1, t2 comes from the ORDER BY.
    m_db.transaction([&] {
        insert(m_db, m_app->terminals(), TerminalsCompanion::insert(QStringLiteral("t2"), QStringLiteral("B")));
        insert(m_db, m_app->terminals(), TerminalsCompanion::insert(QStringLiteral("t1"), QStringLiteral("A")));
    });
    drainEvents();
    insertBareStore(); // another table: no re-run
    // Draining after each step lets a re-run that should not happen show up as an extra entry in
    // seen.
    drainEvents();
    update(m_db, m_app->terminals(), TerminalsCompanion { .name = QStringLiteral("Z") }, QStringLiteral("id = ?"),
        { QStringLiteral("nobody") }); // changes no row: no re-run
    drainEvents();
    remove(m_db, m_app->terminals(), QStringLiteral("id = ?"), { QStringLiteral("t2") });
    drainEvents();
    // Three results in all: the empty start, the transaction and the removal of t2. The other two
    // writes leave no trace.
    EXPECT_EQ(seen,
        (std::vector<std::vector<QString>> {
            {}, { QStringLiteral("t1"), QStringLiteral("t2") }, { QStringLiteral("t1") } }));
}

TEST_F(TableTypes, UpsertUpdatesTheExistingRow)
{
    insert(m_db, m_app->kvEntries(), KvEntriesCompanion::insert(QStringLiteral("k"), QStringLiteral("1")));
    // The key k exists already; this mode turns the conflict into an update, so one row with the
    // new value remains.
    insert(m_db, m_app->kvEntries(), KvEntriesCompanion::insert(QStringLiteral("k"), QStringLiteral("2")),
        InsertMode::insertOrUpdate);
    const auto rows = selectRows(m_db, m_app->kvEntries());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, QStringLiteral("2"));
    // No id is passed for the outbox; the database assigns it, and insert() returns it, which the
    // last check confirms against the stored row.
    const int64_t id
        = insert(m_db, m_app->outbox(), OutboxCompanion::insert(QStringLiteral("orders"), QStringLiteral("o1"), kT0));
    EXPECT_GT(id, 0);
    EXPECT_EQ(selectRows(m_db, m_app->outbox()).at(0).id, id);
}

} // namespace

} // namespace table_types_test
