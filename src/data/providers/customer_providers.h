#pragma once

// The shared state of the customers area: the store context of the customer and expense
// screens, the debt book, one customer's detail, the pages of the customer list, of the
// absent customers and of a customer's ledger, and the statuses. Screens watch these and
// never query the database themselves; every one is released when nothing watches it, so a
// customer's detail goes with its screen.

#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "core/state/provider.h"
#include "data/customers/customer_queries.h"
#include "data/customers/customers_env.h"

#include <QHashFunctions>

#include <map>
#include <optional>
#include <vector>

namespace tarlex {

struct LedgerPageKey {
    QString customerId;
    int64_t page = 1;
    friend bool operator==(const LedgerPageKey&, const LedgerPageKey&) = default;
};
size_t qHash(const LedgerPageKey& key, size_t seed = 0) noexcept;

// None without a store.
extern const state::Provider<state::AsyncValue<std::optional<CustomersEnv>>> customersEnvProvider;
// None without a store; read again on a worker after every change of customers or the ledger.
extern const state::StreamProvider<std::optional<DebtBook>> debtBookProvider;
// None for a missing or deleted customer, or without a store.
extern const state::StreamProviderFamily<std::optional<CustomerDetailData>, QString> customerDetailProvider;
extern const state::StreamProviderFamily<LedgerPage, LedgerPageKey> customerLedgerPageProvider;
extern const state::StreamProviderFamily<CustomerPage, CustomerListQuery> customerPageProvider;
// Nothing is emitted without a store.
extern const state::StreamProviderFamily<AbsentPage, AbsentQuery> absentPageProvider;
// Every status, archived ones included, in the repository's order.
extern const state::StreamProvider<std::vector<CustomerStatusRow>> customerStatusesProvider;
// Status id -> live customers carrying it; statuses nobody carries are absent.
extern const state::StreamProvider<std::map<QString, int64_t>> customerStatusCountsProvider;

} // namespace tarlex
