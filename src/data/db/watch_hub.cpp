#include "data/db/watch_hub.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tarlex {

namespace {

Q_LOGGING_CATEGORY(lcWatch, "tarlex.data.watch")

// Two, so that one long scan does not hold up every other heavy read.
constexpr int kReadWorkers = 2;
// How many virtual-machine steps a worker's read runs between checks for a stop (a few
// microseconds of work).
constexpr int kProgressSteps = 1000;

// A listener's or a read's failure must not leave through the event loop (Qt does not
// carry exceptions through it); it is logged and the other listeners still hear.
template <class F> void runGuarded(const char* what, F&& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        qCWarning(lcWatch, "%s: %s", what, error.what());
    } catch (...) {
        qCWarning(lcWatch, "%s: unknown error", what);
    }
}

} // namespace

// Worker threads for heavy reads, each with a read-only connection of its own, opened on
// first use on that thread. A job runs in one read transaction, so that a read made of
// several statements sees one committed state.
class ReadWorkers {
public:
    using Done = std::function<void(std::shared_ptr<detail::WatchEntry>)>;

    ReadWorkers(QString path, int count, Done done)
        : m_path(std::move(path))
        , m_done(std::move(done))
    {
        for (int i = 0; i < count; ++i)
            m_slots.push_back(std::make_unique<Slot>(this));
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, i] { loop(*m_slots[static_cast<size_t>(i)]); });
    }

    // Interrupts the reads under way and waits for the threads; queued reads are dropped.
    ~ReadWorkers()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_firstRuns.clear();
            m_reruns.clear();
            for (const std::unique_ptr<Slot>& slot : m_slots) {
                if (slot->handle)
                    sqlite3_interrupt(slot->handle);
            }
        }
        // An interrupt reaches only statements already running; a read that starts a
        // statement a moment later is stopped by the progress check.
        m_cancelled.store(true);
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // `firstRun`: the watch has no result yet, so its read goes before the queued re-runs.
    void submit(std::shared_ptr<detail::WatchEntry> entry, bool firstRun)
    {
        {
            const std::lock_guard lock(m_mutex);
            (firstRun ? m_firstRuns : m_reruns).push_back(std::move(entry));
            m_firstWaiting.store(int(m_firstRuns.size()));
        }
        m_wake.notify_one();
    }

