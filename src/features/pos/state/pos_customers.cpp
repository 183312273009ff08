/*
 * Feeds the customer picker: a search text opens a live repository watch that fills the provider's
 * stream, and a chosen row is reduced to the reference the cart holds.
 */
#include "features/pos/state/pos_customers.h"

#include "data/providers/customer_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/customer_repository.h"

namespace tarlex::pos {

const state::StreamProviderFamily<std::vector<CustomerWithBalance>, QString> customerSearchProvider(
    [](state::Ref& ref, const QString& query, state::StreamSink<std::vector<CustomerWithBalance>> sink) {
        std::shared_ptr<CustomerRepository> customers = ref.watch(customerRepositoryProvider);
        // A query of blanks asks for everyone; any other is matched word by word as typed.
        const std::optional<QString> words = query.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(query);
        keepWatch(ref, customers->watchCustomers(streamListener(sink), false, words), customers);
    },
    { .name = "customerSearchProvider", .autoDispose = true });

// Leaves the balance behind, so a cart holding the reference says nothing of what the customer
// owes now. The credit limit travels with its currency, as the amount means nothing without it.
PosCustomerRef customerRefOf(const CustomerWithBalance& customer)
{
    return PosCustomerRef { .id = customer.customer.id,
        .name = customer.customer.name,
        .phone = customer.customer.phone,
        .creditLimitMinor = customer.customer.creditLimitMinor,
        .creditLimitCurrency = customer.customer.creditLimitCurrency };
}

} // namespace tarlex::pos
