#pragma once

// Expenses over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/expense_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<ExpenseRepository>> expenseRepositoryProvider;

} // namespace tarlex
