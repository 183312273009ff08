// A backup of a large catalogue, its restore onto a fresh device and its import into another
// shop: the time of each, the process's peak memory after each, and for the import the
// longest stretch the UI loop would wait between two of its batches and a till's write beside
// it, with the import's transactions, the till's writes that took 150 ms or more and the log's
// file every 5 s, so that a long wait of the till shows what the import did meanwhile.
//
// Usage: backup_import_bench [products, default 100000] [batch rows, default 250] [derived] [inplace]
//        backup_import_bench --write <products> <file>   only the shop and its backup, written to <file>
//        backup_import_bench --restore <file>             only the restore of <file>, so that an outside
//                                                        measure (/usr/bin/time -v) sees its peak alone
//        backup_import_bench --import <file> [derived] [inplace]   only the import of <file> and the
//                                                        bare insert, the process's peak the import's

#include "catalog_seed.h"
#include "data/backup/backup_job.h"
#include "data/backup/backup_request.h"
#include "data/backup/backup_restore.h"
#include "data/backup/catalog_import.h"
#include "data/backup/restore_copy.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/db/db_errors.h"
#include "data/db/wal_checkpointer.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/stock_repository.h"
#include "data/repositories/store_unit_repository.h"
#include "data/sync/session_actor.h"
#include "loop_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tarlex;

namespace {

double peakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void ownerShop(AppDatabase& app, const char* storeId)
{
    Database& db = app.db();
    db.execute(
        QStringLiteral("INSERT OR IGNORE INTO stores (id, organization_id, name, primary_currency_code, updated_at) "
                       "VALUES (?, 'o1', 'Laden', 'IQD', 0)"),
        { QString::fromLatin1(storeId) });
    db.execute(QStringLiteral(
                   "INSERT OR IGNORE INTO store_currencies (store_id, currency_code, is_primary) VALUES (?, 'IQD', 1)"),
        { QString::fromLatin1(storeId) });
    db.execute(QStringLiteral("INSERT OR IGNORE INTO members (user_id, store_id, name, role_key, updated_at) "
                              "VALUES ('owner', ?, 'Owner', 'OWNER', 0)"),
        { QString::fromLatin1(storeId) });
}

// What held the file's write lock, and when: the import connection's transactions and lone
// statements that took long, and the till's writes that waited long, each with its start since the
// run began, so that a long wait of the till can be laid beside what the import did meanwhile.
class LongStretches {
public:
    static constexpr int64_t kNotedFromUs = 150'000;

    void restart()
    {
        const std::lock_guard lock(m_mutex);
        m_began = std::chrono::steady_clock::now();
        m_import.clear();
        m_till.clear();
        m_openSince.reset();
        m_logSizes.clear();
        m_largestLog = {};
    }
    int64_t sinceBeganUs(std::chrono::steady_clock::time_point at) const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(at - m_began).count();
    }
    // The log's file as the till finds it after each of its writes, noted every 5 s.
    void logAt(std::chrono::steady_clock::time_point at, double mib)
    {
        const std::lock_guard lock(m_mutex);
        const int64_t us = sinceBeganUs(at);
        if (m_logSizes.empty() || us / 5'000'000 > m_logSizes.back().first / 5'000'000)
            m_logSizes.emplace_back(us, mib);
        m_largestLog = std::max(m_largestLog, std::pair(mib, us));
    }
    void tillWaited(std::chrono::steady_clock::time_point began, int64_t us, int64_t toLockUs)
    {
        if (us < kNotedFromUs)
            return;
        const std::lock_guard lock(m_mutex);
        m_till.push_back({ sinceBeganUs(began), us,
            "till's write, " + std::to_string(toLockUs / 1000) + " ms of it until it had the lock" });
    }
    // The import connection's statements as SQLite profiles them: a transaction's span from its
    // BEGIN to its COMMIT or ROLLBACK, any statement outside one on its own.
    void watch(sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &LongStretches::profiled, this); }
    void print()
    {
        const std::lock_guard lock(m_mutex);
        std::vector<Stretch> all = m_import;
        all.insert(all.end(), m_till.begin(), m_till.end());
        std::sort(all.begin(), all.end(), [](const Stretch& a, const Stretch& b) { return a.startUs < b.startUs; });
        for (const Stretch& stretch : all)
            std::printf("  at %8.2f s: %7.1f ms %s\n", double(stretch.startUs) / 1e6, double(stretch.us) / 1e3,
                stretch.what.c_str());
        std::printf(" the log's file at most %.0f MiB (at %.1f s); every 5 s:", m_largestLog.first,
            double(m_largestLog.second) / 1e6);
        for (const auto& [us, mib] : m_logSizes)
            std::printf(" %.0f", mib);
        std::printf(" MiB\n");
    }

