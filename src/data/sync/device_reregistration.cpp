/*
 * Carries a device through a new registration as a chain of callbacks. A run reads the stored
 * store id and profile, waits for the device description, sends the request and, if the answer is
 * for the same store, saves it in one transaction. The old profile travels along the chain because
 * saving compares it with the new one to decide between wiping costs and restarting the pull. Each
 * callback holds the object weakly and still answers with a failure when it is gone. The provider
 * at the end ties these steps to the database, the key-value store and the registration client.
 */
#include "data/sync/device_reregistration.h"

#include "core/state/provider_container.h"
#include "data/device/device_info.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/sync/cost_wipe.h"

#include <QCoreApplication>

namespace tarlex {

namespace {

// Codes without a case of their own become unexpected. The mapping loses detail, for example
// serverError and serverNotReady both become server, so the outcome carries the original failure
// beside it.
ReRegisterError reRegisterErrorOf(RegisterErrorCode code)
{
    switch (code) {
    case RegisterErrorCode::invalidCredentials:
        return ReRegisterError::invalidCredentials;
    case RegisterErrorCode::roleNotAllowed:
        return ReRegisterError::roleNotAllowed;
    case RegisterErrorCode::rateLimited:
        return ReRegisterError::rateLimited;
    case RegisterErrorCode::network:
        return ReRegisterError::network;
    case RegisterErrorCode::serverError:
    case RegisterErrorCode::serverNotReady:
        return ReRegisterError::server;
    default:
        return ReRegisterError::unexpected;
    }
}

} // namespace

// The switch has no default label; a value outside the enum would fall through to the empty
// string.
QString reRegisterErrorText(ReRegisterError error)
{
    switch (error) {
    case ReRegisterError::invalidCredentials:
        return QStringLiteral("ReRegisterError.invalidCredentials");
    case ReRegisterError::roleNotAllowed:
        return QStringLiteral("ReRegisterError.roleNotAllowed");
    case ReRegisterError::rateLimited:
        return QStringLiteral("ReRegisterError.rateLimited");
    case ReRegisterError::network:
        return QStringLiteral("ReRegisterError.network");
    case ReRegisterError::server:
        return QStringLiteral("ReRegisterError.server");
    case ReRegisterError::unexpected:
        return QStringLiteral("ReRegisterError.unexpected");
    case ReRegisterError::otherStore:
        return QStringLiteral("ReRegisterError.otherStore");
    }
    return {};
}

DeviceReRegistration::DeviceReRegistration(std::shared_ptr<AppDatabase> database, std::shared_ptr<KvRepository> kv,
    RegisterSender send, DeviceDescriber describe)
    : m_database(std::move(database))
    , m_kv(std::move(kv))
    , m_send(std::move(send))
    , m_describe(std::move(describe))
{
}

// Gives the trimmed name of the terminal this device is bound to. No stored id, no matching row, a
// NULL name and a blank name all end as no name, so the describer never receives an empty one.
std::optional<QString> DeviceReRegistration::terminalName()
{
    const std::optional<QString> id = m_kv->identity().terminalId().get();
    if (!id)
        return std::nullopt;
    const std::vector<ResultRow> rows
        = m_database->db().select(QStringLiteral("SELECT name FROM terminals WHERE id = ?"), { *id });
    if (rows.empty())
        return std::nullopt;
    // get_if yields null when the column holds something other than text, NULL included.
    const auto* name = std::get_if<QString>(&rows.front().values().front());
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    return name->trimmed();
}

void DeviceReRegistration::run(
    const QString& email, const QString& password, std::function<void(const ReRegisterOutcome&)> done)
{
    // Read before the first asynchronous step, so the answer is judged against the store and
    // profile the device had when the run began.
    const std::optional<QString> storeId = m_kv->identity().storeId().get();
    const std::optional<QString> oldProfile = m_kv->identity().deviceProfile().get();
    if (!m_describe) {
        done(ReRegisterFailed { ReRegisterError::unexpected });
        return;
    }
    // The object may be destroyed while the description is loading. weak_from_this also needs the
    // object to be owned by a shared_ptr: without such an owner the lock fails and the run ends as
    // unexpected.
    std::weak_ptr<DeviceReRegistration> weak = weak_from_this();
    m_describe(terminalName(),
        [weak, email, password, storeId, oldProfile, done = std::move(done)](
            std::optional<nlohmann::ordered_json> device) {
            const auto self = weak.lock();
            if (!self) {
                done(ReRegisterFailed { ReRegisterError::unexpected });
                return;
            }
            if (!device || !device->is_object() || device->empty()) {
                done(ReRegisterFailed { ReRegisterError::unexpected });
                return;
            }
            RegisterRequest request;
            request.email = email;
            request.password = password;
            request.profile = oldProfile;
            request.device = std::move(*device);
            request.storeId = storeId;
            self->send(request, storeId, oldProfile, done);
        });
}

void DeviceReRegistration::send(const RegisterRequest& request, const std::optional<QString>& storeId,
    const std::optional<QString>& oldProfile, std::function<void(const ReRegisterOutcome&)> done)
{
    std::weak_ptr<DeviceReRegistration> weak = weak_from_this();
    m_send(request, [weak, storeId, oldProfile, done = std::move(done)](const RegisterOutcome& outcome) {
        const auto self = weak.lock();
        if (!self) {
            done(ReRegisterFailed { ReRegisterError::unexpected });
            return;
        }
        if (const auto* registered = std::get_if<RegisterDone>(&outcome)) {
            // A device with no stored store id accepts whichever store the server answers with.
            // With "s1" stored and "s2" answered, the run ends here and save is not called, so the
            // local credentials stay as they were.
            if (storeId && registered->registration.storeId != *storeId) {
                done(ReRegisterFailed { ReRegisterError::otherStore });
                return;
            }
            done(ReRegistered { self->save(registered->registration, oldProfile) });
            return;
        }
        // There is no way to choose a store in this flow, so being asked to choose counts as not
        // getting the stored one.
        if (std::holds_alternative<RegisterChooseStore>(outcome)) {
            done(ReRegisterFailed { ReRegisterError::otherStore });
            return;
        }
        const RegisterFailed& failed = std::get<RegisterFailed>(outcome);
        done(ReRegisterFailed { reRegisterErrorOf(failed.code), failed.retryAfter, failed });
    });
}

bool DeviceReRegistration::save(const Registration& registration, const std::optional<QString>& oldProfile)
{
    KvRepository& kv = *m_kv;
    // Everything except the exact text "owner" is stored as "terminal", so an unknown profile
    // falls on the side that gives up its costs.
    const QString profile
        = registration.profile == QStringLiteral("owner") ? QStringLiteral("owner") : QStringLiteral("terminal");
    // False for a device without a profile as well. So none to terminal wipes the costs, terminal
    // to owner resets the pull position, and terminal to terminal or none to owner changes
    // neither.
    const bool wasTerminal = oldProfile == QStringLiteral("terminal");
    bool costsRemoved = false;
    // New credentials, profile, wipe and cleared revocation belong together: a device with the new
    // secret but the old costs, or still marked revoked, must not be left behind by a failure
    // halfway.
    m_database->db().transaction([&] {
        kv.identity().deviceId().set(registration.deviceId);
        kv.identity().deviceSecret().set(registration.secret);
        // An empty code or terminal id in the answer leaves the stored value in place instead of
        // blanking it.
        if (!registration.code.isEmpty())
            kv.identity().deviceCode().set(registration.code);
        if (!registration.terminalId.isEmpty())
            kv.identity().terminalId().set(registration.terminalId);
        kv.identity().deviceProfile().set(profile);
        if (!wasTerminal && profile == QStringLiteral("terminal")) {
            // The profile was already stored above, so none is passed. The returned flag concerns
            // payroll alone, which may stay while changes wait to be sent; the costs become null
            // either way, so costsRemoved does not depend on it.
            wipeLocalCosts(*m_database);
            // Whatever the old profile was (none included), the costs are gone now: the
            // sheet must say so.
            costsRemoved = true;
        }
        if (wasTerminal && profile == QStringLiteral("owner"))
            resetPullCursor(*m_database);
        // Server time minus device time in milliseconds: with the server at 1000500 and the device
        // at 1000000 the offset is 500, positive when the device is behind.
        kv.syncProgress().serverOffsetMs().set(registration.serverTime.toMSecsSinceEpoch() - wallMillis(kv.clock()));
        kv.write(QStringLiteral("sync.deviceRevoked"), std::nullopt);
        kv.syncProgress().lastSyncError().set(std::nullopt);
    });
    return costsRemoved;
}

DeviceDescriber describeDeviceFrom(state::ProviderContainer& container)
{
    state::ProviderContainer* from = &container;
    return [from](const std::optional<QString>& name, DescribedDevice done) {
        // One answer, then the listening ends (after the call that answered has returned).
        struct Waiting {
            Subscription listening;
            bool answered = false;
        };
        // Shared between the listener, the queued cancel and the catch block below, so it outlives
        // this call while the description is still loading.
        auto waiting = std::make_shared<Waiting>();
        auto take = [waiting, name, done](const state::AsyncValue<DeviceInfo>& value) {
            // Loading states are waited out, and values arriving between the first answer and the
            // queued cancel are ignored.
            if (waiting->answered || value.isLoading())
                return;
            waiting->answered = true;
            std::optional<nlohmann::ordered_json> device;
            // A value that comes together with an error is treated as a failure and gives no
            // description.
            if (const DeviceInfo* info = value.valueOrNull(); info && !value.hasError())
                device = info->toRegisterJson(name);
            // With fireImmediately the listener can run inside listen, before its result has been
            // assigned to listening. Queuing the cancel lets that assignment happen first; it
            // needs the application's event loop to run.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting] { waiting->listening.cancel(); }, Qt::QueuedConnection);
            done(std::move(device));
        };
        try {
            waiting->listening = from->listen(deviceInfoProvider,
                [take](const state::AsyncValue<DeviceInfo>*, const state::AsyncValue<DeviceInfo>& next) { take(next); },
                { .fireImmediately = true });
        } catch (const std::exception&) {
            // If listen throws before an answer was given, the caller still gets one; the flag
            // keeps done from being called a second time.
            if (!waiting->answered) {
                waiting->answered = true;
                done(std::nullopt);
            }
        }
    };
}

const state::Provider<std::shared_ptr<DeviceReRegistration>> deviceReRegistrationProvider(
    [](state::Ref& ref) {
        const std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        const std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        const std::shared_ptr<RegistrationClient> client = ref.watch(registrationClientProvider);
        state::ProviderContainer* container = &ref.container();
        // Captures the client by shared_ptr, which keeps it alive as long as the sender exists.
        RegisterSender send = [client](const RegisterRequest& request, RegisterCallback done) {
            client->registerDevice(request, std::move(done));
        };
        return std::make_shared<DeviceReRegistration>(database, kv, std::move(send), describeDeviceFrom(*container));
    },
    { .name = "deviceReRegistrationProvider" });

} // namespace tarlex
