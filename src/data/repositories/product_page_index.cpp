#include "data/repositories/product_page_index.h"

#include "data/repositories/batch_pace.h"
#include "data/repositories/product_page_query.h"
#include "data/repositories/product_page_tables.h"

#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <optional>

namespace tarlex {

namespace {

// The list a sort-key table is kept for: the five interface languages by their code, every other
// code by the one list they share.
QString listNameOf(const QString& languageCode)
{
    for (const QString& language : productPageIndexLanguages()) {
        if (language == languageCode)
            return language;
    }
    return QStringLiteral("other");
}

} // namespace

const std::vector<QString>& productPageIndexLanguages()
{
    static const std::vector<QString> languages = { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
        QStringLiteral("en"), QStringLiteral("de") };
    return languages;
}

QString productPageIndexName(const QString& languageCode)
{
    return QStringLiteral("perf_products_shown_") + listNameOf(languageCode);
}

namespace {

const QString kMovementSums = QStringLiteral("perf_stock_movements_product_qty");
const QString kStockSums = QString::fromLatin1(kProductStockSumsTable);

// The sums table and the triggers that keep it: a movement adds its amount to its product's
// row (made on its first movement), a removed one takes it off, a changed one moves it.
const QString kStockSumsTableSql = QStringLiteral(
    "CREATE TABLE \"perf_product_stock\" (\"product_id\" TEXT PRIMARY KEY NOT NULL, \"moved_milli\" INTEGER NOT "
    "NULL) WITHOUT ROWID");
const std::pair<QString, QString> kStockSumTriggers[] = {
    { QStringLiteral("perf_product_stock_insert"),
        QStringLiteral(
            "CREATE TRIGGER \"perf_product_stock_insert\" AFTER INSERT ON \"stock_movements\" BEGIN "
            "INSERT INTO \"perf_product_stock\" (\"product_id\", \"moved_milli\") VALUES (NEW.\"product_id\", "
            "NEW.\"qty_delta_milli\") ON CONFLICT (\"product_id\") DO UPDATE SET \"moved_milli\" = "
            "\"moved_milli\" + excluded.\"moved_milli\"; END") },
    { QStringLiteral("perf_product_stock_delete"),
        QStringLiteral("CREATE TRIGGER \"perf_product_stock_delete\" AFTER DELETE ON \"stock_movements\" BEGIN "
                       "UPDATE \"perf_product_stock\" SET \"moved_milli\" = \"moved_milli\" - OLD.\"qty_delta_milli\" "
                       "WHERE \"product_id\" = OLD.\"product_id\"; END") },
    { QStringLiteral("perf_product_stock_update"),
        QStringLiteral(
            "CREATE TRIGGER \"perf_product_stock_update\" AFTER UPDATE OF \"product_id\", "
            "\"qty_delta_milli\" ON \"stock_movements\" BEGIN "
            "UPDATE \"perf_product_stock\" SET \"moved_milli\" = \"moved_milli\" - OLD.\"qty_delta_milli\" "
            "WHERE \"product_id\" = OLD.\"product_id\"; "
            "INSERT INTO \"perf_product_stock\" (\"product_id\", \"moved_milli\") VALUES (NEW.\"product_id\", "
            "NEW.\"qty_delta_milli\") ON CONFLICT (\"product_id\") DO UPDATE SET \"moved_milli\" = "
            "\"moved_milli\" + excluded.\"moved_milli\"; END") },
};

// How far the sums are filled in: the last product id reached in id order, and whether every
// product is. One row, made with the table.
const QString kStockSumsProgress = QStringLiteral("perf_product_stock_progress");
const QString kStockSumsProgressSql = QStringLiteral(
    "CREATE TABLE \"perf_product_stock_progress\" (\"reached\" TEXT NOT NULL, \"complete\" INTEGER NOT NULL)");
// Products whose sums (or low marks) one transaction fills in: the first batch, and the bounds
// of those BatchPace sizes after it.
constexpr int64_t kFirstSumsBatch = 500;
constexpr int64_t kSmallestSumsBatch = 50;
constexpr int64_t kLargestSumsBatch = 20000;

// The set of low products and the triggers that keep it: whatever changes a product's
// sum or the columns the low condition reads takes the product out of the set and puts it back
// when the condition holds for it now. The triggers on the sums fire from the sums' own
// triggers, after the sum has changed, so the set never depends on which trigger runs first.
// A sum's product never changes (only the sums' triggers and batches write them, by product).
const QString kLowSet = QString::fromLatin1(kProductLowSetTable);
const QString kLowSetTableSql
    = QStringLiteral("CREATE TABLE \"perf_product_low\" (\"product_id\" TEXT PRIMARY KEY NOT NULL) WITHOUT ROWID");
const QString kLowSetProgress = QStringLiteral("perf_product_low_progress");
const QString kLowSetProgressSql = QStringLiteral(
    "CREATE TABLE \"perf_product_low_progress\" (\"reached\" TEXT NOT NULL, \"complete\" INTEGER NOT NULL)");

QString lowSetRefreshSql(const QString& id)
{
    return QStringLiteral("DELETE FROM \"perf_product_low\" WHERE \"product_id\" = ") + id
        + QStringLiteral("; INSERT INTO \"perf_product_low\" (\"product_id\") SELECT \"products\".\"id\" FROM "
                         "\"products\" WHERE \"products\".\"id\" = ")
        + id + QStringLiteral(" AND ") + productLowCondition(productLiveStockExpr(true, QStringLiteral("products")))
        + QStringLiteral("; ");
}

const std::vector<std::pair<QString, QString>>& lowSetTriggers()
{
    static const std::vector<std::pair<QString, QString>> triggers = {
        { QStringLiteral("perf_product_low_sum_insert"),
            QStringLiteral("CREATE TRIGGER \"perf_product_low_sum_insert\" AFTER INSERT ON \"perf_product_stock\" "
                           "BEGIN ")
                + lowSetRefreshSql(QStringLiteral("NEW.\"product_id\"")) + QStringLiteral("END") },
        { QStringLiteral("perf_product_low_sum_update"),
            QStringLiteral("CREATE TRIGGER \"perf_product_low_sum_update\" AFTER UPDATE ON \"perf_product_stock\" "
                           "BEGIN ")
                + lowSetRefreshSql(QStringLiteral("NEW.\"product_id\"")) + QStringLiteral("END") },
        { QStringLiteral("perf_product_low_sum_delete"),
            QStringLiteral("CREATE TRIGGER \"perf_product_low_sum_delete\" AFTER DELETE ON \"perf_product_stock\" "
                           "BEGIN ")
                + lowSetRefreshSql(QStringLiteral("OLD.\"product_id\"")) + QStringLiteral("END") },
        { QStringLiteral("perf_product_low_insert"),
            QStringLiteral("CREATE TRIGGER \"perf_product_low_insert\" AFTER INSERT ON \"products\" BEGIN ")
                + lowSetRefreshSql(QStringLiteral("NEW.\"id\"")) + QStringLiteral("END") },
        { QStringLiteral("perf_product_low_update"),
            QStringLiteral("CREATE TRIGGER \"perf_product_low_update\" AFTER UPDATE OF \"id\", \"is_active\", "
                           "\"stock_tracked\", \"stock_qty_milli\", \"min_stock_milli\" ON \"products\" BEGIN ")
                + QStringLiteral("DELETE FROM \"perf_product_low\" WHERE \"product_id\" = OLD.\"id\"; ")
                + lowSetRefreshSql(QStringLiteral("NEW.\"id\"")) + QStringLiteral("END") },
        { QStringLiteral("perf_product_low_delete"),
            QStringLiteral("CREATE TRIGGER \"perf_product_low_delete\" AFTER DELETE ON \"products\" BEGIN DELETE FROM "
                           "\"perf_product_low\" WHERE \"product_id\" = OLD.\"id\"; END") },
    };
    return triggers;
}

void dropLowSet(Database& db)
{
    for (const auto& [name, sql] : lowSetTriggers())
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"") + name + QLatin1Char('"'));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"") + kLowSet + QLatin1Char('"'));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"") + kLowSetProgress + QLatin1Char('"'));
}

