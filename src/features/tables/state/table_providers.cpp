/*
 * Gives the till's plan and bill providers a second name here, and builds the reservation
 * providers from the current store and the reservation repository. reservationsOnProvider gates
 * the two list providers: while it is false they emit one empty list and start no query. Store
 * days become points in time through the store's time zone before a query is made. The functions
 * after the providers work on plain lists and maps: they choose one reservation per table, suggest
 * a table name and look up a bill.
 */
#include "features/tables/state/table_providers.h"

#include "app_state/session/store_context.h"
#include "core/format/datetime.h"
#include "data/providers/data_providers.h"
#include "data/providers/reservation_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "features/pos/state/pos_tables.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tarlex::tables_screens {

const state::StreamProvider<std::vector<PlanArea>>& floorPlanProvider = pos::posFloorPlanProvider;
const state::StreamProvider<OpenTables>& openTablesProvider = pos::posOpenTablesProvider;
const state::StreamProviderFamily<std::optional<TableBill>, QString>& tableBillProvider = pos::posTableBillProvider;

namespace {

// None without a store value; the callers hand that absence on to the day helpers unchanged.
std::optional<QString> zoneOfStore(const state::AsyncValue<std::optional<StoreRow>>& store)
{
    if (!store.hasValue() || !store.value())
        return std::nullopt;
    return store.value()->timezone;
}

} // namespace

const state::Provider<bool> reservationsOnProvider(
    [](state::Ref& ref) {
        // Both values are watched before the first return, so a change of either one rebuilds this
        // provider even after a run that found no store.
        const auto store = ref.watch(app_state::currentStoreProvider);
        const BusinessProfile* profile = ref.watch(app_state::storeProfileProvider);
        if (!store.hasValue() || !store.value())
            return false;
        return store.value()->reservationsEnabled && profile && profile->modules.tables;
    },
    { .name = "reservationsOnProvider" });

const state::StreamProvider<std::vector<ReservationView>> upcomingReservationsProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<ReservationView>> sink) {
        // The watch stays in place on the empty path too: when reservations are switched on, the
        // provider is built again and the query starts.
        if (!ref.watch(reservationsOnProvider)) {
            sink.add({});
            return;
        }
        const std::optional<QString> zone = zoneOfStore(ref.watch(app_state::currentStoreProvider));
        // The window is fixed when the provider is built: it moves when it is built again.
        const QDateTime now = ref.read(appClockProvider)->now();
        // Goes from the instant to its store day and back to the start of that day, so at 15:30
        // the window still holds this morning's bookings.
        const QDateTime start = startOfStoreDay(storeDayKey(now, zone), zone);
        // 60 times 86,400 seconds, 5,184,000 in all: elapsed time, not calendar days.
        const QDateTime end = start.addSecs(60LL * 24 * 3600);
        followWatch(ref, ref.watch(reservationRepositoryProvider), sink,
            [start, end](ReservationRepository& reservations, auto listener) {
                return reservations.watchUpcoming(start, end, std::move(listener));
            });
    },
    { .name = "upcomingReservationsProvider", .autoDispose = true });

const state::StreamProviderFamily<std::vector<ReservationView>, DayRange> reservationsInRangeProvider(
    [](state::Ref& ref, const DayRange& range, state::StreamSink<std::vector<ReservationView>> sink) {
        if (!ref.watch(reservationsOnProvider)) {
            sink.add({});
            return;
        }
        const std::optional<QString> zone = zoneOfStore(ref.watch(app_state::currentStoreProvider));
        const QDateTime from = startOfStoreDay(range.first, zone);
        // The second day itself lies outside the range, since its start closes it: to get a single
        // day, pass that day and the one after it.
        const QDateTime to = startOfStoreDay(range.second, zone);
        followWatch(ref, ref.watch(reservationRepositoryProvider), sink,
            [from, to](ReservationRepository& reservations, auto listener) {
                return reservations.watchRange(from, to, std::move(listener));
            });
    },
    { .name = "reservationsInRangeProvider", .autoDispose = true });

