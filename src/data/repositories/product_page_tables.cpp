// The product page's sort-key tables and counts' table. Each is keyed as a page or a count reads
// it (sort key and id; category and id) and holds the few columns those read, so that a page
// walks its key's table in order and a count reads its narrow rows. Each is filled in its own
// key's order, so that every batch appends to the end of its B-tree instead of writing a page
// at a random place per row: a read-only connection on the same file reads the products'
// rows sorted by the table's key, and the builder writes them in short transactions, table by
// table, behind a progress row per table (the last key and id written), from which a stopped
// fill reads on after a restart.
//
// The triggers on the products come with the empty tables, before any read begins, and keep
// every product's rows as the product is now; while the fill runs they also note the id of
// each product they write in the touched table. A batch leaves out the rows of touched
// products: its rows are those of the read's snapshot, and a product written since has its
// present rows from the triggers already (a snapshot row a batch wrote before the product's
// first change is the one the trigger then takes out, since the product was as the snapshot
// read it until then). Once every table is filled the touched table goes and the triggers keep
// the rows alone.
//
// The sort key is never NULL (the search text it falls back to is NOT NULL); the tables still
// store a NULL one as the empty text, so that no write of a product can fail on them.

#include "data/repositories/product_page_tables.h"

#include "data/repositories/batch_pace.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_page_query.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace tarlex {

