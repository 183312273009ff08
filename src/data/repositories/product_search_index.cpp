#include "data/repositories/product_search_index.h"

#include "core/errors.h"
#include "data/repositories/batch_pace.h"

#include <QElapsedTimer>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace tarlex {

namespace {

// Bumped when the index's form changes (its tables, tokenizer, keys): a file whose state row
// names another layout is built afresh. Layout 1 keyed the trigram table by the products'
// row ids; layout 2 keys it by the rows' place in list order; layout 3 keeps beside each row's
// text the columns a product page counts and sorts by.
constexpr int64_t kSearchIndexLayout = 3;

// A build's batches (BatchPace) start at this many rows.
constexpr int64_t kFirstBatch = 64;
constexpr int64_t kSmallestBatch = 1;
constexpr int64_t kLargestBatch = 20'000;
// The trigram table's merges during a paced build (see pacedMerging), in pages a step.
constexpr int64_t kFirstMergePages = 16;
constexpr int64_t kSmallestMergePages = 1;
constexpr int64_t kLargestMergePages = 512;
// What the trigram table merges at once by itself (FTS5's own defaults), and how many
// segments a level may gather while a paced build does the merging instead.
constexpr int kOwnAutomerge = 4;
constexpr int kOwnCrisisMerge = 16;
constexpr int kPacedCrisisMerge = 1000;

// The keys a build hands out lie this far apart (less in a catalogue so large that they would
// not fit in 64 bits). A row the triggers place after the last one or before the first lies
// kEndStep beyond it: a catalogue imported in list order finds room for half a million rows on
// either side. A row placed between two others takes a sixteenth of their gap past the lower
// one, at least kWriteStep, at most the middle: a run typed upwards into one gap (equal names
// with growing ids, an import in list order) then finds room for well over a hundred rows and
// random writes for tens of thousands. A row that finds no free key makes the next start
// build the index afresh (placeNewRow).
constexpr int64_t kWidestKeyGap = int64_t(1) << 40;
constexpr int64_t kEndStep = int64_t(1) << 44;
constexpr int64_t kWriteStep = int64_t(1) << 24;

const QString kCreateStateTable = QStringLiteral(
    "CREATE TABLE \"product_search_state\" (\"id\" INTEGER PRIMARY KEY CHECK (\"id\" = 1), \"layout\" INTEGER NOT "
    "NULL, \"complete\" INTEGER NOT NULL, \"covered_name\" TEXT, \"covered_id\" TEXT)");

// The covered rows in list order: a row's key, its row in products and the text indexed for
// it. The trigram table takes its text from here, and a search tests its words on this text
// while it reads the keys in order, before it turns to the products' rows. Beside it, copies
// of the product's columns that a product page counts and sorts its matches by (the copies
// carry the products' types and no constraint of their own, so that they never refuse a write
// of a product): a page tests every match here, in list order, and reads the products' rows of
// its own 50 alone.
const QString kCreateListTable = QStringLiteral(
    "CREATE TABLE \"product_search_list\" (\"sort_key\" INTEGER PRIMARY KEY, \"product_rowid\" INTEGER NOT NULL "
    "UNIQUE, \"name_search\" TEXT NOT NULL, \"id\" TEXT, \"name_i18n\" TEXT, \"category_id\" TEXT, "
    "\"is_active\" INTEGER, \"tax_bp\" INTEGER, \"deleted_at\" INTEGER)");
// The list table of layout 2, without the copies.
const QString kCreateListTableLayoutTwo
    = QStringLiteral("CREATE TABLE \"product_search_list\" (\"sort_key\" INTEGER PRIMARY KEY, \"product_rowid\" "
                     "INTEGER NOT NULL UNIQUE, \"name_search\" TEXT NOT NULL)");
// The copied columns, in the list table's order.
const QString kFactColumns
    = QStringLiteral("\"id\", \"name_i18n\", \"category_id\", \"is_active\", \"tax_bp\", \"deleted_at\"");
// The covered rows that found no free key between their neighbours: few, and read by every
// search beside the rows the index gives it, until the next start builds the index afresh.
const QString kCreateUnplacedTable
    = QStringLiteral("CREATE TABLE \"product_search_unplaced\" (\"product_rowid\" INTEGER PRIMARY KEY)");
const QString kCreateSearchTable
    = QStringLiteral("CREATE VIRTUAL TABLE \"product_search\" USING fts5(\"name_search\", "
                     "content='product_search_list', content_rowid='sort_key', tokenize='trigram')");

// A row is covered when it comes no later in list order than the last row the build reached,
// or when the build is complete; the build covers the list from its start.
QString coveredCondition(const QString& row)
{
    return QStringLiteral("(SELECT \"complete\" = 1 OR (\"covered_name\" IS NOT NULL AND (") + row
        + QStringLiteral(".\"name_search\", ") + row
        + QStringLiteral(".\"id\") <= (\"covered_name\", \"covered_id\")) FROM \"product_search_state\")");
}

// The statements that place the row `new` of products in the index when it is covered: its
// key between the keys of the rows before and after it in list order, then its text. A row
// that finds no free key between its neighbours is listed as unplaced instead. `facts`: with
// the copied columns (layout 3), else as layout 2 placed it.
QString placeNewRow(bool facts)
{
    const QString before = QStringLiteral(
        "(SELECT \"o\".\"sort_key\" FROM \"products\" AS \"p\" CROSS JOIN \"product_search_list\" AS \"o\" ON "
        "\"o\".\"product_rowid\" = \"p\".rowid WHERE \"p\".\"name_search\" <= new.\"name_search\" AND "
        "(\"p\".\"name_search\" < new.\"name_search\" OR \"p\".\"id\" < new.\"id\") ORDER BY \"p\".\"name_search\" "
        "DESC, \"p\".\"id\" DESC LIMIT 1)");
    // Near the ends of the 64-bit range a row at the end takes half of what is left, so that
    // no key is ever computed past it.
    const QString end = QString::number(kEndStep);
    const QString step = QString::number(kWriteStep);
    const QString columns = facts ? QStringLiteral(", ") + kFactColumns : QString();
    const QString values = facts
        ? QStringLiteral(", new.\"id\", new.\"name_i18n\", new.\"category_id\", new.\"is_active\", "
                         "new.\"tax_bp\", new.\"deleted_at\"")
        : QString();
    return QStringLiteral(
               "INSERT OR IGNORE INTO \"product_search_list\" (\"sort_key\", \"product_rowid\", \"name_search\"")
        + columns
        + QStringLiteral(") SELECT CASE WHEN \"before\" IS NULL AND \"after\" IS NULL THEN 0 "
                         "WHEN \"before\" IS NULL THEN CASE WHEN \"after\" < -9223372036854775807 + ")
        + end + QStringLiteral(" THEN \"after\" - (\"after\" + 9223372036854775807) / 2 ELSE \"after\" - ") + end
        + QStringLiteral(" END WHEN \"after\" IS NULL THEN CASE WHEN \"before\" > 9223372036854775807 - ") + end
        + QStringLiteral(" THEN \"before\" + (9223372036854775807 - \"before\") / 2 ELSE \"before\" + ") + end
        + QStringLiteral(" END ELSE \"before\" + MIN((\"after\" - \"before\") / 2, MAX(") + step
        + QStringLiteral(", (\"after\" - \"before\") / 16)) END, new.rowid, new.\"name_search\"") + values
        + QStringLiteral(
            " FROM (SELECT \"before\", (SELECT MIN(\"sort_key\") FROM "
            "\"product_search_list\" WHERE \"sort_key\" > COALESCE(\"before\", -9223372036854775807 - 1)) AS "
            "\"after\" "
            "FROM (SELECT ")
        + before + QStringLiteral(" AS \"before\")) WHERE ") + coveredCondition(QStringLiteral("new"))
        + QStringLiteral(
            "; INSERT INTO \"product_search\" (rowid, \"name_search\") SELECT \"sort_key\", "
            "\"name_search\" FROM \"product_search_list\" WHERE \"product_rowid\" = new.rowid; "
            "INSERT OR IGNORE INTO \"product_search_unplaced\" (\"product_rowid\") SELECT new.rowid WHERE ")
        + coveredCondition(QStringLiteral("new"))
        + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM \"product_search_list\" WHERE \"product_rowid\" = "
                         "new.rowid);");
}

