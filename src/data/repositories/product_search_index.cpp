#include "data/repositories/product_search_index.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace tarlex {

namespace {

// Bumped when the table's form changes (its tokenizer, its column): a file whose state row
// names another layout is built afresh.
constexpr int64_t kSearchIndexLayout = 1;
// `covered_to` of an index that covers every row, whatever its row id; and of one that
// covers none yet.
constexpr int64_t kCoversAll = std::numeric_limits<int64_t>::max();
constexpr int64_t kCoversNone = std::numeric_limits<int64_t>::min();

// A build's transactions aim at this long, so that a sale waiting for one waits little.
constexpr qint64 kBatchTargetNs = 8'000'000;
constexpr int64_t kFirstBatch = 256;
constexpr int64_t kSmallestBatch = 32;
constexpr int64_t kLargestBatch = 20'000;

const QString kCreateStateTable = QStringLiteral(
    "CREATE TABLE \"product_search_state\" (\"id\" INTEGER PRIMARY KEY CHECK (\"id\" = 1), \"layout\" INTEGER NOT "
    "NULL, \"covered_to\" INTEGER NOT NULL)");

// Each trigger writes the exact text it indexed, so a delete removes what the insert added.
// A row past `covered_to` is left to the build, which indexes it as it then stands.
const std::vector<std::pair<QString, QString>>& searchIndexTriggers()
{
    static const std::vector<std::pair<QString, QString>> all = {
        { QStringLiteral("product_search_insert"),
            QStringLiteral(
                "CREATE TRIGGER \"product_search_insert\" AFTER INSERT ON \"products\" WHEN new.rowid <= "
                "(SELECT \"covered_to\" FROM \"product_search_state\") BEGIN INSERT INTO "
                "\"product_search\" (rowid, \"name_search\") VALUES (new.rowid, new.\"name_search\"); END") },
        { QStringLiteral("product_search_delete"),
            QStringLiteral("CREATE TRIGGER \"product_search_delete\" AFTER DELETE ON \"products\" WHEN old.rowid <= "
                           "(SELECT \"covered_to\" FROM \"product_search_state\") BEGIN INSERT INTO "
                           "\"product_search\" (\"product_search\", rowid, \"name_search\") VALUES ('delete', "
                           "old.rowid, old.\"name_search\"); END") },
        { QStringLiteral("product_search_update"),
            QStringLiteral("CREATE TRIGGER \"product_search_update\" AFTER UPDATE OF \"name_search\" ON \"products\" "
                           "BEGIN INSERT INTO \"product_search\" (\"product_search\", rowid, \"name_search\") SELECT "
                           "'delete', old.rowid, old.\"name_search\" WHERE old.rowid <= (SELECT \"covered_to\" FROM "
                           "\"product_search_state\"); INSERT INTO \"product_search\" (rowid, \"name_search\") SELECT "
                           "new.rowid, new.\"name_search\" WHERE new.rowid <= (SELECT \"covered_to\" FROM "
                           "\"product_search_state\"); END") },
    };
    return all;
}

const QString kSearchTableArguments = QStringLiteral(
    "\"product_search\" USING fts5(\"name_search\", content='products', content_rowid='rowid', tokenize='trigram')");
const QString kCreateSearchTable = QStringLiteral("CREATE VIRTUAL TABLE ") + kSearchTableArguments;

// What of the index a file holds, and whether each part is exactly ours.
struct SearchIndexObjects {
    bool table = false;
    bool stateTable = false;
    bool triggers = false;
    std::optional<int64_t> coveredTo; // from a state row of this layout

