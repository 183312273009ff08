// The SQL defaults of the store, catalog, stock and promotion tables, on a fresh file and
// on a file upgraded from the first version (where rows written before the upgrade get the
// later columns' defaults from ALTER TABLE).
#include "../db_fixtures.h"

#include "data/db/app_database.h"
#include "data/db/generated/schema_catalog.g.h"
#include "data/db/table_access.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace store_catalog_defaults_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

// One column and the value it must hold in a row that was written without naming it. An empty
// SqlValue stands for NULL, that is, a column without a default of its own.
struct Expected {
    const char* table;
    const char* column;
    SqlValue value;
};

SqlValue n(int64_t v)
{
    return SqlValue(v);
}
SqlValue t(const char* v)
{
    return SqlValue(QString::fromUtf8(v));
}

// The list is built on the first call and shared by both tests. A table named here must also stand
// in kTables: otherwise it has no row, and expectDefaults stops at its row count.
const std::vector<Expected>& expectedDefaults()
{
    static const std::vector<Expected> all {
        { "currencies", "minor_units", n(2) },
        { "currencies", "rounding_step_minor", n(1) },
        { "currencies", "name_i18n", t("{}") },
        { "store_currencies", "is_primary", n(0) },
        { "store_currencies", "display_order", n(100) },
        { "store_currencies", "is_active", n(1) },
        { "store_currencies", "updated_at", SqlValue() },
        { "exchange_rates", "effective_to", SqlValue() },
        { "exchange_rates", "set_by_user_id", SqlValue() },
        { "members", "pin_hash", SqlValue() },
        { "members", "is_active", n(1) },
        { "members", "locale", t("ar") },
        { "members", "pin_only", n(0) },
        { "members", "discount_policy", SqlValue() },
        { "members", "without_pin", n(0) },
        { "categories", "name_i18n", t("{}") },
        { "categories", "color_code", t("#3B82F6") },
        { "categories", "parent_id", SqlValue() },
        { "categories", "sort_order", n(100) },
        { "categories", "print_station_id", SqlValue() },
        { "categories", "sync_seq", n(0) },
        { "brands", "name_i18n", t("{}") },
        { "brands", "sync_seq", n(0) },
        { "store_units", "builtin_key", SqlValue() },
        { "store_units", "name", SqlValue() },
        { "store_units", "allows_decimal", n(0) },
        { "store_units", "is_active", n(1) },
        { "store_units", "sync_seq", n(0) },
        { "products", "name_i18n", t("{}") },
        { "products", "name_search", t("") },
        { "products", "unit_key", t("piece") },
        { "products", "stock_qty_milli", n(0) },
        { "products", "stock_tracked", n(0) },
        { "products", "min_stock_milli", n(5000) },
        { "products", "is_discount_allowed", n(1) },
        { "products", "attributes", t("{}") },
        { "products", "pack_qty", SqlValue() },
        { "products", "default_sale_unit", t("base") },
        { "products", "mid_qty", SqlValue() },
        { "products", "is_active", n(1) },
        { "products", "sync_seq", n(0) },
        { "product_prices", "sell_minor", n(0) },
        { "product_prices", "pack_sell_minor", SqlValue() },
        { "product_prices", "mid_sell_minor", SqlValue() },
        { "product_barcodes", "pack_size_milli", n(1000) },
        { "stock_lots", "qty_remaining_milli", n(0) },
        { "stock_lots", "updated_at", SqlValue() },
        { "stock_movements", "push_state", n(0) },
        { "promotions", "requires_code", n(0) },
        { "promotions", "target_key", t("items") },
        { "promotions", "min_total_minor", SqlValue() },
        { "promotions", "usage_limit", SqlValue() },
        { "promotions", "sync_seq", n(0) },
        { "promotion_codes", "single_use", n(0) },
        { "promotion_codes", "used_count", n(0) },
        { "promotion_codes", "sync_seq", n(0) },
    };
    return all;
}

// Parents before children, so that the declared references hold.
const std::vector<const char*> kTables { "currencies", "store_currencies", "exchange_rates", "members", "terminals",
    "categories", "brands", "store_units", "products", "product_prices", "product_barcodes", "stock_lots",
    "stock_movements", "promotions", "promotion_items", "promotion_codes" };

// Gives the schema version that brought the table in, found by comparing the text of the names. An
// unknown name gives 0, which the upgrade test treats like a table of the first version, so a
// misspelt entry in kTables goes on to insertRow instead of being passed over.
int tableSince(const char* table)
{
    for (const auto* s : allTableSchemas()) {
        if (qstrcmp(s->name, table) == 0)
            return s->since;
    }
    return 0;
}

