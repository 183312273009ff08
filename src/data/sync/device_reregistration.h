#pragma once

// Signs a revoked device in again for the store it already holds, with a cloud account's
// e-mail address and password: a registration for the same store replaces the device's
// credentials, adapts the local data to the new profile (a till keeps no purchase prices;
// an owner device that was a till pulls everything again), takes over the server's clock and
// clears the revoked state, all in one transaction. A registration for another store is
// refused and nothing is written.

#include "core/state/provider.h"
#include "data/cloud/registration.h"
#include "data/cloud/registration_client.h"
#include "data/db/app_database.h"
#include "data/repositories/kv_repository.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tarlex {

enum class ReRegisterError { invalidCredentials, roleNotAllowed, rateLimited, network, server, unexpected, otherStore };

// "ReRegisterError.otherStore".
QString reRegisterErrorText(ReRegisterError error);

struct ReRegistered {
    // Purchase prices were removed because the device became a till.
    bool costsRemoved = false;
    bool operator==(const ReRegistered&) const = default;
};
struct ReRegisterFailed {
    ReRegisterError error = ReRegisterError::unexpected;
    std::optional<int64_t> retryAfter {};
    std::optional<RegisterFailed> failure {};
    bool operator==(const ReRegisterFailed&) const = default;
};
using ReRegisterOutcome = std::variant<ReRegistered, ReRegisterFailed>;

// The registration request goes out through this (the registration client in the program).
using RegisterSender = std::function<void(const RegisterRequest&, RegisterCallback)>;
// The device's "device" object for registration, with the till's name when it has one. The
// description may still be loading: the answer comes when it is there, none when it failed.
using DescribedDevice = std::function<void(std::optional<nlohmann::ordered_json> device)>;
using DeviceDescriber = std::function<void(const std::optional<QString>& terminalName, DescribedDevice done)>;

namespace state {
class ProviderContainer;
}

// The describer of the program: waits for deviceInfoProvider (computed on a worker at start)
// instead of taking whatever it holds at the moment. `container` must outlive it.
DeviceDescriber describeDeviceFrom(state::ProviderContainer& container);

class DeviceReRegistration final : public std::enable_shared_from_this<DeviceReRegistration> {
public:
    DeviceReRegistration(std::shared_ptr<AppDatabase> database, std::shared_ptr<KvRepository> kv, RegisterSender send,
        DeviceDescriber describe);

    // Nothing is sent without a device description: a registration with an empty device
    // would leave the server with a device it cannot tell apart (`unexpected`).
    void run(const QString& email, const QString& password, std::function<void(const ReRegisterOutcome&)> done);

    // Writes the registration (one transaction; a failure rolls everything back and is
    // raised). True when purchase prices were removed.
    bool save(const Registration& registration, const std::optional<QString>& oldProfile);

private:
    std::optional<QString> terminalName();
    void send(const RegisterRequest& request, const std::optional<QString>& storeId,
        const std::optional<QString>& oldProfile, std::function<void(const ReRegisterOutcome&)> done);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<KvRepository> m_kv;
    RegisterSender m_send;
    DeviceDescriber m_describe;
};

extern const state::Provider<std::shared_ptr<DeviceReRegistration>> deviceReRegistrationProvider;

} // namespace tarlex
