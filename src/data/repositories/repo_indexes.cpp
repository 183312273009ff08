#include "data/repositories/repo_indexes.h"

#include <map>

namespace tarlex {

const std::vector<QString>& repositoryIndexSql()
{
    static const std::vector<QString> all = {
        // The till's first: made before the others, right after the first screen.
        // The scan lookup by a product's own barcode, which asks without the store's id; the
        // id decides between products that share a code.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_products_barcode\" ON \"products\" (\"barcode\", \"id\")"),
        // Whether any live product has a picture, which the till asks when it opens and after
        // every product write: only the products with one are in it, keyed by what the question
        // narrows them by, so that the answer is one seek even when no product has a picture (keyed
        // by id alone, the planner walked another index of the products instead).
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_products_with_image\" ON \"products\" (\"deleted_at\", "
                       "\"is_active\") WHERE \"image_path\" IS NOT NULL AND \"image_path\" <> ''"),
        // A member's discounted sales of the store day, found by their sale time.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_orders_cashier_sold\" ON \"orders\" (\"cashier_id\", "
                       "COALESCE(\"settled_at\", \"created_at\"))"),
        // A device's newest order in the store, which every sale's stamp is kept after: one seek,
        // where the store's index walked the orders pulled from other devices row by row first.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_orders_device_created\" ON \"orders\" (\"store_id\", "
                       "\"origin_device_id\", \"created_at\")"),
        // The voids made while a shift ran.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_order_voids_voided\" ON \"order_voids\" (\"voided_at\")"),
        // The orders voided in a span of time (a shift's refunds, the voided receipts of a range),
        // without walking every order.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_orders_voided\" ON \"orders\" (\"voided_at\")"),
        // The sales of a report range, by sale time (soldAt's expression, unqualified).
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS \"perf_orders_sold_at\" ON \"orders\" (COALESCE(\"settled_at\", \"created_at\"))"),
        // The orders that carry a coupon code, for its use count.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS \"perf_orders_promotion_code\" ON \"orders\" (\"promotion_code_id\")"),
        // The open bills of the tables, read again after every change of an order.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_orders_open_table\" ON \"orders\" "
                       "(\"payment_status_key\", \"table_id\")"),
        // The lines of a table round, asked for whenever a line of the round is reduced.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_order_items_round\" ON \"order_items\" (\"round_id\")"),
        // The reservations of a calendar range over all tables.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_reservations_starts\" ON \"reservations\" (\"starts_at\")"),
        // Whether a promotion was used by an order line.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS \"perf_order_items_promotion\" ON \"order_items\" (\"promotion_id\")"),
        // A coupon code may not equal a product barcode in any letter case.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS \"perf_products_barcode_upper\" ON \"products\" (UPPER(\"barcode\"))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_product_barcodes_upper\" ON \"product_barcodes\" "
                       "(UPPER(\"barcode\"))"),
        // The sync screen's rejected records and the outbox counts of the sync status.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS \"perf_outbox_rejected\" ON \"outbox\" (\"rejected_reason\", \"kind\")"),
        // The heartbeat's usage figures: the orders that are not voided, by time.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS \"perf_orders_void_created\" ON \"orders\" (\"store_id\", \"voided_at\", "
            "\"created_at\")"),
        // A customer's last sale that still stands, asked for every customer by the visit data
        // behind the absent customers.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_orders_customer_live\" ON \"orders\" (\"customer_id\","
                       " \"created_at\") WHERE \"voided_at\" IS NULL"),
        // The sales history: the orders of a span of store days, newest first, read as a range
        // of this index in its own order (ties by id) and counted from it; it also holds what
        // the list filters on, so a search over all dates walks the index and not the rows.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_orders_history\" ON \"orders\" (\"created_at\", \"id\", "
                       "\"invoice_number\", \"customer_id\", \"void_reason\", \"total_minor\")"),
        // The expenses of a period, by their day.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_expenses_spent_on\" ON \"expenses\" (\"spent_on\")"),
        // The products priced in a currency that is to be switched off, read from the prices of
        // that currency alone.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_product_prices_currency\" ON \"product_prices\" "
                       "(\"currency_code\", \"product_id\")"),
        // The live products per unit, which the units screen counts after every product write:
        // the index alone answers it (it holds deleted_at too, which the planner needs to see
        // for an index-only read although the condition already implies it).
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_products_unit_live\" ON \"products\" (\"unit_key\", "
                       "\"deleted_at\") WHERE \"deleted_at\" IS NULL"),
        // The live products with a tax rate of their own, which the tax screen counts: only those
        // are in it.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_products_own_tax\" ON \"products\" (\"tax_bp\")"
                       " WHERE \"deleted_at\" IS NULL AND \"tax_bp\" IS NOT NULL"),
        // A search of the sales history by customer: the orders of the matching customers, voided
        // ones too.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_orders_customer\" ON \"orders\" (\"customer_id\")"),
        // A product's newest bookings (the overview's latest three, the history's pages): read
        // backwards in the order of the index, a short range even for a long-sold product,
        // instead of a sort of its whole journal.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_stock_movements_product_time\" ON \"stock_movements\" "
                       "(\"product_id\", \"created_at\", \"id\")"),
        // The demo's usage counts: the products and customers added since the sample shop was
        // made, and the products deleted since (only deleted ones are in the last index).
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_products_created\" ON \"products\" (\"created_at\")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_products_deleted\" ON \"products\" (\"deleted_at\")"
                       " WHERE \"deleted_at\" IS NOT NULL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_customers_created\" ON \"customers\" (\"created_at\")"),
        // The debt book's open charges: each customer's charges in a currency, newest first,
        // read in index order.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_ledger_charges\" ON \"customer_ledger_entries\""
                       " (\"currency_code\", \"customer_id\", \"created_at\" DESC, \"id\" DESC)"
                       " WHERE \"amount_minor\" > 0"),
        // Every customer's balance per currency summed from the index alone: the debt book's
        // grouped pass and the balances of a page of customers.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_ledger_balances\" ON \"customer_ledger_entries\""
                       " (\"customer_id\", \"currency_code\", \"amount_minor\")"),
    };
    return all;
}

