#pragma once

// What the customers family's flows need from the program: the signed-in member and the rights
// the screens offer their actions under, the till's open shift, the primary currency's rate,
// and the customer repository's writes. The flows are built from one `CustomerPorts`, so tests
// can run them over the program's providers or over functions of their own.

#include "data/db/generated/shift_tables.g.h"
#include "data/db/watched_query.h"
#include "data/repositories/customer_models.h"
#include "data/repositories/customer_status_models.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::customers {

// What the signed-in member may do with an account; nothing without a member.
struct AccountRights {
    bool pay = false; // "debt.payment.record"
    bool give = false; // the customers feature on and "customer.give"
    bool correct = false; // "store.settings.write": corrections and opening balances
    bool edit = false; // "pos.checkout": the form and the status
    friend bool operator==(const AccountRights&, const AccountRights&) = default;
};
AccountRights accountRightsOf(state::ProviderContainer& container);

struct CustomerPorts {
    // The member signed in on this device; none without one.
    std::function<std::optional<QString>()> memberId;
    std::function<AccountRights()> rights;
    // The open shift of this till, or of the member on a device without a till id.
    std::function<std::optional<ShiftRow>()> openShift;
    // The store works in shifts.
    std::function<bool()> shiftsEnabled;
    // The primary currency's rate, none while the store's money settings are not read yet.
    std::function<std::optional<int64_t>()> rateMicros;

    std::function<QString(const CustomerDraft& draft)> saveCustomer;
    std::function<void(const QString& customerId, const std::optional<QString>& statusId)> setCustomerStatus;
    std::function<QString(const LedgerEntryDraft& entry)> addLedgerEntry;
    std::function<QString(int64_t amountMinor, const QString& currencyCode, const QString& customerId,
        const QString& kind, const std::optional<QString>& note, std::optional<int64_t> rateMicros,
        const std::optional<QString>& shiftId, const std::optional<QString>& userId)>
        giveToCustomer;

    // The store's customer statuses, archived ones included, and their writes.
    std::function<Watch<std::vector<CustomerStatusRow>>(WatchListener<std::vector<CustomerStatusRow>>)> watchStatuses;
    std::function<QString(
        const std::optional<QString>& colorKey, const std::optional<QString>& name, const std::optional<QString>& id)>
        saveStatus;
    std::function<void(const QString& id, bool archived)> archiveStatus;
    std::function<void(const QString& id)> setDefaultStatus;
    std::function<void(const QString& id, int64_t step)> moveStatus;
};

// The ports over the program's providers; every function reads them when it is called.
CustomerPorts customerPortsOf(state::ProviderContainer& container);

// The store's customer statuses as stored now, archived ones included.
std::vector<CustomerStatusRow> customerStatusesNow(state::ProviderContainer& container);

} // namespace tarlex::customers