bool lowSetLaidOut(Database& db)
{
    if (productPageSchemaSql(db, QStringLiteral("table"), kLowSet) != kLowSetTableSql
        || productPageSchemaSql(db, QStringLiteral("table"), kLowSetProgress) != kLowSetProgressSql)
        return false;
    for (const auto& [name, sql] : lowSetTriggers()) {
        if (productPageSchemaSql(db, QStringLiteral("trigger"), name) != sql)
            return false;
    }
    return true;
}

// Sets the low products among the next ones after the product reached, in id order; true once
// every product's is. The triggers keep the products of the ranges already set, and of the
// rest whenever they change, so a range is set afresh from the products and sums as they are.
bool fillLowSetBatch(Database& db, int64_t size)
{
    return db.transaction([&db, size] {
        const std::optional<std::pair<QString, QString>> batch = nextProductBatch(db, kLowSetProgress, size);
        if (!batch)
            return true;
        const auto& [reached, last] = *batch;
        db.execute(QStringLiteral("DELETE FROM \"perf_product_low\" WHERE \"product_id\" > ? AND \"product_id\" <= ?"),
            { reached, last });
        db.execute(QStringLiteral("INSERT INTO \"perf_product_low\" (\"product_id\") SELECT \"products\".\"id\" FROM "
                                  "\"products\" WHERE \"products\".\"id\" > ? AND \"products\".\"id\" <= ? AND ")
                + productLowCondition(productLiveStockExpr(true, QStringLiteral("products"))),
            { reached, last });
        return false;
    });
}

