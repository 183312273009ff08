// The data the upgrade steps change, each from a file of the version the step starts at.
#include "../db_fixtures.h"

#include "data/db/app_database.h"
#include "data/db/migration_search_text.h"
#include "support/fake_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace upgrade_steps_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

// Each test builds a database file at an old schema version, puts in the few rows one upgrade step
// cares about, opens the file through AppDatabase so that it is upgraded, and reads the result
// back with SQL. The rows go in through a plain Database, since opening with AppDatabase would
// upgrade the file before it was filled. A file runs through the steps after its starting version
// too, so an expectation describes the final state and not that of a single step. The tests share
// only this fixture's directory, file counter and fake clock.
class UpgradeSteps : public ::testing::Test {
protected:
    // A fixture of `version`, filled by `fill`, then opened (and so upgraded).
    std::unique_ptr<AppDatabase> upgradeFrom(int version, const std::function<void(Database&)>& fill)
    {
        // The counter keeps files apart when one test upgrades the same version twice: two calls
        // with 6 give v6-1.sqlite and v6-2.sqlite.
        const QString file = m_dir.filePath(QStringLiteral("v%1-%2.sqlite").arg(version).arg(++m_count));
        writeSchemaFixture(file, version);
        {
            // The inner block closes this connection before AppDatabase opens the same file for
            // the upgrade.
            auto db = Database::open(file);
            fill(*db);
        }
        // The database is handed a pointer to the fixture's clock. Tests keep the result in a
        // local variable, which is gone before the fixture's members are destroyed.
        return AppDatabase::open(file, { .clock = &m_clock });
    }
    static void kv(Database& db, const QString& key, const QString& value)
    {
        db.execute(QStringLiteral("INSERT INTO kv (key, value) VALUES (?, ?)"), { key, value });
    }
    static QString one(Database& db, const QString& sql, const std::vector<SqlValue>& args = {})
    {
        const auto rows = db.select(sql, args);
        if (rows.empty())
            return QStringLiteral("<none>");
        const auto& v = rows[0].values()[0];
        if (const auto* i = std::get_if<int64_t>(&v))
            return QString::number(*i);
        return isNull(v) ? QStringLiteral("NULL") : std::get<QString>(v);
    }

    QTemporaryDir m_dir;
    int m_count = 0;
    // The time the rows an upgrade writes are dated with: the clock the file is opened with,
    // not the machine's.
    FakeClock m_clock { 1767225600000 };
};

TEST_F(UpgradeSteps, Version21GetsCustomAmountsAndLosesOnlyTheReference)
{
    auto app = upgradeFrom(21, [](Database& db) {
        // The store is inserted without either of the checked columns, so both values of 1 come
        // from the upgrade.
        insertMinimal(db, QStringLiteral("stores"), { { QStringLiteral("id"), QStringLiteral("s1") } }, 21);
        kv(db, QStringLiteral("refHash"), QStringLiteral("abc"));
        kv(db, QStringLiteral("lastPullSeq"), QStringLiteral("150"));
    });
    Database& db = app->db();
    EXPECT_EQ(one(db, QStringLiteral("SELECT custom_amount_enabled FROM stores")), QStringLiteral("1"));
    EXPECT_EQ(one(db, QStringLiteral("SELECT catalog_backup_enabled FROM stores")), QStringLiteral("1"));
    // The two keys are checked together: refHash has to go, while the pull cursor must survive
    // with its value.
    EXPECT_EQ(kvValue(db, QStringLiteral("refHash")), QStringLiteral("<absent>"));
    EXPECT_EQ(kvValue(db, QStringLiteral("lastPullSeq")), QStringLiteral("150"));
}

TEST_F(UpgradeSteps, Version12LosesBothSyncKeys)
{
    auto app = upgradeFrom(12, [](Database& db) {
        kv(db, QStringLiteral("refHash"), QStringLiteral("abc"));
        // A cursor of "0" is removed just like a larger one. The appMode row shows that the step
        // deletes by key and does not empty the table.
        kv(db, QStringLiteral("lastPullSeq"), QStringLiteral("0"));
        kv(db, QStringLiteral("appMode"), QStringLiteral("cloud"));
    });
    EXPECT_EQ(kvValue(app->db(), QStringLiteral("refHash")), QStringLiteral("<absent>"));
    EXPECT_EQ(kvValue(app->db(), QStringLiteral("lastPullSeq")), QStringLiteral("<absent>"));
    EXPECT_EQ(kvValue(app->db(), QStringLiteral("appMode")), QStringLiteral("cloud"));
}

