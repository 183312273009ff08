/*
 * Reads the shift history page by page and keeps a page current. readShiftHistory turns the query
 * into one SQL condition, uses it both to count and to select, then attaches the stored cash
 * counts to the selected shifts. watchShiftHistory reruns that reading when either table changes,
 * and shiftHistoryProvider offers the watch per query.
 */
#include "features/shifts/state/shift_history.h"

#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/repo_support.h"

#include <algorithm>
#include <map>

namespace tarlex::shifts {

// Presence is hashed apart from the text, because an absent id and an empty one both become an
// empty string here although operator== tells them apart. A new field of the query belongs here
// too, so that differing queries spread over the buckets.
size_t qHash(const ShiftHistoryQuery& query, size_t seed) noexcept
{
    return qHashMulti(seed, query.page, query.excludeId.value_or(QString()), query.excludeId.has_value(),
        query.userId.value_or(QString()), query.userId.has_value());
}

// The fallback may be in another currency than the one asked for, so read the code from the
// returned row before showing its amount.
std::optional<ShiftCountRow> ShiftListItem::countIn(const QString& currencyCode) const
{
    const auto found = std::find_if(counts.begin(), counts.end(),
        [&currencyCode](const ShiftCountRow& row) { return row.currencyCode == currencyCode; });
    if (found != counts.end())
        return *found;
    if (counts.empty())
        return std::nullopt;
    return counts.front();
}

// Rounds up: 50 shifts at 25 a page give 74 / 25 = 2 pages, 51 give 75 / 25 = 3. An empty history
// still has one page, which keeps the upper bound of the clamp in readShiftHistory from falling
// below 1.
int ShiftHistoryPage::pageCount() const
{
    if (total <= 0)
        return 1;
    return static_cast<int>((total + pageSize - 1) / pageSize);
}

namespace {

SqlCondition historyFilter(const ShiftHistoryQuery& query)
{
    // The condition that is true for every row lets each filter start with AND and keeps the WHERE
    // clause valid when there is none. Arguments are appended in the order of their placeholders.
    SqlCondition where { QStringLiteral("1 = 1"), {} };
    if (query.excludeId) {
        where.sql += QStringLiteral(" AND \"id\" <> ?");
        where.args.emplace_back(*query.excludeId);
    }
    if (query.userId) {
        where.sql += QStringLiteral(" AND \"user_id\" = ?");
        where.args.emplace_back(*query.userId);
    }
    return where;
}

int64_t countOf(Database& db, const SqlCondition& where)
{
    const std::vector<ResultRow> rows
        = db.select(QStringLiteral("SELECT COUNT(*) FROM \"cashier_shifts\" WHERE ") + where.sql, where.args);
    if (rows.empty() || rows.front().values().empty())
        return 0;
    const SqlValue& value = rows.front().values().front();
    return std::holds_alternative<int64_t>(value) ? std::get<int64_t>(value) : 0;
}

} // namespace

ShiftHistoryPage readShiftHistory(AppDatabase& database, const ShiftHistoryQuery& query)
{
    Database& db = database.db();
    const SqlCondition where = historyFilter(query);
    ShiftHistoryPage page;
    // The total has to be known before the page is clamped, since pageCount works from it. Asking
    // for page 9 of 51 shifts yields page 3, and `page.page` reports the page really read.
    page.total = countOf(db, where);
    page.page = std::clamp(query.page, 1, page.pageCount());
    std::vector<SqlValue> args = where.args;
    args.emplace_back(int64_t { kShiftPageSize });
    // Limit and offset follow the filter arguments, as their placeholders do in the statement.
    // Page 3 skips 2 * 25 = 50 rows. The id in the sort breaks ties between equal opening times,
    // so a shift does not wander between pages.
    args.emplace_back(int64_t { (page.page - 1) } * kShiftPageSize);
    const std::vector<ShiftRow> shifts = selectRows(db, database.cashierShifts(),
        QStringLiteral("WHERE ") + where.sql
            + QStringLiteral(" ORDER BY \"opened_at\" DESC, \"id\" DESC LIMIT ? OFFSET ?"),
        args);
    std::vector<QString> ids;
    for (const ShiftRow& shift : shifts)
        ids.push_back(shift.id);
    // Counts are grouped by shift id first, because one query returns the rows of many shifts
    // mixed. A shift without any keeps an empty list.
    std::map<QString, std::vector<ShiftCountRow>> byShift;
    for (const std::vector<QString>& slice : chunked(ids)) {
        std::vector<SqlValue> sliceArgs(slice.begin(), slice.end());
        for (ShiftCountRow& row : selectRows(db, database.shiftCashCounts(),
                 QStringLiteral("WHERE \"shift_id\" IN ") + sqlPlaceholders(slice.size()), sliceArgs))
            byShift[row.shiftId].push_back(std::move(row));
    }
    for (const ShiftRow& shift : shifts) {
        ShiftListItem item;
        item.shift = shift;
        if (auto found = byShift.find(shift.id); found != byShift.end())
            item.counts = std::move(found->second);
        page.items.push_back(std::move(item));
    }
    return page;
}

// The reader keeps a reference to the database, which must therefore outlive the watch; the
// provider below hands its shared pointer to keepWatch for that. The query is copied.
Watch<ShiftHistoryPage> watchShiftHistory(
    AppDatabase& database, const ShiftHistoryQuery& query, WatchListener<ShiftHistoryPage> listener)
{
    return std::make_unique<WatchedQuery<ShiftHistoryPage>>(
        database.db(), TableSet { QStringLiteral("cashier_shifts"), QStringLiteral("shift_cash_counts") },
        [&database, query] { return readShiftHistory(database, query); }, std::move(listener));
}

const state::StreamProviderFamily<ShiftHistoryPage, ShiftHistoryQuery> shiftHistoryProvider(
    [](state::Ref& ref, const ShiftHistoryQuery& query, state::StreamSink<ShiftHistoryPage> sink) {
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        keepWatch(ref, watchShiftHistory(*database, query, streamListener(sink)), database);
    },
    { .name = "shiftHistoryProvider", .autoDispose = true });

} // namespace tarlex::shifts