    bool usable() const { return table && stateTable && triggers && coveredTo; }
};

SearchIndexObjects inspectSearchIndex(Database& db)
{
    SearchIndexObjects found;
    size_t triggers = 0;
    Statement schema = db.prepare(QStringLiteral(
        "SELECT type, name, sql FROM sqlite_master WHERE name IN ('product_search', 'product_search_state', "
        "'product_search_insert', 'product_search_delete', 'product_search_update')"));
    while (schema.step()) {
        const QString type = schema.text(0);
        const QString name = schema.text(1);
        const QString sql = schema.isNull(2) ? QString() : schema.text(2);
        if (!isProductSearchObject(type, name, sql))
            continue;
        if (name == QLatin1String(kProductSearchTable))
            found.table = true;
        else if (name == QLatin1String(kProductSearchStateTable))
            found.stateTable = true;
        else
            ++triggers;
    }
    found.triggers = triggers == searchIndexTriggers().size();
    if (found.stateTable) {
        Statement state = db.prepare(
            QStringLiteral("SELECT \"layout\", \"covered_to\" FROM \"product_search_state\" WHERE \"id\" = 1"));
        if (state.step() && state.integer(0) == kSearchIndexLayout)
            found.coveredTo = state.integer(1);
    }
    return found;
}

void dropSearchIndexObjects(Database& db)
{
    // The triggers read the state table: they go first.
    for (const auto& [name, sql] : searchIndexTriggers())
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"") + name + QLatin1Char('"'));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"product_search\""));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"product_search_state\""));
}

// An empty index that covers no row yet, its triggers in place. Inside a transaction.
void startSearchIndexAfresh(Database& db)
{
    dropSearchIndexObjects(db);
    db.execute(kCreateStateTable);
    db.execute(QStringLiteral("INSERT INTO \"product_search_state\" (\"id\", \"layout\", \"covered_to\") VALUES (1, ?, "
                              "?)"),
        { kSearchIndexLayout, kCoversNone });
    db.execute(kCreateSearchTable);
    for (const auto& [name, sql] : searchIndexTriggers())
        db.execute(sql);
}

void setCoveredTo(Database& db, int64_t rowId)
{
    db.execute(QStringLiteral("UPDATE \"product_search_state\" SET \"covered_to\" = ? WHERE \"id\" = 1"), { rowId });
}

// The rows covered, as a count and a sum of row ids on both sides: a file whose rows were
// renumbered (VACUUM may do that for a table without an integer key) or written without the
// triggers shows a difference.
bool searchIndexInStep(Database& db)
{
    Statement products = db.prepare(QStringLiteral("SELECT COUNT(*), TOTAL(rowid) FROM \"products\""));
    Statement indexed = db.prepare(QStringLiteral("SELECT COUNT(*), TOTAL(\"id\") FROM \"product_search_docsize\""));
    products.step();
    indexed.step();
    return products.integer(0) == indexed.integer(0) && products.value(1) == indexed.value(1);
}

int64_t countProducts(Database& db, int64_t coveredTo)
{
    if (coveredTo == kCoversNone)
        return 0;
    Statement s = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"products\" WHERE rowid <= ?"));
    s.bind(1, coveredTo);
    return s.step() ? s.integer(0) : 0;
}

struct BatchOutcome {
    bool complete = false;
    int64_t added = 0;
};

// Indexes up to `size` rows past the covered ones, in one transaction; the state row is
// read inside it, so another connection's build or rebuild in between is taken as it left
// the index.
BatchOutcome indexNextBatch(Database& db, int64_t size)
{
    return db.transaction([&] {
        const SearchIndexObjects objects = inspectSearchIndex(db);
        if (!objects.usable())
            throw StateError(QStringLiteral("Suchindex während des Aufbaus verändert"));
        const int64_t coveredTo = *objects.coveredTo;
        if (coveredTo == kCoversAll)
            return BatchOutcome { true, 0 };
        int64_t rows = 0;
        int64_t last = 0;
        {
            Statement next = db.prepare(QStringLiteral("SELECT MAX(rowid), COUNT(*) FROM (SELECT rowid FROM "
                                                       "\"products\" WHERE rowid > ? ORDER BY rowid LIMIT ?)"));
            next.bind(1, coveredTo);
            next.bind(2, size);
            next.step();
            rows = next.integer(1);
            last = next.integer(0);
        }
        if (rows == 0) {
            // Nothing left past the covered rows, and no writer can add one before this
            // commits: from now on the triggers keep every row.
            setCoveredTo(db, kCoversAll);
            return BatchOutcome { true, 0 };
        }
        db.execute(QStringLiteral("INSERT INTO \"product_search\" (rowid, \"name_search\") SELECT rowid, "
                                  "\"name_search\" FROM \"products\" WHERE rowid > ? AND rowid <= ?"),
            { coveredTo, last });
        setCoveredTo(db, last);
        return BatchOutcome { false, rows };
    });
}