// The statements that take the row `old` out of the index, when it is in it, with the text
// that was indexed for it.
QString removeOldRow()
{
    return QStringLiteral(
        "INSERT INTO \"product_search\" (\"product_search\", rowid, \"name_search\") SELECT 'delete', \"sort_key\", "
        "\"name_search\" FROM \"product_search_list\" WHERE \"product_rowid\" = old.rowid; DELETE FROM "
        "\"product_search_list\" WHERE \"product_rowid\" = old.rowid; DELETE FROM \"product_search_unplaced\" WHERE "
        "\"product_rowid\" = old.rowid;");
}

// The insert, delete and update triggers of layout 3 (`facts`) or 2.
std::vector<std::pair<QString, QString>> placingTriggers(bool facts)
{
    return {
        { QStringLiteral("product_search_insert"),
            QStringLiteral("CREATE TRIGGER \"product_search_insert\" AFTER INSERT ON \"products\" BEGIN ")
                + placeNewRow(facts) + QStringLiteral(" END") },
        { QStringLiteral("product_search_delete"),
            QStringLiteral("CREATE TRIGGER \"product_search_delete\" AFTER DELETE ON \"products\" BEGIN ")
                + removeOldRow() + QStringLiteral(" END") },
        { QStringLiteral("product_search_update"),
            QStringLiteral(
                "CREATE TRIGGER \"product_search_update\" AFTER UPDATE OF \"name_search\", \"id\" ON \"products\" "
                "WHEN old.\"name_search\" IS NOT new.\"name_search\" OR old.\"id\" IS NOT new.\"id\" BEGIN ")
                + removeOldRow() + QLatin1Char(' ') + placeNewRow(facts) + QStringLiteral(" END") },
    };
}

