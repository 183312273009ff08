#pragma once

// The live values the restaurant screens share: the floor plan, the open bills, one table's
// bill, whether the store takes reservations, and the reservations of a window or a range.
// The plan, the open bills and a table's bill are the till's own providers, so that the
// floor plan and the till read one query each.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/repositories/floor_plan_models.h"
#include "data/repositories/reservation_models.h"
#include "data/repositories/table_models.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::tables_screens {

extern const state::StreamProvider<std::vector<PlanArea>>& floorPlanProvider;
extern const state::StreamProvider<OpenTables>& openTablesProvider;
extern const state::StreamProviderFamily<std::optional<TableBill>, QString>& tableBillProvider;

// True only with a loaded store whose reservations are on and whose trade has tables.
extern const state::Provider<bool> reservationsOnProvider;
// Booked or seated, from the start of today for 60 days; one empty list while off.
extern const state::StreamProvider<std::vector<ReservationView>> upcomingReservationsProvider;
// Every status, from the start of store day `first` to the start of store day `second`.
using DayRange = std::pair<QString, QString>;
extern const state::StreamProviderFamily<std::vector<ReservationView>, DayRange> reservationsInRangeProvider;
// The table's next open booking that has not ended, whatever its day.
extern const state::StreamProviderFamily<std::optional<ReservationRow>, QString> nextReservationProvider;

// Table id -> the reservation the plan shows on it: of today's views, the open one with the
// earliest start that has not ended at `now`.
std::map<QString, ReservationRow> reservationsByTable(
    const std::vector<ReservationView>& views, const QDateTime& now, const std::optional<QString>& timeZone);

// The name a new table of an area is offered: one above the highest whole number among the
// names, or one above the number of tables when no name is a number of 1 or more.
QString suggestTableName(const std::vector<QString>& names);

// The first open bill of a table in the map, none without one.
std::optional<OpenTableBill> openBillOf(const OpenTables& open, const QString& tableId);

} // namespace tarlex::tables_screens