bool hasSurrogateUnit(const QString& token)
{
    for (const QChar c : token) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

bool productSearchIndexPresent(Database& db)
{
    const SearchIndexObjects objects = inspectSearchIndex(db);
    return objects.usable() && *objects.coveredTo == kCoversAll;
}

void ensureProductSearchIndex(AppDatabase& database)
{
    Database& db = database.db();
    db.transaction([&] {
        const SearchIndexObjects objects = inspectSearchIndex(db);
        if (objects.usable() && *objects.coveredTo == kCoversAll && searchIndexInStep(db))
            return;
        if (!objects.usable())
            startSearchIndexAfresh(db);
        db.execute(QStringLiteral("INSERT INTO \"product_search\" (\"product_search\") VALUES ('rebuild')"));
        setCoveredTo(db, kCoversAll);
    });
}

bool buildProductSearchIndex(Database& db, const std::function<bool(const ProductSearchBuildProgress&)>& keepGoing)
{
    const int64_t coveredTo = db.transaction([&] {
        const SearchIndexObjects objects = inspectSearchIndex(db);
        if (objects.usable())
            return *objects.coveredTo;
        startSearchIndexAfresh(db);
        return kCoversNone;
    });
    if (coveredTo == kCoversAll)
        return true;
    ProductSearchBuildProgress progress;
    {
        Statement all = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"products\""));
        progress.total = all.step() ? all.integer(0) : 0;
    }
    progress.done = countProducts(db, coveredTo);
    int64_t batch = kFirstBatch;
    QElapsedTimer timer;
    for (;;) {
        timer.start();
        const BatchOutcome outcome = indexNextBatch(db, batch);
        const qint64 took = std::max<qint64>(timer.nsecsElapsed(), 1);
        progress.done += outcome.added;
        if (outcome.complete) {
            progress.done = std::max(progress.done, progress.total);
            if (keepGoing)
                keepGoing(progress);
            return true;
        }
        // The next batch sized for the target time, growing at most fourfold at a time.
        const double scaled
            = static_cast<double>(batch) * static_cast<double>(kBatchTargetNs) / static_cast<double>(took);
        batch = std::clamp(
            static_cast<int64_t>(std::min(scaled, static_cast<double>(batch) * 4)), kSmallestBatch, kLargestBatch);
        if (keepGoing && !keepGoing(progress))
            return false;
    }
}

void dropProductSearchIndex(Database& db)
{
    db.transaction([&] { dropSearchIndexObjects(db); });
}

bool isProductSearchObject(const QString& type, const QString& name, const QString& sql)
{
    if (type == QLatin1String("table")) {
        if (name == QLatin1String(kProductSearchStateTable))
            return sql == kCreateStateTable;
        return name == QLatin1String(kProductSearchTable) && sql == kCreateSearchTable;
    }
    if (type != QLatin1String("trigger"))
        return false;
    const auto& triggers = searchIndexTriggers();
    return std::any_of(triggers.begin(), triggers.end(),
        [&](const std::pair<QString, QString>& trigger) { return trigger.first == name && trigger.second == sql; });
}

std::optional<QString> productSearchMatch(const std::vector<QString>& tokens)
{
    // A row holding a word holds its first and its last three characters: asking for those
    // two trigrams alone, without positions, reads far fewer lists than the whole phrase.
    QStringList terms;
    for (const QString& token : tokens) {
        if (token.size() < 3 || hasSurrogateUnit(token))
            continue;
        for (const QString& trigram : { token.first(3), token.last(3) }) {
            QString quoted = trigram;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
            if (!terms.contains(quoted))
                terms.append(quoted);
        }
    }
    if (terms.isEmpty())
        return std::nullopt;
    return terms.join(QStringLiteral(" AND "));
}

} // namespace tarlex