namespace {

const QString kPageCounts = QStringLiteral("perf_products_page_counts");
const QString kPageProgress = QStringLiteral("perf_products_page_progress");
const QString kPageProgressSql = QStringLiteral(
    "CREATE TABLE \"perf_products_page_progress\" (\"name\" TEXT PRIMARY KEY NOT NULL, \"last_key\" TEXT, "
    "\"last_id\" TEXT, \"done\" INTEGER NOT NULL) WITHOUT ROWID");
const QString kPageTouched = QStringLiteral("perf_products_page_touched");
// A product's sort keys ("keys") and its counts' row ("counts") are written by triggers of their
// own: each notes the product under its kind.
const QString kPageTouchedSql = QStringLiteral(
    "CREATE TABLE \"perf_products_page_touched\" (\"kind\" TEXT NOT NULL, \"id\" TEXT NOT NULL, PRIMARY KEY "
    "(\"kind\", \"id\")) WITHOUT ROWID");
const QString kTouchedKeys = QStringLiteral("keys");
const QString kTouchedCounts = QStringLiteral("counts");

// Products a fill transaction writes: the first batch, small since nothing is known yet of
// the file's speed, and the bounds of the BatchPace sizes after it.
constexpr int64_t kFirstFillBatch = 128;
constexpr int64_t kSmallestFillBatch = 1;
constexpr int64_t kLargestFillBatch = 20000;
// Rows one statement of a batch writes (the rest of a batch goes a row a statement), well
// within SQLite's bound on a statement's values at the counts' nine columns.
constexpr int kRowsPerInsert = 64;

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

// The first column of a table's row: its key ahead of the id.
QString sortKeyOf(const QString& list, const QString& row)
{
    return QStringLiteral("COALESCE(") + shownNameSortKeyOver(list, row) + QStringLiteral(", '')");
}

QString categoryKeyOf(const QString& row)
{
    return QStringLiteral("COALESCE(%1\"category_id\", '')").arg(row);
}

// The row of the product that `row` names ("NEW." in a trigger, "\"products\"." in a read) as
// the table of `list` holds it.
QString sortKeyRow(const QString& list, const QString& row)
{
    return sortKeyOf(list, row) + QStringLiteral(", ") + row + QStringLiteral("\"id\", ") + row
        + QStringLiteral("\"deleted_at\", ") + row + QStringLiteral("\"category_id\"");
}

QString countsRow(const QString& row)
{
    return categoryKeyOf(row)
        + QStringLiteral(", %1\"id\", %1\"category_id\" IS NULL, %1\"deleted_at\", %1\"is_active\", "
                         "%1\"stock_tracked\", %1\"min_stock_milli\", %1\"stock_qty_milli\", %1\"tax_bp\"")
              .arg(row);
}

const QString kSortKeyColumns = QStringLiteral(" (\"sort_key\", \"id\", \"deleted_at\", \"category_id\") ");
const QString kCountsColumns
    = QStringLiteral(" (\"category_id\", \"id\", \"uncategorised\", \"deleted_at\", \"is_active\", \"stock_tracked\", "
                     "\"min_stock_milli\", \"stock_qty_milli\", \"tax_bp\") ");

// One of the filled tables: its name and layout, its columns, its key over "products" and row of
// a product (that key first, the id second), how many columns that row has, and the kind of
// trigger that writes it.
struct FilledTable {
    QString name;
    QString createSql;
    QString columns;
    QString keyOfProducts;
    QString rowOfProducts;
    int width;
    QString touchedKind;
};

std::vector<FilledTable> filledTables()
{
    std::vector<FilledTable> tables;
    for (const QString& list : sortKeyLists())
        tables.push_back({ productPageIndexName(list), sortKeyTableSql(list), kSortKeyColumns,
            sortKeyOf(list, QStringLiteral("\"products\".")), sortKeyRow(list, QStringLiteral("\"products\".")), 4,
            kTouchedKeys });
    tables.push_back({ kPageCounts, kCountsTableSql, kCountsColumns, categoryKeyOf(QStringLiteral("\"products\".")),
        countsRow(QStringLiteral("\"products\".")), 9, kTouchedCounts });
    return tables;
}

// The statements of a trigger that put the product NEW in the sort-key tables and take OLD out of
// them; the same for the counts' table.
QString insertSortKeysOfNew()
{
    QString sql;
    for (const QString& list : sortKeyLists())
        sql += QStringLiteral("INSERT INTO ") + quotedName(productPageIndexName(list)) + kSortKeyColumns
            + QStringLiteral("VALUES (") + sortKeyRow(list, QStringLiteral("NEW.")) + QStringLiteral("); ");
    return sql;
}

QString deleteSortKeysOfOld()
{
    QString sql;
    for (const QString& list : sortKeyLists())
        sql += QStringLiteral("DELETE FROM ") + quotedName(productPageIndexName(list))
            + QStringLiteral(" WHERE \"sort_key\" = ") + sortKeyOf(list, QStringLiteral("OLD."))
            + QStringLiteral(" AND \"id\" = OLD.\"id\"; ");
    return sql;
}

const QString kInsertCountsOfNew = QStringLiteral("INSERT INTO \"perf_products_page_counts\"") + kCountsColumns
    + QStringLiteral("VALUES (") + countsRow(QStringLiteral("NEW.")) + QStringLiteral("); ");
const QString kDeleteCountsOfOld = QStringLiteral("DELETE FROM \"perf_products_page_counts\" WHERE \"category_id\" = ")
    + categoryKeyOf(QStringLiteral("OLD.")) + QStringLiteral(" AND \"id\" = OLD.\"id\"; ");

// Notes the product `row` names as touched for `kind`; written so that no conflict clause of the
// statement that fired the trigger can make it fail.
QString noteTouched(const QString& kind, const QString& row)
{
    return QStringLiteral("INSERT INTO \"perf_products_page_touched\" (\"kind\", \"id\") SELECT '%1', %2\"id\" "
                          "WHERE NOT EXISTS (SELECT 1 FROM \"perf_products_page_touched\" WHERE \"kind\" = '%1' AND "
                          "\"id\" = %2\"id\"); ")
        .arg(kind, row);
}

// The triggers, while the fill runs (`filling`: they note the products they write) or after. A
// product's names, search text, category and deletion change its sort keys' rows; the columns
// the counts read change its counts' row. A stock change alone leaves the sort keys be.
std::vector<std::pair<QString, QString>> pageTableTriggers(bool filling)
{
    const auto note
        = [filling](const QString& kind, const QString& row) { return filling ? noteTouched(kind, row) : QString(); };
    const QString newRow = QStringLiteral("NEW.");
    const QString oldRow = QStringLiteral("OLD.");
    return {
        { QStringLiteral("perf_products_page_insert"),
            QStringLiteral("CREATE TRIGGER \"perf_products_page_insert\" AFTER INSERT ON \"products\" BEGIN ")
                + insertSortKeysOfNew() + kInsertCountsOfNew + note(kTouchedKeys, newRow) + note(kTouchedCounts, newRow)
                + QStringLiteral("END") },
        { QStringLiteral("perf_products_page_delete"),
            QStringLiteral("CREATE TRIGGER \"perf_products_page_delete\" AFTER DELETE ON \"products\" BEGIN ")
                + deleteSortKeysOfOld() + kDeleteCountsOfOld + note(kTouchedKeys, oldRow) + note(kTouchedCounts, oldRow)
                + QStringLiteral("END") },
        { QStringLiteral("perf_products_page_keys"),
            QStringLiteral("CREATE TRIGGER \"perf_products_page_keys\" AFTER UPDATE OF \"id\", \"name_i18n\", "
                           "\"name_search\", \"category_id\", \"deleted_at\" ON \"products\" BEGIN ")
                + deleteSortKeysOfOld() + insertSortKeysOfNew() + note(kTouchedKeys, oldRow)
                + note(kTouchedKeys, newRow) + QStringLiteral("END") },
        { QStringLiteral("perf_products_page_counted"),
            QStringLiteral("CREATE TRIGGER \"perf_products_page_counted\" AFTER UPDATE OF \"id\", \"category_id\", "
                           "\"deleted_at\", \"is_active\", \"stock_tracked\", \"min_stock_milli\", "
                           "\"stock_qty_milli\", \"tax_bp\" ON \"products\" BEGIN ")
                + kDeleteCountsOfOld + kInsertCountsOfNew + note(kTouchedCounts, oldRow) + note(kTouchedCounts, newRow)
                + QStringLiteral("END") },
    };
}

// Every table with its CREATE statement, the progress row's and, while the fill runs, the
// touched products'.
std::vector<std::pair<QString, QString>> pageTables(bool filling)
{
    std::vector<std::pair<QString, QString>> tables;
    for (const FilledTable& table : filledTables())
        tables.emplace_back(table.name, table.createSql);
    tables.emplace_back(kPageProgress, kPageProgressSql);
    if (filling)
        tables.emplace_back(kPageTouched, kPageTouchedSql);
    return tables;
}

bool pageTablesLaidOut(Database& db, bool filling)
{
    for (const auto& [name, sql] : pageTables(filling)) {
        if (productPageSchemaSql(db, QStringLiteral("table"), name) != sql)
            return false;
    }
    if (!filling && productPageSchemaSql(db, QStringLiteral("table"), kPageTouched))
        return false;
    for (const auto& [name, sql] : pageTableTriggers(filling)) {
        if (productPageSchemaSql(db, QStringLiteral("trigger"), name) != sql)
            return false;
    }
    return true;
}

bool everyTableFilled(Database& db)
{
    Statement s = db.prepare(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(\"done\" = 1), 0) FROM \"perf_products_page_progress\""));
    return s.step() && s.integer(0) == int64_t(filledTables().size()) && s.integer(1) == s.integer(0);
}

void dropPageTablesIn(Database& db)
{
    for (const auto& [name, sql] : pageTableTriggers(false))
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + quotedName(name));
    for (const auto& [name, sql] : pageTables(true))
        db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + quotedName(name));
}

