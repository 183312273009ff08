#pragma once

// The record that crosses the payroll repository: what a salary payout booked.

#include "core/back_office/payroll.h"

namespace tarlex {

struct PayoutOutcome {
    PayrollResult result;
};

} // namespace tarlex