TEST_F(UpgradeSteps, Version8MarksStaleTableBillsTracksStockAndSettlesOrders)
{
    auto app = upgradeFrom(8, [](Database& db) {
        kv(db, QStringLiteral("lastPullSeq"), QStringLiteral("150"));
        // Every order gets created_at 777, a value easy to recognise when it turns up in another
        // column. A missing table is stored as NULL.
        const auto order = [&](const char* id, const char* status, std::optional<QString> table) {
            insertMinimal(db, QStringLiteral("orders"),
                { { QStringLiteral("id"), QString::fromLatin1(id) },
                    { QStringLiteral("payment_status_key"), QString::fromLatin1(status) },
                    { QStringLiteral("table_id"), table ? SqlValue(*table) : SqlValue() },
                    { QStringLiteral("created_at"), int64_t { 777 } } },
                8);
        };
        order("t1", "open", QStringLiteral("table-1"));
        order("t2", "open", QStringLiteral("table-2"));
        // Open but without a table, so it must get no stale mark. The count of 2 further down
        // would catch one.
        order("c1", "open", std::nullopt);
        order("p1", "paid", std::nullopt);
        const auto product = [&](const char* id, int64_t stock) {
            insertMinimal(db, QStringLiteral("products"),
                { { QStringLiteral("id"), QString::fromLatin1(id) }, { QStringLiteral("stock_qty_milli"), stock } }, 8);
        };
        // Each product has at most one possible reason to be tracked: stock on hand, sales and
        // returns only, a count, a lot, or nothing at all. A wrong result therefore points to the
        // rule that failed.
        product("with-stock", 1000);
        product("sold-only", 0);
        product("counted", 0);
        product("with-lot", 0);
        product("untouched", 0);
        const auto movement = [&](const char* id, const char* product, const char* type) {
            insertMinimal(db, QStringLiteral("stock_movements"),
                { { QStringLiteral("id"), QString::fromLatin1(id) },
                    { QStringLiteral("product_id"), QString::fromLatin1(product) },
                    { QStringLiteral("type_key"), QString::fromLatin1(type) } },
                8);
        };
        // Sales and returns alone do not make a product tracked, but a COUNT movement does, even
        // with a stock of 0.
        movement("m1", "sold-only", "SALE");
        movement("m2", "sold-only", "RETURN");
        movement("m3", "counted", "COUNT");
        insertMinimal(db, QStringLiteral("stock_lots"),
            { { QStringLiteral("id"), QStringLiteral("l1") },
                { QStringLiteral("product_id"), QStringLiteral("with-lot") } },
            8);
    });
    Database& db = app->db();
    EXPECT_EQ(kvValue(db, QStringLiteral("sync.staleBill.t1")), QStringLiteral("1"));
    EXPECT_EQ(kvValue(db, QStringLiteral("sync.staleBill.t2")), QStringLiteral("1"));
    EXPECT_EQ(
        one(db, QStringLiteral("SELECT COUNT(*) FROM kv WHERE key LIKE 'sync.staleBill.%'")), QStringLiteral("2"));
    EXPECT_EQ(kvValue(db, QStringLiteral("lastPullSeq")), QStringLiteral("<absent>"));
    // The inner ORDER BY gives group_concat its rows by id, so the expected list is alphabetical
    // and not in the order of insertion.
    EXPECT_EQ(one(db,
                  QStringLiteral("SELECT group_concat(id, ',') FROM (SELECT id FROM products WHERE stock_tracked = "
                                 "1 ORDER BY id)")),
        QStringLiteral("counted,with-lot,with-stock"));
    // The paid order takes its settlement time from created_at, hence 777; the open one stays
    // NULL.
    EXPECT_EQ(one(db, QStringLiteral("SELECT settled_at FROM orders WHERE id = 'p1'")), QStringLiteral("777"));
    EXPECT_EQ(one(db, QStringLiteral("SELECT settled_at FROM orders WHERE id = 't1'")), QStringLiteral("NULL"));
}