// Where a table's fill stands: the last key and id written, none before the first row.
struct FillPlace {
    std::optional<std::pair<QString, QString>> last;
    bool done = false;
    friend bool operator==(const FillPlace&, const FillPlace&) = default;
};

FillPlace fillPlaceOf(Database& db, const QString& table)
{
    Statement s = db.prepare(QStringLiteral(
        "SELECT \"last_key\", \"last_id\", \"done\" FROM \"perf_products_page_progress\" WHERE \"name\" = ?"));
    s.bindAll({ table });
    FillPlace place;
    if (!s.step())
        return place;
    if (!s.isNull(0) && !s.isNull(1))
        place.last = std::pair(s.text(0), s.text(1));
    place.done = s.integer(2) == 1;
    return place;
}

// The read under way of one table's fill: a read-only connection on the file (none for a
// database without a file of its own, whose own connection reads) with its sorted rows (on
// the file: a copy of them in the reader's temporary table, which holds no read of the file), and
// the rows read but not yet written, which come after `from`. It outlives a transaction that
// another writer stopped, so that the fill tried again goes on with it instead of sorting the
// products anew; a fill that returns ends it, and so does the end of the builder's thread.
struct OpenFill {
    sqlite3* writer = nullptr;
    QString table;
    FillPlace from;
    std::unique_ptr<Database> reader;
    std::optional<Statement> rows;
    // Once the read is through (a statement stepped again would begin anew).
    bool through = false;
    std::vector<std::vector<SqlValue>> pending;
};

thread_local std::unique_ptr<OpenFill> t_openFill;

bool hasFileOfItsOwn(const QString& path)
{
    return !path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:"));
}

