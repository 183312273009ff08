#pragma once

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::payroll {

// "/payroll", "/payroll/:id" and "/payroll/payout/:id".
void registerPayrollScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::payroll
