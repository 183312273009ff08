// The program's derived data built beside a selling till, at a real shop's scale: a copy of the
// kept shop (shop_seed.h) without any of it, as a restored or copied file comes, opened as the
// program opens it, then the worker's build (buildDerivedData on a connection of its own,
// resting after each transaction as long as it took, as the worker does) while this thread
// books a sale every `pause` ms through the order repository, as the till does: tried at the
// lock (Database::writeIfLockFree) and, while another connection holds it, tried again 5 ms
// later, the sale's time counted from its first try to its booking. Every twelfth round a
// customer is saved as the customer form saves one, waiting for the lock in place, as the
// interface thread's other writes do.
//
// The file is one of two: by default a copy of the kept shop without any of its derived data, as
// a file copied in or from an earlier version comes (`dropped`); with `restored`, the kept shop
// restored onto a new device's file as the program's restore does it: staged as a backup's
// database is staged (its derived data dropped, its log folded into the file) and copied into
// the device's tables by the restore's own copy, the time of which is reported.
//
// Reports the open (the database provider, which the first screen waits for), each
// transaction of the build that held the writer longer than the 8 ms limit (by the statement
// that began it) and the longest of each part, the sales during the build against the same
// sales booked after it (p50, p95 and max; the limit is 16 ms), the longest try of a sale and the
// customers' saves (each the time the interface thread is held), the longest sales with the
// build's step that held the writer while they waited, and when the sales summary
// was complete: with sales marking today all the time, and once the sales stop. Each long
// transaction is taken apart: the time its statements ran against the time between them, the
// builder thread's own CPU time against the time it was off the CPU (waiting for the disk or
// for a core: its voluntary and forced switches and major faults tell which), the time in the
// file system's reads, writes, syncs and locks, and the pages its connection read from the file
// (cache misses) and wrote to the log before the commit (spills).
//
//     derived_build_bench [products=1000000] [orders=200000] [folder=/work/benchdata] [pause-ms=400]
//                         [give up after s=600] [dropped|restored]
#include "core/time/app_clock.h"
#include "data/backup/restore_copy.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/product_derived_data.h"
#include "data/repositories/report_summary.h"
#include "data/sync/session_actor.h"
#include "shop_seed.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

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

// The time each thread spends in the file system's calls, by kind: a shim over the default
// VFS that every connection of this process opens through, timing each call of its files on
// the thread that makes it.
struct FileTimes {
    double readMs = 0;
    double writeMs = 0;
    double syncMs = 0;
    double lockMs = 0; // file and shared-memory locks, the shared memory's mapping
    int reads = 0;
    int writes = 0;
    int syncs = 0;
};
thread_local FileTimes tFileTimes;

sqlite3_vfs* gRealVfs = nullptr;

struct TimedFile {
    sqlite3_file base;
    sqlite3_file* real; // follows this struct in the same allocation
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<TimedFile*>(f)->real;
}

template <class F> int timed(double FileTimes::*into, int FileTimes::*count, F&& call)
{
    const auto from = std::chrono::steady_clock::now();
    const int rc = call();
    tFileTimes.*into += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    if (count)
        ++(tFileTimes.*count);
    return rc;
}

int timedClose(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int timedRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    return timed(&FileTimes::readMs, &FileTimes::reads, [&] { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); });
}
int timedWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    return timed(
        &FileTimes::writeMs, &FileTimes::writes, [&] { return realOf(f)->pMethods->xWrite(realOf(f), b, n, o); });
}
int timedTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return timed(&FileTimes::syncMs, nullptr, [&] { return realOf(f)->pMethods->xTruncate(realOf(f), size); });
}
int timedSync(sqlite3_file* f, int flags)
{
    return timed(&FileTimes::syncMs, &FileTimes::syncs, [&] { return realOf(f)->pMethods->xSync(realOf(f), flags); });
}
int timedFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int timedLock(sqlite3_file* f, int level)
{
    return timed(&FileTimes::lockMs, nullptr, [&] { return realOf(f)->pMethods->xLock(realOf(f), level); });
}
int timedUnlock(sqlite3_file* f, int level)
{
    return timed(&FileTimes::lockMs, nullptr, [&] { return realOf(f)->pMethods->xUnlock(realOf(f), level); });
}
int timedCheckReserved(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int timedControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int timedSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int timedDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int timedShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return timed(&FileTimes::lockMs, nullptr,
        [&] { return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out); });
}
int timedShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return timed(
        &FileTimes::lockMs, nullptr, [&] { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); });
}
void timedShmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int timedShmUnmap(sqlite3_file* f, int deleting)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleting);
}
int timedFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int timedUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