// Each trigger removes the exact text it indexed, so a delete takes out what the insert added.
// A row past the covered ones is left to the build, which indexes it as it then stands. A
// write of the copied columns alone changes them in the row's list entry, wherever it is.
const std::vector<std::pair<QString, QString>>& searchIndexTriggers()
{
    static const std::vector<std::pair<QString, QString>> all = [] {
        std::vector<std::pair<QString, QString>> out = placingTriggers(true);
        out.emplace_back(QStringLiteral("product_search_facts"),
            QStringLiteral("CREATE TRIGGER \"product_search_facts\" AFTER UPDATE OF \"name_i18n\", \"category_id\", "
                           "\"is_active\", \"tax_bp\", \"deleted_at\" ON \"products\" BEGIN UPDATE "
                           "\"product_search_list\" SET (")
                + kFactColumns
                + QStringLiteral(") = (new.\"id\", new.\"name_i18n\", new.\"category_id\", new.\"is_active\", "
                                 "new.\"tax_bp\", new.\"deleted_at\") WHERE \"product_rowid\" = new.rowid; END"));
        return out;
    }();
    return all;
}

// The objects of layout 2 that layout 3 changed: the safety copy of a live file of the release
// before holds them, and a restore of it accepts them as ours; the next start builds the
// present layout over them.
const std::vector<std::pair<QString, QString>>& layoutTwoObjects()
{
    static const std::vector<std::pair<QString, QString>> all = [] {
        std::vector<std::pair<QString, QString>> out = placingTriggers(false);
        out.emplace_back(QStringLiteral("product_search_list"), kCreateListTableLayoutTwo);
        return out;
    }();
    return all;
}

