#include "data/cloud/server_offset_recorder.h"

#include "../table_fixture.h"
#include "core/state/provider_container.h"
#include "data/cloud/device_api.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace server_offset_recorder_test {

using namespace tarlex;
using namespace std::chrono_literals;

namespace {

constexpr int64_t kStart = 1709285400000; // 2024-03-01 09:30 UTC

class ServerOffsetRecorderTest : public tarlex::testing::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        kv = std::make_shared<KvRepository>(app(), &clock);
        recorder = std::make_unique<ServerOffsetRecorder>(kv);
    }
    // Time passes on both the wall clock and the stopwatch.
    void pass(std::chrono::milliseconds step)
    {
        wall.advance(step);
        stopwatch.advance(step);
    }
    std::optional<StoredServerOffset> stored() { return kv->syncProgress().serverOffsetMs().getStored(); }
    QDateTime wallAt(int64_t sinceStartMs) const
    {
        return QDateTime::fromMSecsSinceEpoch(kStart + sinceStartMs, QTimeZone::utc());
    }

    FakeClock wall { kStart };
    FakeMonotonicClock stopwatch;
    AppClock clock { wall, stopwatch };
    std::shared_ptr<KvRepository> kv;
    std::unique_ptr<ServerOffsetRecorder> recorder;
};

// The stored copy cannot be written (the database refuses writes): the clock still takes the
// offset, nothing is thrown at the answer it came with, and the next measurement stores it.
TEST_F(ServerOffsetRecorderTest, AnOffsetThatCannotBeStoredStillSetsTheClock)
{
    db().holdWrites(QStringLiteral("database is locked"));
    EXPECT_NO_THROW(recorder->record(4000));
    EXPECT_EQ(clock.offsetMs(), 4000);
    db().releaseWrites();
    EXPECT_FALSE(stored());
    pass(1s);
    recorder->record(4000);
    ASSERT_TRUE(stored());
}

// Each case: a first measurement at the start, then, after some time, a second one. The clock
// always follows the newest; the store keeps the first unless the second says something new.
TEST_F(ServerOffsetRecorderTest, TheClockFollowsEveryMeasurementTheStoreOnlyNewsOnes)
{
    struct Case {
        const char* name;
        int64_t first;
        std::chrono::milliseconds wallStep;
        std::chrono::milliseconds stopwatchStep;
        int64_t second;
        bool storedAgain;
    };
    const Case cases[] = {
        { "+1500 then +1900 in the same hour", 1500, 10min, 10min, 1900, false },
        { "+1500 then +2600: a second or more apart", 1500, 10min, 10min, 2600, true },
        { "+1500 then +501: 999 ms apart", 1500, 10min, 10min, 501, false },
        { "+1500 then +500: exactly a second apart", 1500, 10min, 10min, 500, true },
        { "the same offset 61 minutes later", 1500, 61min, 61min, 1500, true },
        { "the same offset 59 minutes later", 1500, 59min, 59min, 1500, false },
        { "the same offset exactly an hour later", 1500, 60min, 60min, 1500, true },
        { "the wall clock jumped three minutes ahead", 1500, 4min, 1min, 1500, true },
        { "the device clock went back a minute", 1500, -1min, 1min, 1500, true },
        { "a wild offset far from the stored one", 1500, 1min, 1min, std::numeric_limits<int64_t>::min() + 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run over the same file: nothing stored, no server time yet.
        recorder.reset();
        kv.reset(); // its hook on the clock goes with it, before the new one sets its own
        kv = std::make_shared<KvRepository>(app(), &clock);
        kv->write(QStringLiteral("serverOffsetMs"), std::nullopt);
        recorder = std::make_unique<ServerOffsetRecorder>(kv);
        clock.clearOffset();
        wall.set(kStart);
        recorder->record(c.first);
        EXPECT_EQ(clock.offsetMs(), c.first);
        ASSERT_EQ(stored(), (StoredServerOffset { wallAt(0), c.first })) << "the first measurement is stored";

        wall.advance(c.wallStep);
        stopwatch.advance(c.stopwatchStep);
        recorder->record(c.second);
        // A jump lets the store delete the dropped offset a moment later; the one just
        // measured and stored stays.
        test::drainEvents();
        EXPECT_EQ(clock.offsetMs(), c.second) << "the clock adopts every measurement";
        EXPECT_TRUE(clock.hasServerTime());
        const StoredServerOffset expected = c.storedAgain ? StoredServerOffset { wallAt(c.wallStep.count()), c.second }
                                                          : StoredServerOffset { wallAt(0), c.first };
        EXPECT_EQ(stored(), expected);
    }
}

// The hour counts from the last stored measurement, not from the last one adopted.
TEST_F(ServerOffsetRecorderTest, TheHourCountsFromTheLastStoredMeasurement)
{
    recorder->record(1500);
    for (int minutes = 20; minutes < 60; minutes += 20) {
        pass(20min);
        recorder->record(1500 + minutes);
        EXPECT_EQ(stored()->offsetMs, 1500) << minutes;
    }
    pass(20min);
    recorder->record(1580);
    EXPECT_EQ(stored(), (StoredServerOffset { wallAt(60 * 60 * 1000), 1580 }));
    // A new run starts with nothing stored in memory: its first measurement is stored.
    ServerOffsetRecorder again(kv);
    pass(1min);
    again.record(1600);
    EXPECT_EQ(stored()->offsetMs, 1600);
}

// The cloud API client hands every measured answer to the one recorder it was built with.
TEST(ServerOffsetRecording, TheCloudClientStoresOnlyNewMeasurements)
{
    QTemporaryDir dir;
    FakeClock wall { kStart };
    FakeMonotonicClock stopwatch;
    auto clock = std::shared_ptr<AppClock>(new AppClock(wall, stopwatch));
    state::ProviderContainer container(
        std::vector<state::Override> {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            appClockProvider.overrideWithValue(clock),
        },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    const std::shared_ptr<DeviceApi> api = container.read(deviceApiProvider);
    const std::shared_ptr<KvRepository> kv = container.read(kvRepositoryProvider);
    const auto answer = [&](int64_t serverAheadMs) {
        const QString serverTime = QDateTime::fromMSecsSinceEpoch(wall.nowMillis() + serverAheadMs, QTimeZone::utc())
                                       .toString(Qt::ISODateWithMs);
        api->measureAnswer(
            nlohmann::ordered_json { { "serverTime", serverTime.toStdString() } }, wall.nowMillis(), wall.nowMillis());
    };
    answer(1500);
    EXPECT_EQ(kv->syncProgress().serverOffsetMs().get(), 1500);
    wall.advance(5min);
    stopwatch.advance(5min);
    answer(1900);
    EXPECT_EQ(clock->offsetMs(), 1900);
    EXPECT_EQ(kv->syncProgress().serverOffsetMs().get(), 1500) << "within a second of the stored one, within the hour";
    answer(2600);
    EXPECT_EQ(kv->syncProgress().serverOffsetMs().get(), 2600);
}

} // namespace

} // namespace server_offset_recorder_test
