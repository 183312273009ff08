#pragma once

// The store's customers as the till's picker reads them: searched by name or phone, with
// what each owes, and the till's reference to the one chosen.

#include "core/state/async_provider.h"
#include "data/repositories/customer_models.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <vector>

namespace tarlex::pos {

// The customers matching a query, with their balances; a query of blanks lists everyone.
// Released as soon as nobody watches it.
extern const state::StreamProviderFamily<std::vector<CustomerWithBalance>, QString> customerSearchProvider;

PosCustomerRef customerRefOf(const CustomerWithBalance& customer);

} // namespace tarlex::pos
