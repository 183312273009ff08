#include "data/db/schema_migration.h"

#include "core/time/clock.h"
#include "data/db/database.h"
#include "data/db/db_errors.h"
#include "data/db/generated/schema_catalog.g.h"
#include "data/db/migration_search_text.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>
#include <map>

namespace tarlex {

namespace {

const TableSchema& tableSchema(const char* name)
{
    for (const auto* t : allTableSchemas()) {
        if (qstrcmp(t->name, name) == 0)
            return *t;
    }
    throw DatabaseError(QStringLiteral("Unbekannte Tabelle ") + QLatin1String(name));
}

void addColumn(Database& db, const char* table, const char* column)
{
    const ColumnInfo* c = tableSchema(table).find(QString::fromLatin1(column));
    if (!c)
        throw DatabaseError(QStringLiteral("Unbekannte Spalte %1.%2").arg(QLatin1String(table), QLatin1String(column)));
    db.execute(QString::fromLatin1(c->addColumnSql));
}

bool hasColumn(Database& db, const char* table, const char* column)
{
    return !db.select(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"),
                  { QString::fromLatin1(table), QString::fromLatin1(column) })
                .empty();
}

// For a column that files of any earlier version may already hold: adding it a second time
// fails with "duplicate column name", and the file could never be opened again.
void addColumnIfMissing(Database& db, const char* table, const char* column)
{
    if (!hasColumn(db, table, column))
        addColumn(db, table, column);
}

void createTable(Database& db, const char* table)
{
    db.execute(QString::fromLatin1(tableSchema(table).createSql));
}

void createIndex(Database& db, const char* name)
{
    for (const auto& ix : allIndexSchemas()) {
        if (qstrcmp(ix.name, name) == 0) {
            db.execute(QString::fromLatin1(ix.createSql));
            return;
        }
    }
    throw DatabaseError(QStringLiteral("Unbekannter Index ") + QLatin1String(name));
}

void clearBoth(Database& db)
{
    db.execute(QStringLiteral("DELETE FROM kv WHERE key IN ('refHash', 'lastPullSeq')"));
}

void clearReference(Database& db)
{
    db.execute(QStringLiteral("DELETE FROM kv WHERE key = 'refHash'"));
}

// The form `promotions` had at version 18; later columns arrive with step 18.
const char* const kPromotionsV18
    = "CREATE TABLE IF NOT EXISTS \"promotions\" (\"id\" TEXT NOT NULL, \"store_id\" TEXT NOT NULL, \"name\" TEXT "
      "NULL, "
      "\"kind_key\" TEXT NOT NULL, \"percent_bp\" INTEGER NULL, \"amount_minor\" INTEGER NULL, \"currency_code\" TEXT "
      "NULL, \"starts_at\" INTEGER NOT NULL, \"ends_at\" INTEGER NULL, \"ended_at\" INTEGER NULL, "
      "\"created_by_user_id\" "
      "TEXT NULL, \"deleted_at\" INTEGER NULL, \"sync_seq\" INTEGER NOT NULL DEFAULT 0, \"created_at\" INTEGER NOT "
      "NULL, "
      "\"updated_at\" INTEGER NOT NULL, PRIMARY KEY(id))";

void rebuildSearchTextV21(Database& db)
{
    struct Rebuilt {
        QString id;
        QString text;
    };
    std::vector<Rebuilt> updates;
    {
        Statement s = db.prepare(QStringLiteral(
            "SELECT id, name_i18n, barcode, sku, attributes FROM products WHERE attributes LIKE '%activeIngredient%'"));
        while (s.step()) {
            const auto optionalText = [&s](int column) {
                return s.isNull(column) ? std::optional<QString>() : std::optional<QString>(s.text(column));
            };
            updates.push_back({ s.text(0), searchTextV21(s.text(1), optionalText(2), optionalText(3), s.text(4)) });
        }
    }
    for (const auto& u : updates)
        db.execute(QStringLiteral("UPDATE products SET name_search = ? WHERE id = ?"), { u.text, u.id });
}

using Step = std::function<void(Database&)>;

const std::map<int, Step>& upgradeSteps()
{
    static const std::map<int, Step> steps {
        { 1, [](Database& db) { addColumn(db, "outbox", "actor_user_id"); } },
        { 2, [](Database& db) { addColumn(db, "members", "pin_only"); } },
        { 3,
            [](Database& db) {
                addColumn(db, "members", "discount_policy");
                addColumn(db, "orders", "discount_approved_by_user_id");
            } },
        { 4, [](Database& db) { addColumn(db, "order_items", "tax_bp"); } },
        { 5, [](Database& db) { addColumn(db, "orders", "vat_number"); } },
        { 6,
            [](Database& db) {
                addColumn(db, "stores", "credit_sales_enabled");
                db.execute(QStringLiteral(
                    "UPDATE stores SET credit_sales_enabled = 1 WHERE EXISTS (SELECT 1 FROM order_payments WHERE "
                    "method_key = 'debt') OR EXISTS (SELECT 1 FROM orders WHERE payment_status_key IN ('debt', "
                    "'partial')) OR EXISTS (SELECT 1 FROM customer_ledger_entries WHERE type_key = 'CHARGE')"));
            } },
        { 7,
            [](Database& db) {
                addColumn(db, "store_currencies", "is_active");
                addColumn(db, "store_currencies", "updated_at");
            } },
        { 8,
            [](Database& db) {
                addColumn(db, "stores", "reservations_enabled");
                addColumn(db, "stores", "shifts_enabled");
                addColumn(db, "members", "without_pin");
                addColumn(db, "products", "stock_tracked");
                addColumn(db, "order_items", "round_id");
                addColumn(db, "orders", "settled_at");
                createTable(db, "service_areas");
                createTable(db, "restaurant_tables");
                createIndex(db, "idx_restaurant_tables_area");
                createTable(db, "area_fixtures");
                createIndex(db, "idx_area_fixtures_area");
                createTable(db, "reservations");
                createIndex(db, "idx_reservations_table_starts");
                createTable(db, "table_rounds");
                createIndex(db, "idx_table_rounds_order");
                db.execute(QStringLiteral(
                    "UPDATE products SET stock_tracked = 1 WHERE stock_qty_milli > 0 OR EXISTS (SELECT 1 FROM "
                    "stock_movements m WHERE m.product_id = products.id AND m.type_key NOT IN ('SALE', 'RETURN')) OR "
                    "EXISTS (SELECT 1 FROM stock_lots l WHERE l.product_id = products.id)"));
                db.execute(QStringLiteral("UPDATE products SET stock_tracked = 1 WHERE EXISTS (SELECT 1 FROM kv WHERE "
                                          "key = 'appMode' AND value = 'demo')"));
                db.execute(
                    QStringLiteral("UPDATE orders SET settled_at = created_at WHERE payment_status_key <> 'open'"));
                db.execute(QStringLiteral(
                    "INSERT OR REPLACE INTO kv (key, value) SELECT 'sync.staleBill.' || id, '1' FROM orders WHERE "
                    "payment_status_key = 'open' AND table_id IS NOT NULL AND EXISTS (SELECT 1 FROM kv WHERE key = "
                    "'lastPullSeq' AND value <> '0')"));
                clearBoth(db);
            } },
        { 9,
            [](Database& db) {
                addColumn(db, "stores", "cash_rounding_mode");
                addColumn(db, "stores", "service_fee_enabled");
                addColumn(db, "stores", "service_fee_bp");
                addColumn(db, "orders", "service_fee_bp");
                addColumn(db, "orders", "service_fee_minor");
                addColumn(db, "orders", "service_tax_bp");
                addColumn(db, "orders", "service_tax_minor");
                clearBoth(db);
            } },
        { 10,
            [](Database& db) {
                addColumn(db, "stores", "kitchen_print_enabled");
                addColumn(db, "stores", "print_stations");
                addColumn(db, "stores", "pickup_enabled");
                addColumn(db, "stores", "delivery_enabled");
                addColumn(db, "categories", "print_station_id");
                addColumn(db, "products", "print_station_id");
                addColumn(db, "orders", "fulfillment");
                clearBoth(db);
            } },
        { 11, [](Database& db) { clearBoth(db); } },
        { 12,
            [](Database& db) {
                addColumn(db, "stores", "service_fee_mode");
                addColumn(db, "stores", "service_fee_fixed_minor");
                createTable(db, "table_line_changes");
                clearReference(db);
            } },
        { 13,
            [](Database& db) {
                addColumn(db, "products", "pack_qty");
                addColumn(db, "products", "pack_name_key");
                addColumn(db, "products", "pack_label");
                addColumn(db, "products", "default_sale_unit");
                addColumn(db, "product_prices", "pack_sell_minor");
                addColumn(db, "order_items", "pack_qty");
                addColumn(db, "order_items", "pack_name_key");
                addColumn(db, "order_items", "pack_label");
                db.execute(QStringLiteral("INSERT OR REPLACE INTO kv (key, value) SELECT 'sync.packUnknown', '1' WHERE "
                                          "EXISTS (SELECT 1 FROM kv WHERE key = 'lastPullSeq' AND value <> '0')"));
                clearBoth(db);
            } },
        { 14,
            [](Database& db) {
                addColumn(db, "stock_lots", "updated_at");
                clearBoth(db);
            } },
        { 15,
            [](Database& db) {
                createTable(db, "employees");
                createTable(db, "employee_advances");
                createTable(db, "salary_payouts");
                createIndex(db, "idx_employees_store");
                createIndex(db, "idx_advances_employee");
                createIndex(db, "idx_payouts_employee_month");
                clearBoth(db);
            } },
        { 16,
            [](Database& db) {
                addColumn(db, "stores", "customers_enabled");
                addColumn(db, "stores", "expenses_enabled");
                addColumn(db, "stores", "payroll_enabled");
                addColumn(db, "stores", "cashier_expenses_allowed");
                createTable(db, "expense_categories");
                createTable(db, "expenses");
                createIndex(db, "idx_expenses_spent");
                createIndex(db, "idx_expenses_shift");
                clearBoth(db);
            } },
        { 17,
            [](Database& db) {
                addColumn(db, "order_items", "promotion_id");
                addColumn(db, "order_items", "promo_discount_minor");
                db.execute(QString::fromLatin1(kPromotionsV18));
                createTable(db, "promotion_items");
                createIndex(db, "idx_promotion_items_product");
                clearBoth(db);
            } },
        { 18,
            [](Database& db) {
                addColumn(db, "promotions", "requires_code");
                addColumn(db, "promotions", "target_key");
                addColumn(db, "promotions", "min_total_minor");
                addColumn(db, "promotions", "usage_limit");
                createTable(db, "promotion_codes");
                createIndex(db, "idx_promotion_codes_code");
                createIndex(db, "idx_promotion_codes_promotion");
                addColumn(db, "orders", "promotion_code_id");
                addColumn(db, "orders", "coupon_code");
                addColumn(db, "orders", "code_discount_minor");
                clearBoth(db);
            } },
        { 19,
            [](Database& db) {
                db.transaction([&] {
                    addColumn(db, "customers", "status_id");
                    createTable(db, "customer_statuses");
                    createIndex(db, "idx_customer_statuses_sort");
                    db.execute(QStringLiteral(
                        "INSERT INTO customer_statuses (id, store_id, name, color_key, sort_order, is_default, "
                        "sync_seq, "
                        "created_at, updated_at) SELECT s.id || '-status-' || d.k, s.id, CASE s.display_locale WHEN "
                        "'ckb' THEN d.ckb WHEN 'kmr' THEN d.kmr WHEN 'en' THEN d.en WHEN 'de' THEN d.de ELSE d.ar END, "
                        "d.c, d.o, d.f, 0, CAST(strftime('%s','now') AS INTEGER) * 1000, CAST(strftime('%s','now') AS "
                        "INTEGER) * 1000 FROM stores s, (SELECT 'new' AS k, 'blue' AS c, 10 AS o, 1 AS f, 'جديد' AS "
                        "ar, "
                        "'نوێ' AS ckb, 'نوی' AS kmr, 'New' AS en, 'Neu' AS de UNION ALL SELECT 'regular', 'green', 20, "
                        "0, "
                        "'دائم', 'بەردەوام', 'بەردەوام', 'Regular', 'Stammkunde' UNION ALL SELECT 'vip', 'amber', 30, "
                        "0, "
                        "'مميز', 'تایبەت', 'تایبەت', 'VIP', 'VIP') d WHERE EXISTS (SELECT 1 FROM kv WHERE key = "
                        "'appMode' "
                        "AND value IN ('offline', 'demo'))"));
                    clearBoth(db);
                });
            } },
        { 20,
            [](Database& db) {
                db.transaction([&] {
                    createTable(db, "store_units");
                    createIndex(db, "idx_store_units_store");
                    addColumn(db, "products", "mid_qty");
                    addColumn(db, "products", "mid_name_key");
                    addColumn(db, "products", "mid_label");
                    addColumn(db, "product_prices", "mid_sell_minor");
                    addColumn(db, "stores", "pharmacy_fields_enabled");
                    rebuildSearchTextV21(db);
                    db.execute(QStringLiteral(
                        "INSERT OR REPLACE INTO kv (key, value) SELECT 'sync.unitsUnknown', '1' WHERE EXISTS (SELECT 1 "
                        "FROM kv WHERE key = 'lastPullSeq' AND value <> '0') OR (NOT EXISTS (SELECT 1 FROM kv WHERE "
                        "key "
                        "= 'lastPullSeq') AND EXISTS (SELECT 1 FROM kv WHERE key = 'lastSyncAt'))"));
                    clearBoth(db);
                });
            } },
        { 21,
            [](Database& db) {
                db.transaction([&] {
                    addColumn(db, "stores", "custom_amount_enabled");
                    // The catalog backup switch belongs to the current stores table but no
                    // earlier step added it, so files of any version may or may not have it:
                    // a file that has it keeps its column and its values.
                    addColumnIfMissing(db, "stores", "catalog_backup_enabled");
                    clearReference(db);
                });
            } },
    };
    return steps;
}

std::vector<QString> leftoverTables(Database& db)
{
    std::vector<QString> names;
    Statement s = db.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    while (s.step())
        names.push_back(s.text(0));
    return names;
}

// Copies the whole file beside itself under a name with the time, through a temporary
// file moved into place, so that nothing is dropped without a copy.
void keepCopyOf(Database& db, const QDateTime& now)
{
    // SQLite's own name of the file: absolute, and empty only for a database that has no
    // file (in memory or temporary), which leaves nothing on disk to keep.
    const char* file = sqlite3_db_filename(db.handle(), "main");
    const QString path = file ? QString::fromUtf8(file) : QString();
    if (path.isEmpty())
        return;
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".unversioned-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".unversioned-") + stamp + QLatin1Char('-') + QString::number(n);
    const QString temporary = target + QStringLiteral(".part");
    QFile::remove(temporary);

    sqlite3* copy = nullptr;
    int rc
        = sqlite3_open_v2(temporary.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db.handle(), "main");
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        } else {
            rc = sqlite3_errcode(copy);
        }
    }
    sqlite3_close(copy);
    std::error_code error;
    if (rc == SQLITE_OK)
        std::filesystem::rename(temporary.toStdString(), target.toStdString(), error);
    if (rc != SQLITE_OK || error) {
        QFile::remove(temporary);
        throw DatabaseError(QStringLiteral("Sicherungskopie der Datenbank ohne Version fehlgeschlagen: ") + target, rc);
    }
}