const state::StreamProviderFamily<std::optional<ReservationRow>, QString> nextReservationProvider(
    [](state::Ref& ref, const QString& tableId, state::StreamSink<std::optional<ReservationRow>> sink) {
        // Does not ask reservationsOnProvider, unlike the two lists above: a caller that wants
        // nothing while reservations are off has to check that itself.
        followWatch(ref, ref.watch(reservationRepositoryProvider), sink,
            [tableId](ReservationRepository& reservations, auto listener) {
                return reservations.watchNextFor(tableId, std::move(listener));
            });
    },
    { .name = "nextReservationProvider", .autoDispose = true });

std::map<QString, ReservationRow> reservationsByTable(
    const std::vector<ReservationView>& views, const QDateTime& now, const std::optional<QString>& timeZone)
{
    const QDateTime endOfToday = endOfStoreDay(storeDayKey(now, timeZone), timeZone);
    std::vector<std::pair<QString, std::vector<ReservationRow>>> groups;
    for (const ReservationView& view : views) {
        const ReservationRow& row = view.reservation;
        // Only the end of the day is checked here. A booking that began before today stays in its
        // group, and nextOf() decides whether it still counts.
        if (row.startsAt >= endOfToday)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == row.tableId; });
        if (group == groups.end())
            groups.push_back({ row.tableId, { row } });
        else
            group->second.push_back(row);
    }
    std::map<QString, ReservationRow> next;
    // A table for which nextOf() finds nothing gets no entry, so look tables up with find() and
    // expect a miss.
    for (const auto& [tableId, rows] : groups) {
        if (std::optional<ReservationRow> found = ReservationRepository::nextOf(rows, now))
            next.emplace(tableId, *found);
    }
    return next;
}

namespace {

// An optional sign and decimal digits, nothing else; none for anything else or a number
// beyond int64.
std::optional<int64_t> wholeNumberOf(const QString& text)
{
    // Characters outside Latin-1 do not survive as digits, so a name in Arabic-Indic digits, for
    // example, is not taken for a number.
    const QByteArray latin = text.toLatin1();
    if (latin.isEmpty() || text.size() != latin.size())
        return std::nullopt;
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // std::from_chars takes a minus but no plus, so a leading plus is stepped over; the next check
    // refuses a lone "+" and a second one.
    if (*begin == '+')
        ++begin;
    if (begin == end || (*begin == '+'))
        return std::nullopt;
    for (const char* p = *begin == '-' ? begin + 1 : begin; p < end; ++p) {
        if (*p < '0' || *p > '9')
            return std::nullopt;
    }
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // A lone "-" gets through the digit loop with nothing to test and fails here, as does a number
    // too large for int64.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

QString suggestTableName(const std::vector<QString>& names)
{
    // "1", "7" and "Bar" give "8": gaps are not filled. "Bar" and "Terrace" hold no number, so the
    // count of 2 gives "3". A highest number of 0 or below also leads to the count.
    int64_t highest = 0;
    int64_t count = 0;
    for (const QString& name : names) {
        ++count;
        const std::optional<int64_t> number = wholeNumberOf(name.trimmed());
        if (number && *number > highest)
            highest = *number;
    }
    // A name at the very top of the range has no successor: count on from the tables instead.
    if (highest >= 1 && highest < std::numeric_limits<int64_t>::max())
        return QString::number(highest + 1);
    return QString::number(count + 1);
}

std::optional<OpenTableBill> openBillOf(const OpenTables& open, const QString& tableId)
{
    // Copies the bill out, so the result does not depend on the map staying alive or unchanged.
    if (const OpenTableBill* bill = findOpenTable(open, tableId))
        return *bill;
    return std::nullopt;
}

} // namespace tarlex::tables_screens
