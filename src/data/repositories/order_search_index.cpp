#include "data/repositories/order_search_index.h"

#include "data/repositories/batch_pace.h"

#include <QElapsedTimer>
#include <QStringList>

#include <limits>
#include <utility>

namespace tarlex {

namespace {

// The trigram table over the orders' numbers, reading its text from the orders themselves.
const QString kOrderSearchTableSql
    = QStringLiteral("CREATE VIRTUAL TABLE \"perf_order_invoices\" USING fts5(\"invoice_number\", content='orders', "
                     "content_rowid='rowid', tokenize='trigram')");
// How far the index covers the orders: every row up to `reached` in row order; a complete
// index has the largest row number as its mark, so that the triggers keep every row.
const QString kOrderSearchStateSql = QStringLiteral(
    "CREATE TABLE \"perf_order_invoices_state\" (\"reached\" INTEGER NOT NULL, \"complete\" INTEGER NOT NULL)");

// A row the index covers is indexed with its number as it is written, and taken out with the
// number that was indexed for it; a row past the mark is left to the next batch.
const std::pair<QString, QString> kOrderSearchTriggers[] = {
    { QStringLiteral("perf_order_invoices_insert"),
        QStringLiteral("CREATE TRIGGER \"perf_order_invoices_insert\" AFTER INSERT ON \"orders\" WHEN NEW.rowid <= "
                       "(SELECT \"reached\" FROM \"perf_order_invoices_state\") BEGIN "
                       "INSERT INTO \"perf_order_invoices\" (rowid, \"invoice_number\") VALUES (NEW.rowid, "
                       "NEW.\"invoice_number\"); END") },
    { QStringLiteral("perf_order_invoices_delete"),
        QStringLiteral("CREATE TRIGGER \"perf_order_invoices_delete\" AFTER DELETE ON \"orders\" WHEN OLD.rowid <= "
                       "(SELECT \"reached\" FROM \"perf_order_invoices_state\") BEGIN "
                       "INSERT INTO \"perf_order_invoices\" (\"perf_order_invoices\", rowid, \"invoice_number\") "
                       "VALUES ('delete', OLD.rowid, OLD.\"invoice_number\"); END") },
    { QStringLiteral("perf_order_invoices_update"),
        QStringLiteral("CREATE TRIGGER \"perf_order_invoices_update\" AFTER UPDATE OF \"invoice_number\" ON "
                       "\"orders\" WHEN OLD.rowid <= (SELECT \"reached\" FROM \"perf_order_invoices_state\") BEGIN "
                       "INSERT INTO \"perf_order_invoices\" (\"perf_order_invoices\", rowid, \"invoice_number\") "
                       "VALUES ('delete', OLD.rowid, OLD.\"invoice_number\"); "
                       "INSERT INTO \"perf_order_invoices\" (rowid, \"invoice_number\") VALUES (NEW.rowid, "
                       "NEW.\"invoice_number\"); END") },
};

// Orders one transaction adds to the index.
// Orders one transaction indexes: the first batch, and the bounds of the BatchPace sizes after it.
constexpr int64_t kFirstOrderBatch = 500;
constexpr int64_t kSmallestOrderBatch = 50;
constexpr int64_t kLargestOrderBatch = 20000;

std::optional<QString> orderSearchSchemaSql(Database& db, const QString& type, const QString& name)
{
    Statement s = db.prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = ? AND name = ?"));
    s.bindAll({ type, name });
    if (!s.step() || s.isNull(0))
        return std::nullopt;
    return s.text(0);
}

bool orderSearchLaidOut(Database& db)
{
    if (orderSearchSchemaSql(db, QStringLiteral("table"), QStringLiteral("perf_order_invoices")) != kOrderSearchTableSql
        || orderSearchSchemaSql(db, QStringLiteral("table"), QStringLiteral("perf_order_invoices_state"))
            != kOrderSearchStateSql)
        return false;
    for (const auto& [name, sql] : kOrderSearchTriggers) {
        if (orderSearchSchemaSql(db, QStringLiteral("trigger"), name) != sql)
            return false;
    }
    Statement state = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"perf_order_invoices_state\""));
    return state.step() && state.integer(0) == 1;
}

void dropOrderSearchObjects(Database& db)
{
    for (const auto& [name, sql] : kOrderSearchTriggers)
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"") + name + QLatin1Char('"'));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"perf_order_invoices\""));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"perf_order_invoices_state\""));
}