// The objects of layout 1, which backups made before the index was left out of them hold: a
// restore accepts them as ours, and the next start builds the present layout over them.
const std::vector<std::pair<QString, QString>>& layoutOneObjects()
{
    static const std::vector<std::pair<QString, QString>> all = {
        { QStringLiteral("product_search_state"),
            QStringLiteral("CREATE TABLE \"product_search_state\" (\"id\" INTEGER PRIMARY KEY CHECK (\"id\" = 1), "
                           "\"layout\" INTEGER NOT NULL, \"covered_to\" INTEGER NOT NULL)") },
        { QStringLiteral("product_search"),
            QStringLiteral("CREATE VIRTUAL TABLE \"product_search\" USING fts5(\"name_search\", content='products', "
                           "content_rowid='rowid', tokenize='trigram')") },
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

// The objects of the first layout, before the state row: the trigram table over the products'
// rows (as layout 1 has it) and three triggers that followed every row. Backups made then hold
// them: a restore accepts them as ours, and the next start builds the present layout over them.
const std::vector<std::pair<QString, QString>>& layoutZeroObjects()
{
    static const std::vector<std::pair<QString, QString>> all = {
        { QStringLiteral("product_search"),
            QStringLiteral("CREATE VIRTUAL TABLE \"product_search\" USING fts5(\"name_search\", content='products', "
                           "content_rowid='rowid', tokenize='trigram')") },
        { QStringLiteral("product_search_insert"),
            QStringLiteral("CREATE TRIGGER \"product_search_insert\" AFTER INSERT ON \"products\" BEGIN "
                           "INSERT INTO \"product_search\" (rowid, \"name_search\") VALUES (new.rowid, "
                           "new.\"name_search\"); END") },
        { QStringLiteral("product_search_delete"),
            QStringLiteral("CREATE TRIGGER \"product_search_delete\" AFTER DELETE ON \"products\" BEGIN "
                           "INSERT INTO \"product_search\" (\"product_search\", rowid, \"name_search\") VALUES "
                           "('delete', old.rowid, old.\"name_search\"); END") },
        { QStringLiteral("product_search_update"),
            QStringLiteral("CREATE TRIGGER \"product_search_update\" AFTER UPDATE OF \"name_search\" ON \"products\" "
                           "BEGIN INSERT INTO \"product_search\" (\"product_search\", rowid, \"name_search\") VALUES "
                           "('delete', old.rowid, old.\"name_search\"); INSERT INTO \"product_search\" (rowid, "
                           "\"name_search\") VALUES (new.rowid, new.\"name_search\"); END") },
    };
    return all;
}

// How far a build has come, from a state row of this layout.
struct Coverage {
    bool complete = false;
    std::optional<QString> name; // the last covered row in list order, none before the first batch
    QString id;
};

// What of the index a file holds, and whether each part is exactly ours.
struct SearchIndexObjects {
    bool table = false;
    bool stateTable = false;
    bool listTable = false;
    bool unplacedTable = false;
    bool triggers = false;
    std::optional<Coverage> coverage; // from a state row of this layout

    bool usable() const { return table && stateTable && listTable && unplacedTable && triggers && coverage; }
};

SearchIndexObjects inspectSearchIndex(Database& db)
{
    SearchIndexObjects found;
    size_t triggers = 0;
    Statement schema = db.prepare(QStringLiteral(
        "SELECT type, name, sql FROM sqlite_master WHERE name IN ('product_search', 'product_search_state', "
        "'product_search_list', 'product_search_unplaced', 'product_search_insert', 'product_search_delete', "
        "'product_search_update', 'product_search_facts')"));
    while (schema.step()) {
        const QString type = schema.text(0);
        const QString name = schema.text(1);
        const QString sql = schema.isNull(2) ? QString() : schema.text(2);
        if (type == QLatin1String("table") && name == QLatin1String(kProductSearchTable))
            found.table = sql == kCreateSearchTable;
        else if (type == QLatin1String("table") && name == QLatin1String(kProductSearchStateTable))
            found.stateTable = sql == kCreateStateTable;
        else if (type == QLatin1String("table") && name == QLatin1String("product_search_list"))
            found.listTable = sql == kCreateListTable;
        else if (type == QLatin1String("table") && name == QLatin1String("product_search_unplaced"))
            found.unplacedTable = sql == kCreateUnplacedTable;
        else if (type == QLatin1String("trigger")) {
            const auto& all = searchIndexTriggers();
            triggers += std::any_of(
                all.begin(), all.end(), [&](const auto& t) { return t.first == name && t.second == sql; });
        }
    }
    found.triggers = triggers == searchIndexTriggers().size();
    if (found.stateTable) {
        Statement state = db.prepare(QStringLiteral("SELECT \"layout\", \"complete\", \"covered_name\", \"covered_id\" "
                                                    "FROM \"product_search_state\" WHERE \"id\" = 1"));
        if (state.step() && state.integer(0) == kSearchIndexLayout) {
            Coverage coverage;
            coverage.complete = state.integer(1) == 1;
            if (!state.isNull(2) && !state.isNull(3)) {
                coverage.name = state.text(2);
                coverage.id = state.text(3);
            }
            found.coverage = coverage;
        }
    }
    return found;
}

void dropSearchIndexObjects(Database& db)
{
    // The triggers read the state and list tables: they go first.
    for (const auto& [name, sql] : searchIndexTriggers())
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"") + name + QLatin1Char('"'));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"product_search\""));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"product_search_list\""));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"product_search_unplaced\""));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"product_search_state\""));
}

