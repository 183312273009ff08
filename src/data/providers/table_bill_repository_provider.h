#pragma once

// Table bills over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/table_bill_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<TableBillRepository>> tableBillRepositoryProvider;

} // namespace tarlex
