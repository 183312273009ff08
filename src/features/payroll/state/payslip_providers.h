#pragma once

// The read model of a payout's slip: the payout, its employee (deleted ones too), the
// entries it settled and the store's time zone.

#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "data/db/generated/payroll_tables.g.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex::payroll {

struct PayslipData {
    SalaryPayoutRow payout;
    std::optional<EmployeeRow> employee; // deleted ones too
    std::vector<EmployeeAdvanceRow> entries; // settled by the payout, oldest first
    QString timeZone; // "UTC" without a store
};

using PayslipValue = std::shared_ptr<const PayslipData>; // null: no such payout
// Kept once loaded; invalidating a payout's key reads it again.
extern const state::FutureProviderFamily<PayslipValue, QString> payslipProvider;

} // namespace tarlex::payroll