// The trigram table writes each transaction's rows as a segment of its own and merges them by
// itself after a write: a few pages each time, and all the segments of a level at once when
// the level has gathered kOwnCrisisMerge. A build of a large catalogue in short transactions
// makes segments faster than the small merges keep up with, and the whole-level merges then
// come inside one of its batches (a level of a million products' trigrams holds the writer
// for hundreds of milliseconds). While a paced build runs, the table therefore merges nothing
// by itself; the build merges it in steps of its own, paced like its batches, and gives it its
// own merging back once every level is merged down.
void setPacedMerging(Database& db, bool paced)
{
    db.execute(QStringLiteral("INSERT INTO \"product_search\" (\"product_search\", rank) VALUES ('automerge', ?)"),
        { int64_t(paced ? 0 : kOwnAutomerge) });
    db.execute(QStringLiteral("INSERT INTO \"product_search\" (\"product_search\", rank) VALUES ('crisismerge', ?)"),
        { int64_t(paced ? kPacedCrisisMerge : kOwnCrisisMerge) });
}

bool pacedMerging(Database& db)
{
    Statement s = db.prepare(QStringLiteral("SELECT \"v\" FROM \"product_search_config\" WHERE \"k\" = 'automerge'"));
    return s.step() && !s.isNull(0) && s.integer(0) == 0;
}

// One merge step of at most about `pages` pages, in its own transaction: the rows it wrote
// (the pages of the merged segment, their index entries and the structure), none once no level
// has segments left to merge (a merge that did nothing changes fewer than two rows).
int64_t mergeSearchIndexStep(Database& db, int64_t pages)
{
    return db.transaction([&] {
        const int64_t before = sqlite3_total_changes64(db.handle());
        db.execute(QStringLiteral("INSERT INTO \"product_search\" (\"product_search\", rank) VALUES ('merge', ?)"),
            { std::max<int64_t>(pages, 1) });
        const int64_t written = sqlite3_total_changes64(db.handle()) - before;
        return written >= 2 ? written : int64_t(0);
    });
}

// Paces merge steps by the rows a step wrote for its time: a step whose level ran out early
// wrote less than it was given, and the next is not grown for it.
void pacedByWrites(BatchPace& pace, int64_t written, qint64 ns)
{
    pace.took(std::min(written, pace.size()), ns);
}

