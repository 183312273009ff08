#include "data/repositories/report_summary.h"

#include "core/errors.h"
#include "core/format/timezone.h"
#include "data/repositories/batch_pace.h"
#include "data/repositories/report_repository.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tarlex {

namespace {

constexpr int64_t kSummaryDayMs = 86'400'000;
// The days a block of each level holds; each level's blocks are aligned runs of the one
// below, four at a time.
constexpr int64_t kLevelDays[] = { 1, 4, 16, 64 };
constexpr int kLevels = 4;
// Days one transaction of the first fill sums, and marked days one refresh sums again: at most
// this many, paced to the batch target (BatchPace) from one on.
constexpr int64_t kFillDays = 14;
// Blocks of a higher level one transaction sums from the level below, paced alike.
constexpr int64_t kFillBlocks = 8;

int64_t floorDivide(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Each block keeps the version of the sums its figures hold (SalesPart::kVersion when it was
// written), so that a block of an older program is found without reading its figures.
const QString kBlocksSql = QStringLiteral(
    "CREATE TABLE \"perf_report_blocks\" (\"level\" INTEGER NOT NULL, \"block\" INTEGER NOT NULL, \"version\" "
    "INTEGER NOT NULL, \"cells\" BLOB, \"figures\" BLOB NOT NULL, PRIMARY KEY (\"level\", \"block\"))");
const QString kDirtySql = QStringLiteral("CREATE TABLE \"perf_report_dirty\" (\"day\" INTEGER PRIMARY KEY)");
// The last day the first fill summed (none before its first batch), and whether it is done.
const QString kProgressSql
    = QStringLiteral("CREATE TABLE \"perf_report_progress\" (\"reached\" INTEGER, \"complete\" INTEGER NOT NULL)");

// The UTC day of an order row `row` (NEW, OLD or an alias), by its sale time, rounded down.
QString saleDayOf(const QString& row)
{
    const QString at = QStringLiteral("COALESCE(") + row + QStringLiteral(".\"settled_at\", ") + row
        + QStringLiteral(".\"created_at\")");
    return QStringLiteral("((") + at + QStringLiteral(" - ((") + at
        + QStringLiteral(" % 86400000) + 86400000) % 86400000) / 86400000)");
}

// Marks the day of the order row `row` (NEW or OLD of the orders) unless it is marked.
QString markOrderDay(const QString& row)
{
    return QStringLiteral("INSERT INTO \"perf_report_dirty\" (\"day\") SELECT \"d\" FROM (SELECT ") + saleDayOf(row)
        + QStringLiteral(" AS \"d\") WHERE \"d\" IS NOT NULL AND \"d\" NOT IN (SELECT \"day\" FROM "
                         "\"perf_report_dirty\"); ");
}

// Marks the day of the order a line or payment row `row` belongs to.
QString markDayOfOrder(const QString& row)
{
    return QStringLiteral("INSERT INTO \"perf_report_dirty\" (\"day\") SELECT \"d\" FROM (SELECT ")
        + saleDayOf(QStringLiteral("\"o\""))
        + QStringLiteral(" AS \"d\" FROM \"orders\" AS \"o\" WHERE \"o\".\"id\" = %1.\"order_id\") WHERE \"d\" IS NOT "
                         "NULL AND \"d\" NOT IN (SELECT \"day\" FROM \"perf_report_dirty\"); ")
              .arg(row);
}

// The columns the report figures read, whose change marks the day.
const QString kOrderColumns = QStringLiteral(
    "\"id\", \"settled_at\", \"created_at\", \"payment_status_key\", \"voided_at\", \"currency_code\", "
    "\"total_minor\", \"subtotal_minor\", \"discount_minor\", \"tax_minor\", \"tax_bp\", \"service_fee_minor\", "
    "\"service_tax_bp\", \"service_tax_minor\", \"code_discount_minor\", \"promotion_code_id\", \"coupon_code\"");
const QString kItemColumns = QStringLiteral(
    "\"order_id\", \"product_id\", \"product_name_i18n\", \"quantity_milli\", \"subtotal_minor\", "
    "\"cost_minor_snapshot\", \"tax_minor\", \"tax_bp\", \"pack_qty\", \"promo_discount_minor\", \"sort_order\"");
const QString kPaymentColumns = QStringLiteral(
    "\"order_id\", \"method_key\", \"currency_code\", \"amount_minor\", \"change_minor\", \"change_currency_code\"");

const std::vector<std::pair<QString, QString>>& summaryTriggers()
{
    static const std::vector<std::pair<QString, QString>> all = [] {
        std::vector<std::pair<QString, QString>> out;
        const auto trigger = [&out](const QString& name, const QString& when, const QString& body) {
            out.emplace_back(name,
                QStringLiteral("CREATE TRIGGER \"") + name + QStringLiteral("\" ") + when + QStringLiteral(" BEGIN ")
                    + body + QStringLiteral("END"));
        };
        trigger(QStringLiteral("perf_report_orders_insert"), QStringLiteral("AFTER INSERT ON \"orders\""),
            markOrderDay(QStringLiteral("NEW")));
        trigger(QStringLiteral("perf_report_orders_delete"), QStringLiteral("AFTER DELETE ON \"orders\""),
            markOrderDay(QStringLiteral("OLD")));
        trigger(QStringLiteral("perf_report_orders_update"),
            QStringLiteral("AFTER UPDATE OF ") + kOrderColumns + QStringLiteral(" ON \"orders\""),
            markOrderDay(QStringLiteral("OLD")) + markOrderDay(QStringLiteral("NEW")));
        const std::pair<QString, QString> children[] = {
            { QStringLiteral("items"), QStringLiteral("order_items") },
            { QStringLiteral("payments"), QStringLiteral("order_payments") },
        };
        for (const auto& [word, table] : children) {
            const QString on = QStringLiteral(" ON \"") + table + QLatin1Char('"');
            const QString columns = word == QLatin1String("items") ? kItemColumns : kPaymentColumns;
            trigger(QStringLiteral("perf_report_") + word + QStringLiteral("_insert"),
                QStringLiteral("AFTER INSERT") + on, markDayOfOrder(QStringLiteral("NEW")));
            trigger(QStringLiteral("perf_report_") + word + QStringLiteral("_delete"),
                QStringLiteral("AFTER DELETE") + on, markDayOfOrder(QStringLiteral("OLD")));
            trigger(QStringLiteral("perf_report_") + word + QStringLiteral("_update"),
                QStringLiteral("AFTER UPDATE OF ") + columns + on,
                markDayOfOrder(QStringLiteral("OLD")) + markDayOfOrder(QStringLiteral("NEW")));
        }
        return out;
    }();
    return all;
}

std::optional<QString> summarySchemaSql(Database& db, const QString& type, const QString& name)
{
    Statement s = db.prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = ? AND name = ?"));
    s.bindAll({ type, name });
    if (!s.step() || s.isNull(0))
        return std::nullopt;
    return s.text(0);
}

bool summaryLaidOut(Database& db)
{
    const std::pair<QString, QString> tables[] = {
        { QStringLiteral("perf_report_blocks"), kBlocksSql },
        { QStringLiteral("perf_report_dirty"), kDirtySql },
        { QStringLiteral("perf_report_progress"), kProgressSql },
    };
    for (const auto& [name, sql] : tables) {
        if (summarySchemaSql(db, QStringLiteral("table"), name) != sql)
            return false;
    }
    for (const auto& [name, sql] : summaryTriggers()) {
        if (summarySchemaSql(db, QStringLiteral("trigger"), name) != sql)
            return false;
    }
    Statement progress = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"perf_report_progress\""));
    return progress.step() && progress.integer(0) == 1;
}

void dropSummaryObjects(Database& db)
{
    for (const auto& [name, sql] : summaryTriggers())
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"") + name + QLatin1Char('"'));
    for (const char* table : { "perf_report_blocks", "perf_report_dirty", "perf_report_progress" })
        db.execute(QStringLiteral("DROP TABLE IF EXISTS \"") + QLatin1String(table) + QLatin1Char('"'));
}

