#pragma once

// The store's currencies and exchange rates over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/currency_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<CurrencyRepository>> currencyRepositoryProvider;

} // namespace tarlex
