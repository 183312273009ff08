/*
 * Connects the customer flows to the program's providers and works out what the signed-in member
 * may do. Each port holds just a pointer to the container and reads its providers when called, so
 * a change of member, rate or store switches counts from the next call without building new ports.
 * The container must therefore outlive the ports and each flow that holds a copy of them.
 */
#include "features/customers/state/customer_ports.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/rbac/store_features.h"
#include "core/state/provider_container.h"
#include "data/providers/customer_providers.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/customer_status_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/customer_status_repository.h"
#include "data/repositories/kv_repository.h"
#include "features/shifts/flow/open_shift_gate.h"
#include "features/shifts/state/shift_access.h"

namespace tarlex::customers {

AccountRights accountRightsOf(state::ProviderContainer& container)
{
    const std::optional<app_state::SessionUser> user = container.read(app_state::currentUserProvider);
    // A default AccountRights has all its rights false, so with nobody signed in nothing is
    // allowed.
    if (!user)
        return {};
    auto can = [&](const char* key) { return container.read(app_state::canProvider(QString::fromLatin1(key))); };
    AccountRights rights;
    rights.pay = can("debt.payment.record");
    // Giving depends on the member's role and the store's switches together, so it does not go
    // through the single-key check used for the other rights.
    rights.give = canGiveToCustomer(user->role, container.read(app_state::storeFeaturesProvider));
    rights.correct = can("store.settings.write");
    rights.edit = can("pos.checkout");
    return rights;
}

namespace {

std::optional<QString> signedInMember(state::ProviderContainer& container)
{
    const std::optional<app_state::SessionUser> user = container.read(app_state::currentUserProvider);
    if (!user)
        return std::nullopt;
    return user->userId;
}

} // namespace

CustomerPorts customerPortsOf(state::ProviderContainer& container)
{
    // The lambdas copy this pointer, so they refer to nothing local to this function after it
    // returns.
    state::ProviderContainer* c = &container;
    CustomerPorts ports;
    ports.memberId = [c] { return signedInMember(*c); };
    ports.rights = [c] { return accountRightsOf(*c); };
    ports.openShift = [c]() -> std::optional<ShiftRow> {
        std::optional<QString> terminal = c->read(kvRepositoryProvider)->identity().terminalId().get();
        // An empty stored id counts as no id. Kept as it is, it would be searched for as a till,
        // and the member would not be used instead.
        if (terminal && terminal->isEmpty())
            terminal.reset();
        // At most one key is passed on. With a till id of "T1" the member is left out, so the
        // search goes by till whoever is signed in; without a till id it goes by member.
        return shifts::openShiftHere(
            *c->read(shiftRepositoryProvider), terminal, terminal ? std::nullopt : signedInMember(*c));
    };
    ports.shiftsEnabled = [c] { return c->read(shifts::shiftsEnabledProvider); };
    ports.rateMicros = [c]() -> std::optional<int64_t> {
        const auto env = c->read(customersEnvProvider);
        // No rate is given while the settings have no value, when that value is empty, or when it
        // holds no rate. Writes then carry an empty rate, not a made-up number.
        if (!env.hasValue() || !env.value() || !env.value()->rate)
            return std::nullopt;
        return env.value()->rate->rateMicros;
    };
    ports.saveCustomer
        = [c](const CustomerDraft& draft) { return c->read(customerRepositoryProvider)->saveCustomer(draft); };
    ports.setCustomerStatus = [c](const QString& customerId, const std::optional<QString>& statusId) {
        c->read(customerRepositoryProvider)->setCustomerStatus(customerId, statusId);
    };
    ports.addLedgerEntry
        = [c](const LedgerEntryDraft& entry) { return c->read(customerRepositoryProvider)->addLedgerEntry(entry); };
    ports.giveToCustomer
        = [c](int64_t amountMinor, const QString& currencyCode, const QString& customerId, const QString& kind,
              const std::optional<QString>& note, std::optional<int64_t> rateMicros,
              const std::optional<QString>& shiftId, const std::optional<QString>& userId) {
              // The currency, customer and kind are all strings, so swapped arguments would still
              // compile; keep this order in step with the port's signature and with the call in
              // CustomerAccountWrites::give.
              return c->read(customerRepositoryProvider)
                  ->giveToCustomer(amountMinor, currencyCode, customerId, kind, note, rateMicros, shiftId, userId);
          };
    ports.watchStatuses = [c](WatchListener<std::vector<CustomerStatusRow>> listener) {
        return c->read(customerStatusRepositoryProvider)->watchStatuses(std::move(listener));
    };
    ports.saveStatus = [c](const std::optional<QString>& colorKey, const std::optional<QString>& name,
                           const std::optional<QString>& id) {
        return c->read(customerStatusRepositoryProvider)->saveStatus(colorKey, name, id);
    };
    ports.archiveStatus
        = [c](const QString& id, bool archived) { c->read(customerStatusRepositoryProvider)->archive(id, archived); };
    ports.setDefaultStatus = [c](const QString& id) { c->read(customerStatusRepositoryProvider)->setDefault(id); };
    ports.moveStatus
        = [c](const QString& id, int64_t step) { c->read(customerStatusRepositoryProvider)->move(id, step); };
    return ports;
}

std::vector<CustomerStatusRow> customerStatusesNow(state::ProviderContainer& container)
{
    // The flag asks for archived statuses too. This is a single read: a caller that must follow
    // later changes needs watchStatuses.
    return container.read(customerStatusRepositoryProvider)->statuses(true);
}

} // namespace tarlex::customers
