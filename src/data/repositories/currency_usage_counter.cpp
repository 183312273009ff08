#include "data/repositories/currency_usage_counter.h"

#include "data/repositories/batch_pace.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace tarlex {

namespace {

const QString kUsageTableSql = QStringLiteral(
    "CREATE TABLE \"perf_currency_usage\" (\"currency_code\" TEXT PRIMARY KEY, \"products\" INTEGER NOT NULL)");
// While the count is built: the last product id counted so far (none before the first batch).
// The counts hold the products up to it, and the triggers keep those alone.
const QString kUsageProgressSql = QStringLiteral("CREATE TABLE \"perf_currency_usage_progress\" (\"last_id\" TEXT)");

// Products one counting transaction reads: the first batch, small since nothing is known yet of
// the file's speed, and the bounds of the BatchPace sizes after it.
constexpr int64_t kFirstCountBatch = 128;
constexpr int64_t kSmallestCountBatch = 1;
constexpr int64_t kLargestCountBatch = 100000;

// Whether the products row `row` (NEW, OLD or an alias) is live, as the count reads it; 0 or 1
// whatever the columns hold.
QString liveProduct(const QString& row)
{
    return QStringLiteral("(") + row + QStringLiteral(".\"is_active\" IS 1 AND ") + row
        + QStringLiteral(".\"deleted_at\" IS NULL)");
}

// Whether the product that the price row `row` names exists and is live.
QString priceOfLiveProduct(const QString& row)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"products\" AS \"cu\" WHERE \"cu\".\"id\" = ") + row
        + QStringLiteral(".\"product_id\" AND ") + liveProduct(QStringLiteral("\"cu\"")) + QLatin1Char(')');
}

const QString kAddOne
    = QStringLiteral(" ON CONFLICT (\"currency_code\") DO UPDATE SET \"products\" = \"products\" + 1; ");

// While the count is built, a trigger counts only the products the batches have counted: " AND"
// the product id `id` lies up to the last one counted; nothing once the count is whole. Before
// the first batch nothing is counted (the comparison with no id is never true).
QString countedSoFar(bool building, const QString& id)
{
    if (!building)
        return {};
    return QStringLiteral(" AND ") + id
        + QStringLiteral(" <= (SELECT \"last_id\" FROM \"perf_currency_usage_progress\")");
}

// Counts the product `row` in every currency it has a price in, or takes it out of them.
QString countProduct(const QString& row)
{
    return QStringLiteral("INSERT INTO \"perf_currency_usage\" (\"currency_code\", \"products\") SELECT "
                          "\"currency_code\", 1 FROM \"product_prices\" WHERE \"product_id\" = ")
        + row + QStringLiteral(".\"id\"") + kAddOne;
}
QString uncountProduct(const QString& row)
{
    return QStringLiteral("UPDATE \"perf_currency_usage\" SET \"products\" = \"products\" - 1 WHERE \"currency_code\" "
                          "IN (SELECT \"currency_code\" FROM \"product_prices\" WHERE \"product_id\" = ")
        + row + QStringLiteral(".\"id\"); ");
}