void dropStockSums(Database& db)
{
    // The low set reads the sums: it is set afresh once they are whole again.
    dropLowSet(db);
    for (const auto& [name, sql] : kStockSumTriggers)
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"") + name + QLatin1Char('"'));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"") + kStockSums + QLatin1Char('"'));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"") + kStockSumsProgress + QLatin1Char('"'));
}

// The table and its triggers as this program makes them (complete or not).
bool stockSumsLaidOut(Database& db)
{
    if (productPageSchemaSql(db, QStringLiteral("table"), kStockSums) != kStockSumsTableSql
        || productPageSchemaSql(db, QStringLiteral("table"), kStockSumsProgress) != kStockSumsProgressSql)
        return false;
    for (const auto& [name, sql] : kStockSumTriggers) {
        if (productPageSchemaSql(db, QStringLiteral("trigger"), name) != sql)
            return false;
    }
    return true;
}

// Fills in the sums of the next products after the one reached, in id order; true once every
// product is. The triggers already keep every product's row in step, so a product's row is
// set to the sum of all its movements as they are now, whatever the triggers put there.
bool fillStockSumsBatch(Database& db, int64_t size)
{
    return db.transaction([&db, size] {
        Statement progress = db.prepare(QStringLiteral("SELECT \"reached\" FROM \"perf_product_stock_progress\""));
        const QString reached = progress.step() ? progress.text(0) : QString();
        Statement upper = db.prepare(QStringLiteral(
            "SELECT MAX(\"product_id\") FROM (SELECT DISTINCT \"product_id\" FROM \"stock_movements\" WHERE "
            "\"product_id\" > ? ORDER BY \"product_id\" LIMIT ?)"));
        upper.bindAll({ reached, size });
        if (!upper.step() || upper.isNull(0)) {
            db.execute(QStringLiteral("UPDATE \"perf_product_stock_progress\" SET \"complete\" = 1"));
            return true;
        }
        const QString last = upper.text(0);
        db.execute(QStringLiteral("INSERT OR REPLACE INTO \"perf_product_stock\" (\"product_id\", \"moved_milli\") "
                                  "SELECT \"product_id\", SUM(\"qty_delta_milli\") FROM \"stock_movements\" WHERE "
                                  "\"product_id\" > ? AND \"product_id\" <= ? GROUP BY \"product_id\""),
            { reached, last });
        db.execute(QStringLiteral("UPDATE \"perf_product_stock_progress\" SET \"reached\" = ?"), { last });
        return false;
    });
}

// The sums built or resumed; false when `betweenBatches` stopped them.
bool fillStockSums(Database& db, const std::function<bool()>& betweenBatches)
{
    // The triggers come first, with the empty table: from then on every movement keeps its
    // product's row in step, and the batches fill in the sums of the movements before them. A
    // build that stopped halfway resumes where it stopped; anything else starts afresh.
    if (!stockSumsLaidOut(db)) {
        db.transaction([&db] {
            dropStockSums(db);
            db.execute(kStockSumsTableSql);
            db.execute(kStockSumsProgressSql);
            db.execute(QStringLiteral(
                "INSERT INTO \"perf_product_stock_progress\" (\"reached\", \"complete\") VALUES ('', 0)"));
            for (const auto& [name, sql] : kStockSumTriggers)
                db.execute(sql);
        });
    }
    // A low set laid over sums that were not whole is set afresh after them.
    db.transaction([&db] { dropLowSet(db); });
    return fillProductPageInBatches(db, fillStockSumsBatch, betweenBatches);
}

} // namespace

