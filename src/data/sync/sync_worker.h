#pragma once

// The sync engine's database work on a thread of its own: packaging a push, settling its
// answer and applying a pulled page run there, on a second connection to the same file, so
// that the screens' event loop never waits for them. Jobs run one at a time, in the order
// they were posted; each keeps its own transactions. The tables a job committed are announced
// on the owner's connection (its watched reads and change listeners hear them as their own
// writes, coalesced per event-loop turn) before the job's answer reaches the owner's thread.
// A job stamps with the owner's clock as it read when the job was posted, and marks outbox
// rows for the member signed in then; a connection that refuses writes passes that on.
//
// Where no second connection can see the data (an in-memory or temporary database, a file
// not in write-ahead mode) or no event loop would carry the answers, the jobs run at once on
// the owner's connection.

#include "core/time/clock.h"
#include "data/db/app_database.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/session_actor.h"
#include "data/sync/sync_store.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tarlex {

// What a job works with: the worker's connection and the outbox and sync store over it (or
// the owner's own, where the jobs run in place).
struct SyncSide {
    AppDatabase& app;
    OutboxDao& outbox;
    SyncStore& store;
};

// A job's value, or the error it raised (also when it never ran because the worker stopped).
template <class R> struct SyncJobResult {
    std::optional<R> value;
    std::exception_ptr error;
    bool ok() const { return !error && value.has_value(); }
};

class SyncWorker final {
public:
    // All of them belong to the owner's thread and must outlive the worker; `actor` and
    // `clock` are those of `outbox` (no actor: marks without a member).
    SyncWorker(
        AppDatabase& database, OutboxDao& outbox, SyncStore& store, const SessionActor* actor, const Clock& clock);
    // Waits for the job under way. Answers not yet handed over (and jobs never run, as
    // errors) still reach their callbacks, later, on the owner's thread.
    ~SyncWorker();
    SyncWorker(const SyncWorker&) = delete;
    SyncWorker& operator=(const SyncWorker&) = delete;

    // Runs `job` (on the worker's thread) and hands its result to `done` (on the owner's).
    template <class Job, class Done> void run(Job job, Done done)
    {
        using R = std::invoke_result_t<Job&, SyncSide&>;
        using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
        auto result = std::make_shared<SyncJobResult<Value>>();
        post(
            [result, job = std::move(job)](SyncSide* side, std::exception_ptr unavailable) mutable {
                if (!side) {
                    result->error = unavailable ? unavailable : stoppedError();
                    return;
                }
                try {
                    if constexpr (std::is_void_v<R>) {
                        job(*side);
                        result->value = true;
                    } else {
                        result->value = job(*side);
                    }
                } catch (...) {
                    result->error = std::current_exception();
                }
            },
            [result, done = std::move(done)]() mutable {
                if (!result->value && !result->error)
                    result->error = stoppedError();
                done(std::move(*result));
            });
    }

    // Whether jobs run on the worker's own thread.
    bool offThread();

private:
    class Thread;
    struct Item;
    void post(std::function<void(SyncSide*, std::exception_ptr)> work, std::function<void()> deliver);
    static std::exception_ptr stoppedError();

    AppDatabase& m_database;
    OutboxDao& m_outbox;
    SyncStore& m_store;
    const SessionActor* m_actor;
    const Clock& m_clock;
    int m_offThread = -1; // not yet known
    std::unique_ptr<Thread> m_thread;
};

} // namespace tarlex