QString storedIndexSql(const QString& sql)
{
    QString stored = sql;
    stored.replace(QStringLiteral("CREATE INDEX IF NOT EXISTS "), QStringLiteral("CREATE INDEX "));
    return stored;
}

namespace {

// The index's name: the first quoted word of its statement.
QString indexNameOf(const QString& sql)
{
    const qsizetype from = sql.indexOf(QLatin1Char('"')) + 1;
    return sql.mid(from, sql.indexOf(QLatin1Char('"'), from) - from);
}

std::map<QString, QString> storedRepositoryIndexes(Database& db)
{
    std::map<QString, QString> stored;
    Statement s = db.prepare(QStringLiteral(
        "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND name LIKE 'perf\\_%' ESCAPE '\\'"));
    while (s.step())
        stored.emplace(s.text(0), s.isNull(1) ? QString() : s.text(1));
    return stored;
}

// The table an index is made on: the quoted word after " ON ".
QString indexedTableOf(const QString& sql)
{
    const qsizetype from = sql.indexOf(QLatin1Char('"'), sql.indexOf(QStringLiteral(" ON "))) + 1;
    return sql.mid(from, sql.indexOf(QLatin1Char('"'), from) - from);
}

// Whether the table holds more than kLongIndexRows rows, as far as its highest row id says
// (one seek; rows deleted below it count too, which errs on the long side).
bool longToIndex(Database& db, const QString& table)
{
    Statement s = db.prepare(QStringLiteral("SELECT MAX(rowid) FROM \"") + table + QLatin1Char('"'));
    return s.step() && !s.isNull(0) && s.integer(0) > kLongIndexRows;
}

} // namespace

void ensureRepositoryIndexes(Database& db, const std::function<bool()>& betweenIndexes)
{
    ensureRepositoryIndexes(db, betweenIndexes, {});
}

void ensureRepositoryIndexes(
    Database& db, const std::function<bool()>& betweenIndexes, const std::function<bool()>& beforeLongIndex)
{
    const std::map<QString, QString> stored = storedRepositoryIndexes(db);
    for (const QString& sql : repositoryIndexSql()) {
        const QString name = indexNameOf(sql);
        const auto found = stored.find(name);
        if (found != stored.end() && found->second == storedIndexSql(sql))
            continue;
        if (beforeLongIndex && longToIndex(db, indexedTableOf(sql)) && !beforeLongIndex())
            return;
        // One index a transaction: a till's write waits for one at most (and the builder's
        // connection gives way to it).
        db.transaction([&] {
            if (found != stored.end())
                db.execute(QStringLiteral("DROP INDEX IF EXISTS \"") + name + QLatin1Char('"'));
            db.execute(sql);
        });
        if (betweenIndexes && !betweenIndexes())
            return;
    }
}

void ensureRepositoryIndexes(AppDatabase& database)
{
    ensureRepositoryIndexes(database.db());
}

bool repositoryIndexPresent(Database& db, const QString& name)
{
    const QByteArray fact = name.toUtf8();
    return db.holdsUntilSchemaChanges(fact.constData(), [&] {
        for (const QString& sql : repositoryIndexSql()) {
            if (indexNameOf(sql) != name)
                continue;
            Statement s = db.prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'index' AND name = ?"));
            s.bindAll({ name });
            return s.step() && !s.isNull(0) && s.text(0) == storedIndexSql(sql);
        }
        return false;
    });
}

bool repositoryIndexesPresent(Database& db)
{
    return db.holdsUntilSchemaChanges("repository indexes", [&db] {
        const std::map<QString, QString> stored = storedRepositoryIndexes(db);
        for (const QString& sql : repositoryIndexSql()) {
            const auto found = stored.find(indexNameOf(sql));
            if (found == stored.end() || found->second != storedIndexSql(sql))
                return false;
        }
        return true;
    });
}

} // namespace tarlex