// Writes a block's figures in their compact form (none for a block with nothing in it, which
// is taken out).
void writeEncodedBlock(Database& db, int level, int64_t block, const std::optional<QByteArray>& cells,
    const std::optional<QByteArray>& figures)
{
    if (!figures) {
        db.execute(QStringLiteral("DELETE FROM \"perf_report_blocks\" WHERE \"level\" = ? AND \"block\" = ?"),
            { int64_t { level }, block });
        return;
    }
    Statement s = db.prepare(QStringLiteral(
        "INSERT INTO \"perf_report_blocks\" (\"level\", \"block\", \"version\", \"cells\", \"figures\") VALUES (?, "
        "?, ?, ?, ?) ON CONFLICT (\"level\", \"block\") DO UPDATE SET \"version\" = excluded.\"version\", \"cells\" "
        "= excluded.\"cells\", \"figures\" = excluded.\"figures\""));
    s.bind(1, int64_t { level }).bind(2, block).bind(3, int64_t { reports::SalesPart::kVersion });
    if (cells)
        s.bindBlob(4, *cells);
    else
        s.bind(4, SqlValue {});
    s.bindBlob(5, *figures);
    s.run();
}

std::optional<QByteArray> encodedFigures(const reports::SalesPart& part)
{
    return part.empty() ? std::nullopt : std::optional<QByteArray>(part.encode());
}

