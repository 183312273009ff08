/*
 * Runs the cloud set-up from the sign-in or sign-up form to the open session, against a device and
 * cloud held in memory. The fake gives the controller closures over its own fields; answers that
 * come later, from the server, the sync, the staff watch or a timer, are parked there until the
 * test releases them. A test therefore sends a form, answers it, ends the sync and then delivers
 * staff or fires the timers, checking the phase in between. Expectations look at the controller's
 * state and at what the fake recorded.
 */
#include "features/onboarding/flow/cloud_setup_controller.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>

namespace tarlex::onboarding {
namespace cloud_setup_controller_test {
namespace {

QDateTime setupNow()
{
    return QDateTime::fromMSecsSinceEpoch(1'765'000'000'000, QTimeZone::utc());
}

Registration registrationOf(const char* store = "s1")
{
    Registration r;
    r.deviceId = QStringLiteral("d1");
    r.secret = QStringLiteral("secret");
    r.storeId = QString::fromLatin1(store);
    r.userId = QStringLiteral("u1");
    r.userName = QStringLiteral("Rana");
    r.roleKey = QStringLiteral("OWNER");
    return r;
}

// Two arguments give three kinds of member: the default has neither hash nor mark and leads to the
// PIN step, a hash stands for a PIN already set, and withoutPin marks someone who goes on without
// one.
MemberRow memberOf(std::optional<QString> pinHash = std::nullopt, bool withoutPin = false)
{
    MemberRow m;
    m.userId = QStringLiteral("u1");
    m.storeId = QStringLiteral("s1");
    m.name = QStringLiteral("Rana");
    m.roleKey = QStringLiteral("OWNER");
    m.pinHash = std::move(pinHash);
    m.withoutPin = withoutPin;
    return m;
}

// A device and a cloud in memory: every port records what it was asked.
struct FakeDevice {
    std::vector<RegisterRequest> signIns;
    std::vector<AccountRegisterRequest> signUps;
    RegisterCallback pendingAnswer;
    std::optional<QString> heldStore;
    bool appMode = false;
    int wipes = 0;
    std::vector<Registration> saved;
    bool cloudMode = false;
    // An entry holding nullopt means the key was cleared; a missing entry means it was not written
    // at all.
    std::map<QString, std::optional<QString>> kv;
    bool guidePending = false;
    std::function<void(bool)> pendingSync;
    std::vector<MemberRow> members;
    std::function<void(const std::vector<MemberRow>&)> memberWatch;
    std::optional<MemberRow> own;
    std::vector<MembersCompanion> upserts;
    std::optional<QString> pinSet;
    bool pinSkipped = false;
    std::optional<std::pair<QString, app_state::SessionUser>> session;
    std::optional<CloudEntry> entry;
    std::vector<std::function<void()>> timers;
    QDateTime now = setupNow();