private:
    struct Stretch {
        int64_t startUs;
        int64_t us;
        std::string what;
    };
    static int profiled(unsigned, void* self, void* statement, void* nanoseconds)
    {
        auto* stretches = static_cast<LongStretches*>(self);
        const auto now = std::chrono::steady_clock::now();
        const int64_t us = *static_cast<sqlite3_int64*>(nanoseconds) / 1000;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        std::string text = sql ? std::string(sql) : std::string();
        const std::lock_guard lock(stretches->m_mutex);
        const auto began = now - std::chrono::microseconds(us);
        if (text.rfind("BEGIN", 0) == 0) {
            stretches->m_openSince = began;
            stretches->m_longestInside = { 0, 0, std::string() };
            stretches->m_statements = 0;
            stretches->m_statementsUs = 0;
            return 0;
        }
        if (stretches->m_openSince) {
            ++stretches->m_statements;
            stretches->m_statementsUs += us;
            if (us > stretches->m_longestInside.us)
                stretches->m_longestInside = { stretches->sinceBeganUs(began), us, text.substr(0, 80) };
            if (text.rfind("COMMIT", 0) == 0 || text.rfind("ROLLBACK", 0) == 0) {
                const int64_t spanUs
                    = std::chrono::duration_cast<std::chrono::microseconds>(now - *stretches->m_openSince).count();
                // The log's file after the commit: smaller than after the one before when this
                // commit started the log over and cut its file back.
                const char* file
                    = sqlite3_db_filename(sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement)), "main");
                const double logMiB
                    = file ? double(QFileInfo(QString::fromUtf8(file) + QStringLiteral("-wal")).size()) / 1048576.0 : 0;
                if (spanUs >= kNotedFromUs)
                    stretches->m_import.push_back({ stretches->sinceBeganUs(*stretches->m_openSince), spanUs,
                        "import's transaction, its " + text.substr(0, 8) + " " + std::to_string(us / 1000) + " ms, "
                            + std::to_string(stretches->m_statements) + " statements "
                            + std::to_string(stretches->m_statementsUs / 1000) + " ms, the log "
                            + std::to_string(int(stretches->m_logMiB)) + " -> " + std::to_string(int(logMiB))
                            + " MiB, its longest statement " + std::to_string(stretches->m_longestInside.us / 1000)
                            + " ms: " + stretches->m_longestInside.what });
                stretches->m_logMiB = logMiB;
                stretches->m_openSince.reset();
            }
            return 0;
        }
        if (us >= kNotedFromUs)
            stretches->m_import.push_back(
                { stretches->sinceBeganUs(began), us, "import's statement: " + text.substr(0, 110) });
        return 0;
    }
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_began = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> m_openSince;
    Stretch m_longestInside { 0, 0, std::string() };
    int64_t m_statements = 0;
    int64_t m_statementsUs = 0;
    double m_logMiB = 0;
    std::vector<Stretch> m_import;
    std::vector<Stretch> m_till;
    std::vector<std::pair<int64_t, double>> m_logSizes;
    std::pair<double, int64_t> m_largestLog {};
};