const sqlite3_io_methods kTimedMethods = { 3, timedClose, timedRead, timedWrite, timedTruncate, timedSync,
    timedFileSize, timedLock, timedUnlock, timedCheckReserved, timedControl, timedSectorSize,
    timedDeviceCharacteristics, timedShmMap, timedShmLock, timedShmBarrier, timedShmUnmap, timedFetch, timedUnfetch };

int timedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<TimedFile*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    const int rc = gRealVfs->xOpen(gRealVfs, name, file->real, flags, outFlags);
    // The real file's methods decide whether it is open; a failed one is closed through them.
    f->pMethods = file->real->pMethods ? &kTimedMethods : nullptr;
    return rc;
}

sqlite3_vfs gTimedVfs;

// Registers the shim as the default VFS, before any connection opens.
void timeFileCalls()
{
    gRealVfs = sqlite3_vfs_find(nullptr);
    gTimedVfs = *gRealVfs;
    gTimedVfs.zName = "tarlex_bench_timed";
    gTimedVfs.szOsFile = int(sizeof(TimedFile)) + gRealVfs->szOsFile;
    gTimedVfs.xOpen = timedOpen;
    gTimedVfs.pAppData = nullptr;
    sqlite3_vfs_register(&gTimedVfs, 1);
}

void printSpread(const char* what, const std::vector<double>& ms)
{
    std::printf("%-34s %4zu: p50 %8.2f ms  p95 %8.2f ms  max %8.2f ms\n", what, ms.size(), percentile(ms, 0.5),
        percentile(ms, 0.95), percentile(ms, 1.0));
}

// The writer's transactions of one connection, from the end of its BEGIN to the end of its
// COMMIT or ROLLBACK (the commit's log hook, which runs the builder's checkpoints as the
// program sets it up, comes after that, once the write lock is let go), named by the first
// statement that wrote in it.
class WriterTimes {
public:
    using Clock = std::chrono::steady_clock;

    explicit WriterTimes(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &WriterTimes::onProfile, this);
    }
    ~WriterTimes() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    WriterTimes(const WriterTimes&) = delete;
    WriterTimes& operator=(const WriterTimes&) = delete;

    struct Held {
        Clock::time_point begun {};
        double ms = 0;
        QString what;
        double statementsMs = 0; // the time its statements ran
        double longestStatementMs = 0;
        QString longestStatement;
        double cpuMs = 0; // the builder thread's own CPU time
        double queuedMs = 0; // the builder thread runnable but waiting for a core
        long voluntarySwitches = 0; // off the CPU by itself: the disk, a lock, a sleep
        long forcedSwitches = 0; // taken off the CPU for another thread
        long majorFaults = 0;
        int cacheMisses = 0; // pages read from the file
        int cacheSpills = 0; // pages written to the log before the commit
        FileTimes files; // the builder thread's calls of the file system
    };
    std::vector<Held> taken()
    {
        const std::lock_guard lock(m_mutex);
        return m_held;
    }