private:
    // One worker's connection while it is open and the read it runs, for the stop checks.
    struct Slot {
        explicit Slot(ReadWorkers* owner)
            : workers(owner)
        {
        }
        ReadWorkers* workers;
        sqlite3* handle = nullptr; // under m_mutex
        std::atomic<const detail::WatchEntry*> running { nullptr };
        // The worker's own thread alone reads and writes these: whether the read under way is a
        // re-run, and whether it gave its worker up to a first run.
        bool rerun = false;
        bool yielded = false;
    };

    // The next read to run, first runs before re-runs; reads whose watch has ended are handed
    // back unrun into `dropped`. Under m_mutex.
    std::shared_ptr<detail::WatchEntry> takeNext(std::vector<std::shared_ptr<detail::WatchEntry>>& dropped)
    {
        for (std::deque<std::shared_ptr<detail::WatchEntry>>* queue : { &m_firstRuns, &m_reruns }) {
            while (!queue->empty()) {
                std::shared_ptr<detail::WatchEntry> job = std::move(queue->front());
                queue->pop_front();
                if (!job->abandoned()) {
                    m_firstWaiting.store(int(m_firstRuns.size()));
                    return job;
                }
                dropped.push_back(std::move(job));
            }
        }
        m_firstWaiting.store(int(m_firstRuns.size()));
        return nullptr;
    }

    void loop(Slot& slot)
    {
        std::unique_ptr<Database> db;
        // A re-run stopped for a first run, queued again once this worker takes that one.
        std::shared_ptr<detail::WatchEntry> yielded;
        for (;;) {
            std::shared_ptr<detail::WatchEntry> job;
            std::vector<std::shared_ptr<detail::WatchEntry>> dropped;
            {
                std::unique_lock lock(m_mutex);
                if (yielded) {
                    // At the head of the re-runs: it was the oldest one under way.
                    m_reruns.push_front(std::move(yielded));
                    yielded = nullptr;
                    m_yielding.fetch_sub(1);
                }
                m_idle.fetch_add(1);
                m_wake.wait(lock, [&] {
                    if (m_stopping)
                        return true;
                    job = takeNext(dropped);
                    return job != nullptr || !dropped.empty();
                });
                m_idle.fetch_sub(1);
                if (m_stopping)
                    break;
            }
            // The owner's thread takes the dropped reads back as well, to end their run.
            for (std::shared_ptr<detail::WatchEntry>& gone : dropped)
                m_done(std::move(gone));
            if (!job)
                continue;
            if (!db) {
                try {
                    db = Database::openReadOnly(m_path);
                    sqlite3_progress_handler(db->handle(), kProgressSteps, &ReadWorkers::stopRequested, &slot);
                    const std::lock_guard lock(m_mutex);
                    slot.handle = db->handle();
                } catch (...) {
                    job->failWith(std::current_exception());
                }
            }
            if (db) {
                // A re-run gives way once, then runs to its end: searches typed one after
                // another would otherwise stop it again and again, and its page would never
                // hear of the write that woke it.
                slot.rerun = job->m_rerun && !job->m_gaveWay;
                slot.running.store(job.get());
                runInSnapshot(*db, *job);
                slot.running.store(nullptr);
                job->m_gaveWay = slot.yielded;
                if (std::exchange(slot.yielded, false)) {
                    if (!job->abandoned()) {
                        // Its listener still has the last result; the stopped run's error is
                        // overwritten when it runs again.
                        yielded = std::move(job);
                        continue;
                    }
                    m_yielding.fetch_sub(1);
                }
            }
            // The owner's thread takes the job back, so the last reference to a read (and
            // what its listener holds) is never dropped here.
            m_done(std::move(job));
        }
        const std::lock_guard lock(m_mutex);
        slot.handle = nullptr;
        db.reset();
    }

    // A read stops when the workers go, or when its watch has ended: nobody waits for its
    // result, and a long scan would keep the reads behind it waiting. A re-run also stops, to
    // be run again later, when a first run waits and no worker is free: its listener still
    // shows the last result, and a search typed meanwhile waits for no scan under way, only for
    // the first runs before it.
    static int stopRequested(void* context)
    {
        Slot& slot = *static_cast<Slot*>(context);
        ReadWorkers& workers = *slot.workers;
        if (workers.m_cancelled.load(std::memory_order_relaxed))
            return 1;
        const detail::WatchEntry* job = slot.running.load(std::memory_order_relaxed);
        if (!job)
            return 0;
        if (job->abandoned() || slot.yielded)
            return 1;
        if (!slot.rerun || workers.m_idle.load() > 0)
            return 0;
        // One re-run gives way for each first run waiting, not every worker for the same one.
        int yielding = workers.m_yielding.load();
        while (yielding < workers.m_firstWaiting.load()) {
            if (workers.m_yielding.compare_exchange_weak(yielding, yielding + 1)) {
                slot.yielded = true;
                return 1;
            }
        }
        return 0;
    }

    static void runInSnapshot(Database& db, detail::WatchEntry& job)
    {
        try {
            db.execute(QStringLiteral("BEGIN DEFERRED"));
        } catch (...) {
            job.failWith(std::current_exception());
            return;
        }
        job.runOn(db);
        // A read transaction ends without effect; a failed COMMIT leaves nothing to undo.
        sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    }

    QString m_path;
    Done m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<detail::WatchEntry>> m_firstRuns;
    std::deque<std::shared_ptr<detail::WatchEntry>> m_reruns;
    bool m_stopping = false;
    std::atomic<bool> m_cancelled { false };
    // Written under m_mutex, read by the stop checks without it: the first runs queued, the
    // workers waiting for a read, and the re-runs stopped for a first run and not yet queued again.
    std::atomic<int> m_firstWaiting { 0 };
    std::atomic<int> m_idle { 0 };
    std::atomic<int> m_yielding { 0 };
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<std::thread> m_threads;
};

namespace detail {

WatchEntry::WatchEntry(TableSet tables, ReadWeight weight)
    : m_tables(std::move(tables))
    , m_weight(weight)
{
}

WatchEntry::~WatchEntry() = default;

} // namespace detail

WatchHub::WatchHub(Database& db)
    : m_db(db)
    , m_context(std::make_unique<QObject>())
{
    m_commits = m_db.addChangeListener([this](const TableSet& tables) { committed(tables); });
}

