#include "data/providers/product_search_build.h"

#include "data/db/db_errors.h"
#include "data/db/wal_checkpointer.h"
#include "data/db/yielding_write.h"
#include "data/providers/data_providers.h"
#include "data/providers/database_health.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/report_summary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tarlex {

namespace {

Q_LOGGING_CATEGORY(lcSearchBuild, "tarlex.data.search_index")

// Progress reaches the screen at most this often.
constexpr qint64 kProgressEveryMs = 250;

// The build's thread and connection. The thread rests after each batch as long as the batch
// took, so that the till's writes find the file free half of the time.
class SearchIndexBuildWorker {
public:
    using Report = std::function<void(ProductSearchIndexBuild)>;

    SearchIndexBuildWorker(QString path, Report report)
        : m_path(std::move(path))
        , m_context(std::make_unique<QObject>())
        , m_report(std::move(report))
    {
        m_thread = std::thread([this] { run(); });
    }

    // Stops the batch under way (rolled back, so the index stays as the last commit left it)
    // and waits for the thread.
    ~SearchIndexBuildWorker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            if (m_handle)
                sqlite3_interrupt(m_handle);
        }
        m_wake.notify_all();
        m_thread.join();
        m_context.reset(); // reports already posted are dropped with it
    }

    SearchIndexBuildWorker(const SearchIndexBuildWorker&) = delete;
    SearchIndexBuildWorker& operator=(const SearchIndexBuildWorker&) = delete;

private:
    void post(ProductSearchIndexBuild build)
    {
        QMetaObject::invokeMethod(
            m_context.get(), [this, build] { m_report(build); }, Qt::QueuedConnection);
    }

    bool stopping()
    {
        const std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    void run()
    {
        using Phase = ProductSearchIndexBuild::Phase;
        std::unique_ptr<Database> db;
        try {
            db = Database::open(m_path);
            prepareBuilderConnection(*db);
            {
                const std::lock_guard lock(m_mutex);
                if (m_stopping)
                    return;
                m_handle = db->handle();
            }
            QElapsedTimer sinceReport;
            sinceReport.start();
            QElapsedTimer batch;
            batch.start();
            const auto rest = [&] {
                const auto pause = std::chrono::nanoseconds(std::max<qint64>(batch.nsecsElapsed(), 1'000'000));
                std::unique_lock lock(m_mutex);
                m_wake.wait_for(lock, pause, [this] { return m_stopping; });
                batch.restart();
                return !m_stopping;
            };
            const bool complete = buildDerivedData(*db, rest, [&](const ProductSearchBuildProgress& progress) {
                if (sinceReport.elapsed() >= kProgressEveryMs) {
                    post({ Phase::building, progress });
                    sinceReport.restart();
                }
            });
            if (complete && !stopping())
                post({ Phase::complete, {} });
        } catch (const std::exception& error) {
            if (!stopping()) {
                qCWarning(lcSearchBuild, "search index not built: %s", error.what());
                post({ Phase::stopped, {} });
            }
        }
        const std::lock_guard lock(m_mutex);
        m_handle = nullptr;
    }

    QString m_path;
    std::unique_ptr<QObject> m_context; // lives on the owner's thread
    Report m_report;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    sqlite3* m_handle = nullptr;
    std::thread m_thread;
};

bool hasFileOfItsOwn(const QString& path)
{
    return !path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:"));
}

} // namespace