void writeBlock(
    Database& db, int level, int64_t block, const std::optional<QByteArray>& cells, const reports::SalesPart& part)
{
    writeEncodedBlock(db, level, block, cells, encodedFigures(part));
}

// Sums one UTC day from its orders as they are now.
void sumDay(Database& db, int64_t day)
{
    reports::SalesPart part;
    reports::SoldTimeCells cells(day * kSummaryDayMs);
    visitSalesInRange(
        db, day * kSummaryDayMs, (day + 1) * kSummaryDayMs, [&](const SoldOrderFacts& order, const SoldNames& names) {
            part.add(order, names);
            cells.add(order);
        });
    writeBlock(db, 0, day, cells.encode(), part);
}

// A block of a higher level summed from the four below it, in their order. One of an older
// version is left out: its days are marked (markOlderBlocks), which keeps this block from
// being read until they are summed again, and with them this block.
reports::SalesPart blockFromBelow(Database& db, int level, int64_t block)
{
    reports::SalesPart part;
    Statement s = db.prepare(QStringLiteral("SELECT \"figures\" FROM \"perf_report_blocks\" WHERE \"level\" = ? AND "
                                            "\"block\" >= ? AND \"block\" < ? AND \"version\" = ? ORDER BY \"block\""));
    s.bindAll({ int64_t { level - 1 }, block * 4, block * 4 + 4, int64_t { reports::SalesPart::kVersion } });
    while (s.step())
        part.merge(reports::SalesPart::decode(s.blob(0)));
    return part;
}

void sumBlock(Database& db, int level, int64_t block)
{
    writeBlock(db, level, block, std::nullopt, blockFromBelow(db, level, block));
}

// The days marked now, in day order.
std::vector<int64_t> markedDays(Database& db)
{
    std::vector<int64_t> days;
    Statement s = db.prepare(QStringLiteral("SELECT \"day\" FROM \"perf_report_dirty\" ORDER BY \"day\""));
    while (s.step())
        days.push_back(s.integer(0));
    return days;
}

// Marks every day of the blocks an older version summed, so that the pass over the marked
// days sums them again from their orders with the sums of now; until then they are read from
// the orders like any marked day. One transaction.
void markOlderBlocks(Database& db)
{
    db.transaction([&db] {
        std::vector<std::pair<int, int64_t>> older;
        {
            Statement s = db.prepare(
                QStringLiteral("SELECT \"level\", \"block\" FROM \"perf_report_blocks\" WHERE \"version\" <> ?"));
            s.bindAll({ int64_t { reports::SalesPart::kVersion } });
            while (s.step())
                older.emplace_back(int(s.integer(0)), s.integer(1));
        }
        for (const auto& [level, block] : older) {
            if (level < 0 || level >= kLevels)
                continue;
            const int64_t days = kLevelDays[level];
            for (int64_t day = block * days; day < (block + 1) * days; ++day)
                db.execute(QStringLiteral("INSERT OR IGNORE INTO \"perf_report_dirty\" (\"day\") VALUES (?)"), { day });
        }
    });
}

// Sums `days` again, with every block holding one, in one transaction.
void refreshDays(Database& db, const std::vector<int64_t>& days)
{
    db.transaction([&db, &days] {
        std::set<int64_t> blocks;
        for (const int64_t day : days) {
            sumDay(db, day);
            db.execute(QStringLiteral("DELETE FROM \"perf_report_dirty\" WHERE \"day\" = ?"), { day });
            blocks.insert(day);
        }
        // Each level from the one below, now summed: a block is in step once none of its days is
        // marked, and any other marked day of it keeps it from being read meanwhile.
        for (int level = 1; level < kLevels; ++level) {
            std::set<int64_t> parents;
            for (const int64_t block : blocks)
                parents.insert(floorDivide(block, 4));
            for (const int64_t parent : parents)
                sumBlock(db, level, parent);
            blocks = std::move(parents);
        }
    });
}

