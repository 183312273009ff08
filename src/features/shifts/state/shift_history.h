#pragma once

// The earlier shifts under the running one: 25 a page, newest first, each with its stored
// counts, recomputed whenever shifts or counts change.

#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/db/watched_query.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace tarlex {
class AppDatabase;
}

namespace tarlex::shifts {

inline constexpr int kShiftPageSize = 25;

struct ShiftHistoryQuery {
    int page = 1;
    std::optional<QString> excludeId {}; // the running shift, shown on its own card
    std::optional<QString> userId {}; // a cashier's own shifts only
    friend bool operator==(const ShiftHistoryQuery&, const ShiftHistoryQuery&) = default;
};

size_t qHash(const ShiftHistoryQuery& query, size_t seed = 0) noexcept;

struct ShiftListItem {
    ShiftRow shift;
    std::vector<ShiftCountRow> counts;

    bool isOpen() const { return shift.statusKey == QStringLiteral("open"); }
    // The count of the currency, else the first count, else none.
    std::optional<ShiftCountRow> countIn(const QString& currencyCode) const;
    friend bool operator==(const ShiftListItem&, const ShiftListItem&) = default;
};

struct ShiftHistoryPage {
    std::vector<ShiftListItem> items;
    int64_t total = 0;
    int page = 1;
    int pageSize = kShiftPageSize;

    int pageCount() const;
    friend bool operator==(const ShiftHistoryPage&, const ShiftHistoryPage&) = default;
};

// One page: the count, the page clamped into range, 25 rows by opening descending then id
// descending, and their counts read in one query per 500 ids.
ShiftHistoryPage readShiftHistory(AppDatabase& database, const ShiftHistoryQuery& query);

Watch<ShiftHistoryPage> watchShiftHistory(
    AppDatabase& database, const ShiftHistoryQuery& query, WatchListener<ShiftHistoryPage> listener);

extern const state::StreamProviderFamily<ShiftHistoryPage, ShiftHistoryQuery> shiftHistoryProvider;

} // namespace tarlex::shifts