// The covered rows, counted and summed on both sides: a file whose rows were renumbered
// (VACUUM may do that for a table without an integer key) or written while the triggers were
// gone shows a difference.
bool orderSearchInStep(Database& db)
{
    Statement state = db.prepare(QStringLiteral("SELECT \"reached\" FROM \"perf_order_invoices_state\""));
    if (!state.step())
        return false;
    const int64_t reached = state.integer(0);
    Statement orders = db.prepare(QStringLiteral("SELECT COUNT(*), TOTAL(rowid) FROM \"orders\" WHERE rowid <= ?"));
    orders.bindAll({ reached });
    Statement indexed
        = db.prepare(QStringLiteral("SELECT COUNT(*), TOTAL(\"id\") FROM \"perf_order_invoices_docsize\""));
    orders.step();
    indexed.step();
    return orders.integer(0) == indexed.integer(0) && orders.value(1) == indexed.value(1);
}

// Adds the next orders after the mark, in row order; true once every order is covered.
bool indexNextOrders(Database& db, int64_t size)
{
    return db.transaction([&db, size] {
        Statement state = db.prepare(QStringLiteral("SELECT \"reached\" FROM \"perf_order_invoices_state\""));
        const int64_t reached = state.step() ? state.integer(0) : 0;
        Statement upper = db.prepare(QStringLiteral(
            "SELECT MAX(rowid) FROM (SELECT rowid FROM \"orders\" WHERE rowid > ? ORDER BY rowid LIMIT ?)"));
        upper.bindAll({ reached, size });
        if (!upper.step() || upper.isNull(0)) {
            db.execute(QStringLiteral("UPDATE \"perf_order_invoices_state\" SET \"reached\" = ?, \"complete\" = 1"),
                { std::numeric_limits<int64_t>::max() });
            return true;
        }
        const int64_t last = upper.integer(0);
        db.execute(QStringLiteral("INSERT INTO \"perf_order_invoices\" (rowid, \"invoice_number\") SELECT rowid, "
                                  "\"invoice_number\" FROM \"orders\" WHERE rowid > ? AND rowid <= ?"),
            { reached, last });
        db.execute(QStringLiteral("UPDATE \"perf_order_invoices_state\" SET \"reached\" = ?"), { last });
        return false;
    });
}

bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

bool orderSearchIndexPresent(Database& db)
{
    // Complete stays complete until the index is laid out afresh or dropped, changes of the
    // schema both.
    return db.holdsUntilSchemaChanges("order search index", [&db] {
        if (!orderSearchLaidOut(db))
            return false;
        Statement s = db.prepare(QStringLiteral("SELECT \"complete\" FROM \"perf_order_invoices_state\""));
        return s.step() && !s.isNull(0) && s.integer(0) == 1;
    });
}

void ensureOrderSearchIndex(Database& db, const std::function<bool()>& betweenBatches)
{
    const bool laidOut = orderSearchLaidOut(db);
    if (!laidOut || !orderSearchInStep(db)) {
        // The triggers come with the empty table and a mark before the first row: from then
        // on every covered row is kept in step, and the batches add the rest.
        db.transaction([&db] {
            dropOrderSearchObjects(db);
            db.execute(kOrderSearchTableSql);
            db.execute(kOrderSearchStateSql);
            db.execute(
                QStringLiteral("INSERT INTO \"perf_order_invoices_state\" (\"reached\", \"complete\") VALUES (0, 0)"));
            for (const auto& [name, sql] : kOrderSearchTriggers)
                db.execute(sql);
        });
    } else if (orderSearchIndexPresent(db))
        return;
    BatchPace pace(kFirstOrderBatch, kSmallestOrderBatch, kLargestOrderBatch);
    QElapsedTimer timer;
    for (;;) {
        timer.start();
        const bool done = indexNextOrders(db, pace.size());
        pace.took(timer.nsecsElapsed());
        if (done || (betweenBatches && !betweenBatches()))
            return;
    }
}

void dropOrderSearchIndex(Database& db)
{
    db.transaction([&db] { dropOrderSearchObjects(db); });
}

bool isOrderSearchObject(const QString& type, const QString& name, const QString& sql)
{
    if (type == QLatin1String("table"))
        return (name == QLatin1String("perf_order_invoices") && sql == kOrderSearchTableSql)
            || (name == QLatin1String("perf_order_invoices_state") && sql == kOrderSearchStateSql);
    if (type != QLatin1String("trigger"))
        return false;
    for (const auto& [ours, oursSql] : kOrderSearchTriggers) {
        if (name == ours && sql == oursSql)
            return true;
    }
    return false;
}

std::optional<QString> orderSearchMatch(const QString& normalized)
{
    // The whole text as one phrase: its trigrams one after the other, which an order's
    // number holds exactly when it holds the text (letter case aside).
    if (normalized.toUcs4().size() < 3 || hasLoneSurrogate(normalized))
        return std::nullopt;
    QString quoted = normalized;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString orderSearchCandidatesSql()
{
    return QStringLiteral("SELECT rowid AS \"r\" FROM \"perf_order_invoices\" WHERE \"perf_order_invoices\" MATCH ?");
}

} // namespace tarlex
