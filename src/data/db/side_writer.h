#pragma once

// Writes that must not hold the window (a sale's transaction and its synced commit) run on a
// thread of their own, over a second connection to the owner's file. Jobs run one at a time, in
// the order they were posted, each with its own transactions. The tables a job committed are
// announced on the owner's connection (its watched reads and change listeners hear them as
// their own writes) before the job's answer is handed over on the owner's thread, so that what
// reads the write's effects after the answer sees them.
//
// Where no second connection can see the data (an in-memory or temporary database, a file not
// in write-ahead mode) or no event loop would carry the answers, there is no thread: offThread()
// says so, and the caller writes in place.

#include "data/db/app_database.h"

#include <functional>
#include <memory>

namespace tarlex {

class SideWriter final {
public:
    // `owner` belongs to the calling thread and must outlive the writer.
    explicit SideWriter(AppDatabase& owner);
    // Finishes every job posted (each a local write, bounded by the lock's wait); answers not
    // handed over yet are dropped, for what they would reach may be going too.
    ~SideWriter();
    SideWriter(const SideWriter&) = delete;
    SideWriter& operator=(const SideWriter&) = delete;

    // Whether jobs can run on the writer's own thread.
    bool offThread();

    // Runs `work` on the writer's thread with its connection, then `deliver` on the owner's,
    // once, after the tables `work` committed were announced. `work` reports its own failures
    // to `deliver` (what it throws is caught and logged); where the writer's connection cannot be
    // opened it does not run at all, so its answer must stand for a failure until `work` says
    // otherwise. Only where offThread() holds.
    void post(std::function<void(AppDatabase&)> work, std::function<void()> deliver);

    // Waits for every job posted so far and hands their answers over now, on the owner's thread:
    // for the program's end, so that a write under way neither is cut off nor loses its answer.
    void finish();

private:
    class Thread;

    AppDatabase& m_owner;
    int m_offThread = -1; // not yet known
    std::unique_ptr<Thread> m_thread;
};

} // namespace tarlex
