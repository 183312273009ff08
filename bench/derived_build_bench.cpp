// The program's derived data built beside a selling till, at a real shop's scale: a copy of the
// kept shop (shop_seed.h) without any of it, as a restored or copied file comes, opened as the
// program opens it, then the worker's build (buildDerivedData on a connection of its own,
// resting after each transaction as long as it took, as the worker does) while this thread
// books a sale every `pause` ms through the order repository, as the till does.
//
// Reports the open (the database provider, which the first screen waits for), each
// transaction of the build that held the writer longer than the 8 ms limit (by the statement
// that began it) and the longest of each part, the sales during the build against the same
// sales booked after it (p50, p95 and max; the limit is 16 ms), and when the sales summary
// was complete: with sales marking today all the time, and once the sales stop.
//
//     derived_build_bench [products=1000000] [orders=200000] [folder=/work/benchdata] [pause-ms=400]
//                         [give up after s=600]
#include "core/time/app_clock.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/report_summary.h"
#include "data/sync/session_actor.h"
#include "shop_seed.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace tarlex;

namespace {

using bench::percentile;

void printSpread(const char* what, const std::vector<double>& ms)
{
    std::printf("%-34s %4zu: p50 %8.2f ms  p95 %8.2f ms  max %8.2f ms\n", what, ms.size(), percentile(ms, 0.5),
        percentile(ms, 0.95), percentile(ms, 1.0));
}

// The writer's transactions of one connection, from the end of its BEGIN to the end of its
// commit's write (the log's hook, which runs once the write lock is let go, before any
// checkpoint) or of its ROLLBACK, named by the first statement that wrote in it. The hook
// runs the connection's checkpoints as SQLite's own would (passive, from 1000 pages on).
class WriterTimes {
public:
    explicit WriterTimes(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &WriterTimes::onProfile, this);
        sqlite3_wal_hook(db, &WriterTimes::onCommit, this);
    }
    ~WriterTimes()
    {
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        sqlite3_wal_autocheckpoint(m_db, 1000);
    }
    WriterTimes(const WriterTimes&) = delete;
    WriterTimes& operator=(const WriterTimes&) = delete;

    struct Held {
        double ms = 0;
        QString what;
    };
    std::vector<Held> taken()
    {
        const std::lock_guard lock(m_mutex);
        return m_held;
    }

private:
    using Clock = std::chrono::steady_clock;

    static int onCommit(void* context, sqlite3* db, const char* schema, int pages)
    {
        auto* self = static_cast<WriterTimes*>(context);
        self->m_written = Clock::now();
        self->m_hooked = true;
        if (pages >= 1000)
            sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }

    static int onProfile(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<WriterTimes*>(context);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        const QByteArray text = QByteArray(sql ? sql : "").trimmed();
        const auto now = Clock::now();
        if (text.startsWith("BEGIN")) {
            self->m_begun = now;
            self->m_open = true;
            self->m_hooked = false;
            self->m_first.clear();
        } else if (self->m_open && (text.startsWith("COMMIT") || text.startsWith("ROLLBACK"))) {
            self->m_open = false;
            const auto end = self->m_hooked ? self->m_written : now;
            const double ms = std::chrono::duration<double, std::milli>(end - self->m_begun).count();
            const std::lock_guard lock(self->m_mutex);
            self->m_held.push_back({ ms, self->m_first });
        } else if (self->m_open && self->m_first.isEmpty() && !text.startsWith("SAVEPOINT")
            && !text.startsWith("RELEASE") && !text.startsWith("SELECT") && !text.startsWith("PRAGMA")) {
            self->m_first = QString::fromUtf8(text.left(70));
        }
        return 0;
    }

    sqlite3* m_db;
    std::mutex m_mutex;
    std::vector<Held> m_held;
    Clock::time_point m_begun {};
    Clock::time_point m_written {};
    bool m_open = false;
    bool m_hooked = false;
    QString m_first;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto [products, orders, folder, pauseMs] = bench::sellingShopArgs(argc, argv);
    const int giveUpS = int(bench::numberArg(argc, argv, 5, 600));

