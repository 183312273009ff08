// The backup's catalog, customers and sales sections written into the archive as the snapshot is
// read. Each table is stepped through by one statement; the child rows of a parent (prices and
// barcodes of a product, cash counts of a shift, items and payments of an order) come from a
// statement joined to the parents in the parents' own order, so that they are taken beside
// their parent by equality alone and nothing is grouped in memory.

#include "data/backup/backup_images.h"
#include "data/backup/backup_writer.h"
#include "data/backup/backup_writer_parts.h"
#include "data/backup/tarlex_zip_writer.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/repositories/repo_support.h"
#include "data/sync/catalog_records.h"
#include "data/sync/codec.h"
#include "data/sync/order_records.h"
#include "data/sync/people_records.h"

#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <type_traits>

namespace tarlex::backup {

namespace {

QString streamQuoted(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// "<alias>"."<column>", ... for every column of the table, in the order its row mapping reads.
template <class Table> QString streamColumnsOf(const Table& table, const QString& alias)
{
    QStringList names;
    for (const ColumnInfo& column : table.columns())
        names << streamQuoted(alias) + QLatin1Char('.') + streamQuoted(column.sqlName());
    return names.join(QStringLiteral(", "));
}

// Every row of one statement, mapped one at a time.
template <class Table> class SnapshotRows {
public:
    using Row = typename Table::Row;
    SnapshotRows(Database& db, const Table& table, const QString& sql, const std::vector<SqlValue>& args = {})
        : m_table(table)
        , m_statement(db.prepare(sql))
    {
        if (!args.empty())
            m_statement.bindAll(args);
    }
    std::optional<Row> next()
    {
        if (!m_statement.step())
            return std::nullopt;
        return m_table.map(ResultRow::fromStatement(m_statement));
    }

private:
    const Table& m_table;
    Statement m_statement;
};

// The rows of `table`, ordered as `tail` says.
template <class Table>
SnapshotRows<Table> snapshotRowsOf(
    Database& db, const Table& table, const QString& tail, const std::vector<SqlValue>& args = {})
{
    QString sql = table_access::selectAllSql(table);
    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;
    return SnapshotRows<Table>(db, table, sql, args);
}

// The child rows of one table in their parents' order (`parentOrder`, over the parent's alias
// "p"), each parent's children in table order; `take` hands over those of the next parent.
template <class Table> class SnapshotChildren {
public:
    using Row = typename Table::Row;
    SnapshotChildren(Database& db, const Table& table, QString Row::*parentKey, const QString& parentTable,
        const QString& parentColumn, const QString& parentOrder)
        : m_cursor(db, table,
            QStringLiteral("SELECT ") + streamColumnsOf(table, QStringLiteral("c")) + QStringLiteral(" FROM ")
                + streamQuoted(table.tableName()) + QStringLiteral(" c JOIN ") + streamQuoted(parentTable)
                + QStringLiteral(" p ON p.\"id\" = c.") + streamQuoted(parentColumn) + QStringLiteral(" ORDER BY ")
                + parentOrder + QStringLiteral(", c.rowid"))
        , m_parentKey(parentKey)
        , m_next(m_cursor.next())
    {
    }
    std::vector<Row> take(const QString& parentId)
    {
        std::vector<Row> rows;
        while (m_next && (*m_next).*m_parentKey == parentId) {
            rows.push_back(std::move(*m_next));
            m_next = m_cursor.next();
        }
        return rows;
    }

private:
    SnapshotRows<Table> m_cursor;
    QString Row::*m_parentKey;
    std::optional<Row> m_next;
};

// One JSON object of named lists, written into its entry's text as it is made.
class SectionListsText {
public:
    explicit SectionListsText(JsonEntryText& text)
        : m_text(text)
    {
    }
    void beginList(const char* key)
    {
        m_text.raw(m_keys++ == 0 ? "{" : ",");
        m_text.value(Json(key));
        m_text.raw(":[");
        m_items = 0;
    }
    void item(const Json& record)
    {
        if (m_items++ > 0)
            m_text.raw(",");
        m_text.value(record);
    }
    // Ends the list; answers how many items it had.
    int64_t endList()
    {
        m_text.raw("]");
        return m_items;
    }
    void end() { m_text.raw(m_keys == 0 ? "{}" : "}"); }

private:
    JsonEntryText& m_text;
    int m_keys = 0;
    int64_t m_items = 0;
};

// Orders read before their children are: a page's items and payments come in one statement each.
constexpr size_t kOrdersPage = 256;

void countRows(BackupFacts& facts, const char* name, int64_t rows)
{
    facts.counts.emplace_back(QString::fromLatin1(name), rows);
}

template <class Table, class Mapper>
int64_t writeRecordList(SectionListsText& out, const char* key, SnapshotRows<Table> rows, Mapper toPush)
{
    out.beginList(key);
    while (auto row = rows.next()) {
        Json record = toPush(*row);
        writer_parts::addSyncSeq(record, row->syncSeq);
        out.item(record);
    }
    return out.endList();
}

void writeCatalog(AppDatabase& app, const BackupRequest& request, JsonEntryText& text, BackupFacts& facts)
{
    Database& db = app.db();
    SectionListsText out(text);
    countRows(facts, "categories",
        writeRecordList(out, "categories", snapshotRowsOf(db, app.categories(), {}),
            [](const CategoryRow& row) { return categoryToPush(row); }));
    countRows(facts, "brands",
        writeRecordList(
            out, "brands", snapshotRowsOf(db, app.brands(), {}), [](const BrandRow& row) { return brandToPush(row); }));
    countRows(facts, "storeUnits",
        writeRecordList(out, "storeUnits", snapshotRowsOf(db, app.storeUnits(), QStringLiteral("ORDER BY id")),
            [](const StoreUnitRow& row) { return storeUnitToPush(row); }));

    const QString products = QStringLiteral("products");
    const QString byProduct = QStringLiteral("p.\"id\"");
    SnapshotChildren prices(
        db, app.productPrices(), &ProductPriceRow::productId, products, QStringLiteral("product_id"), byProduct);
    SnapshotChildren barcodes(
        db, app.productBarcodes(), &ProductBarcodeRow::productId, products, QStringLiteral("product_id"), byProduct);
    // The movements not yet folded into a product's stored quantity, summed per product in the
    // products' order.
    Statement pending = db.prepare(QStringLiteral(
        "SELECT m.product_id, SUM(m.qty_delta_milli) FROM stock_movements m JOIN products p ON p.id = m.product_id "
        "GROUP BY p.id ORDER BY p.id"));
    bool pendingLeft = pending.step();
    std::set<QString> seenImages;
    out.beginList("products");
    SnapshotRows rows = snapshotRowsOf(db, app.products(), QStringLiteral("ORDER BY id"));
    while (auto row = rows.next()) {
        Json record = productToPush(*row, prices.take(row->id), barcodes.take(row->id));
        int64_t moved = 0;
        if (pendingLeft && pending.text(0) == row->id) {
            moved = pending.isNull(1) ? 0 : pending.integer(1);
            pendingLeft = pending.step();
        }
        record["stockQuantity"] = codec::milliToJson(row->stockQtyMilli + moved).toStdString();
        writer_parts::addSyncSeq(record, row->syncSeq);
        out.item(record);
        if (row->deletedAt || !row->imagePath || row->imagePath->isEmpty())
            continue;
        if (request.localImagesOnly && !isLocalImagePath(*row->imagePath))
            continue;
        if (seenImages.insert(*row->imagePath).second)
            facts.imageRefs.push_back(*row->imagePath);
    }
    countRows(facts, "products", out.endList());
    out.end();
}

void writeCustomers(AppDatabase& app, JsonEntryText& text, BackupFacts& facts)
{
    Database& db = app.db();
    SectionListsText out(text);
    countRows(facts, "customers",
        writeRecordList(out, "customers", snapshotRowsOf(db, app.customers(), QStringLiteral("ORDER BY id")),
            [](const CustomerRow& row) { return customerToPush(row); }));
    out.beginList("balances");
    Statement balances = db.prepare(QStringLiteral(
        "SELECT customer_id, currency_code, tarlex_sum(amount_minor) AS s FROM customer_ledger_entries GROUP BY "
        "customer_id, currency_code HAVING tarlex_sum(amount_minor) <> 0 ORDER BY customer_id, currency_code"));
    while (balances.step()) {
        const ResultRow row = ResultRow::fromStatement(balances);
        out.item({ { "customerId", writer_parts::textAt(row, 0).toStdString() },
            { "currencyCode", writer_parts::textAt(row, 1).toStdString() },
            { "balanceMinor", writer_parts::integerAt(row, 2) } });
    }
    out.endList();
    countRows(facts, "ledgerEntries",
        writeRecordList(out, "ledger",
            snapshotRowsOf(db, app.customerLedgerEntries(), QStringLiteral("ORDER BY created_at")),
            [](const LedgerEntryRow& row) { return ledgerEntryToPush(row); }));
    out.end();
}

void writeSales(AppDatabase& app, JsonEntryText& text, BackupFacts& facts)
{
    Database& db = app.db();
    SectionListsText out(text);
    {
        SnapshotChildren counts(db, app.shiftCashCounts(), &ShiftCountRow::shiftId, QStringLiteral("cashier_shifts"),
            QStringLiteral("shift_id"), QStringLiteral("p.rowid"));
        countRows(facts, "shifts",
            writeRecordList(out, "shifts", snapshotRowsOf(db, app.cashierShifts(), QStringLiteral("ORDER BY rowid")),
                [&counts](const ShiftRow& row) { return shiftToPush(row, counts.take(row.id)); }));
    }
    // The orders have no index in their time order: their children are read a page of orders at
    // a time by their parents' index, rather than joined and sorted whole.
    const auto childrenOf = [&db](const auto& table, const std::vector<OrderRow>& page) {
        using Row = typename std::decay_t<decltype(table)>::Row;
        QString marks;
        std::vector<SqlValue> ids;
        for (size_t i = 0; i < kOrdersPage; ++i) {
            marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            ids.push_back(i < page.size() ? SqlValue(page[i].id) : SqlValue());
        }
        std::map<QString, std::vector<Row>> groups;
        SnapshotRows<std::decay_t<decltype(table)>> rows = snapshotRowsOf(
            db, table, QStringLiteral("WHERE order_id IN (") + marks + QStringLiteral(") ORDER BY rowid"), ids);
        while (auto row = rows.next())
            groups[row->orderId].push_back(std::move(*row));
        return groups;
    };
    std::vector<OrderRow> page;
    const auto writePage = [&] {
        // Items and payments in the order they were stored, which the order record keeps.
        auto items = childrenOf(app.orderItems(), page);
        auto payments = childrenOf(app.orderPayments(), page);
        for (const OrderRow& row : page) {
            Json record = orderToPush(row, std::move(items[row.id]), std::move(payments[row.id]));
            record["settledAt"] = codec::isoOrNull(row.settledAt);
            writer_parts::addSyncSeq(record, row.syncSeq);
            out.item(record);
        }
        page.clear();
    };
    out.beginList("orders");
    // Orders of the same moment in the order they were stored.
    SnapshotRows rows = snapshotRowsOf(db, app.orders(), QStringLiteral("ORDER BY created_at, rowid"));
    while (auto row = rows.next()) {
        page.push_back(std::move(*row));
        if (page.size() == kOrdersPage)
            writePage();
    }
    if (!page.empty())
        writePage();
    countRows(facts, "orders", out.endList());
    out.end();
}

} // namespace

BackupFacts BackupWriter::write(AppDatabase& database, const BackupRequest& request, TarlexZipWriter& archive)
{
    const StoreRow store = requireStore(database);
    BackupFacts facts;
    archive.addJson(QString::fromLatin1(TarlexPaths::store), writer_parts::storeSection(database, store));
    archive.addJsonText(QString::fromLatin1(TarlexPaths::catalog),
        [&](JsonEntryText& text) { writeCatalog(database, request, text, facts); });
    archive.addJsonText(QString::fromLatin1(TarlexPaths::customers),
        [&](JsonEntryText& text) { writeCustomers(database, text, facts); });
    archive.addJsonText(
        QString::fromLatin1(TarlexPaths::sales), [&](JsonEntryText& text) { writeSales(database, text, facts); });
    facts.storeId = store.id;
    facts.organizationId = store.organizationId;
    facts.storeName = store.name;
    facts.primaryCurrencyCode = store.primaryCurrencyCode;
    return facts;
}

} // namespace tarlex::backup