OpenFill& openFill(Database& db, const FilledTable& table, const FillPlace& place)
{
    if (t_openFill && t_openFill->writer == db.handle() && t_openFill->table == table.name && t_openFill->from == place)
        return *t_openFill;
    t_openFill.reset();
    auto fill = std::make_unique<OpenFill>();
    fill->writer = db.handle();
    fill->table = table.name;
    fill->from = place;
    if (hasFileOfItsOwn(db.path())) {
        fill->reader = Database::openReadOnly(db.path());
        // The sort of a large catalogue on helper threads, as the builder's own connection does.
        fill->reader->execute(QStringLiteral("PRAGMA threads = 4"));
    }
    QString sql = QStringLiteral("SELECT ") + table.rowOfProducts + QStringLiteral(" FROM \"products\"");
    if (place.last)
        sql += QStringLiteral(" WHERE (") + table.keyOfProducts + QStringLiteral(", \"products\".\"id\") > (?, ?)");
    sql += QStringLiteral(" ORDER BY 1, 2");
    std::vector<SqlValue> after;
    if (place.last)
        after = { place.last->first, place.last->second };
    if (fill->reader) {
        // The sorted rows are kept in the reader's own temporary table, and the fill reads them
        // from there: a read of the products held open for the whole fill of a table kept every
        // checkpoint from copying the log past its start, so that the log of a large fill grew
        // to gigabytes, which the commit that started it over then cut back while a sale waited
        // (backup_import_bench, 100,000 products: 2.1 GB, 700 ms under the lock). The table is
        // the products as they were when it was made, as the read was, and goes with the reader.
        fill->reader->execute(QStringLiteral("CREATE TEMP TABLE \"fill_rows\" AS ") + sql, after);
        fill->rows.emplace(fill->reader->prepare(QStringLiteral("SELECT * FROM temp.\"fill_rows\" ORDER BY rowid")));
    } else {
        fill->rows.emplace(db.prepare(sql));
        if (place.last)
            fill->rows->bindAll(after);
    }
    t_openFill = std::move(fill);
    return *t_openFill;
}

// The statement that writes `rows` rows of the table's read at once, each left out when its
// product is touched (the id is the second value of a row). A statement of many rows spares
// the writer the start and end of one statement a row, which is most of what a row costs it.
QString insertOfRows(const FilledTable& table, int rows)
{
    QString row = QStringLiteral("(?");
    for (int column = 1; column < table.width; ++column)
        row += QStringLiteral(", ?");
    row += QLatin1Char(')');
    QString values = row;
    for (int more = 1; more < rows; ++more)
        values += QStringLiteral(", ") + row;
    return QStringLiteral("INSERT INTO ") + quotedName(table.name) + table.columns
        + QStringLiteral("SELECT * FROM (VALUES ") + values
        + QStringLiteral(") AS \"row\" WHERE NOT EXISTS (SELECT 1 FROM \"perf_products_page_touched\" WHERE \"kind\" "
                         "= '%1' AND \"id\" = \"row\".\"column2\")")
              .arg(table.touchedKind);
}

// How long a batch's write took, and how many rows of the read it wrote.
struct FillBatch {
    qint64 ns = 0;
    int64_t rows = 0;
};

// Writes the next rows of the table's read, at most `size`, those of touched products left
// out, with the progress row moved to the last: none once the read has no more. Rows read
// beyond `size` (a batch read before the pace shrank) wait for the next batch.
std::optional<FillBatch> fillTableBatch(Database& db, const FilledTable& table, OpenFill& fill, int64_t size)
{
    while (!fill.through && int64_t(fill.pending.size()) < size) {
        if (!fill.rows->step()) {
            fill.through = true;
            break;
        }
        std::vector<SqlValue> row;
        row.reserve(size_t(table.width));
        for (int column = 0; column < table.width; ++column)
            row.push_back(fill.rows->value(column));
        fill.pending.push_back(std::move(row));
    }
    if (fill.pending.empty())
        return std::nullopt;
    const size_t count = std::min(fill.pending.size(), size_t(std::max<int64_t>(size, 1)));
    const std::vector<SqlValue>& last = fill.pending[count - 1];
    const FillPlace reached { std::pair(std::get<QString>(last[0]), std::get<QString>(last[1])), false };
    const QString manyRows = insertOfRows(table, kRowsPerInsert);
    const QString oneRow = insertOfRows(table, 1);
    QElapsedTimer timer;
    timer.start();
    db.transaction([&] {
        size_t next = 0;
        for (; next + size_t(kRowsPerInsert) <= count; next += size_t(kRowsPerInsert)) {
            Statement insert = db.prepare(manyRows);
            int position = 1;
            for (size_t row = next; row < next + size_t(kRowsPerInsert); ++row) {
                for (const SqlValue& value : fill.pending[row])
                    insert.bind(position++, value);
            }
            insert.run();
        }
        for (; next < count; ++next)
            db.execute(oneRow, fill.pending[next]);
        db.execute(QStringLiteral("UPDATE \"perf_products_page_progress\" SET \"last_key\" = ?, \"last_id\" = ? WHERE "
                                  "\"name\" = ?"),
            { reached.last->first, reached.last->second, table.name });
    });
    const qint64 took = timer.nsecsElapsed();
    fill.pending.erase(fill.pending.begin(), fill.pending.begin() + std::ptrdiff_t(count));
    fill.from = reached;
    return FillBatch { took, int64_t(count) };
}