// Sums the next `days` days of the first fill; true once no order lies past the last day
// reached.
bool fillNextDays(Database& db, int64_t days)
{
    return db.transaction([&db, days] {
        Statement progress = db.prepare(QStringLiteral("SELECT \"reached\" FROM \"perf_report_progress\""));
        const std::optional<int64_t> reached
            = progress.step() && !progress.isNull(0) ? std::optional<int64_t>(progress.integer(0)) : std::nullopt;
        Statement next
            = db.prepare(reached ? QStringLiteral("SELECT MIN(COALESCE(\"settled_at\", \"created_at\")) FROM "
                                                  "\"orders\" WHERE COALESCE(\"settled_at\", \"created_at\") >= ?")
                                 : QStringLiteral("SELECT MIN(COALESCE(\"settled_at\", \"created_at\")) FROM "
                                                  "\"orders\""));
        if (reached)
            next.bindAll({ (*reached + 1) * kSummaryDayMs });
        if (!next.step() || next.isNull(0))
            return true;
        const int64_t first = floorDivide(next.integer(0), kSummaryDayMs);
        for (int64_t day = first; day < first + days; ++day)
            sumDay(db, day);
        db.execute(QStringLiteral("DELETE FROM \"perf_report_dirty\" WHERE \"day\" >= ? AND \"day\" < ?"),
            { first, first + days });
        db.execute(QStringLiteral("UPDATE \"perf_report_progress\" SET \"reached\" = ?"), { first + days - 1 });
        return false;
    });
}

// Sums every block of the higher levels from the level below, a few per transaction.
bool fillLevels(Database& db, const std::function<bool()>& betweenBatches)
{
    for (int level = 1; level < kLevels; ++level) {
        std::set<int64_t> parents;
        {
            Statement s
                = db.prepare(QStringLiteral("SELECT \"block\" FROM \"perf_report_blocks\" WHERE \"level\" = ?"));
            s.bindAll({ int64_t { level - 1 } });
            while (s.step())
                parents.insert(floorDivide(s.integer(0), 4));
        }
        std::vector<int64_t> all(parents.begin(), parents.end());
        BatchPace pace(1, 1, kFillBlocks);
        QElapsedTimer timer;
        for (size_t at = 0; at < all.size();) {
            const size_t end = std::min(all.size(), at + size_t(pace.size()));
            // Summed before the transaction, outside the writer's lock: the blocks below are
            // written by this build alone, and a block of two months sums the figures of every
            // product sold in them (180 ms of the writer at a million products when summed in
            // it). The transaction only writes them.
            std::vector<std::pair<int64_t, std::optional<QByteArray>>> summed;
            for (size_t i = at; i < end; ++i)
                summed.emplace_back(all[i], encodedFigures(blockFromBelow(db, level, all[i])));
            timer.start();
            db.transaction([&] {
                for (const auto& [block, figures] : summed)
                    writeEncodedBlock(db, level, block, std::nullopt, figures);
            });
            pace.took(timer.nsecsElapsed());
            at = end;
            if (betweenBatches && !betweenBatches())
                return false;
        }
    }
    return true;
}

bool summaryComplete(Database& db)
{
    Statement s = db.prepare(QStringLiteral("SELECT \"complete\" FROM \"perf_report_progress\""));
    return s.step() && !s.isNull(0) && s.integer(0) == 1;
}