void createSchema(Database& db, const Clock& clock)
{
    const std::vector<QString> leftovers = leftoverTables(db);
    if (!leftovers.empty()) {
        keepCopyOf(db, clock.now());
        db.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    }
    db.transaction([&] {
        for (const QString& name : leftovers) {
            QString quoted = name;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            db.execute(QStringLiteral("DROP TABLE IF EXISTS \"") + quoted + QLatin1Char('"'));
        }
        for (const auto* t : allTableSchemas())
            db.execute(QString::fromLatin1(t->createSql));
        for (const auto& ix : allIndexSchemas())
            db.execute(QString::fromLatin1(ix.createSql));
        db.setUserVersion(kSchemaVersion);
    });
}

} // namespace

void upgradeSchema(Database& db, int from, int to)
{
    if (to < from)
        throw StateError(QStringLiteral("Datenbank v%1 ist neuer als die App (v%2).").arg(from).arg(to));
    db.transaction([&] {
        const auto& steps = upgradeSteps();
        for (int n = from; n < to; ++n) {
            const auto step = steps.find(n);
            if (step == steps.end())
                throw StateError(QStringLiteral("Migrationsschritt v%1 → v%2 fehlt.").arg(n).arg(n + 1));
            step->second(db);
        }
        db.setUserVersion(to);
    });
}

void migrateOnOpen(Database& db, const Clock& clock)
{
    const int stored = db.userVersion();
    if (stored == 0)
        createSchema(db, clock);
    else if (stored != kSchemaVersion)
        upgradeSchema(db, stored, kSchemaVersion);
    db.applyConnectionPragmas();
}

} // namespace tarlex
