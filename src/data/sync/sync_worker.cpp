#include "data/sync/sync_worker.h"

#include "core/errors.h"
#include "data/db/answer_handover.h"
#include "data/db/watch_hub.h"
#include "data/sync/session_actor.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tarlex {

namespace {

Q_LOGGING_CATEGORY(lcSyncWorker, "tarlex.data.sync.worker")

} // namespace

struct SyncWorker::Item {
    std::function<void(SyncSide*, std::exception_ptr)> work;
    std::function<void()> deliver;
    int64_t nowMillis = 0;
    std::optional<QString> actor;
    std::optional<QString> onboardingOwner;
    std::optional<QString> writeHold;
    TableSet committed; // what the job's commits wrote, until announced
};

// The thread and its queue. `Shared` outlives the thread object for as long as an answer is
// on its way to the owner's thread.
class SyncWorker::Thread {
public:
    struct Shared {
        std::mutex mutex;
        std::deque<std::shared_ptr<Item>> finished;
        bool drainQueued = false;
        Database* owner = nullptr; // none once the worker is gone
    };

    Thread(QString path, Database& owner)
        : m_path(std::move(path))
        , m_shared(std::make_shared<Shared>())
    {
        m_shared->owner = &owner;
        m_thread = std::thread([this] { loop(); });
    }

    ~Thread()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
        TableSet unannounced;
        Database* owner = nullptr;
        {
            const std::lock_guard lock(m_shared->mutex);
            for (const std::shared_ptr<Item>& item : m_shared->finished) {
                unannounced.insert(item->committed.begin(), item->committed.end());
                item->committed.clear();
            }
            // Jobs that never ran still answer (with an error), so that no caller waits for ever.
            for (std::shared_ptr<Item>& item : m_queue)
                m_shared->finished.push_back(std::move(item));
            m_queue.clear();
            owner = std::exchange(m_shared->owner, nullptr);
            queueDrain();
        }
        if (owner && !unannounced.empty())
            owner->markWritten(unannounced);
    }

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void submit(std::shared_ptr<Item> item)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(item));
        }
        m_wake.notify_one();
    }

private:
    // With m_shared->mutex held.
    void queueDrain() { answer_handover::queueDrain(m_shared, lcSyncWorker); }

    void loop()
    {
        std::unique_ptr<AppDatabase> app;
        SessionActor actor;
        PostedClock clock;
        std::unique_ptr<OutboxDao> outbox;
        std::unique_ptr<SyncStore> store;
        Subscription commits;
        Item* running = nullptr;
        std::optional<QString> hold;
        for (;;) {
            std::shared_ptr<Item> item;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    break;
                item = std::move(m_queue.front());
                m_queue.pop_front();
            }
            std::exception_ptr unavailable;
            if (!app) {
                try {
                    app = std::make_unique<AppDatabase>(Database::open(m_path));
                    outbox = std::make_unique<OutboxDao>(*app, actor, clock);
                    store = std::make_unique<SyncStore>(*app, *outbox, clock);
                    commits = app->db().addChangeListener([&running](const TableSet& tables) {
                        if (running)
                            running->committed.insert(tables.begin(), tables.end());
                    });
                } catch (...) {
                    store.reset();
                    outbox.reset();
                    app.reset();
                    unavailable = std::current_exception();
                }
            }
            if (app) {
                clock.set(item->nowMillis);
                if (item->actor)
                    actor.set(*item->actor);
                else
                    actor.clear();
                actor.setOnboardingOwner(item->onboardingOwner);
                try {
                    if (item->writeHold != hold) {
                        if (item->writeHold)
                            app->db().holdWrites(*item->writeHold);
                        else
                            app->db().releaseWrites();
                        hold = item->writeHold;
                    }
                } catch (...) {
                    unavailable = std::current_exception();
                }
            }
            running = item.get();
            if (app && !unavailable) {
                SyncSide side { *app, *outbox, *store };
                item->work(&side, nullptr);
            } else {
                item->work(nullptr, unavailable);
            }
            running = nullptr;
            item->work = nullptr; // what the job held goes here, on its own thread
            const std::lock_guard lock(m_shared->mutex);
            // Moved, not copied: the answer's last reference is dropped on the owner's thread.
            m_shared->finished.push_back(std::move(item));
            queueDrain();
        }
        commits.cancel();
        store.reset();
        outbox.reset();
        app.reset();
    }

    QString m_path;
    std::shared_ptr<Shared> m_shared;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Item>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

SyncWorker::SyncWorker(
    AppDatabase& database, OutboxDao& outbox, SyncStore& store, const SessionActor* actor, const Clock& clock)
    : m_database(database)
    , m_outbox(outbox)
    , m_store(store)
    , m_actor(actor)
    , m_clock(clock)
{
}

SyncWorker::~SyncWorker() = default;

std::exception_ptr SyncWorker::stoppedError()
{
    return std::make_exception_ptr(StateError(QStringLiteral("Sync-Arbeit beendet, bevor sie lief")));
}

bool SyncWorker::offThread()
{
    if (m_offThread < 0) {
        bool off = false;
        try {
            off = QCoreApplication::instance() && m_database.db().watches().readsOffThread();
        } catch (const std::exception& error) {
            qCWarning(lcSyncWorker, "journal mode not read: %s", error.what());
        }
        m_offThread = off ? 1 : 0;
    }
    return m_offThread == 1;
}

void SyncWorker::post(std::function<void(SyncSide*, std::exception_ptr)> work, std::function<void()> deliver)
{
    if (!offThread()) {
        SyncSide side { m_database, m_outbox, m_store };
        work(&side, nullptr);
        deliver();
        return;
    }
    if (!m_thread)
        m_thread = std::make_unique<Thread>(m_database.db().path(), m_database.db());
    auto item = std::make_shared<Item>();
    item->work = std::move(work);
    item->deliver = std::move(deliver);
    item->nowMillis = m_clock.nowMillis();
    if (m_actor) {
        item->actor = m_actor->userId();
        item->onboardingOwner = m_actor->onboardingOwner();
    }
    item->writeHold = m_database.db().writeHold();
    m_thread->submit(std::move(item));
}

} // namespace tarlex
