/*
 * Turns a stored table into what the floor plan shows and picks the reservation a table faces
 * next. Both take the current time as text from the caller, and both parse instants through
 * readInstant. A time that cannot be read costs only what depends on it: the minutes of a bill,
 * one reservation, or, for the current time, the whole search.
 */
#include "core/restaurant/floor_plan.h"

#include "core/format/datetime.h"
#include "core/money/checked_math.h"

#include <QDateTime>
#include <QVariant>

#include <algorithm>

namespace tarlex::tables {

namespace {

std::optional<QDateTime> readInstant(const QString& iso)
{
    return toInstant(QVariant(iso));
}

} // namespace

TableView viewTable(const TableInfo& info, const QString& nowIso)
{
    TableView view;
    // Only the base part is assigned, so state and minutesOpen keep their defaults, which already
    // describe a table without a bill.
    static_cast<TableInfo&>(view) = info;
    if (!info.openBill)
        return view;
    view.state = TableState::occupied;
    const auto opened = readInstant(info.openBill->openedAt);
    const auto now = readInstant(nowIso);
    if (opened && now) {
        const int64_t ms = opened->msecsTo(*now);
        view.minutesOpen = ms <= 0 ? 0 : ms / 60000;
    }
    return view;
}

bool isActiveReservationStatus(const QString& status)
{
    return status == QLatin1String("booked") || status == QLatin1String("seated");
}

std::optional<Reservation> nextReservation(const std::vector<Reservation>& reservations, const QString& nowIso)
{
    const auto now = readInstant(nowIso);
    if (!now)
        return std::nullopt;
    std::vector<std::pair<QDateTime, const Reservation*>> candidates;
    for (const Reservation& r : reservations) {
        if (!isActiveReservationStatus(r.status))
            continue;
        const auto start = readInstant(r.startsAt);
        if (!start)
            continue;
        // Wide enough for any stored duration, so a huge one cannot wrap into the past.
        const Int128 endMs = Int128(start->toMSecsSinceEpoch()) + Int128(r.durationMin) * 60'000;
        // The end is exclusive: 90 minutes from 18:00 no longer count at exactly 19:30.
        if (endMs <= Int128(now->toMSecsSinceEpoch()))
            continue;
        candidates.emplace_back(*start, &r);
    }
    if (candidates.empty())
        return std::nullopt;
    // Among equal starts the one listed first wins.
    const auto first = std::min_element(
        candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return *first->second;
}

} // namespace tarlex::tables
