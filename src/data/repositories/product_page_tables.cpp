// The product page's sort-key tables and counts' table. Each is keyed as a page or a count reads
// it (sort key and id; category and id) and holds the few columns those read, so that a page
// walks its key's table in order and a count reads its narrow rows. They are filled in batches
// of products in id order behind one progress row; the triggers on the products keep the rows
// of the products already reached (all of them once complete) in step, and a batch reads the
// products of its range as they are then. The sort key is never NULL (the search text it falls
// back to is NOT NULL); the tables still store a NULL one as the empty text, so that no write
// of a product can fail on them.

#include "data/repositories/product_page_tables.h"

#include "data/repositories/product_page_index.h"
#include "data/repositories/product_page_query.h"

#include <vector>

namespace tarlex {

namespace {

const QString kPageCounts = QStringLiteral("perf_products_page_counts");
const QString kPageProgress = QStringLiteral("perf_products_page_progress");
const QString kPageProgressSql = QStringLiteral(
    "CREATE TABLE \"perf_products_page_progress\" (\"reached\" TEXT NOT NULL, \"complete\" INTEGER NOT NULL)");
// Rows whose products are written through the triggers: every one once complete, before that
// those up to the product reached.
const QString kReachedFrom = QStringLiteral("FROM \"perf_products_page_progress\" WHERE \"complete\" = 1 OR ");

std::vector<QString> sortKeyLists()
{
    std::vector<QString> lists = productPageIndexLanguages();
    lists.push_back(QStringLiteral("other"));
    return lists;
}

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString sortKeyTableSql(const QString& list)
{
    return QStringLiteral("CREATE TABLE ") + quotedName(productPageIndexName(list))
        + QStringLiteral(" (\"sort_key\" TEXT NOT NULL, \"id\" TEXT NOT NULL, \"deleted_at\", \"category_id\" TEXT, "
                         "PRIMARY KEY (\"sort_key\", \"id\")) WITHOUT ROWID");
}

const QString kCountsTableSql = QStringLiteral(
    "CREATE TABLE \"perf_products_page_counts\" (\"category_id\" TEXT NOT NULL, \"id\" TEXT NOT NULL, "
    "\"uncategorised\" INTEGER NOT NULL, \"deleted_at\", \"is_active\", \"stock_tracked\", \"min_stock_milli\", "
    "\"stock_qty_milli\", \"tax_bp\", PRIMARY KEY (\"category_id\", \"id\")) WITHOUT ROWID");

// The row of the product that `row` names ("NEW." in a trigger, "\"products\"." in a batch) as
// the table of `list` holds it.
QString sortKeyRow(const QString& list, const QString& row)
{
    return QStringLiteral("COALESCE(") + shownNameSortKeyOver(list, row) + QStringLiteral(", ''), ") + row
        + QStringLiteral("\"id\", ") + row + QStringLiteral("\"deleted_at\", ") + row
        + QStringLiteral("\"category_id\"");
}

QString countsRow(const QString& row)
{
    return QStringLiteral("COALESCE(%1\"category_id\", ''), %1\"id\", %1\"category_id\" IS NULL, %1\"deleted_at\", "
                          "%1\"is_active\", %1\"stock_tracked\", %1\"min_stock_milli\", %1\"stock_qty_milli\", "
                          "%1\"tax_bp\"")
        .arg(row);
}

const QString kSortKeyColumns = QStringLiteral(" (\"sort_key\", \"id\", \"deleted_at\", \"category_id\") ");
const QString kCountsColumns
    = QStringLiteral(" (\"category_id\", \"id\", \"uncategorised\", \"deleted_at\", \"is_active\", \"stock_tracked\", "
                     "\"min_stock_milli\", \"stock_qty_milli\", \"tax_bp\") ");

// The statements of a trigger that put the product NEW in the tables and take OLD out of them.
QString insertSortKeysOfNew()
{
    QString sql;
    for (const QString& list : sortKeyLists())
        sql += QStringLiteral("INSERT INTO ") + quotedName(productPageIndexName(list)) + kSortKeyColumns
            + QStringLiteral("SELECT ") + sortKeyRow(list, QStringLiteral("NEW.")) + QLatin1Char(' ') + kReachedFrom
            + QStringLiteral("NEW.\"id\" <= \"reached\"; ");
    return sql;
}

QString deleteSortKeysOfOld()
{
    QString sql;
    for (const QString& list : sortKeyLists())
        sql += QStringLiteral("DELETE FROM ") + quotedName(productPageIndexName(list))
            + QStringLiteral(" WHERE \"sort_key\" = COALESCE(") + shownNameSortKeyOver(list, QStringLiteral("OLD."))
            + QStringLiteral(", '') AND \"id\" = OLD.\"id\"; ");
    return sql;
}

const QString kInsertCountsOfNew = QStringLiteral("INSERT INTO \"perf_products_page_counts\"") + kCountsColumns
    + QStringLiteral("SELECT ") + countsRow(QStringLiteral("NEW.")) + QLatin1Char(' ') + kReachedFrom
    + QStringLiteral("NEW.\"id\" <= \"reached\"; ");
const QString kDeleteCountsOfOld = QStringLiteral(
    "DELETE FROM \"perf_products_page_counts\" WHERE \"category_id\" = COALESCE(OLD.\"category_id\", '') AND "
    "\"id\" = OLD.\"id\"; ");

// A product's names, search text, category and deletion change its sort keys' rows; the columns
// the counts read change its counts' row. A stock change alone leaves the sort keys be.
const std::vector<std::pair<QString, QString>>& pageTableTriggers()
{
    static const std::vector<std::pair<QString, QString>> triggers = {
        { QStringLiteral("perf_products_page_insert"),
            QStringLiteral("CREATE TRIGGER \"perf_products_page_insert\" AFTER INSERT ON \"products\" BEGIN ")
                + insertSortKeysOfNew() + kInsertCountsOfNew + QStringLiteral("END") },
        { QStringLiteral("perf_products_page_delete"),
            QStringLiteral("CREATE TRIGGER \"perf_products_page_delete\" AFTER DELETE ON \"products\" BEGIN ")
                + deleteSortKeysOfOld() + kDeleteCountsOfOld + QStringLiteral("END") },
        { QStringLiteral("perf_products_page_keys"),
            QStringLiteral("CREATE TRIGGER \"perf_products_page_keys\" AFTER UPDATE OF \"id\", \"name_i18n\", "
                           "\"name_search\", \"category_id\", \"deleted_at\" ON \"products\" BEGIN ")
                + deleteSortKeysOfOld() + insertSortKeysOfNew() + QStringLiteral("END") },
        { QStringLiteral("perf_products_page_counted"),
            QStringLiteral("CREATE TRIGGER \"perf_products_page_counted\" AFTER UPDATE OF \"id\", \"category_id\", "
                           "\"deleted_at\", \"is_active\", \"stock_tracked\", \"min_stock_milli\", "
                           "\"stock_qty_milli\", \"tax_bp\" ON \"products\" BEGIN ")
                + kDeleteCountsOfOld + kInsertCountsOfNew + QStringLiteral("END") },
    };
    return triggers;
}

// Every table with its CREATE statement.
std::vector<std::pair<QString, QString>> pageTables()
{
    std::vector<std::pair<QString, QString>> tables;
    for (const QString& list : sortKeyLists())
        tables.emplace_back(productPageIndexName(list), sortKeyTableSql(list));
    tables.emplace_back(kPageCounts, kCountsTableSql);
    tables.emplace_back(kPageProgress, kPageProgressSql);
    return tables;
}

bool pageTablesLaidOut(Database& db)
{
    for (const auto& [name, sql] : pageTables()) {
        if (productPageSchemaSql(db, QStringLiteral("table"), name) != sql)
            return false;
    }
    for (const auto& [name, sql] : pageTableTriggers()) {
        if (productPageSchemaSql(db, QStringLiteral("trigger"), name) != sql)
            return false;
    }
    return true;
}

void dropPageTablesIn(Database& db)
{
    for (const auto& [name, sql] : pageTableTriggers())
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + quotedName(name));
    for (const auto& [name, sql] : pageTables())
        db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + quotedName(name));
}