// The triggers as they keep the whole count, or (`building`) the count of the products counted
// so far. Both kinds carry the same names, so that whatever drops one drops the other.
std::vector<std::pair<QString, QString>> makeUsageTriggers(bool building)
{
    {
        std::vector<std::pair<QString, QString>> out;
        const auto trigger = [&out](const char* name, const QString& when, const QString& body) {
            const QString named = QString::fromLatin1(name);
            out.emplace_back(named,
                QStringLiteral("CREATE TRIGGER \"") + named + QStringLiteral("\" ") + when + QStringLiteral(" BEGIN ")
                    + body + QStringLiteral("END"));
        };
        const QString newRow = QStringLiteral("NEW");
        const QString oldRow = QStringLiteral("OLD");
        const auto counted = [building](const QString& id) { return countedSoFar(building, id); };
        trigger("perf_currency_usage_price_insert",
            QStringLiteral("AFTER INSERT ON \"product_prices\" WHEN ") + priceOfLiveProduct(newRow)
                + counted(QStringLiteral("NEW.\"product_id\"")),
            QStringLiteral("INSERT INTO \"perf_currency_usage\" (\"currency_code\", \"products\") VALUES "
                           "(NEW.\"currency_code\", 1)")
                + kAddOne);
        // After a product's own removal its cascaded prices find no product: they were
        // taken out with it.
        trigger("perf_currency_usage_price_delete",
            QStringLiteral("AFTER DELETE ON \"product_prices\" WHEN ") + priceOfLiveProduct(oldRow)
                + counted(QStringLiteral("OLD.\"product_id\"")),
            QStringLiteral("UPDATE \"perf_currency_usage\" SET \"products\" = \"products\" - 1 WHERE "
                           "\"currency_code\" = OLD.\"currency_code\"; "));
        trigger("perf_currency_usage_price_update",
            QStringLiteral("AFTER UPDATE OF \"product_id\", \"currency_code\" ON \"product_prices\""),
            QStringLiteral("UPDATE \"perf_currency_usage\" SET \"products\" = \"products\" - 1 WHERE "
                           "\"currency_code\" = OLD.\"currency_code\" AND ")
                + priceOfLiveProduct(oldRow) + counted(QStringLiteral("OLD.\"product_id\""))
                + QStringLiteral("; INSERT INTO \"perf_currency_usage\" (\"currency_code\", \"products\") SELECT "
                                 "NEW.\"currency_code\", 1 WHERE ")
                + priceOfLiveProduct(newRow) + counted(QStringLiteral("NEW.\"product_id\"")) + kAddOne);
        trigger("perf_currency_usage_product_insert",
            QStringLiteral("AFTER INSERT ON \"products\" WHEN ") + liveProduct(newRow)
                + counted(QStringLiteral("NEW.\"id\"")),
            countProduct(newRow));
        // Before the row goes, while its prices are still there to be read.
        trigger("perf_currency_usage_product_delete",
            QStringLiteral("BEFORE DELETE ON \"products\" WHEN ") + liveProduct(oldRow)
                + counted(QStringLiteral("OLD.\"id\"")),
            uncountProduct(oldRow));
        // A product leaving the count is taken out under its old id while its prices are still
        // there; one entering it is counted under its new id with the prices it then has.
        const QString changed = QStringLiteral(" OR NEW.\"id\" IS NOT OLD.\"id\")");
        trigger("perf_currency_usage_product_leave",
            QStringLiteral("BEFORE UPDATE OF \"id\", \"is_active\", \"deleted_at\" ON \"products\" WHEN ")
                + liveProduct(oldRow) + QStringLiteral(" AND (NOT ") + liveProduct(newRow) + changed
                + counted(QStringLiteral("OLD.\"id\"")),
            uncountProduct(oldRow));
        trigger("perf_currency_usage_product_enter",
            QStringLiteral("AFTER UPDATE OF \"id\", \"is_active\", \"deleted_at\" ON \"products\" WHEN ")
                + liveProduct(newRow) + QStringLiteral(" AND (NOT ") + liveProduct(oldRow) + changed
                + counted(QStringLiteral("NEW.\"id\"")),
            countProduct(newRow));
        return out;
    }
}

const std::vector<std::pair<QString, QString>>& usageTriggers()
{
    static const std::vector<std::pair<QString, QString>> all = makeUsageTriggers(false);
    return all;
}

const std::vector<std::pair<QString, QString>>& buildingUsageTriggers()
{
    static const std::vector<std::pair<QString, QString>> all = makeUsageTriggers(true);
    return all;
}

std::optional<QString> usageSchemaSql(Database& db, const QString& type, const QString& name)
{
    Statement s = db.prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = ? AND name = ?"));
    s.bindAll({ type, name });
    if (!s.step() || s.isNull(0))
        return std::nullopt;
    return s.text(0);
}

void dropUsageObjects(Database& db)
{
    for (const auto& [name, sql] : usageTriggers())
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"") + name + QLatin1Char('"'));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"perf_currency_usage\""));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS \"perf_currency_usage_progress\""));
}

bool triggersAre(Database& db, const std::vector<std::pair<QString, QString>>& triggers)
{
    for (const auto& [name, sql] : triggers) {
        if (usageSchemaSql(db, QStringLiteral("trigger"), name) != sql)
            return false;
    }
    return true;
}