    const QString shop = bench::keptShop(folder, products, orders);
    const QString path = QDir(folder).filePath(QStringLiteral("derived-run.sqlite"));
    bench::copyShop(shop, path);
    {
        std::unique_ptr<AppDatabase> copy = AppDatabase::open(path);
        bench::dropAllDerivedData(*copy);
        copy->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    // The open as the first screen waits for it.
    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    QElapsedTimer opening;
    opening.start();
    std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    std::printf("%lld products, %lld orders, derived data dropped: the database provider took %.0f ms (the first "
                "screen's limit is 1000 ms)\n",
        static_cast<long long>(products), static_cast<long long>(orders), openMs);

    AppClock clock;
    SessionActor session;
    session.set(QStringLiteral("cashier"));
    OrderRepository sales(*database, &clock, &session);

    // The worker, as the program's: its own connection, a rest as long as each batch after it.
    std::atomic<bool> stop = false;
    std::atomic<bool> built = false;
    std::atomic<int64_t> summaryCompleteAtMs = -1;
    std::vector<WriterTimes::Held> held;
    QElapsedTimer sinceStart;
    sinceStart.start();
    std::thread worker([&] {
        std::unique_ptr<Database> db = Database::open(path);
        prepareBuilderConnection(*db);
        WriterTimes times(db->handle());
        QElapsedTimer batch;
        batch.start();
        const bool done = buildDerivedData(*db, [&] {
            if (summaryCompleteAtMs < 0 && reportSummaryPresent(*db))
                summaryCompleteAtMs = sinceStart.elapsed();
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<qint64>(batch.nsecsElapsed(), 1'000'000)));
            batch.restart();
            return !stop.load();
        });
        if (summaryCompleteAtMs < 0 && reportSummaryPresent(*db))
            summaryCompleteAtMs = sinceStart.elapsed();
        held = times.taken();
        built = done;
    });

    // Sales while the build runs, then as long again without sales (the build may finish only
    // then), then the same sales without any build.
    std::vector<double> during;
    int round = 0;
    int failedSales = 0;
    while (!built && sinceStart.elapsed() < giveUpS * 1000) {
        QElapsedTimer t;
        t.start();
        try {
            sales.createSale(bench::shopSale(QStringLiteral("bench-sale"), round++, products));
        } catch (const std::exception& error) {
            // A sale refused on the lock: the one thing the build must never cause.
            if (++failedSales == 1)
                std::fprintf(stderr, "a sale failed during the build: %s\n", error.what());
        }
        during.push_back(double(t.nsecsElapsed()) / 1e6);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    const bool builtWithSales = built;
    const int64_t salesEndMs = sinceStart.elapsed();
    const int64_t summaryWithSales = summaryCompleteAtMs;
    while (!built && sinceStart.elapsed() < salesEndMs + giveUpS * 1000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    worker.join();
    const double buildS = double(sinceStart.elapsed()) / 1000;

    std::vector<double> after;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer t;
        t.start();
        sales.createSale(bench::shopSale(QStringLiteral("bench-sale"), round++, products));
        after.push_back(double(t.nsecsElapsed()) / 1e6);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::printf("build %s after %.1f s (%s while a sale came every %d ms)\n", built ? "complete" : "NOT complete",
        buildS, builtWithSales ? "complete" : "not complete", pauseMs);
    if (summaryWithSales >= 0)
        std::printf(
            "sales summary complete %.1f s after the build began, with sales\n", double(summaryWithSales) / 1000);
    else if (summaryCompleteAtMs >= 0)
        std::printf("sales summary NOT complete while sales came (%.1f s of sales); complete %.1f s after they "
                    "stopped\n",
            double(salesEndMs) / 1000, double(summaryCompleteAtMs - salesEndMs) / 1000);
    else
        std::printf("sales summary NOT complete\n");

    // The build's transactions: the longest per kind, and every one over the limit.
    std::map<QString, std::pair<int, double>> kinds; // first words: count, longest
    int over = 0;
    double longest = 0;
    std::vector<double> all;
    for (const WriterTimes::Held& h : held) {
        // An index made is named, so that the longest of each index shows.
        const int words = h.what.startsWith(QLatin1String("CREATE INDEX")) ? 5 : 3;
        const QString kind = h.what.section(QLatin1Char(' '), 0, words);
        auto& [count, most] = kinds[kind];
        ++count;
        most = std::max(most, h.ms);
        over += h.ms > 8 ? 1 : 0;
        longest = std::max(longest, h.ms);
        all.push_back(h.ms);
    }
    std::printf("build transactions %zu: p50 %.2f ms, p95 %.2f ms, longest %.1f ms; %d over the 8 ms limit\n",
        held.size(), percentile(all, 0.5), percentile(all, 0.95), longest, over);
    for (const auto& [kind, figures] : kinds)
        std::printf("    %-48s %6d, longest %8.1f ms\n", qPrintable(kind), figures.first, figures.second);
    printSpread("createSale during the build", during);
    std::printf("sales failed during the build: %d of %zu\n", failedSales, during.size());
    printSpread("createSale without a build", after);
    std::printf("during / without: p50 %.2f, p95 %.2f; p95 against the 16 ms limit %.2f\n",
        percentile(during, 0.5) / std::max(percentile(after, 0.5), 1e-6),
        percentile(during, 0.95) / std::max(percentile(after, 0.95), 1e-6), percentile(during, 0.95) / 16);

    // The sales summary's first build alone, once with a write of the newest order's day after
    // every batch (as sales keep marking today), once without.
    database.reset();
    container.invalidate(appDatabaseProvider);
    {
        std::unique_ptr<Database> db = Database::open(path);
        db->applyConnectionPragmas();
        for (const bool marking : { false, true }) {
            dropReportSummary(*db);
            int batches = 0;
            QElapsedTimer t;
            t.start();
            ensureReportSummary(*db, [&] {
                ++batches;
                if (marking)
                    db->execute(QStringLiteral("UPDATE orders SET total_minor = total_minor WHERE id = (SELECT id FROM "
                                               "orders ORDER BY created_at DESC LIMIT 1)"));
                return batches < 5000;
            });
            std::printf("sales summary's first build %s: %s after %d batches, %.1f s\n",
                marking ? "with today marked after every batch" : "alone",
                reportSummaryPresent(*db) ? "complete" : "NOT complete", batches, double(t.elapsed()) / 1000);
        }
    }
    bench::removeDatabaseFiles(path);
    return 0;
}