TEST_F(UpgradeSteps, Version8InDemoModeTracksEveryProduct)
{
    auto app = upgradeFrom(8, [](Database& db) {
        kv(db, QStringLiteral("appMode"), QStringLiteral("demo"));
        // This product has no stock, movement or lot set, like "untouched" in the test before,
        // which stays untracked. Only the demo mode makes the difference.
        insertMinimal(db, QStringLiteral("products"), { { QStringLiteral("id"), QStringLiteral("p") } }, 8);
    });
    EXPECT_EQ(one(app->db(), QStringLiteral("SELECT stock_tracked FROM products")), QStringLiteral("1"));
}

TEST_F(UpgradeSteps, Version6KeepsCreditSalesOnForFilesWithDebt)
{
    auto withDebt = upgradeFrom(6, [](Database& db) {
        insertMinimal(db, QStringLiteral("stores"), { { QStringLiteral("id"), QStringLiteral("s") } }, 6);
        // A single CHARGE entry is enough to count as debt. The second file has the same store and
        // no entry, so its 0 shows that the 1 is not just the column's default.
        insertMinimal(db, QStringLiteral("customer_ledger_entries"),
            { { QStringLiteral("id"), QStringLiteral("e") }, { QStringLiteral("type_key"), QStringLiteral("CHARGE") } },
            6);
    });
    EXPECT_EQ(one(withDebt->db(), QStringLiteral("SELECT credit_sales_enabled FROM stores")), QStringLiteral("1"));
    auto without = upgradeFrom(6, [](Database& db) {
        insertMinimal(db, QStringLiteral("stores"), { { QStringLiteral("id"), QStringLiteral("s") } }, 6);
    });
    EXPECT_EQ(one(without->db(), QStringLiteral("SELECT credit_sales_enabled FROM stores")), QStringLiteral("0"));
}

TEST_F(UpgradeSteps, Version19SeedsStatusesOnlyOffline)
{
    const auto fill = [](const char* mode) {
        // The inner lambda outlives the call that made it, so it captures the pointer by value.
        // The callers pass string literals, which stay valid.
        return [mode](Database& db) {
            kv(db, QStringLiteral("appMode"), QString::fromLatin1(mode));
            insertMinimal(db, QStringLiteral("stores"),
                { { QStringLiteral("id"), QStringLiteral("s1") },
                    { QStringLiteral("display_locale"), QStringLiteral("de") } },
                19);
        };
    };
    auto offline = upgradeFrom(19, fill("offline"));
    // The ids are built from the store's id and the names follow its display locale, here German.
    // Sorting by sort_order checks the sequence as well, and only the first status is the default.
    EXPECT_EQ(one(offline->db(),
                  QStringLiteral("SELECT group_concat(id || '=' || name || '/' || color_key || '/' || "
                                 "is_default, ',') FROM (SELECT * FROM customer_statuses ORDER BY "
                                 "sort_order)")),
        QStringLiteral("s1-status-new=Neu/blue/1,s1-status-regular=Stammkunde/green/0,s1-status-vip=VIP/amber/0"));
    // DISTINCT folds equal pairs into one, so a single pair in the result proves that all three
    // rows carry the fake clock's time in both columns.
    EXPECT_EQ(
        one(offline->db(),
            QStringLiteral("SELECT group_concat(DISTINCT created_at || '/' || updated_at) FROM customer_statuses")),
        QStringLiteral("1767225600000/1767225600000"));
    // The same store in cloud mode gets no rows at all.
    auto cloud = upgradeFrom(19, fill("cloud"));
    EXPECT_EQ(one(cloud->db(), QStringLiteral("SELECT COUNT(*) FROM customer_statuses")), QStringLiteral("0"));
}