// Writes one row and names only the columns whose value matters to a reference or to the upgrade;
// insertMinimal gets the rest to do, for the given schema version. A column listed in
// expectedDefaults must not be set here, or the test would read back its own value instead of the
// default.
void insertRow(Database& db, const char* table, int version)
{
    std::map<QString, SqlValue> values;
    const QString name = QString::fromLatin1(table);
    // Prices and barcodes belong to a product, so they name the row that kTables has had written
    // before them.
    if (name == QLatin1String("product_prices") || name == QLatin1String("product_barcodes"))
        values[QStringLiteral("product_id")] = QStringLiteral("x");
    // Neither a lot nor a movement other than a sale may start the product's stock tracking
    // when the upgrade adds that column.
    if (name == QLatin1String("stock_lots"))
        values[QStringLiteral("product_id")] = QStringLiteral("another product");
    if (name == QLatin1String("stock_movements"))
        values[QStringLiteral("type_key")] = QStringLiteral("SALE");
    if (name == QLatin1String("promotion_items"))
        values[QStringLiteral("promotion_id")] = QStringLiteral("x");
    insertMinimal(db, name, values, version);
}

// Expects exactly one row in each listed table, since it reads the first row without a WHERE or an
// ORDER BY. The ASSERT leaves only this function, not the calling test, and the remaining defaults
// are then not compared. The text in what tells the fresh file from the upgraded one in a failure.
void expectDefaults(Database& db, const char* what)
{
    for (const auto& e : expectedDefaults()) {
        const auto rows = db.select(
            QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(QLatin1String(e.column), QLatin1String(e.table)));
        ASSERT_EQ(rows.size(), 1u) << what << ": " << e.table;
        // The raw stored value is compared, before any row type converts it, so a NULL in place of
        // 0 shows up as a difference.
        EXPECT_EQ(rows[0].values().at(0), e.value) << what << ": " << e.table << "." << e.column;
    }
}

TEST(StoreCatalogDefaults, FreshFileGivesEveryDefault)
{
    QTemporaryDir dir;
    auto app = AppDatabase::open(dir.filePath(QStringLiteral("fresh.sqlite")));
    // All rows are written at the current version, so the values come from the tables as a new
    // file creates them.
    for (const char* table : kTables)
        insertRow(app->db(), table, kSchemaVersion);
    expectDefaults(app->db(), "fresh");
}

TEST(StoreCatalogDefaults, RowsFromTheFirstVersionGetTheLaterColumnsDefaults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("v1.sqlite"));
    // Lays down the tables as the first version had them, so that the rows below are older than
    // the columns added since.
    writeSchemaFixture(file, 1);
    {
        // Opened as a plain Database: AppDatabase::open would upgrade the file before the old rows
        // are in it. The block closes this connection again before the upgrade starts.
        auto db = Database::open(file);
        for (const char* table : kTables) {
            // Tables that came later do not exist in this file yet; they get their row after the
            // upgrade.
            if (tableSince(table) <= 1)
                insertRow(*db, table, 1);
        }
    }
    auto app = AppDatabase::open(file);
    // The inserts that follow are made for the current schema, so the test ends here if the file
    // was not brought up to it.
    ASSERT_EQ(app->db().userVersion(), kSchemaVersion);
    // Fills in the tables left out above. Together the two loops give each table in kTables
    // exactly one row, which expectDefaults counts on.
    for (const char* table : kTables) {
        if (tableSince(table) > 1)
            insertRow(app->db(), table, kSchemaVersion);
    }
    expectDefaults(app->db(), "upgraded from v1");
    // The rows written before the upgrade read through their row types.
    Database& db = app->db();
    // Reading through the row type adds the conversion to the check: a stored 1 must arrive as
    // true and a stored NULL as no value.
    const StoreCurrencyRow currency = selectRows(db, app->storeCurrencies()).at(0);
    EXPECT_TRUE(currency.isActive);
    EXPECT_EQ(currency.updatedAt, std::nullopt);
    const MemberRow member = selectRows(db, app->members()).at(0);
    EXPECT_FALSE(member.pinOnly || member.withoutPin);
    EXPECT_EQ(member.discountPolicy, std::nullopt);
    const ProductRow product = selectRows(db, app->products()).at(0);
    EXPECT_EQ(product.defaultSaleUnit, QStringLiteral("base"));
    // Holds because of the values chosen in insertRow: the lot names another product and the
    // movement is a sale, so the upgrade finds no reason to start tracking for this one.
    EXPECT_FALSE(product.stockTracked);
    EXPECT_EQ(selectRows(db, app->stockLots()).at(0).updatedAt, std::nullopt);
    // An old price row has no pack price, and it must read as none rather than as a price of 0.
    EXPECT_EQ(selectRows(db, app->productPrices()).at(0).packSellMinor, std::nullopt);
}

} // namespace

} // namespace store_catalog_defaults_test