// A till booking on a connection of its own beside the import, about every 100 ms: how long
// its write took from its begin (the wait for the import's batch to let go of the lock) to its
// synced commit, the longest and the mean, for a stretch between restarts. The connection is
// opened as the program opens the screens' one: its log's checkpoints run beside it, on a worker.
class TillWriteProbe {
public:
    TillWriteProbe(const QString& path, LongStretches& stretches)
        : m_stretches(stretches)
        , m_thread([this, path] { run(path); })
    {
    }
    ~TillWriteProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    void restart()
    {
        m_longestUs = 0;
        m_longestLockUs = 0;
        m_totalUs = 0;
        m_writes = 0;
        m_refused = 0;
    }
    int64_t refused() const { return m_refused.load(); }
    double longestMs() const { return double(m_longestUs.load()) / 1e3; }
    // The longest of its waits for the lock alone, without its own synced commit.
    double longestLockMs() const { return double(m_longestLockUs.load()) / 1e3; }
    double meanMs() const { return m_writes ? double(m_totalUs.load()) / 1e3 / double(m_writes.load()) : 0; }

private:
    void run(const QString& path)
    {
        std::unique_ptr<AppDatabase> till = AppDatabase::open(path);
        const std::unique_ptr<WalCheckpointer> checkpoints = WalCheckpointer::takeOver(till->db());
        int64_t n = 0;
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(97));
            const auto began = std::chrono::steady_clock::now();
            auto locked = began;
            try {
                Transaction sale(till->db());
                locked = std::chrono::steady_clock::now();
                till->db().execute(QStringLiteral("INSERT OR REPLACE INTO kv (key, value) VALUES ('bench.till', ?)"),
                    { QString::number(++n) });
                sale.commit();
            } catch (const DatabaseError& error) {
                // Refused as busy once its wait reached the busy timeout: the sale a till would lose.
                if ((error.sqliteCode() & 0xff) != SQLITE_BUSY)
                    throw;
                ++m_refused;
                locked = std::chrono::steady_clock::now();
            }
            const int64_t us
                = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began)
                      .count();
            m_stretches.logAt(began, double(QFileInfo(path + QStringLiteral("-wal")).size()) / 1048576.0);
            m_stretches.tillWaited(
                began, us, std::chrono::duration_cast<std::chrono::microseconds>(locked - began).count());
            m_longestUs = std::max<int64_t>(m_longestUs.load(), us);
            m_longestLockUs = std::max<int64_t>(
                m_longestLockUs.load(), std::chrono::duration_cast<std::chrono::microseconds>(locked - began).count());
            m_totalUs += us;
            ++m_writes;
        }
    }
    LongStretches& m_stretches;
    std::atomic<bool> m_stop { false };
    std::atomic<int64_t> m_longestUs { 0 };
    std::atomic<int64_t> m_longestLockUs { 0 };
    std::atomic<int64_t> m_totalUs { 0 };
    std::atomic<int64_t> m_writes { 0 };
    std::atomic<int64_t> m_refused { 0 };
    std::thread m_thread; // last: it starts once the rest is made
};

// Seeds a shop of `products` and writes its backup, as an export makes it, to `output`.
void writeBackup(const QTemporaryDir& dir, int64_t products, const QString& output)
{
    std::unique_ptr<AppDatabase> source = AppDatabase::open(dir.filePath(QStringLiteral("source.sqlite")));
    QElapsedTimer timer;
    timer.start();
    bench::seed(*source, products);
    ownerShop(*source, "s1");
    std::printf("seeded %lld products in %.1f s (peak %.0f MiB)\n", static_cast<long long>(products),
        double(timer.elapsed()) / 1e3, peakMiB());

    // Backup: the snapshot and the job, as an export makes them.
    timer.restart();
    const QString snapshot = dir.filePath(QStringLiteral("snapshot.sqlite"));
    source->db().execute(QStringLiteral("VACUUM INTO ?"), { snapshot });
    backup::BackupJob job;
    job.snapshotPath = snapshot;
    job.outputPath = output;
    job.imagesDir = dir.filePath(QStringLiteral("images"));
    job.request.includeImages = false;
    job.request.mode = QStringLiteral("offline");
    job.createdAt = QDateTime::currentDateTimeUtc();
    backup::buildTarlexFile(job);
    std::printf("backup: %.2f s, file %.1f MiB (peak %.0f MiB)\n", double(timer.elapsed()) / 1e3,
        double(QFile(job.outputPath).size()) / 1048576.0, peakMiB());
}

