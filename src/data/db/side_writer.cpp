#include "data/db/side_writer.h"

#include "data/db/answer_handover.h"
#include "data/db/db_errors.h"
#include "data/db/watch_hub.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tarlex {

namespace {

Q_LOGGING_CATEGORY(lcSideWriter, "tarlex.data.db.side_writer")

} // namespace

// The thread and its queue. `Shared` outlives the thread object for as long as an answer is on
// its way to the owner's thread.
class SideWriter::Thread {
public:
    struct Job {
        std::function<void(AppDatabase&)> work;
        std::function<void()> deliver;
        TableSet committed; // what the job's commits wrote, until announced
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable idle;
        std::deque<std::shared_ptr<Job>> queue;
        std::deque<std::shared_ptr<Job>> finished;
        int running = 0;
        bool stopping = false;
        bool drainQueued = false;
        Database* owner = nullptr; // none once the writer is gone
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
        waitForAll();
        std::deque<std::shared_ptr<Job>> unanswered;
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->stopping = true;
            m_shared->owner = nullptr;
            unanswered.swap(m_shared->finished);
        }
        m_wake.notify_all();
        m_thread.join();
        // What the answers would reach may be going with the writer: they are dropped here, on
        // the owner's thread. finish() is the end that hands them over.
        unanswered.clear();
    }

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void submit(std::shared_ptr<Job> job)
    {
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->queue.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    // Until no job is queued or running.
    void waitForAll()
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->idle.wait(lock, [this] { return m_shared->queue.empty() && m_shared->running == 0; });
    }

    static void drain(const std::shared_ptr<Shared>& shared) { answer_handover::drain(shared, lcSideWriter); }

    const std::shared_ptr<Shared>& shared() const { return m_shared; }

private:
    // With m_shared->mutex held.
    void queueDrain() { answer_handover::queueDrain(m_shared, lcSideWriter); }

    void loop()
    {
        std::unique_ptr<AppDatabase> app;
        Job* running = nullptr;
        Subscription commits;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_shared->mutex);
                m_wake.wait(lock, [this] { return m_shared->stopping || !m_shared->queue.empty(); });
                if (m_shared->queue.empty())
                    break;
                job = std::move(m_shared->queue.front());
                m_shared->queue.pop_front();
                ++m_shared->running;
            }
            if (!app) {
                try {
                    app = std::make_unique<AppDatabase>(Database::open(m_path));
                    commits = app->db().addChangeListener([&running](const TableSet& tables) {
                        if (running)
                            running->committed.insert(tables.begin(), tables.end());
                    });
                } catch (const std::exception& error) {
                    // The job's own connection is not there: it finds out as it writes.
                    qCWarning(lcSideWriter, "connection: %s", error.what());
                    app.reset();
                }
            }
            running = job.get();
            try {
                // Without its connection the job does not run: its answer tells it failed.
                if (app)
                    job->work(*app);
            } catch (const std::exception& error) {
                qCWarning(lcSideWriter, "job: %s", error.what());
            } catch (...) {
                qCWarning(lcSideWriter, "job: unknown error");
            }
            running = nullptr;
            job->work = nullptr; // what the job held goes here, on its own thread
            const std::lock_guard lock(m_shared->mutex);
            --m_shared->running;
            // Moved, not copied: the answer's last reference is dropped on the owner's thread.
            m_shared->finished.push_back(std::move(job));
            queueDrain();
            m_shared->idle.notify_all();
        }
        commits.cancel();
        app.reset();
    }

    QString m_path;
    std::shared_ptr<Shared> m_shared;
    std::condition_variable m_wake;
    std::thread m_thread;
};

SideWriter::SideWriter(AppDatabase& owner)
    : m_owner(owner)
{
}

SideWriter::~SideWriter() = default;

bool SideWriter::offThread()
{
    if (m_offThread < 0) {
        bool off = false;
        try {
            off = QCoreApplication::instance() && m_owner.db().watches().readsOffThread();
        } catch (const std::exception& error) {
            qCWarning(lcSideWriter, "journal mode not read: %s", error.what());
        }
        m_offThread = off ? 1 : 0;
    }
    return m_offThread == 1;
}

void SideWriter::post(std::function<void(AppDatabase&)> work, std::function<void()> deliver)
{
    if (!m_thread)
        m_thread = std::make_unique<Thread>(m_owner.db().path(), m_owner.db());
    auto job = std::make_shared<Thread::Job>();
    // A file held from writing (found damaged, or with someone else's trigger in it) takes no
    // write through this connection either: the job fails as one without its connection does.
    if (const std::optional<QString>& hold = m_owner.db().writeHold()) {
        work = [reason = *hold](AppDatabase&) { throw DatabaseError(reason, SQLITE_READONLY); };
    }
    job->work = std::move(work);
    job->deliver = std::move(deliver);
    m_thread->submit(std::move(job));
}

void SideWriter::finish()
{
    if (!m_thread)
        return;
    m_thread->waitForAll();
    Thread::drain(m_thread->shared());
}

} // namespace tarlex
