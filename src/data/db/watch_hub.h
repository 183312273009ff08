#pragma once

#include "core/subscription.h"
#include "data/db/database.h"

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <memory>

class QObject;

namespace tarlex {

class ReadWorkers;
class WatchHub;

// How a watched read runs. A light read (a few rows by key) runs on the connection's own
// thread; a heavy one (a scan, a sum over many rows) runs on a worker thread with a read
// connection of its own, so that a commit never waits for it.
enum class ReadWeight { light, heavy };

namespace detail {

// The part of a watched read that the hub drives; WatchedQuery<T> fills in the query and
// its result type.
class WatchEntry {
public:
    WatchEntry(TableSet tables, ReadWeight weight);
    virtual ~WatchEntry();
    WatchEntry(const WatchEntry&) = delete;
    WatchEntry& operator=(const WatchEntry&) = delete;

    const TableSet& tables() const { return m_tables; }
    ReadWeight weight() const { return m_weight; }

    // Runs the query on `db` and keeps its result, or its error, for delivery. Called on
    // the thread that owns `db`, never twice at once for one entry; throws nothing.
    virtual void runOn(Database& db) noexcept = 0;
    // Keeps `error` as the result of a run that could not start.
    virtual void failWith(std::exception_ptr error) noexcept = 0;
    // Hands the kept result to the listener, on the owner's thread.
    virtual void deliver() = 0;
    // A re-run is due while the last result is still what the listener has.
    virtual void pending() { }

    // Whether the watch has ended; a worker reads it to drop the read or stop it under way.
    bool abandoned() const { return m_abandoned.load(std::memory_order_relaxed); }

private:
    friend class tarlex::WatchHub;
    friend class tarlex::ReadWorkers;
    TableSet m_tables;
    ReadWeight m_weight;
    std::atomic<bool> m_abandoned { false };
    // The hub's bookkeeping, touched on the owner's thread only.
    bool m_closed = false;
    bool m_running = false;
    bool m_dirty = false;
    // Set by the owner's thread before the entry is queued, read by the worker that takes it:
    // whether the run is a re-run, which gives its worker up to a first run.
    bool m_rerun = false;
    // Touched by the workers alone, one at a time: whether the last run gave its worker up.
    bool m_gaveWay = false;
};

} // namespace detail

// The watched reads of one connection (`Database::watches()`).
//
// Commit notices are coalesced: the commits of one event-loop turn are gathered, and at the
// end of the turn each listener whose tables were written hears once, with all the tables
// written in that turn.
//
// A watched read never runs beside itself: a wake while it runs asks for one more run once
// it is done. Heavy reads run on worker threads, each with a read-only connection to the
// same file; write-ahead logging lets them read the last committed state beside the writer.
// Their results come back to the owner's thread through its event loop, in the order of
// the runs. A free worker takes a first run (a search just typed, a page just opened) before
// the re-runs that writes woke, and a read whose watch has ended is dropped from the queue and
// stopped under way: a search never waits for the reads of the letters typed before it, nor
// for re-runs that the till's sales wake again faster than long reads get through them. When
// no worker is free for a first run, a re-run under way stops and is queued again at the head
// of the re-runs (its listener keeps the last result meanwhile), once: a search waits only for
// the first runs before it and for no scan that a write woke unless that scan already gave way
// to another, and a re-run is stopped at most once, so that searches typed one after another
// do not keep a page from its new result.
//
// Lives on the thread that owns the connection, which needs a running event loop for
// notices and heavy results to arrive.
class WatchHub {
public:
    explicit WatchHub(Database& db);
    ~WatchHub();
    WatchHub(const WatchHub&) = delete;
    WatchHub& operator=(const WatchHub&) = delete;

    // Calls `listener` at the end of each event-loop turn in which committed writes touched
    // one of `tables`, with all the tables written in that turn.
    [[nodiscard]] Subscription listen(TableSet tables, std::function<void(const TableSet&)> listener);

    // Re-runs `entry` after each turn that wrote one of its tables, starting with a run now
    // when `runNow`. Ending the subscription stops it: nothing of it is delivered afterwards,
    // not even the result of a run already under way.
    [[nodiscard]] Subscription watch(std::shared_ptr<detail::WatchEntry> entry, bool runNow);
    // Runs `entry` now, or once more after the run under way.
    void request(const std::shared_ptr<detail::WatchEntry>& entry);

    // Whether heavy reads go to worker threads. They stay on the owner's thread when another
    // connection cannot see this one's data (an in-memory or temporary database) or would
    // hold up its commits (a file not in write-ahead mode).
    bool readsOffThread();

    // Expires when the hub goes (with its connection).
    std::weak_ptr<const int> lifetime() const { return m_alive; }

private:
    struct Listener {
        TableSet tables;
        std::function<void(const TableSet&)> call;
    };

    void committed(const TableSet& tables);
    void flush();
    // `firstRun`: the watch's first read, which goes before the re-runs waiting for a worker.
    void start(const std::shared_ptr<detail::WatchEntry>& entry, bool firstRun);
    void finished(const std::shared_ptr<detail::WatchEntry>& entry);

    Database& m_db;
    std::unique_ptr<QObject> m_context; // queued calls to the owner's thread go through it
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
    TableSet m_turnTables;
    bool m_flushQueued = false;
    int m_offThread = -1; // not yet known
    std::unique_ptr<ReadWorkers> m_workers;
    Subscription m_commits;
};

} // namespace tarlex
