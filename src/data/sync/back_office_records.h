#pragma once

// Sync records of expenses, expense categories, employees, employee advances and salary
// payouts, in both directions (see people_records.h for the common rules).

#include "data/db/app_database.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tarlex {

// The void of an expense travels as its own kind, so the record carries no void fields and
// no update time on the way out.
nlohmann::ordered_json expenseToPush(const ExpenseRow& row);
// A missing "updatedAt" takes the "createdAt" time.
ExpensesCompanion expenseFromPull(const nlohmann::ordered_json& record, const QString& storeId);

nlohmann::ordered_json expenseCategoryToPush(const ExpenseCategoryRow& row);
ExpenseCategoriesCompanion expenseCategoryFromPull(const nlohmann::ordered_json& record, const QString& storeId);

// The linked user id is the server's to set: never written, cleared when a pull has none.
nlohmann::ordered_json employeeToPush(const EmployeeRow& row);
EmployeesCompanion employeeFromPull(const nlohmann::ordered_json& record, const QString& storeId);

// The settling payout is written on the payout's side and read on the advance's side.
nlohmann::ordered_json employeeAdvanceToPush(const EmployeeAdvanceRow& row);
EmployeeAdvancesCompanion employeeAdvanceFromPull(const nlohmann::ordered_json& record, const QString& storeId);

// `advanceIds`: the advances this payout settles, as the caller read them.
nlohmann::ordered_json salaryPayoutToPush(const SalaryPayoutRow& row, const std::vector<QString>& advanceIds);
SalaryPayoutsCompanion salaryPayoutFromPull(const nlohmann::ordered_json& record, const QString& storeId);

} // namespace tarlex