namespace {

int64_t dataVersionOf(Database& db)
{
    Statement s = db.prepare(QStringLiteral("PRAGMA data_version"));
    return s.step() ? s.integer(0) : 0;
}

// The longest wait for another writer's commit before a step that no batch can split.
constexpr std::chrono::milliseconds kLongestWaitForAQuietStart { 500 };

// Before a step that no batch can split (an index made over a large table): a till's write that
// stopped it would throw away all it did and find it begun again, so it is held from its first
// try, and begun just after another writer's commit, when the till's next sale is furthest
// away. A sale then waits for one such step at most, and only for what of it is left when the
// sale comes. A till that writes nothing for a while does not keep it waiting.
bool beginUnsplittableStep(Database& db, const std::function<bool()>& rest)
{
    using Clock = std::chrono::steady_clock;
    const int64_t version = dataVersionOf(db);
    const Clock::time_point since = Clock::now();
    while (dataVersionOf(db) == version && Clock::now() - since < kLongestWaitForAQuietStart) {
        if (!rest())
            return false;
    }
    db.holdAgainstOtherWriters(true);
    return true;
}

// Every part once, as far as `between` lets it go; each resumes where the last run left it.
bool buildEachPart(Database& db, const std::function<bool()>& between,
    const std::function<void(const ProductSearchBuildProgress&)>& progress)
{
    bool stopped = false;
    const auto rest = [&] {
        stopped = !between();
        return !stopped;
    };
    // The repositories' indexes first, the scan's own before all: the till reads them from its
    // first screen on. Each long one is held by itself only.
    ensureRepositoryIndexes(
        db,
        [&] {
            db.holdAgainstOtherWriters(false);
            return rest();
        },
        [&] { return beginUnsplittableStep(db, rest); });
    db.holdAgainstOtherWriters(false);
    if (stopped)
        return false;
    const bool searchable = buildProductSearchIndex(db, [&](const ProductSearchBuildProgress& done) {
        if (progress)
            progress(done);
        return rest();
    });
    if (!searchable)
        return false;
    // The product page's sort-key and counts tables and movement sums come after the search index.
    ensureProductPageIndexes(db, rest);
    // The sales history's receipt-number index comes next, in batches alike.
    if (!stopped)
        ensureOrderSearchIndex(db, rest);
    // Then the reports' sales summary, whose marked days are summed again at each start.
    if (!stopped)
        ensureReportSummary(db, rest);
    // And the count of products per currency, read when a currency is switched off, in batches
    // of products alike.
    if (!stopped)
        buildCurrencyUsageCounter(db, rest);
    return !stopped;
}

// A transaction that another writer stopped may leave statements of the connection stepped and
// not reset (those a virtual table such as the trigram table runs inside its own writes), and
// SQLite keeps the connection interrupted, every statement of it failing, until none of them
// runs: they are reset before the connection is used again, and a rollback that the
// interruption refused is made then.
void resetRunningStatements(Database& db)
{
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s)) {
        if (sqlite3_stmt_busy(s))
            sqlite3_reset(s);
    }
    if (!sqlite3_get_autocommit(db.handle()))
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// The builder's connection checkpoints as SQLite does by itself (passively, after a commit that
// leaves 1000 pages or more in the log) and notes when a checkpoint left nothing of the log to
// copy, as the interface connection's checkpointer does for its own: the next write then starts
// the log over and syncs its header first, inside the writer's lock, and on a disk busy with
// other writes that one sync took 100 to 350 ms, the longest wait of the search list's batches
// and merge steps. The till's commits sync the log anyway, so while the till writes the builder
// leaves the start of the next log to the till's next commit, for a bounded wait; a till that
// has written nothing for a while does not keep the build waiting. The hook runs on the
// builder's thread.
constexpr int kCheckpointPages = 1000;
constexpr std::chrono::milliseconds kLongestWaitForTheLogsStart { 500 };
constexpr std::chrono::milliseconds kTillWritesWithin { 2000 };

int checkpointAfterCommit(void*, sqlite3* handle, const char* schema, int pages)
{
    if (pages < kCheckpointPages)
        return SQLITE_OK;
    checkpointPassively(handle, schema);
    return SQLITE_OK;
}

// How often in a row the builder gives way before its next transaction is held.
constexpr int kGiveWays = 2;
// The quiet asked for before a stopped transaction is tried again, and the longest wait for it.
constexpr std::chrono::milliseconds kShortestQuiet { 50 };
constexpr std::chrono::milliseconds kLongestQuiet { 2000 };
constexpr std::chrono::milliseconds kLongestQuietWait { 1000 };
// The longest wait for another writer's commit before a held transaction begins.
constexpr std::chrono::milliseconds kLongestWaitForAWrite { 1000 };

} // namespace

void prepareBuilderConnection(Database& db)
{
    db.applyConnectionPragmas();
    // Derived data: a batch lost to a power cut is built again, and the till's next synced
    // commit carries this one's pages with it.
    db.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // An index made over a large table in one go, sorted by helper threads in a larger cache:
    // a million products' index in about a third of the time, for less of the till's wait.
    db.execute(QStringLiteral("PRAGMA threads = 4"));
    db.execute(QStringLiteral("PRAGMA cache_size = -65536"));
    // Nothing of it is worth a sale's wait: its transactions give way to the till's.
    db.yieldToOtherWriters();
    // In place of SQLite's own checkpoints, with the same bound (a pragma setting that bound
    // would take this hook off again).
    // A note from before this build is stale: the log may have started over since.
    takeLogCheckpointedWhole(db.handle());
    sqlite3_wal_hook(db.handle(), &checkpointAfterCommit, nullptr);
}