// The reads of one summarized report see one state of the file.
class SummaryReadScope {
public:
    explicit SummaryReadScope(Database& db)
        : m_db(db)
        , m_own(sqlite3_get_autocommit(db.handle()) != 0)
    {
        if (m_own)
            m_db.execute(QStringLiteral("BEGIN"));
    }
    ~SummaryReadScope()
    {
        if (m_own && sqlite3_get_autocommit(m_db.handle()) == 0)
            sqlite3_exec(m_db.handle(), "COMMIT", nullptr, nullptr, nullptr);
        // A read left open would keep this connection on an old state of the file.
        if (m_own && sqlite3_get_autocommit(m_db.handle()) == 0)
            sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    SummaryReadScope(const SummaryReadScope&) = delete;
    SummaryReadScope& operator=(const SummaryReadScope&) = delete;

private:
    Database& m_db;
    bool m_own;
};

// The valid orders' own times of a span, for quarter hours the store's clock does not keep
// within one of its own.
void visitSoldTimes(Database& db, int64_t fromMs, int64_t toMs, const reports::SoldTimeCells::CellVisitor& visit)
{
    Statement s = db.prepare(QStringLiteral(
        "SELECT COALESCE(o.\"settled_at\", o.\"created_at\"), o.\"currency_code\", o.\"total_minor\", o.\"tax_minor\" "
        "FROM \"orders\" AS o WHERE COALESCE(o.\"settled_at\", o.\"created_at\") >= ?1 AND COALESCE(o.\"settled_at\", "
        "o.\"created_at\") < ?2 AND o.\"payment_status_key\" <> 'open' AND +o.\"voided_at\" IS NULL"));
    s.bind(1, fromMs).bind(2, toMs);
    while (s.step())
        visit(s.integer(0), s.text(1), 1, s.integer(2), s.integer(3));
}

} // namespace

bool reportSummaryPresent(Database& db)
{
    // Complete stays complete until the summary is laid out afresh or dropped, changes of the
    // schema both.
    return db.holdsUntilSchemaChanges("report summary", [&db] { return summaryLaidOut(db) && summaryComplete(db); });
}

bool reportSummarySettled(Database& db)
{
    if (!reportSummaryPresent(db))
        return false;
    Statement s = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"perf_report_dirty\""));
    if (!s.step() || s.integer(0) != 0)
        return false;
    Statement older
        = db.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"perf_report_blocks\" WHERE \"version\" <> ?)"));
    older.bindAll({ int64_t { reports::SalesPart::kVersion } });
    return older.step() && older.integer(0) == 0;
}

void ensureReportSummary(Database& db, const std::function<bool()>& betweenBatches)
{
    if (!summaryLaidOut(db)) {
        // The triggers come first, with the empty tables: from then on every write marks its
        // day, and the fill sums the days as they are when it reaches them.
        db.transaction([&db] {
            dropSummaryObjects(db);
            db.execute(kBlocksSql);
            db.execute(kDirtySql);
            db.execute(kProgressSql);
            db.execute(
                QStringLiteral("INSERT INTO \"perf_report_progress\" (\"reached\", \"complete\") VALUES (NULL, 0)"));
            for (const auto& [name, sql] : summaryTriggers())
                db.execute(sql);
        });
    }
    markOlderBlocks(db);
    QElapsedTimer timer;
    if (!summaryComplete(db)) {
        // The history first, day after day, then the runs above the days.
        BatchPace pace(1, 1, kFillDays);
        for (;;) {
            timer.start();
            const bool done = fillNextDays(db, pace.size());
            pace.took(timer.nsecsElapsed());
            if (done)
                break;
            if (betweenBatches && !betweenBatches())
                return;
        }
        if (!fillLevels(db, betweenBatches))
            return;
        // Whole: from now on the reports read it. A day marked meanwhile is read from its
        // orders until it is summed again, which the pass below does.
        db.transaction([&db] { db.execute(QStringLiteral("UPDATE \"perf_report_progress\" SET \"complete\" = 1")); });
    }
    // Then the days marked until now, once each. Days that the till's sales mark again while
    // this runs (today, all day long) wait for the next pass: summing them again until no sale
    // comes would never end in an open shop.
    const std::vector<int64_t> marked = markedDays(db);
    BatchPace pace(1, 1, kFillDays);
    for (size_t at = 0; at < marked.size();) {
        const size_t end = std::min(marked.size(), at + size_t(pace.size()));
        timer.start();
        refreshDays(
            db, std::vector<int64_t>(marked.begin() + std::ptrdiff_t(at), marked.begin() + std::ptrdiff_t(end)));
        pace.took(timer.nsecsElapsed());
        at = end;
        if (at < marked.size() && betweenBatches && !betweenBatches())
            return;
    }
}

void dropReportSummary(Database& db)
{
    db.transaction([&db] { dropSummaryObjects(db); });
}

