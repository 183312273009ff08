#pragma once

// One sync run of a registered device: the outbox goes out in bounded packages, the changes
// of other devices come in by pages and are applied, and the heartbeat follows when due. The
// engine owns no timer and keeps nothing between runs beyond the key-value store; it never
// throws for a failure of the cloud service or of the local database: every run ends in one
// SyncReport that names the failure and the step it arose in. A package keeps its batch id
// (its idempotency key) and its frozen body until it is settled, so a retried push is the
// same request. Runs are serialised by the caller.

#include "core/time/clock.h"
#include "data/cloud/device_api.h"
#include "data/db/app_database.h"
#include "data/repositories/kv_repository.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/sync_records.h"
#include "data/sync/sync_store.h"
#include "data/sync/sync_worker.h"
#include "data/telemetry/device_telemetry.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

struct SyncEngineLimits {
    int batchSize = 200;
    int maxBatches = 25;
    int splitAfterAttempts = 5;
    int pageSize = 500;
    int maxPages = 400;
    std::chrono::milliseconds heartbeatEvery { 6LL * 60 * 60 * 1000 };
};

struct DeviceVersions {
    std::optional<QString> appVersion {}; // with its build: "1.4.0+212"
    std::optional<QString> osVersion {};
};

// Read when a heartbeat is made; each gives nothing when the device cannot be described.
struct HeartbeatSources {
    std::function<DeviceVersions()> versionInfo {};
    std::function<std::optional<QString>()> hardwareId {};
    std::function<std::optional<QString>()> hardwareIdSource {};
};

struct SyncEngineParts {
    AppDatabase* database = nullptr;
    SyncStore* store = nullptr;
    OutboxDao* outbox = nullptr;
    KvRepository* kv = nullptr;
    std::shared_ptr<DeviceApi> api {};
    const Clock* clock = nullptr;
    // The member the outbox marks for (the outbox's own); the worker's marks use it too.
    const SessionActor* actor = nullptr;
    std::shared_ptr<DeviceTelemetry> telemetry {};
    HeartbeatSources sources {};
    SyncEngineLimits limits {};
    // Whatever the pointers above need kept alive (the provider's database, store, ...).
    std::vector<std::shared_ptr<void>> keepAlive {};
};

class SyncEngine final : public std::enable_shared_from_this<SyncEngine> {
public:
    using Done = std::function<void(const SyncReport&)>;
    using HeartbeatDone = std::function<void(const std::optional<DeviceApiException>&, const std::optional<Presence>&)>;

    // Everything the parts point to must outlive the engine; make it with std::make_shared.
    explicit SyncEngine(SyncEngineParts parts);
    ~SyncEngine();
    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    void run(const std::optional<QString>& actorUserId, bool forceHeartbeat, SyncHead knownHead, PullPolicy policy,
        SyncHead pulledHead, Done done);
    // Only the push fields of the report are filled.
    void pushAll(const std::optional<QString>& actorUserId, Done done);
    // Only the pull fields of the report are filled.
    void pullAll(Done done);
    bool heartbeatDue();
    void heartbeat(HeartbeatDone done);

    const SyncEngineLimits& limits() const { return m_parts.limits; }

private:
    void sendHeartbeat(std::optional<HeartbeatStats> stats, HeartbeatDone done);
    struct PushRun;
    struct PullRun;
    void pushNext(std::shared_ptr<PushRun> run);
    void send(std::shared_ptr<PushRun> run, PushPackage package);
    void pushAnswered(std::shared_ptr<PushRun> run, const PushPackage& package, const DeviceApiResult& result);
    void pushFailed(std::shared_ptr<PushRun> run, const PushPackage& package, const DeviceApiException& failure);
    void pushEnd(std::shared_ptr<PushRun> run, std::optional<DeviceApiException> failure = std::nullopt);
    void pullPage(std::shared_ptr<PullRun> run);
    void sendPullRequest(
        std::shared_ptr<PullRun> run, const DeviceSendOptions& options, std::shared_ptr<bool> answered);
    // A page read and applied on the worker: the failure its body names, or what it held.
    struct PulledPage {
        std::optional<DeviceApiException> failure;
        std::optional<Presence> presence;
        std::optional<nlohmann::ordered_json> serverTime;
        std::optional<PullApplied> applied;
    };
    void pullFailed(std::shared_ptr<PullRun> run, const DeviceApiException& failure);
    void pageApplied(std::shared_ptr<PullRun> run, SyncJobResult<PullApplied> result);
    void pullEnd(std::shared_ptr<PullRun> run, SyncReport report);
    void afterPush(const std::optional<QString>& actorUserId, bool forceHeartbeat, SyncHead knownHead,
        PullPolicy policy, SyncHead pulledHead, const SyncReport& push, Done done);
    void finishRun(const SyncReport& push, const SyncReport& pull, bool pullSkipped, bool forceHeartbeat, Done done);
    SyncReport localFailure(
        SyncStep step, const std::exception& error, int64_t pushed, int64_t rejected, int64_t pulled = 0);
    SyncReport localFailure(
        SyncStep step, std::exception_ptr error, int64_t pushed, int64_t rejected, int64_t pulled = 0);
    void setLastError(const QString& text);

    SyncEngineParts m_parts;
    // After the parts: it goes first, while what it writes through is still there.
    std::unique_ptr<SyncWorker> m_worker;
};

// The device's profile key beside the engine's keys.
inline constexpr const char* kLastHeartbeatAtKey = "sync.lastHeartbeatAt";

} // namespace tarlex