// Restore as the restore sheet runs it: the file read with the database (its sections checked,
// not kept), the database streamed into staging and checked, and the copy onto a fresh device,
// all off the screens' thread; what is left for that thread is the announcement of the tables
// and the last steps (images, the automatic backup's time).
void restoreBackup(const QTemporaryDir& dir, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    qint64 readMs = 0;
    qint64 stageMs = 0;
    qint64 copyMs = 0;
    qint64 screensMs = 0;
    {
        const backup::TarlexContent content = backup::readTarlexFile(path, true, backup::TarlexSections::checkedOnly);
        readMs = timer.elapsed();
        std::unique_ptr<AppDatabase> device = AppDatabase::open(dir.filePath(QStringLiteral("device.sqlite")));
        const QString staged = dir.filePath(QStringLiteral("staged.sqlite"));
        QElapsedTimer phase;
        phase.start();
        backup::stageBackupDatabase(staged, content);
        stageMs = phase.restart();
        backup::copyStagedDatabase(*device, staged);
        copyMs = phase.restart();
        KvRepository kv(*device);
        backup::announceRestoredTables(device->db());
        backup::finishRestore(kv, content, {});
        screensMs = phase.elapsed();
    }
    std::printf("restore: %.2f s (reading %.2f s, staging %.2f s, copy %.2f s off the screens' thread; on it %lld ms; "
                "peak %.0f MiB)\n",
        double(timer.elapsed()) / 1e3, double(readMs) / 1e3, double(stageMs) / 1e3, double(copyMs) / 1e3,
        static_cast<long long>(screensMs), peakMiB());
}

// A target shop's file, as the program opens its database: with the repositories' own indexes
// and, for "derived", the derived data the program builds after its first screen (the search
// index, the page tables, the count per currency), whose triggers every product written keeps
// up to date.
std::unique_ptr<AppDatabase> openTarget(const QString& path, bool withDerived)
{
    std::unique_ptr<AppDatabase> target = AppDatabase::open(path);
    ensureRepositoryIndexes(*target);
    if (withDerived) {
        ensureProductSearchIndex(*target);
        ensureProductPageIndexes(target->db());
        buildCurrencyUsageCounter(target->db());
    }
    ownerShop(*target, "s2");
    return target;
}

// Every row of `tables` of `from` inserted into `to` with one prepared statement a table, in
// one transaction; the rows copied.
int64_t copyRowsBare(AppDatabase& from, AppDatabase& to, const std::vector<QString>& tables)
{
    int64_t copied = 0;
    Transaction all(to.db());
    for (const QString& table : tables) {
        const std::vector<ResultRow> rows = from.db().select(QStringLiteral("SELECT * FROM ") + table);
        if (rows.empty())
            continue;
        QStringList columns;
        for (const QString& name : rows.front().names())
            columns << QLatin1Char('"') + name + QLatin1Char('"');
        const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
            + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
            + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        for (const ResultRow& row : rows) {
            Statement insert = to.db().prepare(sql);
            insert.bindAll(row.values());
            insert.run();
            ++copied;
        }
    }
    all.commit();
    return copied;
}

