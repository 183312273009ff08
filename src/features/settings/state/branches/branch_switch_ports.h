#pragma once

// What the branch switch needs from the program: the database and its settings, outbox,
// cloud client and registration store, the sync service's push, stop and start, the device's
// fingerprint, the replacement of the data on a worker, and the session and till's cart
// around it. Made from the provider container; tests set their own seams.

#include "data/cloud/registration.h"
#include "services/sync/cloud_sync_service.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace tarlex {
class AppDatabase;
class DeviceApi;
class DeviceRegistrationStore;
class KvRepository;
class OutboxDao;
} // namespace tarlex
namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::settings_branches {

// What the switch needs, each a seam for tests.
struct BranchSwitchParts {
    AppDatabase* database = nullptr;
    std::shared_ptr<KvRepository> kv {};
    std::shared_ptr<OutboxDao> outbox {};
    std::shared_ptr<DeviceApi> api {};
    std::shared_ptr<DeviceRegistrationStore> registrations {};
    // Pushes the outbox until it is empty and halts sync (only after `done`).
    std::function<void(std::function<void(BranchSwitchPush)>)> pushAndHalt {};
    // Stops sync and waits until running sync work has ended.
    std::function<void(std::function<void()>)> settle {};
    std::function<void()> restart {};
    std::function<void(std::function<void(QString)>)> fingerprint {};
    // Replaces the data with the registration's store in one transaction, off the screens'
    // thread; without it the registration store does it at once.
    std::function<void(const Registration&, bool cartOpen, std::function<void(std::exception_ptr)>)> replaceData {};
    std::function<void()> copyWipe {};
    std::function<void(const Registration&)> switched {};
    // The till's cart of this run holds a sale.
    std::function<bool()> cartCheck {};
};

// The parts over the program's database, cloud client, sync service and session.
BranchSwitchParts branchSwitchParts(state::ProviderContainer& container);

} // namespace tarlex::settings_branches