std::optional<QString> productPageSchemaSql(Database& db, const QString& type, const QString& name)
{
    Statement s = db.prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = ? AND name = ?"));
    s.bindAll({ type, name });
    if (!s.step() || s.isNull(0))
        return std::nullopt;
    return s.text(0);
}

std::optional<std::pair<QString, QString>> nextProductBatch(Database& db, const QString& progressTable, int64_t size)
{
    const QString progress = QLatin1Char('"') + progressTable + QLatin1Char('"');
    Statement at = db.prepare(QStringLiteral("SELECT \"reached\" FROM ") + progress);
    const QString reached = at.step() ? at.text(0) : QString();
    Statement upper = db.prepare(QStringLiteral(
        "SELECT MAX(\"id\") FROM (SELECT \"id\" FROM \"products\" WHERE \"id\" > ? ORDER BY \"id\" LIMIT ?)"));
    upper.bindAll({ reached, size });
    if (!upper.step() || upper.isNull(0)) {
        db.execute(QStringLiteral("UPDATE ") + progress + QStringLiteral(" SET \"complete\" = 1"));
        return std::nullopt;
    }
    const QString last = upper.text(0);
    db.execute(QStringLiteral("UPDATE ") + progress + QStringLiteral(" SET \"reached\" = ?"), { last });
    return std::pair(reached, last);
}

// Runs `batch` with sizes paced to the target until it says every product is done.
bool fillProductPageInBatches(
    Database& db, bool (*batch)(Database&, int64_t), const std::function<bool()>& betweenBatches)
{
    BatchPace pace(kFirstSumsBatch, kSmallestSumsBatch, kLargestSumsBatch);
    QElapsedTimer timer;
    for (;;) {
        timer.start();
        const bool done = batch(db, pace.size());
        pace.took(timer.nsecsElapsed());
        if (done)
            return true;
        if (betweenBatches && !betweenBatches())
            return false;
    }
}

bool productPageIndexesPresent(Database& db)
{
    return db.holdsUntilSchemaChanges(
        "product page indexes", [&db] { return productPageTablesPresent(db) && productLowSetPresent(db); });
}

namespace {

// Reading a kept row and working out its key costs about this many entries passed in the walk
// (measured on a catalogue of a million products).
constexpr double kSortCostInEntries = 3.0;

// The largest row id, which bounds the rows a walk could pass.
int64_t productRowsBound(Database& db)
{
    Statement s = db.prepare(QStringLiteral("SELECT MAX(rowid) FROM \"products\""));
    return s.step() && !s.isNull(0) ? s.integer(0) : 0;
}

} // namespace

int64_t sortKeyWalkBound(int64_t rows, int64_t offset, int64_t pageSize)
{
    const double wanted = double(std::max<int64_t>(offset, 0) + std::max<int64_t>(pageSize, 1));
    return int64_t(std::ceil(std::sqrt(wanted * double(std::max<int64_t>(rows, 0)) / kSortCostInEntries)));
}

// Every list's table comes with the others: the language does not change the answer.
bool sortKeyWalkServes(Database& db, const QString& /*languageCode*/, int64_t kept, int64_t offset, int64_t pageSize)
{
    if (kept <= 0 || !productPageTablesPresent(db))
        return false;
    const int64_t rows = productRowsBound(db);
    const int64_t bound = sortKeyWalkBound(rows, offset, pageSize);
    return bound < rows && kept >= bound;
}

bool sortKeyWalkServes(Database& db, const QString& /*languageCode*/, const QString& narrowing,
    const std::vector<SqlValue>& args, int64_t offset, int64_t pageSize)
{
    if (!productPageTablesPresent(db))
        return false;
    const int64_t rows = productRowsBound(db);
    const int64_t bound = sortKeyWalkBound(rows, offset, pageSize);
    if (rows <= 0 || bound >= rows)
        return false;
    // The counts' table is keyed by category: a category's range of it, however its rows lie.
    Statement s = db.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM ") + QLatin1String(kProductCountsFrom)
        + QStringLiteral(" WHERE \"products\".\"deleted_at\" IS NULL AND ") + narrowing + QStringLiteral(" LIMIT ?)"));
    std::vector<SqlValue> boundArgs = args;
    boundArgs.emplace_back(bound);
    s.bindAll(boundArgs);
    return s.step() && s.integer(0) >= bound;
}