TEST_F(UpgradeSteps, Version20RebuildsSearchTextsOfPharmacyProducts)
{
    auto app = upgradeFrom(20, [](Database& db) {
        // The stale text is replaced by barcode, SKU and active ingredient, joined by single
        // spaces. The SKU is lowercased to "gt-1", and the ingredient loses its outer spaces and
        // the invisible right-to-left mark U+200F.
        insertMinimal(db, QStringLiteral("products"),
            { { QStringLiteral("id"), QStringLiteral("pharma") }, { QStringLiteral("name_i18n"), QStringLiteral("") },
                { QStringLiteral("barcode"), QStringLiteral("871") }, { QStringLiteral("sku"), QStringLiteral("GT-1") },
                { QStringLiteral("attributes"), QStringLiteral("{\"activeIngredient\":\" \u200FParacetamol \"}") },
                { QStringLiteral("name_search"), QStringLiteral("stale") } },
            20);
        insertMinimal(db, QStringLiteral("products"),
            { { QStringLiteral("id"), QStringLiteral("plain") },
                { QStringLiteral("name_search"), QStringLiteral("kept") } },
            20);
        kv(db, QStringLiteral("lastPullSeq"), QStringLiteral("0"));
        kv(db, QStringLiteral("lastSyncAt"), QStringLiteral("1700000000000"));
    });
    Database& db = app->db();
    EXPECT_EQ(one(db, QStringLiteral("SELECT name_search FROM products WHERE id = 'pharma'")),
        QStringLiteral("871 gt-1 paracetamol"));
    EXPECT_EQ(one(db, QStringLiteral("SELECT name_search FROM products WHERE id = 'plain'")), QStringLiteral("kept"));
    // The cursor was '0' (never pulled) but the device has synced: no repair mark from the
    // first condition, and the cursor is still present, so none from the second either.
    EXPECT_EQ(kvValue(db, QStringLiteral("sync.unitsUnknown")), QStringLiteral("<absent>"));
}

TEST_F(UpgradeSteps, Version13CursorRemovalStillMarksUnitsUnknownInStep20)
{
    // The start at 13 matters. With a cursor still present at the end, as in the test before,
    // there would be no units mark; here an earlier step takes the cursor away, and the later one
    // must still recognise a device that has synced. Changing the order of the steps, or what they
    // leave in kv, can break this.
    auto app = upgradeFrom(13, [](Database& db) {
        kv(db, QStringLiteral("lastPullSeq"), QStringLiteral("150"));
        kv(db, QStringLiteral("lastSyncAt"), QStringLiteral("1700000000000"));
    });
    EXPECT_EQ(kvValue(app->db(), QStringLiteral("sync.packUnknown")), QStringLiteral("1"));
    EXPECT_EQ(kvValue(app->db(), QStringLiteral("sync.unitsUnknown")), QStringLiteral("1"));
}

TEST(MigrationSearchText, FollowsTheVersion21Rules)
{
    // One row of input columns and the text expected from them; nullopt stands for a column that
    // is NULL.
    struct Case {
        QString names;
        std::optional<QString> barcode;
        std::optional<QString> sku;
        QString attributes;
        QString expected;
    };
    // The first case keeps the names in their written order, "en" before "de", where sorting by
    // key would swap them. The second folds the alef with hamza to a bare alef and skips both the
    // number and the blank ingredient. In the third, names that are not JSON and attributes that
    // are an array add nothing, and the Arabic-Indic digits become "12".
    const Case cases[] = {
        { QStringLiteral("{\"en\":\"Green Tea\",\"de\":\"Grüner Tee\"}"), QStringLiteral("871"), QStringLiteral("GT-1"),
            QStringLiteral("{}"), QStringLiteral("green tea grüner tee 871 gt-1") },
        { QStringLiteral("{\"ar\":\"أسبرين\",\"n\":5}"), std::nullopt, std::nullopt,
            QStringLiteral("{\"activeIngredient\":\"   \"}"), QStringLiteral("اسبرين") },
        { QStringLiteral("not json"), std::nullopt, QStringLiteral("\u0661\u0662"), QStringLiteral("[1]"),
            QStringLiteral("12") },
    };
    // The names are printed on failure to tell which case it was, as the loop runs on after a
    // mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(searchTextV21(c.names, c.barcode, c.sku, c.attributes), c.expected) << c.names.toStdString();
}

} // namespace

} // namespace upgrade_steps_test