private:
    struct Usage {
        double cpuMs = 0;
        double queuedMs = 0; // runnable, waiting for a core
        long voluntary = 0;
        long forced = 0;
        long majorFaults = 0;
        int misses = 0;
        int spills = 0;
    };

    Usage usageNow() const
    {
        Usage u;
        timespec cpu {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        u.cpuMs = double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
        if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
            unsigned long long ran = 0;
            unsigned long long queued = 0;
            if (std::fscanf(f, "%llu %llu", &ran, &queued) == 2)
                u.queuedMs = double(queued) / 1e6;
            std::fclose(f);
        }
        rusage r {};
        getrusage(RUSAGE_THREAD, &r);
        u.voluntary = r.ru_nvcsw;
        u.forced = r.ru_nivcsw;
        u.majorFaults = r.ru_majflt;
        int current = 0;
        int highest = 0;
        sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
        u.misses = current;
        sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_SPILL, &current, &highest, 0);
        u.spills = current;
        return u;
    }

    static int onProfile(unsigned, void* context, void* statement, void* took)
    {
        auto* self = static_cast<WriterTimes*>(context);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        const QByteArray text = QByteArray(sql ? sql : "").trimmed();
        const auto now = Clock::now();
        const double statementMs = double(*static_cast<sqlite3_int64*>(took)) / 1e6;
        if (text.startsWith("BEGIN")) {
            self->m_begun = now;
            self->m_open = true;
            self->m_first.clear();
            self->m_current = {};
            self->m_atBegin = self->usageNow();
            self->m_filesAtBegin = tFileTimes;
        } else if (self->m_open && (text.startsWith("COMMIT") || text.startsWith("ROLLBACK"))) {
            self->m_open = false;
            const auto end = now;
            Held h = self->m_current;
            h.begun = self->m_begun;
            h.ms = std::chrono::duration<double, std::milli>(end - self->m_begun).count();
            h.what = self->m_first;
            h.statementsMs += statementMs;
            const Usage u = self->usageNow();
            h.cpuMs = u.cpuMs - self->m_atBegin.cpuMs;
            h.queuedMs = u.queuedMs - self->m_atBegin.queuedMs;
            h.voluntarySwitches = u.voluntary - self->m_atBegin.voluntary;
            h.forcedSwitches = u.forced - self->m_atBegin.forced;
            h.majorFaults = u.majorFaults - self->m_atBegin.majorFaults;
            h.cacheMisses = u.misses - self->m_atBegin.misses;
            h.cacheSpills = u.spills - self->m_atBegin.spills;
            h.files = tFileTimes;
            h.files.readMs -= self->m_filesAtBegin.readMs;
            h.files.writeMs -= self->m_filesAtBegin.writeMs;
            h.files.syncMs -= self->m_filesAtBegin.syncMs;
            h.files.lockMs -= self->m_filesAtBegin.lockMs;
            h.files.reads -= self->m_filesAtBegin.reads;
            h.files.writes -= self->m_filesAtBegin.writes;
            h.files.syncs -= self->m_filesAtBegin.syncs;
            const std::lock_guard lock(self->m_mutex);
            self->m_held.push_back(std::move(h));
        } else if (self->m_open) {
            self->m_current.statementsMs += statementMs;
            if (statementMs > self->m_current.longestStatementMs) {
                self->m_current.longestStatementMs = statementMs;
                self->m_current.longestStatement = QString::fromUtf8(text.left(90));
            }
            if (self->m_first.isEmpty() && !text.startsWith("SAVEPOINT") && !text.startsWith("RELEASE")
                && !text.startsWith("SELECT") && !text.startsWith("PRAGMA"))
                self->m_first = QString::fromUtf8(text.left(70));
        }
        return 0;
    }

    sqlite3* m_db;
    std::mutex m_mutex;
    std::vector<Held> m_held;
    Clock::time_point m_begun {};
    bool m_open = false;
    QString m_first;
    Held m_current;
    Usage m_atBegin;
    FileTimes m_filesAtBegin;
};

