// Cloud sync over the loopback cloud of the tests: one device pushes its pending records,
// another pulls them all, while a 1 ms timer on the same event loop records the longest
// stretch the loop was held (what a screen would feel as a frozen frame). On a loaded machine
// the wall-clock stretch also holds the time the process waited for a processor; the time the
// loop's thread itself worked between two ticks is printed beside it. The cloud answers
// on a thread of its own, as a server elsewhere would, so that only the device's own work
// shows in the stretch.
//
//     sync_bench [push=10000] [pull=200000]
#include "data/cloud/device_api.h"
#include "data/db/table_access.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/kv_repository.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/sync_engine.h"
#include "data/sync/sync_store.h"
#include "data/telemetry/device_telemetry.h"
#include "support/loopback_cloud.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tarlex;

namespace {

constexpr int64_t kNow = 1'765'000'000'000;

struct Device {
    Device(const QUrl& cloud, const QString& secret, SyncEngineLimits limits)
    {
        app = AppDatabase::open(dir.filePath(QStringLiteral("bench.sqlite")));
        kv = std::make_unique<KvRepository>(*app, &clock);
        outbox = std::make_unique<OutboxDao>(*app, actor, clock);
        store = std::make_unique<SyncStore>(*app, *outbox, clock);
        insert(app->db(), app->stores(),
            StoresCompanion::insert(QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"),
                QStringLiteral("IQD"), QDateTime::fromMSecsSinceEpoch(kNow, QTimeZone::utc())));
        kv->identity().deviceSecret().set(secret);
        actor.set(QStringLiteral("m1"));
        api = std::make_shared<DeviceApi>(DeviceApiConfig {
            .baseUrl = cloud,
            .network = std::make_shared<QNetworkAccessManager>(),
            .deviceSecret = [this] { return kv->identity().deviceSecret().get(); },
            .recordOffset = {},
            .nowMillis = [] { return kNow; },
            .timeout = std::chrono::milliseconds(60000),
        });
        SyncEngineParts parts;
        parts.database = app.get();
        parts.store = store.get();
        parts.outbox = outbox.get();
        parts.kv = kv.get();
        parts.api = api;
        parts.clock = &clock;
        parts.actor = &actor;
        parts.telemetry = std::make_shared<DeviceTelemetry>(*app, *kv, clock);
        parts.limits = limits;
        engine = std::make_shared<SyncEngine>(std::move(parts));
    }
    QTemporaryDir dir;
    AppClock clock;
    SessionActor actor;
    std::unique_ptr<AppDatabase> app;
    std::unique_ptr<KvRepository> kv;
    std::unique_ptr<OutboxDao> outbox;
    std::unique_ptr<SyncStore> store;
    std::shared_ptr<DeviceApi> api;
    std::shared_ptr<SyncEngine> engine;
};

// Runs `start` (which calls its argument when done) and reports the time and the longest
// stretch between two ticks of a 1 ms timer.
int64_t threadCpuMicros()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

template <class Start> void measure(const char* what, int64_t records, Start start)
{
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    int64_t longest = 0;
    int64_t longestWork = 0;
    int64_t cpuAtTick = threadCpuMicros();
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        longest = std::max<int64_t>(longest, sinceTick.nsecsElapsed() / 1000);
        sinceTick.restart();
        const int64_t cpu = threadCpuMicros();
        longestWork = std::max(longestWork, cpu - cpuAtTick);
        cpuAtTick = cpu;
    });
    bool done = false;
    total.start();
    sinceTick.start();
    ticker.start();
    start([&] { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticker.stop();
    const double seconds = static_cast<double>(total.nsecsElapsed()) / 1e9;
    std::printf("%-6s %8lld records in %7.2f s: %9.0f records/s, longest event-loop stretch %6.1f ms "
                "(of the loop's own work %6.1f ms)\n",
        what, static_cast<long long>(records), seconds, static_cast<double>(records) / seconds,
        static_cast<double>(longest) / 1000.0, static_cast<double>(longestWork) / 1000.0);
}

void writeCustomers(Device& device, int count)
{
    Database& db = device.app->db();
    db.transaction([&] {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(kNow, QTimeZone::utc());
        for (int n = 0; n < count; ++n) {
            const QString id = QStringLiteral("c%1").arg(n, 7, 10, QLatin1Char('0'));
            insert(db, device.app->customers(),
                CustomersCompanion::insert(id, QStringLiteral("s1"), QStringLiteral("Guest %1").arg(n), at, at));
            device.outbox->markDirty(QStringLiteral("customers"), id, at);
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pushCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int pullCount = argc > 2 ? std::atoi(argv[2]) : 200000;
    QThread server;
    server.start();
    QObject serverContext;
    serverContext.moveToThread(&server);
    std::unique_ptr<test::LoopbackCloud> served;
    QMetaObject::invokeMethod(
        &serverContext, [&] { served = std::make_unique<test::LoopbackCloud>(); }, Qt::BlockingQueuedConnection);
    test::LoopbackCloud& cloud = *served;

    // The pull side's records come from a device that pushes them in large packages first.
    {
        Device source(cloud.url(), QStringLiteral("source"),
            SyncEngineLimits { .batchSize = 5000, .maxBatches = 1000, .pageSize = 500, .maxPages = 400 });
        writeCustomers(source, pullCount);
        std::function<void(std::function<void()>)> pushUntilEmpty;
        pushUntilEmpty = [&](std::function<void()> done) {
            source.engine->pushAll(source.actor.userId(), [&, done](const SyncReport& report) {
                if (report.failure || source.outbox->countPending() == 0)
                    done();
                else
                    pushUntilEmpty(done);
            });
        };
        std::printf("seeding %d records for the pull ...\n", pullCount);
        bool seeded = false;
        pushUntilEmpty([&] { seeded = true; });
        while (!seeded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    Device pusher(cloud.url(), QStringLiteral("pusher"), SyncEngineLimits {});
    writeCustomers(pusher, pushCount);
    measure("push", pushCount, [&](std::function<void()> done) {
        auto runs = std::make_shared<std::function<void()>>();
        *runs = [&, done, runs] {
            pusher.engine->pushAll(pusher.actor.userId(), [&, done, runs](const SyncReport& report) {
                if (report.failure || pusher.outbox->countPending() == 0)
                    done();
                else
                    (*runs)();
            });
        };
        (*runs)();
    });

    Device puller(cloud.url(), QStringLiteral("puller"), SyncEngineLimits {});
    measure("pull", pullCount, [&](std::function<void()> done) {
        auto runs = std::make_shared<std::function<void()>>();
        *runs = [&, done, runs] {
            puller.engine->pullAll([&, done, runs](const SyncReport& report) {
                if (report.failure || !report.pullCapped)
                    done();
                else
                    (*runs)();
            });
        };
        (*runs)();
    });
    QMetaObject::invokeMethod(
        &serverContext, [&] { served.reset(); }, Qt::BlockingQueuedConnection);
    server.quit();
    server.wait();
    return 0;
}
