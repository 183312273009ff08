#pragma once

#include "data/db/database.h"

#include <functional>

namespace tarlex {

// A query that re-runs whenever a committed write touched one of the tables it reads, and
// hands each result to its listener. It runs once when made; it stops when destroyed
// (also after the connection is gone).
template <class T> class WatchedQuery {
public:
    WatchedQuery(Database& db, TableSet tables, std::function<T()> query, std::function<void(const T&)> listener)
        : m_tables(std::move(tables))
        , m_query(std::move(query))
        , m_listener(std::move(listener))
    {
        m_subscription = db.addChangeListener([this](const TableSet& written) {
            for (const auto& t : written) {
                if (m_tables.count(t)) {
                    refresh();
                    return;
                }
            }
        });
        refresh();
    }
    WatchedQuery(const WatchedQuery&) = delete;
    WatchedQuery& operator=(const WatchedQuery&) = delete;

    void refresh() { m_listener(m_query()); }

private:
    TableSet m_tables;
    std::function<T()> m_query;
    std::function<void(const T&)> m_listener;
    Subscription m_subscription; // last, so that it ends before the members its listener uses
};

} // namespace tarlex