// The count under way as this program lays it out: its table, its progress and the triggers that
// keep the products counted so far.
bool usageCountUnderWay(Database& db)
{
    return usageSchemaSql(db, QStringLiteral("table"), QStringLiteral("perf_currency_usage")) == kUsageTableSql
        && usageSchemaSql(db, QStringLiteral("table"), QStringLiteral("perf_currency_usage_progress"))
        == kUsageProgressSql
        && triggersAre(db, buildingUsageTriggers());
}

// Counts the live products after the last one counted, up to `size` of them in id order, in one
// transaction; true once none is left, when the triggers take over the whole count in the same
// transaction.
bool countNextProducts(Database& db, int64_t size)
{
    return db.transaction([&db, size] {
        std::optional<QString> last;
        {
            Statement progress = db.prepare(QStringLiteral("SELECT \"last_id\" FROM \"perf_currency_usage_progress\""));
            if (progress.step() && !progress.isNull(0))
                last = progress.text(0);
        }
        std::optional<QString> through;
        {
            Statement upper
                = db.prepare(last ? QStringLiteral("SELECT MAX(\"id\") FROM (SELECT \"id\" FROM \"products\" "
                                                   "WHERE \"id\" > ? ORDER BY \"id\" LIMIT ?)")
                                  : QStringLiteral("SELECT MAX(\"id\") FROM (SELECT \"id\" FROM \"products\" "
                                                   "ORDER BY \"id\" LIMIT ?)"));
            if (last)
                upper.bindAll({ *last, size });
            else
                upper.bindAll({ size });
            if (upper.step() && !upper.isNull(0))
                through = upper.text(0);
        }
        if (!through) {
            // Every product is counted: from now on the triggers count every one.
            for (const auto& [name, sql] : buildingUsageTriggers())
                db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"") + name + QLatin1Char('"'));
            for (const auto& [name, sql] : usageTriggers())
                db.execute(sql);
            db.execute(QStringLiteral("DROP TABLE \"perf_currency_usage_progress\""));
            return true;
        }
        const QString live = QStringLiteral(
            " p.\"id\" <= ? AND p.\"is_active\" IS 1 AND p.\"deleted_at\" IS NULL GROUP BY pp.\"currency_code\" ON "
            "CONFLICT (\"currency_code\") DO UPDATE SET \"products\" = \"products\" + excluded.\"products\"");
        // The batch's products first, by their key, then the prices of each: left to choose, SQLite
        // reads every price in currency order (the grouping's order) for the first batch, which
        // has no lower bound, and that batch then took 635 ms at a million products.
        const QString count = QStringLiteral(
            "INSERT INTO \"perf_currency_usage\" (\"currency_code\", \"products\") SELECT pp.\"currency_code\", "
            "COUNT(*) FROM \"products\" AS p CROSS JOIN \"product_prices\" AS pp ON pp.\"product_id\" = p.\"id\" "
            "WHERE");
        if (last)
            db.execute(count + QStringLiteral(" p.\"id\" > ? AND") + live, { *last, *through });
        else
            db.execute(count + live, { *through });
        db.execute(QStringLiteral("UPDATE \"perf_currency_usage_progress\" SET \"last_id\" = ?"), { *through });
        return false;
    });
}

// The presence check and the count see one state of the file.
class UsageCounterReadScope {
public:
    explicit UsageCounterReadScope(Database& db)
        : m_db(db)
        , m_own(sqlite3_get_autocommit(db.handle()) != 0)
    {
        if (m_own)
            m_db.execute(QStringLiteral("BEGIN"));
    }
    ~UsageCounterReadScope()
    {
        if (m_own && sqlite3_get_autocommit(m_db.handle()) == 0)
            sqlite3_exec(m_db.handle(), "COMMIT", nullptr, nullptr, nullptr);
        // A read left open would keep this connection on an old state of the file.
        if (m_own && sqlite3_get_autocommit(m_db.handle()) == 0)
            sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    UsageCounterReadScope(const UsageCounterReadScope&) = delete;
    UsageCounterReadScope& operator=(const UsageCounterReadScope&) = delete;

private:
    Database& m_db;
    bool m_own;
};

} // namespace

