#pragma once

// What a person needs to recognise a record that the cloud service refused: one issue per
// rejected outbox row, with the record's kind, the server's reason and the record's own
// invoice number, name, amount or time as far as it is still on this device. Only reads;
// the actions on an issue go through the outbox.

#include "core/i18n_field.h"
#include "data/db/app_database.h"
#include "data/db/watched_query.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/store_repository.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tarlex {

struct SyncIssue {
    int64_t outboxId = 0;
    QString kind;
    // The rejected reason, else the last error, else "error".
    QString reason;
    std::optional<QString> label {};
    std::optional<LocalizedText> names {};
    // Minor units of `currencyCode`; for exchange rates the rate in millionths.
    std::optional<int64_t> amount {};
    std::optional<QString> currencyCode {};
    std::optional<int64_t> qtyDeltaMilli {};
    std::optional<QDateTime> at {};
    // False when the record no longer exists here: then only id, kind and reason are set.
    bool found = true;
    std::optional<CurrencyUsage> usage {};
    std::optional<int64_t> itemCount {};
    // "area", "table" or "fixture" for floor-plan records.
    std::optional<QString> floorPart {};
};

// The issues on display: at most the cap of them, in ascending outbox id, and how many rejected
// rows there are in all.
struct SyncIssueList {
    std::vector<SyncIssue> issues;
    int64_t total = 0;
    int64_t hidden() const { return total - static_cast<int64_t>(issues.size()); }
};

// Whether one issue may be sent again: a record the server took as already paid elsewhere or
// split onto a new bill must not be sent again.
bool syncIssueCanRetry(const QString& reason);
inline bool syncIssueCanRetry(const SyncIssue& issue)
{
    return syncIssueCanRetry(issue.reason);
}

// One issue for one rejected row (one to four reads).
SyncIssue describeIssue(AppDatabase& database, const OutboxRow& row);
// One issue per row, in the rows' order.
std::vector<SyncIssue> describeIssues(AppDatabase& database, const std::vector<OutboxRow>& rows);

// A stored currency-in-use report; none for a text that is not a JSON object.
std::optional<CurrencyUsage> decodeCurrencyUsage(const QString& text);

// Describes the rejected rows again after every outbox change, each row only once while it
// stays as it is (kind, record and reason): re-runs after a change cost one read of the capped
// rows and a count, plus the lookups of the rows that are new. Changes within one turn of the
// event loop are taken together by the watched read.
class SyncIssueCache {
public:
    static constexpr int64_t kDefaultCap = 200;

    explicit SyncIssueCache(AppDatabase& database, int64_t cap = kDefaultCap);

    SyncIssueList read();
    // Rows described by lookups (not from the cache) since the cache was made.
    int64_t described() const { return m_described; }

private:
    struct Entry {
        QString kind;
        QString entityId;
        std::optional<QString> rejectedReason;
        std::optional<QString> lastError;
        SyncIssue issue;
    };

    AppDatabase& m_app;
    int64_t m_cap;
    std::map<int64_t, Entry> m_entries;
    int64_t m_described = 0;
};

// The issue list now and after every committed outbox change, until the watch is destroyed.
Watch<SyncIssueList> watchSyncIssues(
    AppDatabase& database, WatchListener<SyncIssueList> listener, int64_t cap = SyncIssueCache::kDefaultCap);

// "Send all again": clears the rejection of every row that a single retry would allow, in one
// update; records refused as already settled or split stay where they are. Gives the number
// of rows cleared.
int64_t retryRetryableRejected(AppDatabase& database);

} // namespace tarlex