// Merges the trigram table's levels down in paced steps and gives it its own merging back;
// false when `keepGoing` stopped it first (the next build goes on merging).
bool mergeSearchIndexPaced(Database& db, const std::function<bool()>& keepGoing)
{
    if (!pacedMerging(db))
        return true;
    BatchPace pace(kFirstMergePages, kSmallestMergePages, kLargestMergePages);
    QElapsedTimer timer;
    for (;;) {
        timer.start();
        const int64_t written = mergeSearchIndexStep(db, pace.size());
        pacedByWrites(pace, written, timer.nsecsElapsed());
        if (written == 0)
            break;
        if (keepGoing && !keepGoing())
            return false;
    }
    db.transaction([&] { setPacedMerging(db, false); });
    return true;
}

// An empty index that covers no row yet, its triggers in place. Inside a transaction.
void startSearchIndexAfresh(Database& db)
{
    dropSearchIndexObjects(db);
    db.execute(kCreateStateTable);
    db.execute(
        QStringLiteral("INSERT INTO \"product_search_state\" (\"id\", \"layout\", \"complete\") VALUES (1, ?, 0)"),
        { kSearchIndexLayout });
    db.execute(kCreateListTable);
    db.execute(kCreateUnplacedTable);
    db.execute(kCreateSearchTable);
    for (const auto& [name, sql] : searchIndexTriggers())
        db.execute(sql);
}

// The rows covered, as a count and a sum on each side: a file whose rows were renumbered
// (VACUUM may do that for a table without an integer key), written without the triggers or
// whose trigram table lost rows shows a difference.
bool searchIndexInStep(Database& db)
{
    Statement products = db.prepare(QStringLiteral("SELECT COUNT(*), TOTAL(rowid) FROM \"products\""));
    Statement order = db.prepare(
        QStringLiteral("SELECT COUNT(*), TOTAL(\"product_rowid\"), TOTAL(\"sort_key\") FROM \"product_search_list\""));
    Statement indexed = db.prepare(QStringLiteral("SELECT COUNT(*), TOTAL(\"id\") FROM \"product_search_docsize\""));
    Statement unplaced = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"product_search_unplaced\""));
    products.step();
    order.step();
    indexed.step();
    unplaced.step();
    return unplaced.integer(0) == 0 && products.integer(0) == order.integer(0) && products.value(1) == order.value(1)
        && order.integer(0) == indexed.integer(0) && order.value(2) == indexed.value(1);
}

// The gap between the keys a build hands out in a catalogue of about this many rows.
int64_t keyGapFor(int64_t products)
{
    return std::clamp<int64_t>((int64_t(1) << 61) / std::max<int64_t>(products + 1, 1), 2, kWidestKeyGap);
}

int64_t countCovered(Database& db)
{
    Statement s = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"product_search_list\""));
    return s.step() ? s.integer(0) : 0;
}

struct BatchOutcome {
    bool complete = false;
    int64_t added = 0;
};

