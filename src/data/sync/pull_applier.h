#pragma once

// Writes one pulled page into the local tables: the kinds in their fixed order, a local edit
// still waiting in the outbox protected by last-writer-wins, the cursor moved only when the
// whole page applied (one transaction).

#include "core/errors.h"
#include "core/time/clock.h"
#include "data/db/app_database.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace tarlex {

struct PullApplied {
    QString nextSince;
    bool hasMore = false;
    int64_t applied = 0; // change entries handed to a kind's step; the reference not counted
    std::optional<QString> refHash;
    bool operator==(const PullApplied&) const = default;
};

// A page that cannot be applied, naming the record that failed and why, so that the sync
// engine can show more than a stuck cursor.
class PullRecordError : public StateError {
public:
    PullRecordError(QString kind, QString entityId, QString reason);
    const QString& kind() const noexcept { return m_kind; }
    const QString& entityId() const noexcept { return m_entityId; } // empty when the record has none
    const QString& reason() const noexcept { return m_reason; }

private:
    QString m_kind;
    QString m_entityId;
    QString m_reason;
};

class PullApplier {
public:
    // Both must outlive the applier; one applier per page.
    PullApplier(AppDatabase& database, const Clock& clock);

    // Raises PullRecordError for a record that fails its reader or its write (nothing of
    // the page stays), StateError when no store is known.
    PullApplied apply(const nlohmann::ordered_json& page);

    // The store a page without a reference part is written under: the first store row, else
    // the key-value entry "storeId".
    static QString currentStoreId(AppDatabase& app);

private:
    // Writes the page's reference part and gives the store it is for.
    QString applyReference(const nlohmann::ordered_json& block);

    AppDatabase& m_app;
    const Clock& m_clock;
};

} // namespace tarlex