// Puts the products after the one reached, in id order, in every table; true once every
// product is in. No row of those products is there: the triggers pass over them until reached.
bool fillPageTablesBatch(Database& db, int64_t size)
{
    return db.transaction([&db, size] {
        const std::optional<std::pair<QString, QString>> batch = nextProductBatch(db, kPageProgress, size);
        if (!batch)
            return true;
        const auto& [reached, last] = *batch;
        const QString range
            = QStringLiteral(" FROM \"products\" WHERE \"products\".\"id\" > ? AND \"products\".\"id\" <= ?");
        for (const QString& list : sortKeyLists())
            db.execute(QStringLiteral("INSERT OR REPLACE INTO ") + quotedName(productPageIndexName(list))
                    + kSortKeyColumns + QStringLiteral("SELECT ") + sortKeyRow(list, QStringLiteral("\"products\"."))
                    + range,
                { reached, last });
        db.execute(QStringLiteral("INSERT OR REPLACE INTO \"perf_products_page_counts\"") + kCountsColumns
                + QStringLiteral("SELECT ") + countsRow(QStringLiteral("\"products\".")) + range,
            { reached, last });
        return false;
    });
}

} // namespace

bool fillProductPageTables(Database& db, const std::function<bool()>& betweenBatches)
{
    if (!pageTablesLaidOut(db)) {
        // An index of an earlier build under a table's name frees its pages in a transaction
        // of its own, so that the till waits for one at most.
        for (const auto& table : pageTables()) {
            const QString& name = table.first;
            if (!productPageSchemaSql(db, QStringLiteral("index"), name))
                continue;
            db.transaction([&db, &name] { db.execute(QStringLiteral("DROP INDEX IF EXISTS ") + quotedName(name)); });
            if (betweenBatches && !betweenBatches())
                return false;
        }
        // The triggers come with the empty tables: from then on every product reached is kept
        // in step, and the batches put in the rest.
        db.transaction([&db] {
            dropPageTablesIn(db);
            for (const auto& [name, sql] : pageTables())
                db.execute(sql);
            db.execute(QStringLiteral(
                "INSERT INTO \"perf_products_page_progress\" (\"reached\", \"complete\") VALUES ('', 0)"));
            for (const auto& [name, sql] : pageTableTriggers())
                db.execute(sql);
        });
        if (betweenBatches && !betweenBatches())
            return false;
    }
    return fillProductPageInBatches(db, fillPageTablesBatch, betweenBatches);
}