bool isReportSummaryObject(const QString& type, const QString& name, const QString& sql)
{
    if (type != QLatin1String("trigger"))
        return false;
    for (const auto& [ours, oursSql] : summaryTriggers()) {
        if (name == ours && sql == oursSql)
            return true;
    }
    return false;
}

bool visitSalesSummarized(
    Database& db, int64_t fromMs, int64_t toMs, const std::optional<QString>& timeZone, const SummarizedSales& visit)
{
    const SummaryReadScope scope(db);
    if (!reportSummaryPresent(db))
        return false;
    const int64_t firstDay = floorDivide(fromMs, kSummaryDayMs) + (fromMs % kSummaryDayMs != 0 ? 1 : 0);
    const int64_t endDay = floorDivide(toMs, kSummaryDayMs);
    if (firstDay >= endDay) {
        visitSalesInRange(db, fromMs, toMs, visit.order);
        return true;
    }
    std::set<int64_t> marked;
    {
        Statement s = db.prepare(
            QStringLiteral("SELECT \"day\" FROM \"perf_report_dirty\" WHERE \"day\" >= ? AND \"day\" < ?"));
        s.bindAll({ firstDay, endDay });
        while (s.step())
            marked.insert(s.integer(0));
    }
    const std::shared_ptr<const StoreZone> zone = StoreZone::resolve(timeZone);
    std::set<int64_t> ownTimes; // quarter hours read from their orders' times
    const auto cell = [&](int64_t at, const QString& code, int64_t orders, int64_t total, int64_t tax) {
        const int offset = zone->offsetMinutesAt(at);
        if (offset % 15 != 0 || zone->offsetMinutesAt(at + reports::SoldTimeCells::kCellMs - 1) != offset) {
            ownTimes.insert(at);
            return;
        }
        visit.soldTimes(at, code, orders, total, tax);
    };
    const auto summed = [&](int level, int64_t block) {
        const int64_t days = kLevelDays[level];
        {
            Statement s = db.prepare(QStringLiteral(
                "SELECT \"version\", \"figures\" FROM \"perf_report_blocks\" WHERE \"level\" = ? AND \"block\" = ?"));
            s.bindAll({ int64_t { level }, block });
            if (s.step()) {
                // Summed by an older version, without a sum of now: its orders until the
                // next pass sums it again.
                if (s.integer(0) != reports::SalesPart::kVersion) {
                    visitSalesInRange(
                        db, block * days * kSummaryDayMs, (block + 1) * days * kSummaryDayMs, visit.order);
                    return;
                }
                visit.part(reports::SalesPart::decode(s.blob(1)));
            }
        }
        Statement s = db.prepare(QStringLiteral("SELECT \"block\", \"cells\" FROM \"perf_report_blocks\" WHERE "
                                                "\"level\" = 0 AND \"block\" >= ? AND \"block\" < ?"));
        s.bindAll({ block * days, (block + 1) * days });
        while (s.step())
            reports::SoldTimeCells::visit(s.blob(1), s.integer(0) * kSummaryDayMs, cell);
    };
    const auto fits = [&](int64_t day, int64_t days) {
        if (floorDivide(day, days) * days != day || day + days > endDay)
            return false;
        const auto firstMarked = marked.lower_bound(day);
        return firstMarked == marked.end() || *firstMarked >= day + days;
    };

    visitSalesInRange(db, fromMs, firstDay * kSummaryDayMs, visit.order);
    std::optional<int64_t> fromOrders; // the first day of a run read from the orders
    for (int64_t day = firstDay; day < endDay;) {
        int level = kLevels - 1;
        while (level >= 0 && !fits(day, kLevelDays[level]))
            --level;
        if (level < 0) {
            if (!fromOrders)
                fromOrders = day;
            ++day;
            continue;
        }
        if (fromOrders) {
            visitSalesInRange(db, *fromOrders * kSummaryDayMs, day * kSummaryDayMs, visit.order);
            fromOrders.reset();
        }
        summed(level, floorDivide(day, kLevelDays[level]));
        day += kLevelDays[level];
    }
    if (fromOrders)
        visitSalesInRange(db, *fromOrders * kSummaryDayMs, endDay * kSummaryDayMs, visit.order);
    visitSalesInRange(db, endDay * kSummaryDayMs, toMs, visit.order);
    for (const int64_t at : ownTimes)
        visitSoldTimes(db, at, at + reports::SoldTimeCells::kCellMs, visit.soldTimes);
    return true;
}

} // namespace tarlex
