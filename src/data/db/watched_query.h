#pragma once

#include "core/errors.h"
#include "data/db/watch_hub.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace tarlex {

// What a watched read does beside handing results to its listener.
struct WatchOptions {
    ReadWeight weight = ReadWeight::light;
    // A heavy read whose first run is on the owner's thread when the watch is made, so that a
    // screen has its first rows at once; the re-runs that writes wake go to a worker, so that a
    // commit (a sale at the till) never holds the thread for the read again.
    bool firstRunInPlace = false;
    // Changes arrived and a re-run is due; the listener's last result is out of date until
    // the next one (heavy reads only: a light read re-runs at once).
    std::function<void()> onPending = {};
    // A run failed; the listener keeps its last result. Without it the failure is logged.
    std::function<void(std::exception_ptr)> onError = {};
};

// Where a watched read's outcomes go: every result and, when given, a re-run that is due
// (heavy reads) and a failed run (which otherwise is logged while the last result stands).
// A plain result listener converts to one, for callers that want results alone.
template <class T> struct WatchListener {
    std::function<void(const T&)> onResult;
    std::function<void()> onPending;
    std::function<void(std::exception_ptr)> onError;

    WatchListener() = default;
    template <class F>
    requires std::is_invocable_v<F&, const T&> &&(!std::is_same_v<std::decay_t<F>, WatchListener>)WatchListener(
        F result)
        : onResult(std::move(result))
    {
    }
    WatchListener(std::function<void(const T&)> result, std::function<void()> pending,
        std::function<void(std::exception_ptr)> error)
        : onResult(std::move(result))
        , onPending(std::move(pending))
        , onError(std::move(error))
    {
    }

    void operator()(const T& value) const
    {
        if (onResult)
            onResult(value);
    }
};

// A query that re-runs after every event-loop turn whose committed writes touched one of
// the tables it reads, and hands each result to its listener on the connection's thread.
//
// A light query runs once when made and then at the end of each turn that wrote its tables;
// a failure of that first run goes to onError when there is one (the watch goes on, so that
// a later good run replaces it), else it is thrown to the maker. A heavy one takes the connection it is to read from
// (`T(Database&)`): it runs on a worker's connection, and its first result arrives through
// the event loop, too, unless it asks for its first run in place (then only its re-runs are
// a worker's). It stops when destroyed, also while a run is under way (that result
// is dropped) and after the connection is gone.
template <class T> class WatchedQuery {
public:
    using Listener = WatchListener<T>;

    // `query` is `T(Database&)`, or `T()` for a light query that reads `db` itself. The
    // listener's onPending and onError stand in for the options' where those have none.
    template <class Query>
    WatchedQuery(Database& db, TableSet tables, Query query, Listener listener, WatchOptions options = {})
        : m_entry(std::make_shared<Entry>(std::move(tables), bindQuery(std::move(query), options),
            std::move(listener.onResult), withListener(std::move(options), listener)))
    {
        const bool here = m_entry->weight() == ReadWeight::light || m_entry->firstRunInPlace();
        if (here)
            m_entry->runFirst(db);
        m_hub = &db.watches();
        m_hubLifetime = m_hub->lifetime();
        m_subscription = m_hub->watch(m_entry, !here);
    }
    ~WatchedQuery() = default;
    WatchedQuery(const WatchedQuery&) = delete;
    WatchedQuery& operator=(const WatchedQuery&) = delete;

    // Runs the query again (a heavy one as soon as its run under way is done).
    void refresh()
    {
        if (!m_hubLifetime.expired())
            m_hub->request(m_entry);
    }

private:
    using Query = std::function<T(Database&)>;

    static WatchOptions withListener(WatchOptions options, Listener& listener)
    {
        if (!options.onPending)
            options.onPending = std::move(listener.onPending);
        if (!options.onError)
            options.onError = std::move(listener.onError);
        return options;
    }

    template <class F> static Query bindQuery(F query, const WatchOptions& options)
    {
        if constexpr (std::is_invocable_r_v<T, F&, Database&>) {
            return Query(std::move(query));
        } else {
            static_assert(std::is_invocable_r_v<T, F&>, "a watched query is T(Database&) or T()");
            // It reads the owner's connection, which only the owner's thread may use.
            if (options.weight == ReadWeight::heavy)
                throw StateError(
                    QStringLiteral("Eine schwere beobachtete Abfrage liest die Verbindung, die sie erhält"));
            return [query = std::move(query)](Database&) mutable { return query(); };
        }
    }

    class Entry final : public detail::WatchEntry {
    public:
        Entry(TableSet tables, Query run, std::function<void(const T&)> listener, WatchOptions options)
            : WatchEntry(std::move(tables), options.weight)
            , query(std::move(run))
            , m_listener(std::move(listener))
            , m_options(std::move(options))
        {
        }

        void runOn(Database& db) noexcept override
        {
            std::optional<T> result;
            std::exception_ptr error;
            try {
                result.emplace(query(db));
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard lock(m_mutex);
            m_result = std::move(result);
            m_error = std::move(error);
        }
        void failWith(std::exception_ptr error) noexcept override
        {
            const std::lock_guard lock(m_mutex);
            m_result.reset();
            m_error = std::move(error);
        }
        void deliver() override
        {
            std::optional<T> result;
            std::exception_ptr error;
            {
                const std::lock_guard lock(m_mutex);
                result = std::exchange(m_result, std::nullopt);
                error = std::exchange(m_error, nullptr);
            }
            if (result && m_listener)
                m_listener(*result);
            else if (error && m_options.onError)
                m_options.onError(error);
            else if (error)
                std::rethrow_exception(error);
        }
        void pending() override
        {
            if (weight() == ReadWeight::heavy && m_options.onPending)
                m_options.onPending();
        }
        bool firstRunInPlace() const { return m_options.firstRunInPlace; }
        void runFirst(Database& db)
        {
            std::optional<T> result;
            try {
                result.emplace(query(db));
            } catch (...) {
                if (!m_options.onError)
                    throw;
                m_options.onError(std::current_exception());
                return;
            }
            if (m_listener)
                m_listener(*result);
        }

        Query query;

    private:
        std::function<void(const T&)> m_listener;
        WatchOptions m_options;
        std::mutex m_mutex; // the result is written on a worker and taken on the owner's thread
        std::optional<T> m_result;
        std::exception_ptr m_error;
    };

    std::shared_ptr<Entry> m_entry;
    WatchHub* m_hub = nullptr;
    std::weak_ptr<const int> m_hubLifetime;
    Subscription m_subscription; // last, so that the watch ends before the rest goes
};

// A running watched read, as every watch method hands it out: the read stops when it goes.
template <class T> using Watch = std::unique_ptr<WatchedQuery<T>>;

} // namespace tarlex