    // The closures capture this, so the fake must stay at its address and outlive any controller
    // that still calls its ports.
    OnboardingPorts ports()
    {
        OnboardingPorts p;
        p.registerDevice = [this](const RegisterRequest& r, RegisterCallback done) {
            signIns.push_back(r);
            pendingAnswer = std::move(done);
        };
        p.createAccount = [this](const AccountRegisterRequest& r, RegisterCallback done) {
            signUps.push_back(r);
            pendingAnswer = std::move(done);
        };
        p.holdsOtherStore = [this](const QString& id) { return heldStore && *heldStore != id; };
        p.appMode = [this]() -> std::optional<QString> {
            return appMode ? std::optional<QString>(QStringLiteral("offline")) : std::nullopt;
        };
        p.wipeLocalData = [this] { ++wipes; };
        p.saveRegistration = [this](const Registration& r, const QDateTime&) { saved.push_back(r); };
        p.activateCloudMode = [this] { cloudMode = true; };
        p.writeKv = [this](const QString& key, const std::optional<QString>& value) { kv[key] = value; };
        p.markGuidePending = [this](const QString& mode) { guidePending = mode == QStringLiteral("cloud"); };
        // Starting the sync finishes within the call, whereas syncNowThen parks its callback, so a
        // test stays in the syncing phase until syncDone().
        p.startSync = [](std::function<void()> done) { done(); };
        p.syncNowThen = [this](std::function<void(bool)> done) { pendingSync = std::move(done); };
        p.nudgeSync = [] {};
        p.activeMembers = [this] { return members; };
        // Holds one listener, and the returned closure cancels by emptying the slot. A test that
        // delivers members must call a copy, because a cancel from inside the listener would
        // otherwise destroy the function while it runs.
        p.watchMembers = [this](std::function<void(const std::vector<MemberRow>&)> listener) -> std::function<void()> {
            memberWatch = std::move(listener);
            return [this] { memberWatch = {}; };
        };
        p.member = [this](const QString&) { return own; };
        // Besides recording the write, this changes what the member port returns next, as a stored
        // row would. setMemberPin and skipPin do the same.
        p.upsertOwner = [this](const MembersCompanion& m) {
            upserts.push_back(m);
            own = memberOf();
        };
        p.setMemberPin = [this](const QString&, const QString& hash) {
            pinSet = hash;
            own = memberOf(hash);
        };
        p.skipPin = [this](const QString&) {
            pinSkipped = true;
            own = memberOf(std::nullopt, true);
        };
        p.hashPin = [](const QString& pin, std::function<void(std::optional<QString>)> done) {
            done(QStringLiteral("hash-of-") + pin);
        };
        p.openSession = [this](const QString& store, const app_state::SessionUser& user) { session = { store, user }; };
        p.setEntry = [this](CloudEntry e) { entry = e; };
        // The delay is ignored; timers run only through fireTimers(). Cancelling goes by index
        // because the vector may move its elements when it grows, and it empties the slot instead
        // of erasing it so that later indexes stay valid.
        p.after = [this](std::chrono::milliseconds, std::function<void()> fire) -> std::function<void()> {
            timers.push_back(std::move(fire));
            const size_t index = timers.size() - 1;
            return [this, index] { timers[index] = {}; };
        };
        p.now = [this] { return now; };
        return p;
    }
    void answer(const RegisterOutcome& outcome)
    {
        ASSERT_TRUE(pendingAnswer);
        auto done = std::move(pendingAnswer);
        // Emptied before the call: a moved-from std::function has no specified content, and the
        // callback may send a new request that fills the slot again.
        pendingAnswer = {};
        done(outcome);
    }
    void syncDone()
    {
        ASSERT_TRUE(pendingSync);
        auto done = std::move(pendingSync);
        pendingSync = {};
        done(true);
    }
    void fireTimers()
    {
        for (auto& fire : timers) {
            if (fire) {
                auto f = std::move(fire);
                fire = {};
                f();
            }
        }
    }
};

// The spaces around the password matter: the store choice test expects them to reach the port
// untouched, while addresses are trimmed.
RegisterRequest signInRequest()
{
    RegisterRequest r;
    r.email = QStringLiteral("rana@example.com");
    r.password = QStringLiteral("  secret password ");
    r.device = nlohmann::ordered_json { { "name", "Till 1" } };
    return r;
}

class CloudSetupTest : public ::testing::Test {
protected:
    void SetUp() override { controller = std::make_shared<CloudSetupController>(device.ports()); }
    // Declared before the controller so that it is destroyed after it; the controller's ports
    // point into this object.
    FakeDevice device;
    std::shared_ptr<CloudSetupController> controller;
};

TEST_F(CloudSetupTest, ASecondSendWhileBusyIsIgnoredAndTheFormNeverGetsThePasswordBack)
{
    controller->submit(signInRequest());
    controller->submit(signInRequest());
    EXPECT_EQ(device.signIns.size(), 1u);
    EXPECT_TRUE(controller->state().busy);
    ASSERT_TRUE(controller->lastSignIn());
    EXPECT_TRUE(controller->lastSignIn()->password.isEmpty());
    EXPECT_EQ(controller->lastSignIn()->email, QStringLiteral("rana@example.com"));
}

TEST_F(CloudSetupTest, AnAccountOfTwoShopsPicksOneAndAFailureKeepsTheList)
{
    controller->submit(signInRequest());
    device.answer(RegisterChooseStore { { StoreChoice { QStringLiteral("a") }, StoreChoice { QStringLiteral("b") } } });
    EXPECT_EQ(controller->state().phase, CloudPhase::chooseStore);
    EXPECT_EQ(controller->state().stores.size(), 2u);
    controller->chooseStore(QStringLiteral("b"));
    ASSERT_EQ(device.signIns.size(), 2u);
    EXPECT_EQ(device.signIns.back().storeId, QStringLiteral("b"));
    // The second request repeats the sign-in with a store id added, so the controller has to keep
    // the real password through the choice, even though lastSignIn() shows it blank.
    EXPECT_EQ(device.signIns.back().password, QStringLiteral("  secret password "));
    EXPECT_EQ(controller->state().pickingStoreId, QStringLiteral("b"));
    device.answer(RegisterFailed { .code = RegisterErrorCode::network });
    EXPECT_EQ(controller->state().phase, CloudPhase::chooseStore);
    EXPECT_TRUE(controller->state().error);
    EXPECT_FALSE(controller->state().pickingStoreId);
}

TEST_F(CloudSetupTest, RateLimitingSetsTheRetryTime)
{
    controller->submit(signInRequest());
    // retryAfter counts seconds from the now port: 30 gives setupNow() plus 30 s. Switching the
    // form then clears both the wait and the error.
    device.answer(RegisterFailed { .code = RegisterErrorCode::rateLimited, .retryAfter = 30 });
    ASSERT_TRUE(controller->state().retryUntil);
    EXPECT_EQ(*controller->state().retryUntil, setupNow().addSecs(30));
    controller->switchEntry(CloudEntry::signUp);
    EXPECT_FALSE(controller->state().retryUntil);
    EXPECT_FALSE(controller->state().error);
}

TEST_F(CloudSetupTest, ABrokenOffSetUpOfAnotherShopIsWipedButAWorkingShopIsKept)
{
    device.heldStore = QStringLiteral("old");
    controller->submit(signInRequest());
    device.answer(RegisterDone { registrationOf("s1") });
    // "old" is held but there is no app mode, which marks a set-up that was not finished: its data
    // is wiped and s1 is saved.
    EXPECT_EQ(device.wipes, 1);
    ASSERT_EQ(device.saved.size(), 1u);
    EXPECT_EQ(device.kv[QStringLiteral("cloud.accountEmail")], QStringLiteral("rana@example.com"));

    // The same held store, now with an app mode, so a shop is in use. The registration is refused
    // with nothing wiped or saved, and the form comes back with a reason.
    FakeDevice running;
    running.heldStore = QStringLiteral("old");
    running.appMode = true;
    auto other = std::make_shared<CloudSetupController>(running.ports());
    other->submit(signInRequest());
    running.answer(RegisterDone { registrationOf("s1") });
    EXPECT_EQ(running.wipes, 0);
    EXPECT_TRUE(running.saved.empty());
    EXPECT_EQ(other->state().phase, CloudPhase::form);
    ASSERT_TRUE(other->state().error);
    EXPECT_EQ(other->state().error->reason, QStringLiteral("otherShop"));
}

TEST_F(CloudSetupTest, ASignUpForgetsTheDemoWaitsForTheStaffAndEndsOnTheGuide)
{
    AccountRegisterRequest account;
    account.email = QStringLiteral(" new@example.com ");
    account.password = QStringLiteral("longenough");
    controller->createAccount(account);
    device.answer(RegisterDone { registrationOf() });
    // at() throws for a key that was never written, so these lines demand an explicit clear;
    // operator[] would add an empty entry and pass either way.
    EXPECT_FALSE(device.kv.at(QStringLiteral("demo.id")));
    EXPECT_FALSE(device.kv.at(QStringLiteral("demo.contact")));
    EXPECT_EQ(device.kv[QStringLiteral("cloud.accountEmail")], QStringLiteral("new@example.com"));
    EXPECT_EQ(controller->state().phase, CloudPhase::syncing);
    device.syncDone();
    ASSERT_TRUE(device.memberWatch);
    device.members = { memberOf() };
    device.own = memberOf();
    const auto listener = device.memberWatch; // the wait lets go of its watch when it ends
    listener(device.members);
    EXPECT_EQ(controller->state().phase, CloudPhase::pin);
    // Cloud mode goes on only once the PIN step is over, so a set-up broken off here is not yet in
    // cloud mode.
    EXPECT_FALSE(device.cloudMode);
    controller->setPin(QStringLiteral("4321"));
    EXPECT_EQ(device.pinSet, QStringLiteral("hash-of-4321"));
    EXPECT_TRUE(device.cloudMode);
    EXPECT_TRUE(device.guidePending);
    EXPECT_EQ(controller->state().phase, CloudPhase::done);
    EXPECT_TRUE(controller->state().openGuide);
    ASSERT_TRUE(device.session);
    EXPECT_EQ(device.session->second.userId, QStringLiteral("u1"));
}

TEST_F(CloudSetupTest, NoStaffInTimeFailsAndGoingOnWithoutDataCreatesTheOwner)
{
    controller->submit(signInRequest());
    device.answer(RegisterDone { registrationOf() });
    device.syncDone();
    device.fireTimers();
    EXPECT_EQ(controller->state().phase, CloudPhase::syncFailed);
    controller->continueWithoutData();
    // No staff arrived, so the owner's row is made on the device to give the PIN step a member to
    // work on.
    ASSERT_EQ(device.upserts.size(), 1u);
    EXPECT_EQ(controller->state().phase, CloudPhase::pin);
    controller->continueWithoutPin();
    EXPECT_TRUE(device.pinSkipped);
    EXPECT_EQ(controller->state().phase, CloudPhase::done);
    // After a sign-in no guide is due, unlike the sign-up above, which ends with openGuide set.
    EXPECT_FALSE(controller->state().openGuide);
    EXPECT_FALSE(device.guidePending);
}

// A PIN still being hashed when the member goes on without one is not written afterwards.
TEST_F(CloudSetupTest, APinHashedAfterTheStepWasSkippedIsDropped)
{
    std::function<void(std::optional<QString>)> hashed;
    OnboardingPorts ports = device.ports();
    // Replaced before the ports move into the new controller. This version keeps the callback
    // instead of answering at once, which leaves the PIN half done.
    ports.hashPin
        = [&hashed](const QString&, std::function<void(std::optional<QString>)> done) { hashed = std::move(done); };
    controller = std::make_shared<CloudSetupController>(std::move(ports));
    controller->submit(signInRequest());
    device.answer(RegisterDone { registrationOf() });
    device.syncDone();
    device.members = { memberOf() };
    device.own = memberOf();
    const auto listener = device.memberWatch;
    listener(device.members);
    ASSERT_EQ(controller->state().phase, CloudPhase::pin);
    controller->setPin(QStringLiteral("4321"));
    ASSERT_TRUE(hashed);
    controller->continueWithoutPin();
    ASSERT_EQ(controller->state().phase, CloudPhase::done);
    // The hash arrives when the step is already over. Writing it would give a PIN to a member just
    // marked as having none.
    hashed(QStringLiteral("hash-of-4321"));
    EXPECT_FALSE(device.pinSet);
    EXPECT_TRUE(device.pinSkipped);
}

TEST_F(CloudSetupTest, AMemberMarkedWithoutPinSkipsThePinStep)
{
    // With staff present before the sync ends there is no wait, and the mark leads straight to
    // done without setPin() or continueWithoutPin().
    device.members = { memberOf(std::nullopt, true) };
    device.own = memberOf(std::nullopt, true);
    controller->submit(signInRequest());
    device.answer(RegisterDone { registrationOf() });
    device.syncDone();
    EXPECT_EQ(controller->state().phase, CloudPhase::done);
    EXPECT_FALSE(device.pinSet);
}

TEST_F(CloudSetupTest, SwitchingFormsPrefillsTheTrimmedAddressAndAGoneControllerDropsItsAnswer)
{
    controller->switchEntry(CloudEntry::signIn, QStringLiteral("  a@b.iq "));
    EXPECT_EQ(controller->prefillEmail(), QStringLiteral("a@b.iq"));
    // A blank address trims to nothing and leaves the earlier prefill in place, while the form
    // itself still switches.
    controller->switchEntry(CloudEntry::signUp, QStringLiteral("   "));
    EXPECT_EQ(controller->prefillEmail(), QStringLiteral("a@b.iq"));
    EXPECT_EQ(device.entry, CloudEntry::signUp);

    controller->submit(signInRequest());
    // Drops the test's reference while the fake still holds the callback. That callback must not
    // keep the controller alive, or the late answer would save a registration nobody waits for.
    controller.reset();
    device.answer(RegisterDone { registrationOf() });
    EXPECT_TRUE(device.saved.empty());
}

} // namespace
} // namespace cloud_setup_controller_test
} // namespace tarlex::onboarding
