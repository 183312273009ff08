#include "data/db/upgrade_steps.h"

#include "core/time/clock.h"
#include "data/db/database.h"
#include "data/db/db_errors.h"
#include "data/db/generated/schema_catalog.g.h"
#include "data/db/migration_search_text.h"

#include <QStringList>

namespace tarlex {

namespace {

// The SQL of a step, written over several lines for reading: every line break with the
// indentation around it stands for one blank, so the statement stays the one-line text that
// files have always been upgraded with (a table's CREATE text is kept in the file).
QString oneLine(QStringView sql)
{
    QStringList lines;
    for (const QStringView line : sql.split(u'\n')) {
        const QStringView text = line.trimmed();
        if (!text.isEmpty())
            lines << text.toString();
    }
    return lines.join(QLatin1Char(' '));
}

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
    return !db.select(QStringLiteral(R"sql(SELECT 1 FROM pragma_table_info(?) WHERE name = ?)sql"),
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

// Forgets the pull cursor and the reference hash, so that the next sync pulls everything.
void forceFullPull(Database& db)
{
    db.execute(QStringLiteral(R"sql(DELETE FROM kv WHERE key IN ('refHash', 'lastPullSeq'))sql"));
}

void fullPullOnly(Database& db, const Clock&)
{
    forceFullPull(db);
}

// Forgets only the reference hash, so that the next sync computes it again; the pull cursor
// stays.
void forceReferenceHashRecompute(Database& db)
{
    db.execute(QStringLiteral(R"sql(DELETE FROM kv WHERE key = 'refHash')sql"));
}

// The form `promotions` had when it was created; later columns arrive with the next step.
QString firstPromotionsTableSql()
{
    return oneLine(QStringLiteral(R"sql(
        CREATE TABLE IF NOT EXISTS "promotions" ("id" TEXT NOT NULL, "store_id" TEXT NOT NULL, "name" TEXT NULL,
        "kind_key" TEXT NOT NULL, "percent_bp" INTEGER NULL, "amount_minor" INTEGER NULL,
        "currency_code" TEXT NULL, "starts_at" INTEGER NOT NULL, "ends_at" INTEGER NULL,
        "ended_at" INTEGER NULL, "created_by_user_id" TEXT NULL, "deleted_at" INTEGER NULL,
        "sync_seq" INTEGER NOT NULL DEFAULT 0, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL,
        PRIMARY KEY(id))
    )sql"));
}

void rebuildSearchTextV21(Database& db)
{
    struct Rebuilt {
        QString id;
        QString text;
    };
    std::vector<Rebuilt> updates;
    {
        Statement s = db.prepare(oneLine(QStringLiteral(R"sql(
            SELECT id, name_i18n, barcode, sku, attributes FROM products
            WHERE attributes LIKE '%activeIngredient%'
        )sql")));
        while (s.step()) {
            const auto optionalText = [&s](int column) {
                return s.isNull(column) ? std::optional<QString>() : std::optional<QString>(s.text(column));
            };
            updates.push_back({ s.text(0), searchTextV21(s.text(1), optionalText(2), optionalText(3), s.text(4)) });
        }
    }
    for (const auto& u : updates)
        db.execute(QStringLiteral(R"sql(UPDATE products SET name_search = ? WHERE id = ?)sql"), { u.text, u.id });
}

// ---- the steps, by the version they start from

void addOutboxActor(Database& db, const Clock&)
{
    addColumn(db, "outbox", "actor_user_id");
}

void addMemberPinOnly(Database& db, const Clock&)
{
    addColumn(db, "members", "pin_only");
}

void addMemberDiscountPolicy(Database& db, const Clock&)
{
    addColumn(db, "members", "discount_policy");
    addColumn(db, "orders", "discount_approved_by_user_id");
}

void addOrderItemTaxRate(Database& db, const Clock&)
{
    addColumn(db, "order_items", "tax_bp");
}

void addOrderVatNumber(Database& db, const Clock&)
{
    addColumn(db, "orders", "vat_number");
}

// Credit sales stay on for a file that already sold on credit.
void addCreditSalesSwitch(Database& db, const Clock&)
{
    addColumn(db, "stores", "credit_sales_enabled");
    db.execute(oneLine(QStringLiteral(R"sql(
        UPDATE stores SET credit_sales_enabled = 1
        WHERE EXISTS (SELECT 1 FROM order_payments WHERE method_key = 'debt')
        OR EXISTS (SELECT 1 FROM orders WHERE payment_status_key IN ('debt', 'partial'))
        OR EXISTS (SELECT 1 FROM customer_ledger_entries WHERE type_key = 'CHARGE')
    )sql")));
}

void addStoreCurrencyState(Database& db, const Clock&)
{
    addColumn(db, "store_currencies", "is_active");
    addColumn(db, "store_currencies", "updated_at");
}

void addRestaurantTables(Database& db, const Clock&)
{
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
    // Products with stock, stock lots or a stock movement other than a sale or a return
    // keep being counted.
    db.execute(oneLine(QStringLiteral(R"sql(
        UPDATE products SET stock_tracked = 1
        WHERE stock_qty_milli > 0
        OR EXISTS (SELECT 1 FROM stock_movements m
            WHERE m.product_id = products.id AND m.type_key NOT IN ('SALE', 'RETURN'))
        OR EXISTS (SELECT 1 FROM stock_lots l WHERE l.product_id = products.id)
    )sql")));
    db.execute(oneLine(QStringLiteral(R"sql(
        UPDATE products SET stock_tracked = 1
        WHERE EXISTS (SELECT 1 FROM kv WHERE key = 'appMode' AND value = 'demo')
    )sql")));
    db.execute(QStringLiteral(R"sql(UPDATE orders SET settled_at = created_at WHERE payment_status_key <> 'open')sql"));
    // The open table bills of a till that has pulled are marked stale.
    db.execute(oneLine(QStringLiteral(R"sql(
        INSERT OR REPLACE INTO kv (key, value)
        SELECT 'sync.staleBill.' || id, '1' FROM orders
        WHERE payment_status_key = 'open' AND table_id IS NOT NULL
        AND EXISTS (SELECT 1 FROM kv WHERE key = 'lastPullSeq' AND value <> '0')
    )sql")));
    forceFullPull(db);
}

void addServiceFees(Database& db, const Clock&)
{
    addColumn(db, "stores", "cash_rounding_mode");
    addColumn(db, "stores", "service_fee_enabled");
    addColumn(db, "stores", "service_fee_bp");
    addColumn(db, "orders", "service_fee_bp");
    addColumn(db, "orders", "service_fee_minor");
    addColumn(db, "orders", "service_tax_bp");
    addColumn(db, "orders", "service_tax_minor");
    forceFullPull(db);
}

void addKitchenPrintingAndFulfillment(Database& db, const Clock&)
{
    addColumn(db, "stores", "kitchen_print_enabled");
    addColumn(db, "stores", "print_stations");
    addColumn(db, "stores", "pickup_enabled");
    addColumn(db, "stores", "delivery_enabled");
    addColumn(db, "categories", "print_station_id");
    addColumn(db, "products", "print_station_id");
    addColumn(db, "orders", "fulfillment");
    forceFullPull(db);
}

void addFixedServiceFeeAndLineChanges(Database& db, const Clock&)
{
    addColumn(db, "stores", "service_fee_mode");
    addColumn(db, "stores", "service_fee_fixed_minor");
    createTable(db, "table_line_changes");
    forceReferenceHashRecompute(db);
}

void addProductPacks(Database& db, const Clock&)
{
    addColumn(db, "products", "pack_qty");
    addColumn(db, "products", "pack_name_key");
    addColumn(db, "products", "pack_label");
    addColumn(db, "products", "default_sale_unit");
    addColumn(db, "product_prices", "pack_sell_minor");
    addColumn(db, "order_items", "pack_qty");
    addColumn(db, "order_items", "pack_name_key");
    addColumn(db, "order_items", "pack_label");
    // A till that has pulled is marked as not knowing the packs yet.
    db.execute(oneLine(QStringLiteral(R"sql(
        INSERT OR REPLACE INTO kv (key, value) SELECT 'sync.packUnknown', '1'
        WHERE EXISTS (SELECT 1 FROM kv WHERE key = 'lastPullSeq' AND value <> '0')
    )sql")));
    forceFullPull(db);
}

void addStockLotUpdateTime(Database& db, const Clock&)
{
    addColumn(db, "stock_lots", "updated_at");
    forceFullPull(db);
}

void addPayroll(Database& db, const Clock&)
{
    createTable(db, "employees");
    createTable(db, "employee_advances");
    createTable(db, "salary_payouts");
    createIndex(db, "idx_employees_store");
    createIndex(db, "idx_advances_employee");
    createIndex(db, "idx_payouts_employee_month");
    forceFullPull(db);
}

void addBackOfficeSwitchesAndExpenses(Database& db, const Clock&)
{
    addColumn(db, "stores", "customers_enabled");
    addColumn(db, "stores", "expenses_enabled");
    addColumn(db, "stores", "payroll_enabled");
    addColumn(db, "stores", "cashier_expenses_allowed");
    createTable(db, "expense_categories");
    createTable(db, "expenses");
    createIndex(db, "idx_expenses_spent");
    createIndex(db, "idx_expenses_shift");
    forceFullPull(db);
}

void addPromotions(Database& db, const Clock&)
{
    addColumn(db, "order_items", "promotion_id");
    addColumn(db, "order_items", "promo_discount_minor");
    db.execute(firstPromotionsTableSql());
    createTable(db, "promotion_items");
    createIndex(db, "idx_promotion_items_product");
    forceFullPull(db);
}

void addPromotionCodes(Database& db, const Clock&)
{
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
    forceFullPull(db);
}

// An offline or demo till gets the three default statuses, named in its store's display
// language.
void addCustomerStatuses(Database& db, const Clock& clock)
{
    addColumn(db, "customers", "status_id");
    createTable(db, "customer_statuses");
    createIndex(db, "idx_customer_statuses_sort");
    db.execute(oneLine(QStringLiteral(R"sql(
        INSERT INTO customer_statuses (id, store_id, name, color_key, sort_order, is_default, sync_seq,
        created_at, updated_at)
        SELECT s.id || '-status-' || d.k, s.id,
        CASE s.display_locale WHEN 'ckb' THEN d.ckb WHEN 'kmr' THEN d.kmr WHEN 'en' THEN d.en WHEN 'de' THEN d.de
        ELSE d.ar END,
        d.c, d.o, d.f, 0, ?1, ?1
        FROM stores s, (SELECT 'new' AS k, 'blue' AS c, 10 AS o, 1 AS f,
        'جديد' AS ar, 'نوێ' AS ckb, 'نوی' AS kmr, 'New' AS en, 'Neu' AS de
        UNION ALL SELECT 'regular', 'green', 20, 0, 'دائم', 'بەردەوام', 'بەردەوام', 'Regular', 'Stammkunde'
        UNION ALL SELECT 'vip', 'amber', 30, 0, 'مميز', 'تایبەت', 'تایبەت', 'VIP', 'VIP') d
        WHERE EXISTS (SELECT 1 FROM kv WHERE key = 'appMode' AND value IN ('offline', 'demo'))
    )sql")),
        { SqlValue(clock.nowMillis()) });
    forceFullPull(db);
}

void addStoreUnitsAndPharmacyFields(Database& db, const Clock&)
{
    createTable(db, "store_units");
    createIndex(db, "idx_store_units_store");
    addColumn(db, "products", "mid_qty");
    addColumn(db, "products", "mid_name_key");
    addColumn(db, "products", "mid_label");
    addColumn(db, "product_prices", "mid_sell_minor");
    addColumn(db, "stores", "pharmacy_fields_enabled");
    rebuildSearchTextV21(db);
    // A till that has synced is marked as not knowing the units yet, also when an earlier
    // step removed its pull cursor.
    db.execute(oneLine(QStringLiteral(R"sql(
        INSERT OR REPLACE INTO kv (key, value) SELECT 'sync.unitsUnknown', '1'
        WHERE EXISTS (SELECT 1 FROM kv WHERE key = 'lastPullSeq' AND value <> '0')
        OR (NOT EXISTS (SELECT 1 FROM kv WHERE key = 'lastPullSeq')
            AND EXISTS (SELECT 1 FROM kv WHERE key = 'lastSyncAt'))
    )sql")));
    forceFullPull(db);
}

void addCustomAmountsAndCatalogBackup(Database& db, const Clock&)
{
    addColumn(db, "stores", "custom_amount_enabled");
    // The catalog backup switch belongs to the current stores table but no
    // earlier step added it, so files of any version may or may not have it:
    // a file that has it keeps its column and its values.
    addColumnIfMissing(db, "stores", "catalog_backup_enabled");
    forceReferenceHashRecompute(db);
}

} // namespace

const std::map<int, UpgradeStep>& upgradeSteps()
{
    static const std::map<int, UpgradeStep> steps {
        { 1, addOutboxActor },
        { 2, addMemberPinOnly },
        { 3, addMemberDiscountPolicy },
        { 4, addOrderItemTaxRate },
        { 5, addOrderVatNumber },
        { 6, addCreditSalesSwitch },
        { 7, addStoreCurrencyState },
        { 8, addRestaurantTables },
        { 9, addServiceFees },
        { 10, addKitchenPrintingAndFulfillment },
        { 11, fullPullOnly },
        { 12, addFixedServiceFeeAndLineChanges },
        { 13, addProductPacks },
        { 14, addStockLotUpdateTime },
        { 15, addPayroll },
        { 16, addBackOfficeSwitchesAndExpenses },
        { 17, addPromotions },
        { 18, addPromotionCodes },
        { 19, addCustomerStatuses },
        { 20, addStoreUnitsAndPharmacyFields },
        { 21, addCustomAmountsAndCatalogBackup },
    };
    return steps;
}

} // namespace tarlex