// Indexes up to `size` rows (all of them when negative) that follow the covered ones in list
// order, in one transaction, keyed `gap` apart after the highest key; the state row is read
// inside it, so another connection's build or rebuild in between is taken as it left the
// index.
BatchOutcome indexNextBatch(Database& db, int64_t size, int64_t gap)
{
    return db.transaction([&] {
        const SearchIndexObjects objects = inspectSearchIndex(db);
        if (!objects.usable())
            throw StateError(QStringLiteral("Suchindex während des Aufbaus verändert"));
        const Coverage& coverage = *objects.coverage;
        if (coverage.complete)
            return BatchOutcome { true, 0 };
        int64_t base = 0;
        {
            Statement highest = db.prepare(QStringLiteral("SELECT MAX(\"sort_key\") FROM \"product_search_list\""));
            if (highest.step() && !highest.isNull(0))
                base = highest.integer(0);
        }
        // The rows after the covered ones, in list order; rows the triggers placed meanwhile
        // lie among the covered ones and below the highest key.
        QString next
            = QStringLiteral("SELECT rowid, \"name_search\", ") + kFactColumns + QStringLiteral(" FROM \"products\"");
        std::vector<SqlValue> args { base, gap };
        if (coverage.name) {
            next += QStringLiteral(" WHERE \"name_search\" >= ? AND (\"name_search\" > ? OR \"id\" > ?)");
            args.insert(args.end(), { *coverage.name, *coverage.name, coverage.id });
        }
        next += QStringLiteral(" ORDER BY \"name_search\", \"id\" LIMIT ?");
        args.emplace_back(size);
        db.execute(QStringLiteral("INSERT INTO \"product_search_list\" (\"sort_key\", \"product_rowid\", "
                                  "\"name_search\", ")
                + kFactColumns
                + QStringLiteral(") SELECT ? + ? * row_number() OVER (ORDER BY \"name_search\", \"id\"), rowid, "
                                 "\"name_search\", ")
                + kFactColumns + QStringLiteral(" FROM (") + next + QLatin1Char(')'),
            args);
        const int64_t rows = db.changes();
        if (rows == 0) {
            // Nothing left after the covered rows, and no writer can add one before this
            // commits: from now on the triggers keep every row.
            db.execute(QStringLiteral("UPDATE \"product_search_state\" SET \"complete\" = 1 WHERE \"id\" = 1"));
            return BatchOutcome { true, 0 };
        }
        db.execute(QStringLiteral("INSERT INTO \"product_search\" (rowid, \"name_search\") SELECT \"sort_key\", "
                                  "\"name_search\" FROM \"product_search_list\" WHERE \"sort_key\" > ?"),
            { base });
        db.execute(
            QStringLiteral("UPDATE \"product_search_state\" SET (\"covered_name\", \"covered_id\") = (SELECT "
                           "\"p\".\"name_search\", \"p\".\"id\" FROM \"product_search_list\" AS \"o\" CROSS JOIN "
                           "\"products\" AS \"p\" ON \"p\".rowid = \"o\".\"product_rowid\" ORDER BY "
                           "\"o\".\"sort_key\" DESC LIMIT 1) WHERE \"id\" = 1"));
        if (size < 0 || rows < size)
            db.execute(QStringLiteral("UPDATE \"product_search_state\" SET \"complete\" = 1 WHERE \"id\" = 1"));
        return BatchOutcome { size < 0 || rows < size, rows };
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

namespace {

// The unplaced rows a search reads beside the index's before walking the list is cheaper.
constexpr int64_t kMostUnplaced = 2000;

int64_t countUnplaced(Database& db, int64_t upTo)
{
    Statement s
        = db.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM \"product_search_unplaced\" LIMIT ?)"));
    s.bind(1, upTo);
    return s.step() ? s.integer(0) : 0;
}

} // namespace

bool productSearchIndexPresent(Database& db)
{
    // A complete index stays complete until it is laid out afresh or dropped, both changes of
    // the schema; the rows left unplaced grow with writes and are counted every time.
    const bool complete = db.holdsUntilSchemaChanges("product search index", [&db] {
        const SearchIndexObjects objects = inspectSearchIndex(db);
        return objects.usable() && objects.coverage->complete;
    });
    return complete && countUnplaced(db, kMostUnplaced + 1) <= kMostUnplaced;
}

bool productSearchIndexSettled(Database& db)
{
    const SearchIndexObjects objects = inspectSearchIndex(db);
    return objects.usable() && objects.coverage->complete && countUnplaced(db, 1) == 0 && !pacedMerging(db);
}

void ensureProductSearchIndex(AppDatabase& database)
{
    Database& db = database.db();
    db.transaction([&] {
        const SearchIndexObjects objects = inspectSearchIndex(db);
        if (objects.usable() && objects.coverage->complete && searchIndexInStep(db))
            return;
        startSearchIndexAfresh(db);
        Statement all = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"products\""));
        const int64_t products = all.step() ? all.integer(0) : 0;
        indexNextBatch(db, -1, keyGapFor(products));
    });
}

