/*
 * Builds the shared sync engine from the app's providers and supplies the device facts its
 * heartbeats report. The provider body collects the services, hands the engine raw pointers to
 * most of them, and adds three callbacks that look up the device description only when called. A
 * missing description therefore never stops the engine from being built; the callbacks just return
 * empty values.
 */
#include "data/sync/sync_engine_provider.h"

#include "core/state/provider_container.h"
#include "data/device/device_info.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"

namespace tarlex {

namespace {

// The device description when it has been read; the heartbeat goes without it otherwise.
std::optional<DeviceInfo> describedDevice(state::ProviderContainer* container)
{
    // A std::exception from the read counts as no description, the same result as a null value, so
    // neither reaches the heartbeat as an error.
    try {
        const state::AsyncValue<DeviceInfo> info = container->read(deviceInfoProvider);
        if (const DeviceInfo* value = info.valueOrNull())
            return *value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

const state::Provider<std::shared_ptr<SyncEngine>> syncEngineProvider(
    [](state::Ref& ref) {
        const std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        const std::shared_ptr<SyncStore> store = ref.watch(syncStoreProvider);
        const std::shared_ptr<OutboxDao> outbox = ref.watch(outboxDaoProvider);
        const std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        const std::shared_ptr<DeviceApi> api = ref.watch(deviceApiProvider);
        const std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        const std::shared_ptr<SessionActor> actor = ref.watch(sessionActorProvider);
        // The callbacks capture this non-owning pointer and use it long after this function
        // returns, so the container must outlive every call to them.
        state::ProviderContainer* container = &ref.container();
        SyncEngineParts parts;
        parts.database = database.get();
        parts.store = store.get();
        parts.outbox = outbox.get();
        parts.kv = kv.get();
        parts.api = api;
        parts.clock = clock.get();
        parts.actor = actor.get();
        parts.telemetry = std::make_shared<DeviceTelemetry>(*database, *kv, *clock);
        parts.sources.versionInfo = [container]() -> DeviceVersions {
            const std::optional<DeviceInfo> info = describedDevice(container);
            if (!info)
                return {};
            return { info->appVersionWithBuild(), info->osVersion };
        };
        parts.sources.hardwareId = [container]() -> std::optional<QString> {
            const std::optional<DeviceInfo> info = describedDevice(container);
            return info ? std::optional<QString>(info->hwid.hwid) : std::nullopt;
        };
        parts.sources.hardwareIdSource = [container]() -> std::optional<QString> {
            const std::optional<DeviceInfo> info = describedDevice(container);
            return info ? std::optional<QString>(tarlex::hwidSourceName(info->hwid.source)) : std::nullopt;
        };
        // These copies share ownership of what the raw pointers above refer to; drop one and its
        // pointer may dangle once the provider lets go. The api and telemetry are absent because
        // parts already holds them as shared pointers.
        parts.keepAlive = { database, store, outbox, kv, clock, actor };
        return std::make_shared<SyncEngine>(std::move(parts));
    },
    { .name = "syncEngineProvider" });

} // namespace tarlex
