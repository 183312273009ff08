// The rhythm rules of cloud sync and the run records they read, case by case.

#include "data/sync/sync_schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sync_schedule_test {

using namespace tarlex;
using namespace tarlex::schedule;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(SyncSchedule, BackoffAndRetryPlans)
{
    const struct {
        int failures;
        SyncDuration wait;
    } backoffs[] = { { -2, 0s }, { 0, 0s }, { 1, 5s }, { 2, 10s }, { 6, 160s }, { 7, 300s }, { 50, 300s } };
    for (const auto& c : backoffs)
        EXPECT_EQ(backoffFor(c.failures), c.wait) << c.failures;

    EXPECT_EQ(planAfter(DeviceApiException(DeviceApiErrorKind::rateLimited, 429, std::nullopt, 120s), 1),
        SyncPlan(RunAfter { 120s }));
    EXPECT_EQ(planAfter(DeviceApiException(DeviceApiErrorKind::rateLimited, 429), 1), SyncPlan(RunAfter { 5s }));
    EXPECT_EQ(planAfter(DeviceApiException(DeviceApiErrorKind::rateLimited, 429, std::nullopt, 3s), 3),
        SyncPlan(RunAfter { 20s }));
    for (int failures : { 1, 9 }) {
        EXPECT_EQ(planAfter(DeviceApiException(DeviceApiErrorKind::notRegistered), failures), SyncPlan(Halt {}));
        EXPECT_EQ(planAfter(DeviceApiException(DeviceApiErrorKind::revoked), failures), SyncPlan(Halt {}));
    }
    EXPECT_EQ(planAfter(DeviceApiException(DeviceApiErrorKind::timeout), 2), SyncPlan(ProbeThenRun { 10s }));
    EXPECT_EQ(planAfter(DeviceApiException(DeviceApiErrorKind::forbidden, 403), 1), SyncPlan(RunAfter { 5s }));
}

TEST(SyncSchedule, JitterProbesAndIdlePlans)
{
    EXPECT_EQ(jitter(30s, 1), 33s);
    EXPECT_EQ(jitter(30s, 0), 27s);
    EXPECT_EQ(jitter(30s, std::nan("")), 30s);
    EXPECT_EQ(jitter(30s, 7), 33s);
    EXPECT_EQ(jitter(SyncDuration(1), 0.75), SyncDuration(1)) << "1.05 µs rounds to 1";

    EXPECT_EQ(probeAfter(-3, false), 15s);
    EXPECT_EQ(probeAfter(9, false), 300s);
    EXPECT_EQ(probeAfter(3, true), 60s);
    EXPECT_EQ(probeAfter(1, true), 30s);

    const Presence busy { StoreTier::busy, 2 };
    const Presence standby { StoreTier::standby, 1 };
    EXPECT_EQ(planIdle(false, true, busy), IdlePlan(Sleep {}));
    EXPECT_EQ(planIdle(true, true, standby), IdlePlan(HeadEvery { 120s }));
    EXPECT_EQ(planIdle(true, true, Presence { StoreTier::solo, 0, 5 }), IdlePlan(HeadEvery { 10s }));
    EXPECT_EQ(planIdle(true, true, Presence { StoreTier::solo, 0, 5000 }), IdlePlan(HeadEvery { 3600s }));
    EXPECT_EQ(planIdle(true, false, busy), IdlePlan(CycleEvery { 30s }));
    EXPECT_EQ(planIdle(true, true, Presence { StoreTier::unknown }), IdlePlan(CycleEvery { 30s }));
    EXPECT_EQ(idlePlanText(HeadEvery { 120s }), q("HeadEvery(0:02:00.000000)"));
    EXPECT_EQ(idlePlanText(Sleep {}), q("Sleep()"));

    EXPECT_EQ(clampFast(1), SyncDuration(3s));
    EXPECT_EQ(clampFast(600), SyncDuration(60s));
    EXPECT_FALSE(clampFast(std::nullopt));
    EXPECT_FALSE(fastPollWanted(busy, true)) << "busy without a fast interval";
    EXPECT_TRUE(fastPollWanted(Presence { StoreTier::busy, 2, std::nullopt, 4 }, true));
    EXPECT_TRUE(fastPollWanted(Presence { StoreTier::unknown }, true));
    EXPECT_TRUE(fastPollWanted(std::nullopt, true));
    EXPECT_FALSE(fastPollWanted(Presence { StoreTier::solo, 0, std::nullopt, 4 }, true));
    EXPECT_FALSE(fastPollWanted(std::nullopt, false));
}

