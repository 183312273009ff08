#pragma once

// Payroll over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/payroll_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<PayrollRepository>> payrollRepositoryProvider;

} // namespace tarlex