bool buildProductSearchIndex(Database& db, const std::function<bool(const ProductSearchBuildProgress&)>& keepGoing)
{
    const bool complete = db.transaction([&] {
        const SearchIndexObjects objects = inspectSearchIndex(db);
        // Rows that found no free key are searched beside the index, which stays in use; only
        // once they are more than a search reads beside it is the index built afresh, since a
        // catalogue's searches go without it while that runs.
        if (objects.usable() && countUnplaced(db, kMostUnplaced + 1) <= kMostUnplaced) {
            // A build begun by a release that let the table merge by itself goes on paced.
            if (!objects.coverage->complete && !pacedMerging(db))
                setPacedMerging(db, true);
            return objects.coverage->complete;
        }
        startSearchIndexAfresh(db);
        setPacedMerging(db, true);
        return false;
    });
    if (complete && !pacedMerging(db))
        return true;
    ProductSearchBuildProgress progress;
    {
        Statement all = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"products\""));
        progress.total = all.step() ? all.integer(0) : 0;
    }
    const auto goOn = [&] { return !keepGoing || keepGoing(progress); };
    if (complete) {
        // Every row is covered; the merges of a stopped build are left.
        progress.done = progress.total;
        return mergeSearchIndexPaced(db, goOn);
    }
    progress.done = countCovered(db);
    const int64_t gap = keyGapFor(progress.total);
    BatchPace pace(kFirstBatch, kSmallestBatch, kLargestBatch);
    BatchPace mergePace(kFirstMergePages, kSmallestMergePages, kLargestMergePages);
    QElapsedTimer timer;
    for (;;) {
        timer.start();
        const BatchOutcome outcome = indexNextBatch(db, pace.size(), gap);
        const qint64 batchNs = timer.nsecsElapsed();
        pace.took(batchNs);
        progress.done += outcome.added;
        if (outcome.complete) {
            progress.done = std::max(progress.done, progress.total);
            if (keepGoing)
                keepGoing(progress);
            // Searches use the index from here on; the levels left are merged down behind them.
            return mergeSearchIndexPaced(db, goOn);
        }
        if (!goOn())
            return false;
        // Each batch's segment is merged into the levels in steps of their own, up to twice the
        // batch's time of merging, which keeps the levels few while the build runs.
        qint64 merged = 0;
        while (merged < 2 * batchNs) {
            timer.start();
            const int64_t written = mergeSearchIndexStep(db, mergePace.size());
            const qint64 stepNs = timer.nsecsElapsed();
            pacedByWrites(mergePace, written, stepNs);
            merged += stepNs;
            if (written == 0)
                break;
            if (!goOn())
                return false;
        }
    }
}

void dropProductSearchIndex(Database& db)
{
    db.transaction([&] { dropSearchIndexObjects(db); });
}

bool isProductSearchObject(const QString& type, const QString& name, const QString& sql)
{
    const auto listed = [&](const std::vector<std::pair<QString, QString>>& objects) {
        return std::any_of(objects.begin(), objects.end(),
            [&](const std::pair<QString, QString>& object) { return object.first == name && object.second == sql; });
    };
    if (type == QLatin1String("table")) {
        if (name == QLatin1String(kProductSearchStateTable) && sql == kCreateStateTable)
            return true;
        if (name == QLatin1String("product_search_list") && sql == kCreateListTable)
            return true;
        if (name == QLatin1String("product_search_unplaced") && sql == kCreateUnplacedTable)
            return true;
        if (name == QLatin1String(kProductSearchTable) && sql == kCreateSearchTable)
            return true;
        return listed(layoutZeroObjects()) || listed(layoutOneObjects()) || listed(layoutTwoObjects());
    }
    if (type != QLatin1String("trigger"))
        return false;
    return listed(searchIndexTriggers()) || listed(layoutZeroObjects()) || listed(layoutOneObjects())
        || listed(layoutTwoObjects());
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
