/*
 * Runs wrong and right PIN answers through a guard that keeps two counts at once: one for each
 * approver, stored as JSON text under a single key, and one for the device, shared with the lock
 * screen. The fixture ties the throttle's clock to the fake timers, so advancing them is what
 * makes a pause run down. Some tests drive the stored throttle directly to pin its exact text and
 * pause lengths. Others go through the guard, where an approver's wrong answer raises both counts
 * and the longer remaining pause is the one reported.
 */
#include "features/orders/state/step_up_guard.h"

#include "app_state/app_state_fixture.h"
#include "app_state/lock/pin_attempts.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace step_up_guard_test {

using namespace tarlex;
using namespace tarlex::orders;
using namespace std::chrono_literals;

namespace {

// A moment in 2026; the throttle stores end times by this clock.
constexpr int64_t kEpoch = 1'780'000'000'000;

// Both the guard and the throttles made here work on the container's key-value store, so a test
// can act through one and check the result through the other or in the raw text.
class StepUpGuardTest : public test::AppStateFixture {
protected:
    StepUpGuardTest()
        : AppStateFixture([](test::FakeTimerFactory& timers) {
            // The lambda reads the timers at each call instead of fixing a time, so after
            // advance(10s) the clock gives kEpoch + 10000. It holds a plain pointer, so the timer
            // factory must outlive the clock.
            test::FakeTimerFactory* clock = &timers;
            return std::vector<state::Override> {
                stepUpClockProvider.overrideWithValue(StepUpClock([clock] { return kEpoch + clock->nowMs(); })),
            };
        })
    {
    }

    StepUpGuard& guard()
    {
        // The guard is read on first use and then kept, so all attempts within one test go through
        // the same object.
        if (!m_guard)
            m_guard = container->read(stepUpGuardProvider);
        return *m_guard;
    }
    // Returns a new throttle at each call. What it knows of earlier failures can come only from
    // the store, which lets a test stand in for a restart.
    ApproverThrottle throttle() { return ApproverThrottle(container->read(kvRepositoryProvider), clock()); }
    StepUpClock clock() { return container->read(stepUpClockProvider); }
    app_state::PinAttempts& device() { return container->notifier(app_state::pinAttemptsProvider); }
    // Gives nullopt when the key is absent, which the tests tell apart from a stored empty object.
    std::optional<QString> stored() { return kv().read(QString::fromLatin1(kStepUpThrottleKey)); }
    void store(const QString& text) { kv().write(QString::fromLatin1(kStepUpThrottleKey), text); }

    // One attempt whose check answers at once; counts the checks that ran.
    StepUpOutcome attempt(const QString& approver, bool right)
    {
        // The callback writes to this local by reference, so the outcome has to arrive before this
        // method returns. That holds for a paused attempt as well, which reports its outcome
        // without running the check.
        std::optional<StepUpOutcome> outcome;
        guard().attempt(
            approver,
            [this, right](std::function<void(std::optional<bool>)> answer) {
                ++checks;
                answer(right);
            },
            [&outcome](const StepUpOutcome& o) { outcome = o; },
            [](std::exception_ptr) { ADD_FAILURE() << "the attempt failed"; });
        EXPECT_TRUE(outcome.has_value());
        // With no outcome the expectation above has already failed; the fallback only lets the
        // test carry on without reading an empty optional.
        return outcome.value_or(StepUpWrong {});
    }

