/*
 * Checks the brake on guessing PINs: five wrong ones pause the device, and each further round of
 * five pauses it longer. The counts live in a notifier and are written to the key-value store as
 * JSON, one record for the device and one for the members. The tests drive it directly through
 * failed and succeeded, or through checkMemberPin, which hashes in the background and then reports
 * to the same notifier. Pauses run on the fixture's fake timers, but the answers of a check need
 * the real event loop.
 */
#include "app_state/lock/pin_attempts.h"
#include "app_state/lock/pin_check.h"
#include "app_state_fixture.h"
#include "core/security/pin_hash.h"
#include "support/event_loop.h"

#include <QObject>

namespace pin_attempts_test {

using namespace tarlex;
using namespace tarlex::app_state;
using namespace std::chrono_literals;

namespace {

class PinAttemptsTest : public test::AppStateFixture {
protected:
    PinAttempts& attempts() { return container->notifier(pinAttemptsProvider); }
    PinAttemptState now() { return container->read(pinAttemptsProvider); }
    std::optional<QString> stored() { return kv().read(QString::fromLatin1(kPinAttemptsKey)); }
    // Guesses without a member count for the device only; with one they count for that member as
    // well.
    void fail(int times, const std::optional<QString>& member = std::nullopt)
    {
        for (int i = 0; i < times; ++i)
            attempts().failed(member);
    }
    // A fresh notifier over the same store, as after a restart of the program.
    void restart() { container->invalidate(pinAttemptsProvider); }
};

TEST_F(PinAttemptsTest, TheLadderPausesLongerEachTime)
{
    for (int expected = 1; expected <= 4; ++expected) {
        attempts().failed(std::nullopt);
        EXPECT_EQ(now(), (PinAttemptState { expected, 0, true }));
    }
    // The fifth failure turns into a lockout: the failures go back to 0, the lockouts rise to 1
    // and the pause starts at 30 seconds.
    attempts().failed(std::nullopt);
    EXPECT_EQ(now(), (PinAttemptState { 0, 30, true }));
    EXPECT_EQ(stored(), QStringLiteral(R"({"failures":0,"lockouts":1,"pauseLeft":30})"));

    attempts().failed(std::nullopt);
    EXPECT_EQ(now().pauseLeft, 30) << "a PIN during a pause does not count";
    attempts().clearHint();
    EXPECT_TRUE(now().hint) << "the pause keeps its hint";

    // After 29 seconds the state says 1 but the store still says 5, which was saved at second 25.
    // A restart can therefore give back a few seconds of pause, but never shorten it.
    timers->advance(29s);
    EXPECT_EQ(now().pauseLeft, 1);
    EXPECT_EQ(stored(), QStringLiteral(R"({"failures":0,"lockouts":1,"pauseLeft":5})")) << "saved every 5 seconds";
    timers->advance(1s);
    EXPECT_EQ(now(), PinAttemptState {});
    EXPECT_EQ(stored(), QStringLiteral(R"({"failures":0,"lockouts":1,"pauseLeft":0})"));

    // The first lockout took 30 seconds. The second takes 300, the third 1800, and the fourth
    // stays at 1800, the top of the ladder.
    const int expectedPauses[] = { 300, 1800, 1800 };
    for (const int pause : expectedPauses) {
        SCOPED_TRACE(pause);
        fail(5);
        EXPECT_EQ(now().pauseLeft, pause);
        timers->advance(std::chrono::seconds(pause));
        EXPECT_FALSE(now().paused());
    }

    // Four failures are one short of a pause, so the correct PIN is accepted here and clears the
    // four earlier lockouts too.
    fail(4);
    attempts().succeeded(std::nullopt);
    EXPECT_EQ(now(), PinAttemptState {});
    EXPECT_EQ(attempts().lockouts(), 0);
    EXPECT_FALSE(stored()) << "a correct PIN deletes the key";
}

// One member's correct PIN never resets the count of guesses at another member's PIN.
TEST_F(PinAttemptsTest, AnUnlockClearsOnlyThatMembersCount)
{
    const QString owner = QStringLiteral("owner");
    const QString cashier = QStringLiteral("cashier");
    // The cashier's PIN empties the device's state but leaves the owner's four failures, so a
    // single further guess at the owner makes five and pauses.
    fail(4, owner);
    attempts().succeeded(cashier);
    EXPECT_EQ(now(), PinAttemptState {});
    EXPECT_EQ(attempts().memberCount(owner).failures, 4);
    attempts().failed(owner);
    EXPECT_EQ(now().pauseLeft, 30) << "the fifth guess at the owner pauses the device";

    timers->advance(30s);
    // The owner's earlier lockout is remembered as well: the next five guesses give the second
    // step, 300 seconds, although the cashier signed in between them.
    fail(4, owner);
    attempts().succeeded(cashier);
    attempts().failed(owner);
    EXPECT_EQ(now().pauseLeft, 300) << "the owner's ladder goes on";

    timers->advance(300s);
    attempts().succeeded(owner);
    EXPECT_EQ(attempts().memberCount(owner), MemberPinCount {});
    // With the owner cleared no member has a count left, and the key is deleted rather than kept
    // with an empty record.
    EXPECT_FALSE(kv().read(QString::fromLatin1(kMemberPinAttemptsKey)));

    restart();
    fail(3, cashier);
    restart();
    EXPECT_EQ(attempts().memberCount(cashier).failures, 3) << "member counts survive a restart";
}

TEST_F(PinAttemptsTest, StoredValuesAreClampedAndOddOnesIgnored)
{
    struct Case {
        const char* name;
        const char* stored;
        PinAttemptState state;
        int lockouts;
    };
    // Numbers out of range are pulled to the nearest allowed value: 9 failures become 4, so one
    // more wrong PIN pauses. While a pause is loaded the failures are 0 instead. The largest
    // unsigned 64-bit number ends at 1000 lockouts and does not wrap to a negative one. Text that
    // is not a JSON object gives the empty state.
    const Case cases[] = {
        { "a pause resumes, clamped", R"({"failures":9,"lockouts":5000,"pauseLeft":99999})", { 0, 1800, true }, 1000 },
        { "failures clamped, no hint", R"({"failures":9})", { 4, 0, false }, 0 },
        { "a real is no integer", R"({"failures":2.0})", { 0, 0, false }, 0 },
        { "negative values", R"({"failures":-3,"lockouts":-1,"pauseLeft":-5})", { 0, 0, false }, 0 },
        { "huge unsigned", R"({"lockouts":18446744073709551615})", { 0, 0, false }, 1000 },
        { "an array loads nothing", R"([1,2,3])", {}, 0 },
        { "no JSON", "{not json", {}, 0 },
        { "deeply nested",
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", {},
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written past the notifier, then reloaded, since a running notifier keeps its own values.
        kv().write(QString::fromLatin1(kPinAttemptsKey), QString::fromUtf8(c.stored));
        restart();
        EXPECT_EQ(now(), c.state);
        EXPECT_EQ(attempts().lockouts(), c.lockouts);
    }
}

class PinCheckTest : public PinAttemptsTest {
protected:
    MemberRow member(const QString& pin)
    {
        MemberRow row;
        row.userId = QStringLiteral("m1");
        row.name = QStringLiteral("Aso");
        row.roleKey = QStringLiteral("OWNER");
        row.pinHash = PinHash::hash(pin);
        return row;
    }
};

// A wrong PIN counts even when the sheet that asked is gone before the answer comes.
TEST_F(PinCheckTest, AWrongPinCountsAfterItsScreenHasGone)
{
    const MemberRow aso = member(QStringLiteral("1234"));
    session().configure(QStringLiteral("offline"), QStringLiteral("s1"));
    auto screen = std::make_unique<QObject>();
    bool answered = false;
    checkMemberPin(*container, aso, QStringLiteral("9999"), screen.get(), [&](PinCheckOutcome) { answered = true; });
    // Destroyed before the event loop runs, so the check is still open when its screen goes.
    screen.reset();
    ASSERT_TRUE(test::processEventsUntil([&] { return now().failures == 1; }));
    EXPECT_FALSE(answered) << "the answer goes nowhere once its screen is gone";
    EXPECT_EQ(attempts().memberCount(aso.userId).failures, 1);

    // Starts as wrong, so that correct can only come from the callback.
    PinCheckOutcome outcome = PinCheckOutcome::wrong;
    bool done = false;
    checkMemberPin(*container, aso, QStringLiteral("١٢٣٤"), nullptr, [&](PinCheckOutcome o) {
        outcome = o;
        done = true;
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
    EXPECT_EQ(outcome, PinCheckOutcome::correct) << "Arabic-Indic digits are the same PIN";
    // The correct PIN also clears the failure left by the first check.
    EXPECT_EQ(now(), PinAttemptState {});
}

TEST_F(PinCheckTest, DemoPinsOnlyInDemoMode)
{
    // The PIN fits the member's hash in both modes, so only the mode decides. The one failure from
    // the offline round is too few to pause the demo round.
    const MemberRow demoOwner = member(QStringLiteral("6058"));
    for (const char* mode : { "offline", "demo" }) {
        SCOPED_TRACE(mode);
        session().configure(QString::fromLatin1(mode), QStringLiteral("s1"));
        std::optional<PinCheckOutcome> outcome;
        checkMemberPin(*container, demoOwner, QStringLiteral("6058"), nullptr, [&](PinCheckOutcome o) { outcome = o; });
        ASSERT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome,
            QString::fromLatin1(mode) == QStringLiteral("demo") ? PinCheckOutcome::correct : PinCheckOutcome::wrong);
    }
}

TEST_F(PinCheckTest, APauseBlocksEveryCheck)
{
    const MemberRow aso = member(QStringLiteral("1234"));
    fail(5);
    std::optional<PinCheckOutcome> outcome;
    checkMemberPin(*container, aso, QStringLiteral("1234"), nullptr, [&](PinCheckOutcome o) { outcome = o; });
    // Checked without running the event loop: the answer is there when the call returns, and it is
    // paused even though the PIN is right.
    EXPECT_EQ(outcome, PinCheckOutcome::paused);
    EXPECT_TRUE(now().paused());
}

TEST(MemberSignIn, PinOrTapOrNothing)
{
    struct Case {
        const char* name;
        std::optional<QString> hash;
        bool withoutPin;
        bool hasPin;
        bool tap;
    };
    const QString valid = PinHash::hash(QStringLiteral("1234"));
    // A hash counts as a PIN only if it is well formed. A valid one rules out signing in by tap
    // even when withoutPin is set; a broken one is treated as none. A member with neither cannot
    // sign in either way.
    const Case cases[] = {
        { "pin", valid, false, true, false },
        { "pin wins over without-pin", valid, true, true, false },
        { "without pin", std::nullopt, true, false, true },
        { "broken hash, without pin", QStringLiteral("$argon2id$garbage"), true, false, true },
        { "neither", std::nullopt, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemberRow row;
        row.pinHash = c.hash;
        row.withoutPin = c.withoutPin;
        EXPECT_EQ(memberHasPin(row), c.hasPin);
        EXPECT_EQ(memberWithoutPin(row), c.tap);
    }
}

} // namespace

} // namespace pin_attempts_test