TEST(SyncSchedule, HeadAndPushAnswersDecideThePull)
{
    const std::optional<QString> none;
    // A fast check counts the device's own pushes as known; a regular one does not.
    EXPECT_FALSE(headWantsPull(none, none, none, 50, 40, 50, HeadTrigger::fast));
    EXPECT_TRUE(headWantsPull(none, none, none, 50, 40, 50, HeadTrigger::regular));
    EXPECT_FALSE(headWantsPull(q("ab"), q("abcdef"), none, 0, 10, 10, HeadTrigger::regular)) << "a prefix";
    EXPECT_TRUE(headWantsPull(q("ff"), q("abcdef"), none, 0, 10, 10, HeadTrigger::regular));
    EXPECT_FALSE(headWantsPull(q("ff"), q("abcdef"), q("ff"), 0, 10, 10, HeadTrigger::regular))
        << "already pulled for that ref";
    const SyncHead huge = 9999999999999999999ULL;
    EXPECT_TRUE(headWantsPull(none, none, none, 0, huge - 1, huge, HeadTrigger::regular)) << "numeric, not text";

    EXPECT_FALSE(pullAfterPush({}, 0, 0));
    EXPECT_FALSE(pullAfterPush({ { false, 12, 10 }, { false, 15, 12 } }, 0, 10));
    EXPECT_TRUE(pullAfterPush({ { false, 12, 10 }, { true, 15, 12 } }, 0, 10));
    EXPECT_TRUE(pullAfterPush({ { false, 12, 11 } }, 0, 10)) << "someone wrote in between";
    EXPECT_TRUE(pullAfterPush({ { false, std::nullopt, 10 } }, 0, 10));
    EXPECT_FALSE(pullAfterPush({ { false, 12, 11 } }, 11, 3)) << "the known head counts";
}

TEST(SyncRecords, HeadsAndPresenceReadAsTheServerSendsThem)
{
    const struct {
        Json value;
        std::optional<SyncHead> head;
    } heads[] = {
        { "42", 42 },
        { "0042", 42 },
        { "9999999999999999999", 9999999999999999999ULL },
        { "12345678901234567890", std::nullopt },
        { "", std::nullopt },
        { "4a", std::nullopt },
        { 17, 17 },
        { -1, std::nullopt },
        { 12.5, std::nullopt },
        { nullptr, std::nullopt },
    };
    for (const auto& c : heads)
        EXPECT_EQ(syncHeadOf(c.value), c.head) << c.value.dump();

    const std::optional<Presence> busy
        = Presence::tryParse(Json::parse(R"({"tier": "busy", "peers": -3, "pollSec": 2.5, "fastSec": 4.0})"));
    ASSERT_TRUE(busy);
    EXPECT_EQ(*busy, (Presence { StoreTier::busy, 0, std::nullopt, 4 }));
    EXPECT_EQ(busy->toString(), q("Presence(busy, peers 0, poll null, fast 4)"));
    EXPECT_FALSE(Presence::tryParse(Json::parse(R"({"tier": 7})")));
    EXPECT_FALSE(Presence::tryParse(Json::array()));
    const std::optional<Presence> odd = Presence::tryParse(Json::parse(R"({"tier": "crowded"})"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->tier, StoreTier::unknown);
    EXPECT_EQ(odd->peers, 0);

    const SyncReport empty;
    EXPECT_TRUE(empty.ok());
    EXPECT_FALSE(empty.step);
    EXPECT_TRUE(empty.pushHeads.empty());
    EXPECT_EQ(syncStepText(SyncStep::push), q("SyncStep.push"));
    EXPECT_EQ(storeTierText(StoreTier::standby), q("StoreTier.standby"));
}

} // namespace

} // namespace sync_schedule_test
