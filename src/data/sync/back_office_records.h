#pragma once

// Sync records of expenses, expense categories, employees, employee advances and salary
// payouts, in both directions (see people_records.h for the common rules). All but a payout's
// push are their columns alone: their codecs (expenseToPush, expenseFromPull,
// employeeAdvanceToPush, salaryPayoutFromPull, ...) are generated from the schema, whose wire
// options keep an expense's void fields and update time and an employee's linked user off
// the way out.

#include "data/db/app_database.h"
#include "data/sync/generated/wire_codecs.g.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tarlex {

// `advanceIds`: the advances this payout settles, as the caller read them.
nlohmann::ordered_json salaryPayoutToPush(const SalaryPayoutRow& row, const std::vector<QString>& advanceIds);

} // namespace tarlex