bool buildGivingWay(
    Database& db, const std::function<bool(const std::function<bool()>&)>& build, const std::function<bool()>& rest)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point batchBegan = Clock::now();
    int givenWay = 0;
    // A held run lasts at least as long as the transaction it follows had run when it was
    // stopped, so that short transactions before it (a part's first look) do not end it.
    std::optional<Clock::time_point> heldUntil;
    int64_t othersVersion = dataVersionOf(db);
    Clock::time_point othersWrote = Clock::now();
    const auto between = [&] {
        bool goOn = !rest || rest();
        if (const int64_t version = dataVersionOf(db); version != othersVersion) {
            othersVersion = version;
            othersWrote = Clock::now();
        }
        if (goOn && rest && takeLogCheckpointedWhole(db.handle()) && Clock::now() - othersWrote < kTillWritesWithin) {
            const Clock::time_point since = Clock::now();
            while (goOn && dataVersionOf(db) == othersVersion && Clock::now() - since < kLongestWaitForTheLogsStart)
                goOn = rest();
        }
        if (heldUntil && Clock::now() >= *heldUntil) {
            heldUntil.reset();
            givenWay = 0;
            db.holdAgainstOtherWriters(false);
        }
        batchBegan = Clock::now();
        return goOn;
    };
    const auto endHold = qScopeGuard([&] { db.holdAgainstOtherWriters(false); });
    for (;;) {
        try {
            return build(between);
        } catch (const DatabaseError& error) {
            if (!stoppedByAnotherWriter(error) || !rest)
                throw;
            resetRunningStatements(db);
            const Clock::duration ran = Clock::now() - batchBegan;
            int64_t version = dataVersionOf(db);
            if (++givenWay > kGiveWays) {
                // Given way often enough: the step runs to its end, begun just after another
                // writer's commit so that as much as possible of it falls before the next one.
                heldUntil = Clock::now() + ran;
                db.holdAgainstOtherWriters(true);
                const Clock::time_point since = Clock::now();
                while (dataVersionOf(db) == version && Clock::now() - since < kLongestWaitForAWrite) {
                    if (!rest())
                        return false;
                }
            } else {
                // Tried again once the file has been quiet for as long as the stopped
                // transaction had run, so that a long one goes through between sales if it can;
                // a busy till gets a bounded wait.
                const Clock::duration needed = std::clamp<Clock::duration>(ran, kShortestQuiet, kLongestQuiet);
                const Clock::time_point since = Clock::now();
                Clock::time_point quietSince = since;
                while (Clock::now() - quietSince < needed && Clock::now() - since < kLongestQuietWait) {
                    if (!rest())
                        return false;
                    const int64_t now = dataVersionOf(db);
                    if (now != version) {
                        version = now;
                        quietSince = Clock::now();
                    }
                }
            }
            batchBegan = Clock::now();
        }
    }
}

bool buildDerivedData(Database& db, const std::function<bool()>& rest,
    const std::function<void(const ProductSearchBuildProgress&)>& progress)
{
    return buildGivingWay(
        db, [&](const std::function<bool()>& between) { return buildEachPart(db, between, progress); }, rest);
}

const state::StreamProvider<ProductSearchIndexBuild> productSearchIndexBuildProvider(
    [](state::Ref& ref, state::StreamSink<ProductSearchIndexBuild> sink) {
        using Phase = ProductSearchIndexBuild::Phase;
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        Database& db = database->db();
        if (repositoryIndexesPresent(db) && productSearchIndexSettled(db) && productPageIndexesPresent(db)
            && orderSearchIndexPresent(db) && reportSummarySettled(db) && currencyUsageCounterPresent(db)) {
            sink.add({ Phase::complete, {} });
            return;
        }
        const state::AsyncValue<DatabaseHealth> health = ref.watch(databaseHealthProvider);
        if (!health.hasError() && (!health.hasValue() || health.isLoading())) {
            sink.add({ Phase::waiting, {} });
            return;
        }
        if (!health.hasValue() || health.value().damaged()) {
            sink.add({ Phase::stopped, {} });
            return;
        }
        if (!hasFileOfItsOwn(db.path()) || !QCoreApplication::instance()) {
            // No second connection sees this database, or no event loop would carry the
            // progress: the build runs here, and such a database is small.
            try {
                buildDerivedData(db);
                sink.add({ Phase::complete, {} });
            } catch (const std::exception& error) {
                qCWarning(lcSearchBuild, "search index not built: %s", error.what());
                sink.add({ Phase::stopped, {} });
            }
            return;
        }
        sink.add({ Phase::building, {} });
        // Held without its type, which is this file's own.
        std::shared_ptr<void> worker = std::make_shared<SearchIndexBuildWorker>(
            db.path(), [sink](ProductSearchIndexBuild build) { sink.add(std::move(build)); });
        ref.onDispose([worker, database]() mutable {
            worker.reset();
            database.reset();
        });
    },
    { .name = "productSearchIndexBuildProvider" });

} // namespace tarlex
