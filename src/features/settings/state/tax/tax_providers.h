#pragma once

// The number of live products with a tax rate of their own, again after every change of the
// products (changes of one event-loop turn coalesced into one count).

#include "core/state/async_provider.h"

#include <cstdint>

namespace tarlex {
class AppDatabase;
}

namespace tarlex::store_settings {

// Live products with a rate of their own.
int64_t ownTaxRateCount(AppDatabase& app);

extern const state::StreamProvider<int64_t> ownTaxRateCountProvider;

} // namespace tarlex::store_settings