// The kept shop restored onto a new device's file at `path` by the restore's own steps: staged
// as a backup's database is (the derived data a backup leaves out dropped, the log folded into
// the file), then copied into the device's tables while nothing else writes.
void restoreOntoNewDevice(const QString& shop, const QString& path)
{
    const QString staged = path + QStringLiteral(".staged");
    bench::copyShop(shop, staged);
    {
        std::unique_ptr<Database> connection = Database::open(staged);
        dropProductDerivedData(*connection);
        dropOrderSearchIndex(*connection);
        dropReportSummary(*connection);
        connection->select(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    bench::removeDatabaseFiles(path);
    std::unique_ptr<AppDatabase> device = AppDatabase::open(path);
    QElapsedTimer copying;
    copying.start();
    backup::copyStagedDatabase(*device, staged);
    std::printf("the restore's copy into the new device's file took %.1f s\n", double(copying.elapsed()) / 1000);
    device->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace

int main(int argc, char** argv)
{
    timeFileCalls();
    QCoreApplication app(argc, argv);
    const auto [products, orders, folder, pauseMs] = bench::sellingShopArgs(argc, argv);
    const int giveUpS = int(bench::numberArg(argc, argv, 5, 600));

    const bool restored = argc > 6 && QString::fromLocal8Bit(argv[6]) == QLatin1String("restored");

    const QString shop = bench::keptShop(folder, products, orders);
    const QString path = QDir(folder).filePath(QStringLiteral("derived-run.sqlite"));
    if (restored) {
        restoreOntoNewDevice(shop, path);
    } else {
        bench::copyShop(shop, path);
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
    std::printf("%lld products, %lld orders, %s: the database provider took %.0f ms (the first screen's limit is "
                "1000 ms)\n",
        static_cast<long long>(products), static_cast<long long>(orders),
        restored ? "restored onto a new device" : "derived data dropped", openMs);
    std::printf("the builder's indexes on the file: %s\n",
        repositoryIndexesPresent(database->db()) ? "all there" : "some missing");

    AppClock clock;
    SessionActor session;
    session.set(QStringLiteral("cashier"));
    OrderRepository sales(*database, &clock, &session);
    CustomerRepository customers(*database, &clock, &session);
    CustomerDraft customer;
    customer.name = QStringLiteral("Bench customer");
    customer.id = customers.saveCustomer(customer);

    // The worker, as the program's: its own connection, a rest as long as each batch after it.
    std::atomic<bool> stop = false;
    std::atomic<bool> built = false;
    std::atomic<int64_t> summaryCompleteAtMs = -1;
    std::vector<WriterTimes::Held> held;
    QElapsedTimer sinceStart;
    sinceStart.start();
    const WriterTimes::Clock::time_point buildBegan = WriterTimes::Clock::now();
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
    std::vector<std::pair<WriterTimes::Clock::time_point, double>> sold; // each sale's first try, its time
    std::vector<double> longestTries; // per sale: its longest try, the interface thread held
    std::vector<double> saves; // the customers' saves in place
    int round = 0;
    int failedSales = 0;
    int failedSaves = 0;
    while (!built && sinceStart.elapsed() < giveUpS * 1000) {
        QElapsedTimer t;
        t.start();
        const auto since = std::chrono::steady_clock::now();
        const SaleDraft sale = bench::shopSale(QStringLiteral("bench-sale"), round++, products);
        double longestTry = 0;
        try {
            for (;;) {
                QElapsedTimer oneTry;
                oneTry.start();
                const bool booked = database->db().writeIfLockFree(since, [&] { sales.createSale(sale); });
                longestTry = std::max(longestTry, double(oneTry.nsecsElapsed()) / 1e6);
                if (booked)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } catch (const std::exception& error) {
            // A sale refused on the lock: the one thing the build must never cause.
            if (++failedSales == 1)
                std::fprintf(stderr, "a sale failed during the build: %s\n", error.what());
        }
        during.push_back(double(t.nsecsElapsed()) / 1e6);
        sold.emplace_back(since, during.back());
        longestTries.push_back(longestTry);
        if (round % 12 == 0) {
            QElapsedTimer s;
            s.start();
            try {
                customer.note = QStringLiteral("round %1").arg(round);
                customers.saveCustomer(customer);
            } catch (const std::exception& error) {
                if (++failedSaves == 1)
                    std::fprintf(stderr, "a customer's save failed during the build: %s\n", error.what());
            }
            saves.push_back(double(s.nsecsElapsed()) / 1e6);
        }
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
    // Where the time of the steps over the limit went, summed over them: on the CPU, waiting
    // for a core, in the file system's calls, and the rest (blocked otherwise).
    {
        double total = 0;
        double cpu = 0;
        double queued = 0;
        double files = 0;
        for (const WriterTimes::Held& h : held) {
            if (h.ms <= 8)
                continue;
            total += h.ms;
            cpu += h.cpuMs;
            queued += h.queuedMs;
            files += h.files.readMs + h.files.writeMs + h.files.syncMs + h.files.lockMs;
        }
        std::printf("the steps over 8 ms, %.0f ms in all: on the CPU %.0f ms, waiting for a core %.0f ms, in the "
                    "file system's calls %.0f ms\n",
            total, cpu, queued, files);
    }
    // The longest transactions taken apart: where their time went.
    std::vector<WriterTimes::Held> longestFirst = held;
    std::sort(longestFirst.begin(), longestFirst.end(),
        [](const WriterTimes::Held& a, const WriterTimes::Held& b) { return a.ms > b.ms; });
    longestFirst.resize(std::min<size_t>(longestFirst.size(), 25));
    std::printf("the longest build transactions: ms (statements, cpu, waiting for a core; in "
                "reads/writes/syncs/locks ms, calls) "
                "switches own/forced, major faults, pages read/spilled; kind; longest statement\n");
    for (const WriterTimes::Held& h : longestFirst)
        std::printf("    %7.1f (%7.1f, %6.1f, %6.1f; %6.1f/%6.1f/%6.1f/%5.1f, %5d/%4d/%2d) %4ld/%-4ld %3ld "
                    "%6d/%-4d %s | %.1f ms %s\n",
            h.ms, h.statementsMs, h.cpuMs, h.queuedMs, h.files.readMs, h.files.writeMs, h.files.syncMs, h.files.lockMs,
            h.files.reads, h.files.writes, h.files.syncs, h.voluntarySwitches, h.forcedSwitches, h.majorFaults,
            h.cacheMisses, h.cacheSpills, qPrintable(h.what.left(40)), h.longestStatementMs,
            qPrintable(h.longestStatement));
    printSpread("createSale during the build", during);
    // The longest sales, each with the build's transaction that held the writer longest while it
    // waited, and when in the build the sale came.
    {
        std::vector<std::pair<WriterTimes::Clock::time_point, double>> longestSales = sold;
        std::sort(
            longestSales.begin(), longestSales.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        longestSales.resize(std::min<size_t>(longestSales.size(), 8));
        std::printf("the longest sales: ms, s into the build; the build's step that held the writer meanwhile\n");
        for (const auto& [from, ms] : longestSales) {
            const auto to = from + std::chrono::microseconds(int64_t(ms * 1000));
            const WriterTimes::Held* overlapping = nullptr;
            double most = 0;
            for (const WriterTimes::Held& h : held) {
                const auto end = h.begun + std::chrono::microseconds(int64_t(h.ms * 1000));
                const auto shared = std::min(end, to) - std::max(h.begun, from);
                const double sharedMs = std::chrono::duration<double, std::milli>(shared).count();
                if (sharedMs > most) {
                    most = sharedMs;
                    overlapping = &h;
                }
            }
            std::printf("    %8.1f ms at %6.1f s: %s\n", ms, std::chrono::duration<double>(from - buildBegan).count(),
                overlapping ? qPrintable(
                    QStringLiteral("%1 ms, %2").arg(overlapping->ms, 0, 'f', 1).arg(overlapping->what.left(60)))
                            : "none");
        }
    }
    std::printf("sales failed during the build: %d of %zu\n", failedSales, during.size());
    printSpread("a sale's longest try", longestTries);
    printSpread("customer saved in place", saves);
    std::printf("customers' saves failed during the build: %d of %zu\n", failedSaves, saves.size());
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
