#pragma once

// The store's customer statuses: named, coloured labels, one of them the default for new
// customers, kept in an order the user sets.

#include "data/repositories/customer_status_models.h"
#include "data/repositories/repo_support.h"

#include <map>
#include <memory>
#include <optional>

namespace tarlex {

class CustomerStatusRepository {
public:
    // The writes act for the session's member, who must hold "customer.statuses"; nobody
    // signed in, or a member unknown or deactivated, is refused.
    explicit CustomerStatusRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // By sort order, then name, then id.
    std::vector<CustomerStatusRow> statuses(bool includeArchived = false);

    // Archived statuses included.
    Watch<std::vector<CustomerStatusRow>> watchStatuses(WatchListener<std::vector<CustomerStatusRow>> listener);
    // Status id -> number of live customers carrying it; statuses nobody carries are absent.
    Watch<std::map<QString, int64_t>> watchCounts(WatchListener<std::map<QString, int64_t>> listener);

    // Creates a status (no id, or an id not stored yet) or changes the given name and colour
    // of an existing one; gives its id.
    QString saveStatus(const std::optional<QString>& colorKey, const std::optional<QString>& name,
        const std::optional<QString>& id = {});
    // Archives, or with `archived` false restores, a status. Customers keep it, but it is
    // no longer given to anyone.
    void archive(const QString& id, bool archived = true);
    // Makes the status the one default, in one step with clearing the others.
    void setDefault(const QString& id);
    // Swaps the status with its neighbour (-1 up, +1 down) and numbers them 10, 20, 30 …
    void move(const QString& id, int64_t step);

private:
    void requireRight() const;
    std::optional<CustomerStatusRow> statusById(const QString& id);
    void stamp(const QString& id, CustomerStatusesCompanion change, const QDateTime& now);

    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