WatchHub::~WatchHub()
{
    // The workers go first: after this no result can be posted, and results already posted
    // are dropped with the context.
    m_workers.reset();
    m_commits.cancel();
    m_context.reset();
}

Subscription WatchHub::listen(TableSet tables, std::function<void(const TableSet&)> listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, Listener { std::move(tables), std::move(listener) });
    return Subscription([this, alive = std::weak_ptr<int>(m_alive), id] {
        if (alive.lock())
            m_listeners.erase(id);
    });
}

Subscription WatchHub::watch(std::shared_ptr<detail::WatchEntry> entry, bool runNow)
{
    const std::weak_ptr<detail::WatchEntry> weak = entry;
    Subscription listening = listen(entry->tables(), [this, weak](const TableSet&) {
        const std::shared_ptr<detail::WatchEntry> woken = weak.lock();
        if (!woken || woken->m_closed)
            return;
        if (woken->m_running) {
            if (!woken->m_dirty) {
                woken->m_dirty = true;
                woken->pending();
            }
            return;
        }
        woken->pending();
        start(woken, false);
    });
    if (runNow)
        start(entry, true);
    auto cancel = std::make_shared<Subscription>(std::move(listening));
    return Subscription([entry, cancel] {
        entry->m_closed = true;
        entry->m_abandoned.store(true, std::memory_order_relaxed);
        cancel->cancel();
    });
}

void WatchHub::request(const std::shared_ptr<detail::WatchEntry>& entry)
{
    if (entry->m_closed)
        return;
    if (entry->m_running)
        entry->m_dirty = true;
    else
        start(entry, false);
}

bool WatchHub::readsOffThread()
{
    if (m_offThread < 0) {
        const QString& path = m_db.path();
        bool shared = !path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:"));
        if (shared) {
            Statement mode = m_db.prepare(QStringLiteral("PRAGMA journal_mode"));
            shared = mode.step() && mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        }
        m_offThread = shared ? 1 : 0;
    }
    return m_offThread == 1;
}

void WatchHub::committed(const TableSet& tables)
{
    m_turnTables.insert(tables.begin(), tables.end());
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(
        m_context.get(), [this] { flush(); }, Qt::QueuedConnection);
}

void WatchHub::flush()
{
    m_flushQueued = false;
    const TableSet written = std::move(m_turnTables);
    m_turnTables.clear();
    std::vector<int> ids;
    ids.reserve(m_listeners.size());
    for (const auto& [id, listener] : m_listeners)
        ids.push_back(id);
    for (const int id : ids) {
        const auto it = m_listeners.find(id); // an earlier listener may have ended this one
        if (it == m_listeners.end() || !touches(it->second.tables, written))
            continue;
        const std::function<void(const TableSet&)> call = it->second.call;
        runGuarded("change listener", [&] { call(written); });
    }
}

void WatchHub::start(const std::shared_ptr<detail::WatchEntry>& entry, bool firstRun)
{
    entry->m_running = true;
    if (entry->weight() == ReadWeight::heavy && readsOffThread()) {
        if (!m_workers) {
            m_workers = std::make_unique<ReadWorkers>(
                m_db.path(), kReadWorkers, [this](std::shared_ptr<detail::WatchEntry> done) {
                    // From a worker thread; the hub outlives its workers, so `this` holds.
                    QMetaObject::invokeMethod(
                        m_context.get(), [this, done = std::move(done)] { finished(done); }, Qt::QueuedConnection);
                });
        }
        entry->m_rerun = !firstRun;
        m_workers->submit(entry, firstRun);
        return;
    }
    QElapsedTimer took;
    took.start();
    entry->runOn(m_db);
    finished(entry);
    // A light read is the owner's thread's time: one longer than a frame is worth a note.
    if (took.elapsed() > 16)
        qCDebug(
            lcWatch, "light read of %s took %lld ms", typeid(*entry).name(), static_cast<long long>(took.elapsed()));
}

void WatchHub::finished(const std::shared_ptr<detail::WatchEntry>& entry)
{
    entry->m_running = false;
    if (entry->m_closed)
        return;
    runGuarded("watched read", [&] { entry->deliver(); });
    // The listener may have ended the watch.
    if (!entry->m_closed && entry->m_dirty) {
        entry->m_dirty = false;
        start(entry, false);
    }
}

} // namespace tarlex
