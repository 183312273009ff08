#pragma once

// The payroll's employees over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/employee_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<EmployeeRepository>> employeeRepositoryProvider;

} // namespace tarlex
