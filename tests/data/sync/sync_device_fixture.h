/*
 * Builds a complete sync stack on a temporary database, so a test supplies only the cloud's
 * address and a secret. The constructor creates the parts from the database upwards and hands them
 * to the engine. A test then writes rows with writeCustomer and starts the engine with run or
 * pushAll, which process events until the engine's callback has delivered a report. Time comes
 * from fake clocks that the test moves itself.
 */
#pragma once

// One device of a sync test: its own database file with the store, its outbox, sync store,
// key-value store, telemetry and engine talking to a loopback cloud, registered with its own
// secret. Writes go in with their outbox marks, as a repository makes them.

#include "core/time/app_clock.h"
#include "data/cloud/device_api.h"
#include "data/db/table_access.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/kv_repository.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/sync_engine.h"
#include "data/sync/sync_store.h"
#include "data/telemetry/device_telemetry.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarlex::testing {

// The base is 2024-03-01T09:30:00Z, so syncAt(1000) is one second after it.
inline QDateTime syncAt(int64_t offsetMs = 0)
{
    return QDateTime::fromMSecsSinceEpoch(1709285400000 + offsetMs, QTimeZone::utc());
}

class SyncDevice {
public:
    // Each part takes the ones made before it, so the order matters: telemetry needs kv, and store
    // needs outbox. The store row, identity and actor are in place before the engine exists.
    SyncDevice(const QUrl& cloud, const QString& secret, SyncEngineLimits limits = {})
    {
        app = AppDatabase::open(dir.filePath(QStringLiteral("device.sqlite")));
        kv = std::make_unique<KvRepository>(*app, &clock);
        outbox = std::make_unique<OutboxDao>(*app, actor, clock);
        store = std::make_unique<SyncStore>(*app, *outbox, clock);
        telemetry = std::make_shared<DeviceTelemetry>(*app, *kv, clock);
        insert(app->db(), app->stores(),
            StoresCompanion::insert(
                QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), syncAt()));
        kv->identity().storeId().set(QStringLiteral("s1"));
        kv->identity().deviceSecret().set(secret);
        actor.set(QStringLiteral("m1"));
        // The callbacks capture this, and the engine receives addresses of members, so the device
        // must stay at its address and outlive their use.
        api = std::make_shared<DeviceApi>(DeviceApiConfig {
            .baseUrl = cloud,
            .network = std::make_shared<QNetworkAccessManager>(),
            .deviceSecret =
                [this] {
                    // The flag and the stored secret are looked up on each call, so a test can
                    // change either one between requests.
                    if (secretUnreadable)
                        throw std::runtime_error("database is locked");
                    return kv->identity().deviceSecret().get();
                },
            .recordOffset =
                [this](int64_t offsetMs) {
                    // Calling an empty std::function throws, so a test that ignores offsets can
                    // leave the handler unset.
                    if (onServerOffset)
                        onServerOffset(offsetMs);
                },
            .nowMillis = [this] { return wall.nowMillis(); },
            .timeout = std::chrono::milliseconds(3000),
        });
        SyncEngineParts parts;
        parts.database = app.get();
        parts.store = store.get();
        parts.outbox = outbox.get();
        parts.kv = kv.get();
        parts.api = api;
        parts.clock = &clock;
        parts.actor = &actor;
        parts.telemetry = telemetry;
        parts.sources.versionInfo = [] {
            return DeviceVersions { QStringLiteral("1.0.0+7"), QStringLiteral("Linux") };
        };
        parts.limits = limits;
        engine = std::make_shared<SyncEngine>(std::move(parts));
    }

    void writeCustomer(const QString& id, const QString& name = QStringLiteral("Local"))
    {
        // Moving the clock first gives successive writes rising times, the first already later
        // than the store row.
        wall.advance(std::chrono::milliseconds(1000));
        // The row and its mark are written together or not at all; a row without a mark would not
        // be noticed as a local change. The clock stands still in between, so both carry the same
        // time.
        app->db().transaction([&] {
            insert(app->db(), app->customers(),
                CustomersCompanion::insert(id, QStringLiteral("s1"), name, wall.now(), wall.now()),
                InsertMode::insertOrReplace);
            outbox->markDirty(QStringLiteral("customers"), id, wall.now());
        });
    }
    // Meant for queries such as COUNT(*): the first column of the first row must be a 64-bit
    // integer, and std::get throws on another type, such as the NULL of a SUM over no rows.
    int64_t count(const QString& sql, const std::vector<SqlValue>& args = {})
    {
        return std::get<int64_t>(app->db().select(sql, args).at(0).values().at(0));
    }

    SyncReport run(PullPolicy policy = PullPolicy::always, bool forceHeartbeat = false)
    {
        std::optional<SyncReport> report;
        engine->run(actor.userId(), forceHeartbeat, 0, policy, 0, [&](const SyncReport& r) { report = r; });
        // The report may arrive only after the call above has returned. If the wait runs out, the
        // test is marked as failed but continues with an empty report.
        EXPECT_TRUE(test::processEventsUntil([&] { return report.has_value(); }, 20000));
        return report.value_or(SyncReport {});
    }
    SyncReport pushAll()
    {
        std::optional<SyncReport> report;
        engine->pushAll(actor.userId(), [&](const SyncReport& r) { report = r; });
        EXPECT_TRUE(test::processEventsUntil([&] { return report.has_value(); }, 20000));
        return report.value_or(SyncReport {});
    }

    // The requests' secret cannot be read (a lock held past its wait).
    bool secretUnreadable = false;
    // Called with each offset to the service's clock that an answer gave.
    std::function<void(int64_t)> onServerOffset;
    // Members are destroyed in reverse order: the engine is released before the parts it points
    // to, and the folder is removed after app has let go of the database file. clock is built from
    // wall and stopwatch, so it must be declared after them.
    QTemporaryDir dir;
    FakeClock wall { syncAt() };
    FakeMonotonicClock stopwatch;
    AppClock clock { wall, stopwatch };
    SessionActor actor;
    std::unique_ptr<AppDatabase> app;
    std::unique_ptr<KvRepository> kv;
    std::unique_ptr<OutboxDao> outbox;
    std::unique_ptr<SyncStore> store;
    std::shared_ptr<DeviceTelemetry> telemetry;
    std::shared_ptr<DeviceApi> api;
    std::shared_ptr<SyncEngine> engine;
};

} // namespace tarlex::testing
