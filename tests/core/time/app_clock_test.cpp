/*
 * Checks how AppClock corrects the device time by an offset and when it gives that offset up.
 * Adopting an offset takes a reference from the wall clock and the monotonic clock; if the two
 * later drift apart by more than two minutes, the wall clock was changed and the offset no longer
 * fits. The tests drive both clocks by hand and count the drop callbacks. A separate static rule
 * decides whether a stored offset is recent enough to use.
 */
#include "core/time/app_clock.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <gtest/gtest.h>

namespace app_clock_test {

using namespace tarlex;
using namespace std::chrono_literals;

namespace {

class AppClockTest : public ::testing::Test {
protected:
    AppClockTest()
    {
        clock.setOnOffsetDropped([this] { ++dropped; });
    }

    // Both clocks run on by `step`; the wall clock then jumps by `jump`.
    void pass(std::chrono::milliseconds step, std::chrono::milliseconds jump = 0ms)
    {
        wall.advance(step + jump);
        stopwatch.advance(step);
    }

    // Declared before the clock under test because members are constructed in this order and the
    // clock is built from both.
    FakeClock wall { int64_t(1709285400000) };
    FakeMonotonicClock stopwatch;
    AppClock clock { wall, stopwatch };
    int dropped = 0;
};

TEST_F(AppClockTest, ANewClockIsTheDeviceClock)
{
    EXPECT_EQ(clock.nowMillis(), wall.nowMillis());
    EXPECT_EQ(clock.offsetMs(), 0);
    EXPECT_FALSE(clock.hasServerTime());
    AppClock system;
    // The default clock runs on real device time, so its reading can only be enclosed between two
    // system readings.
    const int64_t before = QDateTime::currentMSecsSinceEpoch();
    const int64_t now = system.nowMillis();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentMSecsSinceEpoch());
}

TEST_F(AppClockTest, ServerAndStoredOffsetsCorrectTheTimeAlike)
{
    clock.adoptServerOffset(5000);
    EXPECT_EQ(clock.nowMillis(), wall.nowMillis() + 5000);
    EXPECT_TRUE(clock.hasServerTime());
    // A stored offset corrects the time in the same way but does not count as server time, even
    // right after a server offset.
    clock.adoptStoredOffset(5000);
    EXPECT_EQ(clock.nowMillis(), wall.nowMillis() + 5000);
    EXPECT_FALSE(clock.hasServerTime());
    clock.adoptServerOffset(-700);
    // Adopting no offset resets the correction to 0 without the drop callback, which is reserved
    // for detected jumps.
    clock.adoptStoredOffset(std::nullopt);
    EXPECT_EQ(clock.offsetMs(), 0);
    EXPECT_FALSE(clock.hasServerTime());
    EXPECT_EQ(dropped, 0);
}

TEST_F(AppClockTest, AWallClockJumpOfMoreThanTwoMinutesDropsTheOffsetOnce)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds jump;
        bool drops;
    };
    // The limit is exclusive in both directions: a difference of 120000 ms keeps the offset,
    // 120001 ms drops it. The hour that passes on both clocks does not count.
    const Case cases[] = {
        { "no jump over an hour", 0ms, false },
        { "exactly two minutes forward", 120000ms, false },
        { "one millisecond more", 120001ms, true },
        { "exactly two minutes back", -120000ms, false },
        { "more than two minutes back", -120001ms, true },
        { "three minutes forward", 180000ms, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropped = 0;
        clock.adoptServerOffset(5000);
        pass(1h, c.jump);
        EXPECT_EQ(clock.nowMillis(), wall.nowMillis() + (c.drops ? 0 : 5000));
        EXPECT_EQ(clock.hasServerTime(), !c.drops);
        EXPECT_EQ(dropped, c.drops ? 1 : 0);
        if (c.drops) {
            pass(1h, 10min); // no reference left after a drop: nothing more to drop
            // Reading the time is what would trigger the check, so the result is ignored here.
            clock.nowMillis();
            EXPECT_EQ(dropped, 1);
        }
    }
}

TEST_F(AppClockTest, TheAllowanceCountsFromTheLatestAdoption)
{
    clock.adoptStoredOffset(300);
    pass(1min, 100s);
    clock.adoptServerOffset(400); // a new reference pair: the 100 s jump is forgotten
    pass(1min, 100s);
    EXPECT_EQ(clock.offsetMs(), 400);
    // Jumps add up since the latest adoption: 100 s + 21 s = 121 s exceeds the limit of 120 s.
    // Counted from the first adoption, the offset would already have been lost at 200 s.
    pass(0ms, 21s);
    EXPECT_EQ(clock.offsetMs(), 0);
    EXPECT_EQ(dropped, 1);
    // Clearing after a drop does not report a second one.
    clock.clearOffset();
    EXPECT_EQ(dropped, 1);
}

TEST(AppClock, StoredOffsetsCountForADayOrTwoMinutesAhead)
{
    // Both ends are inclusive: an offset stored exactly 86400000 ms ago or 120000 ms ahead is
    // still usable.
    const int64_t now = 1709285400000;
    EXPECT_TRUE(AppClock::storedOffsetUsable(now, now - 86400000));
    EXPECT_FALSE(AppClock::storedOffsetUsable(now, now - 86400001));
    EXPECT_TRUE(AppClock::storedOffsetUsable(now, now + 120000));
    EXPECT_FALSE(AppClock::storedOffsetUsable(now, now + 121000));
    EXPECT_TRUE(AppClock::storedOffsetUsable(now, now));
}

} // namespace

} // namespace app_clock_test