// Fills one table from where its progress row stands; false when `betweenBatches` stopped it.
bool fillTable(Database& db, const FilledTable& table, const std::function<bool()>& betweenBatches)
{
    FillPlace place = fillPlaceOf(db, table.name);
    if (place.done)
        return true;
    BatchPace pace(kFirstFillBatch, kSmallestFillBatch, kLargestFillBatch);
    // A read on the builder's own connection never outlives the fill.
    const auto endOwnRead = qScopeGuard([] {
        if (t_openFill && !t_openFill->reader)
            t_openFill.reset();
    });
    for (;;) {
        OpenFill& fill = openFill(db, table, place);
        const std::optional<FillBatch> batch = fillTableBatch(db, table, fill, pace.size());
        if (!batch)
            break;
        pace.took(batch->rows, batch->ns);
        place = fill.from;
        if (betweenBatches && !betweenBatches()) {
            t_openFill.reset();
            return false;
        }
    }
    t_openFill.reset();
    db.transaction([&] {
        db.execute(QStringLiteral("UPDATE \"perf_products_page_progress\" SET \"done\" = 1 WHERE \"name\" = ?"),
            { table.name });
    });
    return true;
}

} // namespace

bool fillProductPageTables(Database& db, const std::function<bool()>& betweenBatches)
{
    if (productPageTablesPresent(db))
        return true;
    if (!pageTablesLaidOut(db, true)) {
        // An index of an earlier build under a table's name frees its pages in a transaction
        // of its own, so that the till waits for one at most.
        for (const auto& table : pageTables(true)) {
            const QString& name = table.first;
            if (!productPageSchemaSql(db, QStringLiteral("index"), name))
                continue;
            db.transaction([&db, &name] { db.execute(QStringLiteral("DROP INDEX IF EXISTS ") + quotedName(name)); });
            if (betweenBatches && !betweenBatches())
                return false;
        }
        // The triggers come with the empty tables, and the reads begin after they are
        // committed: every product written from then on is kept by the triggers.
        db.transaction([&db] {
            dropPageTablesIn(db);
            for (const auto& [name, sql] : pageTables(true))
                db.execute(sql);
            for (const FilledTable& table : filledTables())
                db.execute(QStringLiteral("INSERT INTO \"perf_products_page_progress\" (\"name\", \"done\") VALUES "
                                          "(?, 0)"),
                    { table.name });
            for (const auto& [name, sql] : pageTableTriggers(true))
                db.execute(sql);
        });
        if (betweenBatches && !betweenBatches())
            return false;
    }
    for (const FilledTable& table : filledTables()) {
        if (!fillTable(db, table, betweenBatches))
            return false;
    }
    // Every table filled: the triggers go on keeping them without noting whom they wrote.
    db.transaction([&db] {
        for (const auto& [name, sql] : pageTableTriggers(true))
            db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + quotedName(name));
        db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + quotedName(kPageTouched));
        for (const auto& [name, sql] : pageTableTriggers(false))
            db.execute(sql);
    });
    return true;
}

void dropProductPageTables(Database& db)
{
    t_openFill.reset();
    dropPageTablesIn(db);
    for (const auto& [name, sql] : pageTables(true))
        db.execute(QStringLiteral("DROP INDEX IF EXISTS ") + quotedName(name));
}

void endProductPageFillRead()
{
    t_openFill.reset();
}

bool isProductPageTableTrigger(const QString& name, const QString& sql)
{
    for (const bool filling : { true, false }) {
        for (const auto& [ours, oursSql] : pageTableTriggers(filling)) {
            if (name == ours && sql == oursSql)
                return true;
        }
    }
    return false;
}

bool productPageTablesPresent(Database& db)
{
    return db.holdsUntilSchemaChanges(
        "product page tables", [&db] { return pageTablesLaidOut(db, false) && everyTableFilled(db); });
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