    int checks = 0;

private:
    std::shared_ptr<StepUpGuard> m_guard;
};

// Builds one member of the stored object: f is the failures since the last pause, l the number of
// pauses started so far, u the end of the latest pause in clock milliseconds. For ("owner", 1, 0,
// 0) it gives "owner":{"f":1,"l":0,"u":0}. The tests compare whole strings, so member order and
// the lack of spaces are part of the format.
QString entryJson(const char* id, int64_t f, int64_t l, int64_t u)
{
    return QStringLiteral("\"%1\":{\"f\":%2,\"l\":%3,\"u\":%4}").arg(QLatin1String(id)).arg(f).arg(l).arg(u);
}

TEST_F(StepUpGuardTest, TheApproverLadderClimbsAndIsStoredAsGiven)
{
    ApproverThrottle t = throttle();
    // The pause grows over five rungs and then stays at 3600 s; the two repeated values check that
    // climbing past the last rung neither grows nor wraps.
    const std::vector<std::chrono::seconds> ladder { 30s, 120s, 600s, 1800s, 3600s, 3600s, 3600s };
    for (std::size_t round = 0; round < ladder.size(); ++round) {
        SCOPED_TRACE(round);
        for (int i = 1; i < kApproverFailuresBeforePause; ++i) {
            EXPECT_EQ(t.failed(QStringLiteral("owner")), std::nullopt);
            // Only in the first round are l and u still zero; later entries carry the level and
            // end time of the pause before.
            if (round == 0) {
                EXPECT_EQ(stored(), QLatin1Char('{') + entryJson("owner", i, 0, 0) + QLatin1Char('}'));
            }
        }
        const int64_t now = kEpoch + timers->nowMs();
        EXPECT_EQ(t.failed(QStringLiteral("owner")), std::optional<std::chrono::milliseconds>(ladder[round]));
        const int64_t end = now + std::chrono::milliseconds(ladder[round]).count();
        // Starting a pause resets the failures to 0 and raises the level by one. In the second
        // round the clock stands at kEpoch + 30000, so the entry becomes f 0, l 2, u kEpoch +
        // 150000.
        EXPECT_EQ(stored(), QLatin1Char('{') + entryJson("owner", 0, int64_t(round) + 1, end) + QLatin1Char('}'));
        EXPECT_EQ(t.pauseFor(QStringLiteral("owner")), std::chrono::milliseconds(ladder[round]));
        // Stopping one second short shows that the remaining time is counted down from the stored
        // end, and the next step that the pause is over exactly at that end.
        timers->advance(ladder[round] - 1s);
        EXPECT_EQ(t.pauseFor(QStringLiteral("owner")), 1000ms);
        timers->advance(1s);
        // A pause that has ended leaves the entry, so the next pause is the next rung.
        EXPECT_EQ(t.pauseFor(QStringLiteral("owner")), 0ms);
        EXPECT_TRUE(stored().has_value());
    }
}

TEST_F(StepUpGuardTest, EntriesKeepTheirOrderAndTheKeyGoesWithTheLast)
{
    ApproverThrottle t = throttle();
    // The ids are added against alphabetical order, so a container that sorts its keys would fail
    // the comparison below.
    t.failed(QStringLiteral("zed"));
    t.failed(QStringLiteral("amal"));
    t.failed(QStringLiteral("amal"));
    EXPECT_EQ(stored(),
        QLatin1Char('{') + entryJson("zed", 1, 0, 0) + QLatin1Char(',') + entryJson("amal", 2, 0, 0)
            + QLatin1Char('}'));
    // Forgetting someone without an entry writes nothing.
    t.succeeded(QStringLiteral("nobody"));
    t.succeeded(QStringLiteral("zed"));
    EXPECT_EQ(stored(), QLatin1Char('{') + entryJson("amal", 2, 0, 0) + QLatin1Char('}'));
    t.succeeded(QStringLiteral("amal"));
    // Removing the last entry deletes the key itself instead of leaving an empty object behind.
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(StepUpGuardTest, StoredTextIsReadForgivingly)
{
    const int64_t now = kEpoch;
    // One stored text and what the throttle makes of it, first when asked for the pause and then
    // after one more failure. Rewriting the text also shows which values were dropped or clamped
    // on reading.
    struct Case {
        const char* name;
        QString text;
        std::chrono::milliseconds pauseBefore;
        // What one more wrong PIN of "owner" starts, and the text stored after it.
        std::optional<std::chrono::milliseconds> pause;
        QString after;
    };
    // What a first failure writes when nothing usable was read: damaged text counts as no entry,
    // and negative numbers count as zero.
    const QString fresh = QLatin1Char('{') + entryJson("owner", 1, 0, 0) + QLatin1Char('}');
    // In the wrong-kind case the string "3" and the fraction 1.5 both read as 0, and the unknown
    // member x and the non-object b vanish on the next write. In the last case u exceeds int64 and
    // is held at its maximum, while the reported pause is capped at 3600 s. The failure made
    // during that pause still counts, giving f 1, and level 9 is kept although the ladder has
    // fewer rungs.
    for (const Case& c : {
             Case { "not JSON", QStringLiteral("{\"owner\":"), 0ms, std::nullopt, fresh },
             Case { "JSON that is no object", QStringLiteral("[1,2]"), 0ms, std::nullopt, fresh },
             Case { "members of the wrong kind", QStringLiteral("{\"owner\":{\"f\":\"3\",\"l\":1.5,\"x\":7},\"b\":5}"),
                 0ms, std::nullopt, fresh },
             Case { "nested beyond any record of ours", QString(300, QLatin1Char('[')), 0ms, std::nullopt, fresh },
             // A count beyond the stored range cannot buy extra guesses: the next one pauses.
             Case { "too many failures", QStringLiteral("{\"owner\":{\"f\":99,\"l\":0,\"u\":0}}"), 0ms, 30s,
                 QLatin1Char('{') + entryJson("owner", 0, 1, now + 30'000) + QLatin1Char('}') },
             Case { "a negative count", QStringLiteral("{\"owner\":{\"f\":-1000,\"l\":-3,\"u\":-5}}"), 0ms,
                 std::nullopt, fresh },
             // The clock set back, or an altered text: no pause lasts longer than the longest.
             Case { "an end far ahead", QStringLiteral("{\"owner\":{\"f\":0,\"l\":9,\"u\":18446744073709551615}}"),
                 3600s, std::nullopt,
                 QLatin1Char('{') + entryJson("owner", 1, 9, std::numeric_limits<int64_t>::max()) + QLatin1Char('}') },
         }) {
        SCOPED_TRACE(c.name);
        store(c.text);
        // Made after the text is stored, so each case starts from its own text and nothing carries
        // over from the one before.
        ApproverThrottle t = throttle();
        EXPECT_EQ(t.pauseFor(QStringLiteral("owner")), c.pauseBefore);
        EXPECT_EQ(t.failed(QStringLiteral("owner")), c.pause);
        EXPECT_EQ(stored(), c.after);
    }
}

TEST_F(StepUpGuardTest, TheFifthWrongPinPausesAndBlocksEvenTheRightOne)
{
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(attempt(QStringLiteral("owner"), false), StepUpOutcome(StepUpWrong {})) << i;
    // The device pauses on its fifth failure too, as long as the owner's first pause.
    EXPECT_EQ(attempt(QStringLiteral("owner"), false), StepUpOutcome(StepUpPaused { 30s }));
    EXPECT_EQ(checks, 5);
    EXPECT_EQ(guard().pauseFor(QStringLiteral("owner")), 30s);

    timers->advance(10s);
    // The right PIN is refused with the 20 s that remain of 30. The check count stays at 5 and the
    // stored end does not move, so trying during a pause neither tests the PIN nor lengthens the
    // wait.
    EXPECT_EQ(attempt(QStringLiteral("owner"), true), StepUpOutcome(StepUpPaused { 20s }));
    EXPECT_EQ(checks, 5);
    EXPECT_EQ(stored(), QLatin1Char('{') + entryJson("owner", 0, 1, kEpoch + 30'000) + QLatin1Char('}'));

    timers->advance(20s);
    EXPECT_EQ(guard().pauseFor(QStringLiteral("owner")), 0ms);
    // After the pause both throttles count afresh; the device's ladder (300 s) is now the
    // longer one, while the owner's second pause is 120 s.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(attempt(QStringLiteral("owner"), false), StepUpOutcome(StepUpWrong {})) << i;
    EXPECT_EQ(attempt(QStringLiteral("owner"), false), StepUpOutcome(StepUpPaused { 300s }));
    // The owner's entry keeps its own 120 s end although the outcome reported 300 s; the two
    // throttles are combined only in the answer. The 30000 is the 10 s and 20 s advanced above.
    EXPECT_EQ(stored(), QLatin1Char('{') + entryJson("owner", 0, 2, kEpoch + 30'000 + 120'000) + QLatin1Char('}'));
}

TEST_F(StepUpGuardTest, LockScreenAndApprovalFailuresCountTogether)
{
    // Three wrong PINs at the lock screen, then two at the approval: the device pauses.
    device().failed(QStringLiteral("cashier"));
    // A failure without an id still adds to the device count, which stands at 3 after these calls.
    device().failed(std::nullopt);
    device().failed(std::nullopt);
    EXPECT_EQ(attempt(QStringLiteral("owner"), false), StepUpOutcome(StepUpWrong {}));
    EXPECT_EQ(device().state().failures, 4);
    EXPECT_FALSE(device().state().hint);
    EXPECT_EQ(attempt(QStringLiteral("owner"), false), StepUpOutcome(StepUpPaused { 30s }));
    // The owner's own count is at two, and the device's pause blocks every approver.
    EXPECT_EQ(stored(), QLatin1Char('{') + entryJson("owner", 2, 0, 0) + QLatin1Char('}'));
    // This approver has no entry of their own, so the 30 s can come only from the device.
    EXPECT_EQ(guard().pauseFor(QStringLiteral("other")), 30s);
    EXPECT_EQ(attempt(QStringLiteral("other"), true), StepUpOutcome(StepUpPaused { 30s }));
}

TEST_F(StepUpGuardTest, ARightPinClearsBothCountsButNotOtherOwners)
{
    attempt(QStringLiteral("other"), false);
    attempt(QStringLiteral("owner"), false);
    device().failed(std::nullopt);
    // Two approvals by different approvers and one lock screen failure add up on the device, while
    // each approver's entry stands at 1.
    EXPECT_EQ(device().state().failures, 3);
    EXPECT_EQ(attempt(QStringLiteral("owner"), true), StepUpOutcome(StepUpOk {}));
    EXPECT_EQ(device().state().failures, 0);
    EXPECT_EQ(stored(), QLatin1Char('{') + entryJson("other", 1, 0, 0) + QLatin1Char('}'));
    EXPECT_EQ(attempt(QStringLiteral("other"), true), StepUpOutcome(StepUpOk {}));
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(StepUpGuardTest, AttemptsAnsweredLaterDoNotInterleave)
{
    // The guard and store outlive a pass, so both counts are cleared before the second one;
    // otherwise it would start from 3 failures and reach the pause.
    for (const bool reversed : { false, true }) {
        SCOPED_TRACE(reversed ? "answered in reverse" : "answered in order");
        kv().write(QString::fromLatin1(kStepUpThrottleKey), std::nullopt);
        // The device also keeps the owner's own count; a right PIN of the owner clears both.
        device().succeeded(QStringLiteral("owner"));
        std::vector<std::function<void(std::optional<bool>)>> pending;
        std::vector<StepUpOutcome> outcomes;
        for (int i = 0; i < 3; ++i)
            guard().attempt(
                QStringLiteral("owner"),
                [&pending](std::function<void(std::optional<bool>)> answer) { pending.push_back(std::move(answer)); },
                [&outcomes](const StepUpOutcome& o) { outcomes.push_back(o); },
                [](std::exception_ptr) { ADD_FAILURE() << "the attempt failed"; });
        // All three checks have started before any is answered. Each answer must therefore add to
        // the count as it stands on arrival; adding to a value read at the start would leave the
        // entry at 1 instead of 3.
        ASSERT_EQ(pending.size(), 3U);
        EXPECT_TRUE(outcomes.empty());
        if (reversed)
            std::reverse(pending.begin(), pending.end());
        // No answer counts as a wrong PIN.
        pending[0](false);
        // An answer of nullopt is placed in the middle, so it has failures on both sides in either
        // order.
        pending[1](std::nullopt);
        pending[2](false);
        EXPECT_EQ(outcomes.size(), 3U);
        EXPECT_EQ(stored(), QLatin1Char('{') + entryJson("owner", 3, 0, 0) + QLatin1Char('}'));
        EXPECT_EQ(device().state().failures, 3);
    }
}

TEST_F(StepUpGuardTest, ACheckThatThrowsCountsNothing)
{
    std::exception_ptr error;
    bool done = false;
    guard().attempt(
        QStringLiteral("owner"), [](std::function<void(std::optional<bool>)>) { throw std::runtime_error("hash"); },
        [&done](const StepUpOutcome&) { done = true; }, [&error](std::exception_ptr e) { error = e; });
    // The exception goes to the error callback in place of an outcome, and neither count moves: a
    // check that could not run says nothing about the PIN.
    EXPECT_FALSE(done);
    EXPECT_NE(error, nullptr);
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(device().state().failures, 0);
}

TEST_F(StepUpGuardTest, APauseSurvivesANewGuard)
{
    for (int i = 0; i < 5; ++i)
        attempt(QStringLiteral("owner"), false);
    // A new throttle over the same store, as after a restart; the device's own pause aside.
    device().succeeded(std::nullopt);
    timers->advance(12s);
    // The five failures set the end at 30 s, and 12 s have passed, so 18 s remain. With the
    // device's pause cleared, the guard's equal answer below must come from the stored entry.
    EXPECT_EQ(throttle().pauseFor(QStringLiteral("owner")), 18s);
    EXPECT_EQ(guard().pauseFor(QStringLiteral("owner")), 18s);
}

} // namespace

} // namespace step_up_guard_test