bool currencyUsageCounterPresent(Database& db)
{
    return db.holdsUntilSchemaChanges("currency usage counter", [&db] {
        return usageSchemaSql(db, QStringLiteral("table"), QStringLiteral("perf_currency_usage")) == kUsageTableSql
            && triggersAre(db, usageTriggers());
    });
}

void buildCurrencyUsageCounter(Database& db, const std::function<bool()>& betweenBatches)
{
    if (currencyUsageCounterPresent(db)) {
        // A version that counts in one go leaves the progress of a count it replaced.
        if (usageSchemaSql(db, QStringLiteral("table"), QStringLiteral("perf_currency_usage_progress")))
            db.transaction([&db] { db.execute(QStringLiteral("DROP TABLE \"perf_currency_usage_progress\"")); });
        return;
    }
    if (!usageCountUnderWay(db)) {
        // The triggers come with the empty counts, before any product is counted: from then on
        // every write of a counted product is counted, and the batches count the rest as they
        // find them.
        db.transaction([&db] {
            dropUsageObjects(db);
            db.execute(kUsageTableSql);
            db.execute(kUsageProgressSql);
            db.execute(QStringLiteral("INSERT INTO \"perf_currency_usage_progress\" (\"last_id\") VALUES (NULL)"));
            for (const auto& [name, sql] : buildingUsageTriggers())
                db.execute(sql);
        });
    }
    BatchPace pace(kFirstCountBatch, kSmallestCountBatch, kLargestCountBatch);
    QElapsedTimer timer;
    for (;;) {
        timer.start();
        const bool done = countNextProducts(db, pace.size());
        pace.took(timer.nsecsElapsed());
        if (done || (betweenBatches && !betweenBatches()))
            return;
    }
}

void ensureCurrencyUsageCounter(Database& db)
{
    if (currencyUsageCounterPresent(db))
        return;
    // The triggers and the fill in one transaction: no write comes between the count and the
    // first write the triggers count.
    db.transaction([&db] {
        dropUsageObjects(db);
        db.execute(kUsageTableSql);
        for (const auto& [name, sql] : usageTriggers())
            db.execute(sql);
        db.execute(QStringLiteral(
            "INSERT INTO \"perf_currency_usage\" (\"currency_code\", \"products\") SELECT pp.\"currency_code\", "
            "COUNT(*) FROM \"product_prices\" AS pp JOIN \"products\" AS p ON p.\"id\" = pp.\"product_id\" WHERE "
            "p.\"is_active\" IS 1 AND p.\"deleted_at\" IS NULL GROUP BY pp.\"currency_code\""));
    });
}

std::optional<int64_t> countedCurrencyUsage(Database& db, const QString& code)
{
    const UsageCounterReadScope scope(db);
    if (!currencyUsageCounterPresent(db))
        return std::nullopt;
    Statement s
        = db.prepare(QStringLiteral("SELECT \"products\" FROM \"perf_currency_usage\" WHERE \"currency_code\" = ?"));
    s.bindAll({ code });
    return s.step() && !s.isNull(0) ? s.integer(0) : int64_t { 0 };
}

int64_t currencyUsageFromPrices(Database& db, const QString& code)
{
    // Driven by the prices of that currency (through their index), not by every product.
    Statement s = db.prepare(QStringLiteral(
        "SELECT COUNT(*) AS n FROM products p WHERE p.is_active = 1 AND p.deleted_at IS NULL AND p.id IN "
        "(SELECT pp.product_id FROM product_prices pp WHERE pp.currency_code = ?1)"));
    s.bindAll({ code });
    return s.step() ? s.integer(0) : 0;
}

void dropCurrencyUsageCounter(Database& db)
{
    db.transaction([&db] { dropUsageObjects(db); });
}

bool isCurrencyUsageObject(const QString& type, const QString& name, const QString& sql)
{
    if (type != QLatin1String("trigger"))
        return false;
    for (const auto* triggers : { &usageTriggers(), &buildingUsageTriggers() }) {
        for (const auto& [ours, oursSql] : *triggers) {
            if (name == ours && sql == oursSql)
                return true;
        }
    }
    return false;
}

} // namespace tarlex