void dropProductPageTables(Database& db)
{
    dropPageTablesIn(db);
    for (const auto& [name, sql] : pageTables())
        db.execute(QStringLiteral("DROP INDEX IF EXISTS ") + quotedName(name));
}

bool isProductPageTableTrigger(const QString& name, const QString& sql)
{
    for (const auto& [ours, oursSql] : pageTableTriggers()) {
        if (name == ours && sql == oursSql)
            return true;
    }
    return false;
}

bool productPageTablesPresent(Database& db)
{
    return db.holdsUntilSchemaChanges("product page tables", [&db] {
        if (!pageTablesLaidOut(db))
            return false;
        Statement s = db.prepare(QStringLiteral("SELECT \"complete\" FROM \"perf_products_page_progress\""));
        return s.step() && !s.isNull(0) && s.integer(0) == 1;
    });
}

SqlCondition sortKeyPlaces(const QString& languageCode, const std::optional<QString>& categoryId,
    const std::optional<SqlCondition>& condition, const std::optional<std::pair<QString, QString>>& after)
{
    SqlCondition out;
    out.sql = QStringLiteral("SELECT \"k\".\"id\" AS \"page_id\", \"k\".\"sort_key\" AS \"page_key\" FROM ")
        + quotedName(productPageIndexName(languageCode)) + QStringLiteral(" AS \"k\"");
    if (condition)
        out.sql += QStringLiteral(" CROSS JOIN \"products\" ON \"products\".\"id\" = \"k\".\"id\"");
    out.sql += QStringLiteral(" WHERE \"k\".\"deleted_at\" IS NULL");
    if (categoryId) {
        out.sql += QStringLiteral(" AND \"k\".\"category_id\" = ?");
        out.args.emplace_back(*categoryId);
    }
    if (condition) {
        out.sql += QStringLiteral(" AND ") + condition->sql;
        out.args.insert(out.args.end(), condition->args.begin(), condition->args.end());
    }
    if (after) {
        out.sql += QStringLiteral(" AND (\"k\".\"sort_key\", \"k\".\"id\") > (?, ?)");
        out.args.emplace_back(after->first);
        out.args.emplace_back(after->second);
    }
    out.sql += QStringLiteral(" ORDER BY \"k\".\"sort_key\" ASC, \"k\".\"id\" ASC");
    return out;
}

} // namespace tarlex