// Imports the file into another shop as the program runs it, twice (the second run finds every
// row of the first), and then inserts the same rows bare; the peak after the import is printed
// before the bare insert reads its rows.
void importFile(const QTemporaryDir& dir, const QString& backupPath, int batchRows, bool withDerived, bool inPlace)
{
    // Import into another shop as the program runs it: planning and rows on a connection of the
    // import's own off the loop ("inplace": the rows written between the loop's turns on its
    // own connection, as before), the loop probed for its longest wait meanwhile.
    const QString targetPath = dir.filePath(QStringLiteral("target.sqlite"));
    std::unique_ptr<AppDatabase> target = openTarget(targetPath, withDerived);
    SessionActor session;
    session.set(QStringLiteral("owner"));
    auto content = std::make_shared<backup::TarlexContent>(
        backup::readTarlexFile(backupPath, false, backup::TarlexSections::rowsStreamed));
    backup::CatalogImporter::Parts parts;
    parts.database = std::shared_ptr<AppDatabase>(target.get(), [](AppDatabase*) {});
    parts.catalog = std::make_shared<CatalogRepository>(*target, nullptr, &session);
    parts.categories = std::make_shared<CategoryRepository>(*target, nullptr, &session);
    parts.stock = std::make_shared<StockRepository>(*target, nullptr, &session);
    parts.customers = std::make_shared<CustomerRepository>(*target, nullptr, &session);
    parts.units = std::make_shared<StoreUnitRepository>(*target, nullptr, &session);
    parts.batchRows = batchRows;
    parts.defer = backup::CatalogImporter::nextLoopTurn();
    parts.offload = backup::CatalogImporter::onAWorker();
    LongStretches stretches;
    if (!inPlace)
        parts.openWriter = [targetPath, &stretches] {
            std::unique_ptr<AppDatabase> writer = AppDatabase::open(targetPath);
            stretches.watch(writer->db().handle());
            return writer;
        };
    auto importer = std::make_shared<backup::CatalogImporter>(std::move(parts));
    const backup::PlanOptions options {
        .updateExisting = true, .takeStock = true, .importCustomers = true, .openingBalances = false
    };
    bench::LoopGapProbe probe;
    TillWriteProbe till(targetPath, stretches);
    QElapsedTimer timer;
    for (int run = 1; run <= 2; ++run) {
        bool finished = false;
        backup::CatalogImportResult result;
        std::exception_ptr failure;
        timer.restart();
        probe.restart();
        till.restart();
        stretches.restart();
        importer->apply(
            content, options, {}, [&](std::optional<backup::CatalogImportResult> r, std::exception_ptr error) {
                finished = true;
                failure = error;
                if (r)
                    result = *r;
            });
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (failure)
            std::rethrow_exception(failure);
        std::printf(
            "import run %d (%s): %.2f s, %lld created, %lld updated, longest UI stretch %.1f ms, a till's "
            "write beside it %.1f ms at most (%.1f ms of it for the lock at most), %.1f ms on average, %lld refused as "
            "busy, the log %.0f MiB (peak %.0f MiB)\n",
            run, inPlace ? "in place" : "own connection", double(timer.elapsed()) / 1e3,
            static_cast<long long>(result.created), static_cast<long long>(result.updated), probe.longestMs(),
            till.longestMs(), till.longestLockMs(), till.meanMs(), static_cast<long long>(till.refused()),
            double(QFileInfo(targetPath + QStringLiteral("-wal")).size()) / 1048576.0, peakMiB());
        std::printf(" the import's transactions and statements and the till's writes of %lld ms or more:\n",
            static_cast<long long>(LongStretches::kNotedFromUs / 1000));
        stretches.print();
        std::fflush(stdout);
    }
    probe.stop();

    // The floor: the same products, prices and stock counts, as the import wrote them, inserted
    // bare (one prepared statement per table, one transaction) into a file laid out like the
    // target.
    std::unique_ptr<AppDatabase> bare = openTarget(dir.filePath(QStringLiteral("bare.sqlite")), withDerived);
    timer.restart();
    const int64_t rows = copyRowsBare(*target, *bare,
        { QStringLiteral("products"), QStringLiteral("product_prices"), QStringLiteral("stock_movements") });
    std::printf("bare insert: %.2f s for %lld rows of products, prices and stock counts\n",
        double(timer.elapsed()) / 1e3, static_cast<long long>(rows));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--write") && argc > 3) {
        writeBackup(dir, std::atoll(argv[2]), QString::fromLocal8Bit(argv[3]));
        return 0;
    }
    if (mode == QLatin1String("--restore") && argc > 2) {
        restoreBackup(dir, QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (mode == QLatin1String("--import") && argc > 2) {
        const auto word = [&](int at, const char* value) {
            for (int i = at; i < argc; ++i) {
                if (QString::fromLocal8Bit(argv[i]) == QLatin1String(value))
                    return true;
            }
            return false;
        };
        importFile(dir, QString::fromLocal8Bit(argv[2]), 250, word(3, "derived"), word(3, "inplace"));
        return 0;
    }
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 100'000;
    const int batchRows = argc > 2 ? std::atoi(argv[2]) : 250;
    // "derived": into a shop whose file has the derived data the program builds after its first
    // screen (the search index, the page tables, the count per currency), whose triggers every
    // product written keeps up to date.
    const bool withDerived = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("derived");
    const QString backupPath = dir.filePath(QStringLiteral("bench.tarlex"));
    writeBackup(dir, products, backupPath);
    restoreBackup(dir, backupPath);

    importFile(dir, backupPath, batchRows, withDerived,
        argc > 4 && QString::fromLocal8Bit(argv[4]) == QLatin1String("inplace"));
    return 0;
}