// A set or the sums once complete stay so until they are laid out again or dropped, both
// changes of the schema: what these read is known per connection until the schema changes.
bool productLowSetPresent(Database& db)
{
    return db.holdsUntilSchemaChanges("product low set", [&db] {
        if (!productStockSumsPresent(db) || !lowSetLaidOut(db))
            return false;
        Statement s = db.prepare(QStringLiteral("SELECT \"complete\" FROM \"perf_product_low_progress\""));
        return s.step() && !s.isNull(0) && s.integer(0) == 1;
    });
}

bool productStockSumsPresent(Database& db)
{
    return db.holdsUntilSchemaChanges("product stock sums", [&db] {
        if (!stockSumsLaidOut(db))
            return false;
        Statement s = db.prepare(QStringLiteral("SELECT \"complete\" FROM \"perf_product_stock_progress\""));
        return s.step() && !s.isNull(0) && s.integer(0) == 1;
    });
}

void ensureProductPageIndexes(Database& db, const std::function<bool()>& betweenBatches)
{
    // The movements' covering index of an earlier build goes.
    if (productPageSchemaSql(db, QStringLiteral("index"), kMovementSums))
        db.transaction(
            [&db] { db.execute(QStringLiteral("DROP INDEX IF EXISTS \"") + kMovementSums + QLatin1Char('"')); });
    // The page's tables first: the page reads them from its first screen on.
    if (!productPageTablesPresent(db)) {
        if (!fillProductPageTables(db, betweenBatches) || (betweenBatches && !betweenBatches()))
            return;
    }
    if (!productStockSumsPresent(db) && !fillStockSums(db, betweenBatches))
        return;
    if (productLowSetPresent(db))
        return;
    // As with the sums: the triggers and the empty set first, then the batches.
    if (!lowSetLaidOut(db)) {
        db.transaction([&db] {
            dropLowSet(db);
            db.execute(kLowSetTableSql);
            db.execute(kLowSetProgressSql);
            db.execute(
                QStringLiteral("INSERT INTO \"perf_product_low_progress\" (\"reached\", \"complete\") VALUES ('', 0)"));
            for (const auto& [name, sql] : lowSetTriggers())
                db.execute(sql);
        });
    }
    fillProductPageInBatches(db, fillLowSetBatch, betweenBatches);
}

void dropProductPageIndexes(Database& db)
{
    db.transaction([&] {
        dropProductPageTables(db);
        db.execute(QStringLiteral("DROP INDEX IF EXISTS \"") + kMovementSums + QLatin1Char('"'));
        dropStockSums(db);
    });
}

bool isProductPageObject(const QString& type, const QString& name, const QString& sql)
{
    if (type != QLatin1String("trigger"))
        return false;
    if (isProductPageTableTrigger(name, sql))
        return true;
    for (const auto& [ours, oursSql] : kStockSumTriggers) {
        if (name == ours && sql == oursSql)
            return true;
    }
    for (const auto& [ours, oursSql] : lowSetTriggers()) {
        if (name == ours && sql == oursSql)
            return true;
    }
    return false;
}

QString productLowCondition(const QString& live)
{
    return QStringLiteral("(\"products\".\"is_active\" = 1 AND \"products\".\"stock_tracked\" = 1 AND (") + live
        + QStringLiteral(") < MAX(\"products\".\"min_stock_milli\", 1))");
}

QString productLiveStockExpr(bool sums, const QString& table)
{
    if (!sums)
        return QStringLiteral(
            "(\"%1\".\"stock_qty_milli\" + COALESCE((SELECT SUM(\"stock_movements\".\"qty_delta_milli\")"
            " FROM \"stock_movements\" WHERE \"stock_movements\".\"product_id\" = \"%1\".\"id\"), 0))")
            .arg(table);
    return QStringLiteral("(\"%1\".\"stock_qty_milli\" + COALESCE((SELECT \"perf_product_stock\".\"moved_milli\" FROM "
                          "\"perf_product_stock\" WHERE \"perf_product_stock\".\"product_id\" = \"%1\".\"id\"), 0))")
        .arg(table);
}

} // namespace tarlex
