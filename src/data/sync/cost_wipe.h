#pragma once

// What a device gives up when it becomes a terminal (its cost amounts and its payroll data)
// and the pull position it forgets when it becomes an owner device again. Nothing here is
// queued for pushing: the cleared costs are this device's own matter.

#include "data/db/app_database.h"

#include <optional>

namespace tarlex {

// In one transaction: every cost amount (product prices, order item snapshots, stock lots,
// stock movements) becomes null, and the payroll data (employees, advances, payouts and
// their outbox rows, rejected ones included) is deleted unless payroll changes still wait
// to be pushed: those are never thrown away unsent, so the payroll stays whole until the
// wipe runs again after they went out. `profile`, when given, is stored as "deviceProfile".
// True when the payroll data was deleted.
bool wipeLocalCosts(AppDatabase& app, const std::optional<QString>& profile = std::nullopt);

// True when an outbox row of "employees", "employeeAdvances" or "salaryPayouts" waits and
// has not been rejected.
bool hasUnsentPayroll(AppDatabase& app);

// The next pull starts from the beginning, without a reference hash.
void resetPullCursor(AppDatabase& app);

} // namespace tarlex
