/*
 * Drives the shop set-up, the demo's start, its reset and the saving of its contact against one
 * in-memory device, then compares that device's keys and call log with what is expected.
 * FakeDevice hands out ports whose lambdas point back at it, so it has to outlive the flow built
 * from them. Hashing and seeding do not finish by themselves: the fake parks their callbacks, and
 * a test calls the parked one when that step should end. SetupAtPin brings the set-up to the PIN
 * step for the tests that begin there.
 */
#include "app_state/lock/pin_check.h"
#include "features/onboarding/flow/demo_mode.h"
#include "features/onboarding/flow/setup_store_flow.h"
#include "features/onboarding/state/onboarding_ports.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

// The local set-up and the demo built from their ports over a fake device: what they write,
// in which order, and what stays unwritten when a step fails.

namespace tarlex::onboarding {
namespace local_start_flows_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A device as the two flows see it: its settings, whether it holds a shop, and every call in
// order. A transaction keeps a copy of the settings and the shop and puts it back when the
// work raises, as the database's rollback does.
struct FakeDevice {
    // An unset setting is an absent key, not an empty text: has() and the appMode port both go by
    // presence.
    std::map<QString, QString> kv;
    // Its presence alone answers storeExists; creation sets it and the wipe clears it.
    std::optional<QString> storeId;
    // Plain setting writes, hash requests and transactions are not logged, so an expected log
    // lists just the larger calls.
    std::vector<QString> log;
    // Callbacks parked by hashPin. The PIN is not kept, so a test may answer with whatever text it
    // likes as the hash, or with nullopt for a failed one.
    std::vector<std::function<void(std::optional<QString>)>> hashing;
    std::vector<std::function<void(std::optional<DemoSeeded>)>> seeding;
    // The last draft that reached a successful creation. It is the source of the owner's name in
    // member(), and a rollback does not restore it.
    std::optional<OfflineStoreDraft> draft;
    // Counted before the work runs and left alone by the rollback, so a transaction that fails
    // counts too.
    int transactions = 0;

    // Failures to inject.
    enum class CreateFailure { none, diskFull, storeExists, ownerMissing } createFailure = CreateFailure::none;
    // A write() to this key throws. An empty optional equals no key, so by default each write
    // succeeds. Code that assigns to kv directly does not pass this check.
    std::optional<QString> failingKey;
    bool dropIdentityFails = false;

    // The lambdas capture this and read the failure fields at the time of the call. A test can
    // therefore build its flow first and inject the failure afterwards, but the device must stay
    // where it is while the ports are in use.
    OnboardingPorts ports()
    {
        OnboardingPorts out;
        out.storeExists = [this] { return storeId.has_value(); };
        // Parking the answer lets a test look at the device, or tap again, between the request and
        // the hash.
        out.hashPin = [this](const QString&, std::function<void(std::optional<QString>)> done) {
            hashing.push_back(std::move(done));
        };
        out.createOfflineStore = [this](const OfflineStoreDraft& made) {
            // Both throws come before the first change, so these failures leave no shop, no app
            // mode and no log entry.
            if (createFailure == CreateFailure::storeExists)
                throw StoreAlreadyExists();
            if (createFailure == CreateFailure::diskFull)
                throw std::runtime_error("database or disk is full");
            draft = made;
            storeId = s("s1");
            // Set directly rather than through write(), so a failingKey of appMode does not touch
            // the creation.
            kv[s("appMode")] = s("offline");
            log.push_back(s("create"));
            // The member port knows an owner under m1 alone, so the two ids here and the check
            // there must agree.
            return OfflineStoreCreated { s("s1"), s("m1") };
        };
        out.markGuidePending = [this](const QString& mode) { write(s("setup.guidePending"), mode); };
        out.member = [this](const QString& userId) -> std::optional<MemberRow> {
            // With ownerMissing the shop has already been created when this returns nothing: the
            // failure comes one step later than the two thrown above.
            if (createFailure == CreateFailure::ownerMissing || userId != s("m1"))
                return std::nullopt;
            MemberRow owner;
            owner.userId = userId;
            owner.name = draft ? draft->ownerName : QString();
            owner.roleKey = s("OWNER");
            return owner;
        };
        out.signIn = [this](const MemberRow& member) { log.push_back(s("signIn ") + member.userId); };
        out.configureSession = [this](const QString& mode, const QString& store) {
            log.push_back(s("configure ") + mode + s(" ") + store);
        };
        out.resetSession = [this] { log.push_back(s("resetSession")); };
        out.showStartChoices = [this] { log.push_back(s("startChoices")); };
        out.appMode = [this]() -> std::optional<QString> {
            const auto found = kv.find(s("appMode"));
            return found == kv.end() ? std::nullopt : std::optional(found->second);
        };
        out.setAppMode = [this](const QString& mode) { write(s("appMode"), mode); };
        // An empty value deletes the key, and a deletion is not subject to failingKey.
        out.writeKv = [this](const QString& key, const std::optional<QString>& value) {
            if (value)
                write(key, *value);
            else
                kv.erase(key);
        };
        // With demo.id, locale and pos.openCart stored, the wipe leaves the first two. appMode and
        // setup.guidePending lack the demo. prefix and go as well, which is why a reset device has
        // no app mode.
        out.wipeKeepingDemoKeys = [this] {
            storeId.reset();
            std::erase_if(kv,
                [](const auto& entry) { return !entry.first.startsWith(s("demo.")) && entry.first != s("locale"); });
            log.push_back(s("wipe"));
        };
        out.seedDemo = [this](const QString& businessType, std::function<void(std::optional<DemoSeeded>)> done) {
            // Logged when the seeding is asked for, not when it is answered.
            log.push_back(s("seed ") + businessType);
            seeding.push_back(std::move(done));
        };
        out.registerDemo = [this] { log.push_back(s("register")); };
        out.dropDemoIdentity = [this] {
            // Throws before erasing a key, but in a reset the wipe has run by then, so it takes
            // the rollback to bring the settings and the shop back.
            if (dropIdentityFails)
                throw std::runtime_error("database is locked");
            kv.erase(s("demo.id"));
            kv.erase(s("demo.contact"));
            kv[s("demo.forgetPending")] = s("1");
            log.push_back(s("dropIdentity"));
        };
        out.inTransaction = [this](const std::function<void()>& work) {
            ++transactions;
            const auto keptKv = kv;
            const auto keptStore = storeId;
            // The log is rolled back with the data. Without that, a reset that fails at the
            // identity would still show its wipe, and the empty log expected for it would not
            // match.
            const auto keptLog = log;
            try {
                work();
            } catch (...) {
                kv = keptKv;
                storeId = keptStore;
                log = keptLog;
                // Raised again after the restore, because resetDemoWith is expected to pass the
                // failure on to its caller.
                throw;
            }
        };
        return out;
    }

    // The check stands before the assignment, so a failed write leaves the key's former value.
    void write(const QString& key, const QString& value)
    {
        if (failingKey == key)
            throw std::runtime_error("disk I/O error");
        kv[key] = value;
    }
    // Uses count because operator[] would insert an empty entry and so make an absent key present.
    bool has(const char* key) const { return kv.count(s(key)) == 1; }
};

// The set-up walked to its PIN step, over the fake device.
struct SetupAtPin {
    // The hook captures this, so the object must not move once it is built. The checks in here are
    // EXPECT because GoogleTest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    explicit SetupAtPin(FakeDevice& device)
        : flow(device.ports(),
            { .changed = [] {},
                .created = [this] { ++created; },
                .language =
                    [] {
                        return std::pair { s("en"), s("Till 1") };
                    } })
    {
        StoreFormValues values = StoreFormValues::initial();
        values.name = s("Corner");
        flow.submitStore(values);
        // The blanks around the name are there to be trimmed: the draft is later expected to hold
        // Sara.
        flow.setOwnerName(s("  Sara "));
        EXPECT_TRUE(flow.submitOwner());
    }
    // Declared before the flow, since members are initialised in that order and the flow's hook
    // counts into it.
    int created = 0;
    SetupStoreFlow flow;
};

TEST(SetupStoreFromPorts, TheShopIsMadeOnceThenTheOwnerSignedInBeforeTheSessionIsConfigured)
{
    FakeDevice device;
    SetupAtPin setup(device);
    setup.flow.createWithPin(s("2580"));
    // Comes while the hash is still open and must be ignored. If it were taken, a shop would be
    // made at once and its draft would carry no hash.
    setup.flow.createWithoutPin();
    ASSERT_EQ(device.hashing.size(), 1u);
    EXPECT_TRUE(device.log.empty()) << "nothing is made before the hash is there";
    // The creation, the sign-in and the session all happen inside this call, so the results can be
    // read straight after it.
    device.hashing.front()(s("$argon2id$v=19$hash"));

    EXPECT_EQ(setup.created, 1);
    // The router must never see a configured device with nobody signed in.
    EXPECT_EQ(device.log, (std::vector<QString> { s("create"), s("signIn m1"), s("configure offline s1") }));
    EXPECT_EQ(device.kv[s("setup.guidePending")], s("offline"));
    ASSERT_TRUE(device.draft);
    EXPECT_EQ(device.draft->name, s("Corner"));
    EXPECT_EQ(device.draft->ownerName, s("Sara"));
    EXPECT_EQ(device.draft->pinHash, s("$argon2id$v=19$hash"));
    EXPECT_EQ(device.draft->locale, s("en"));
    EXPECT_EQ(device.draft->terminalName, s("Till 1"));

    setup.flow.retry();
    EXPECT_EQ(device.log.size(), 3u) << "past the step: no second shop";
}

// A creation that fails signs nobody in and configures nothing; the step tells which failure
// it was, and a failed one can be tried again with the PIN choice already held.
TEST(SetupStoreFromPorts, AFailedCreationSignsNobodyInAndCanBeRetried)
{
    using Failure = FakeDevice::CreateFailure;
    struct Case {
        const char* name;
        Failure failure;
        // The step expected after the failure. It also decides what the retry should do: failed
        // may go on, exists may not.
        SetupStep step;
    };
    const Case cases[] = {
        { "the disk is full", Failure::diskFull, SetupStep::failed },
        { "another window made a shop", Failure::storeExists, SetupStep::exists },
        { "the owner cannot be read back", Failure::ownerMissing, SetupStep::failed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice device;
        SetupAtPin setup(device);
        device.createFailure = c.failure;
        // Skipping the PIN needs no hash, so the creation runs within this call and no callback
        // has to be answered.
        setup.flow.createWithoutPin();
        EXPECT_EQ(setup.flow.step(), c.step);
        EXPECT_EQ(setup.created, 0);
        // The log is searched instead of being expected empty, because with ownerMissing the
        // creation itself succeeds before the owner cannot be read.
        for (const QString& call : device.log)
            EXPECT_FALSE(call.startsWith(s("signIn")) || call.startsWith(s("configure"))) << call.toStdString();

        device.createFailure = Failure::none;
        // Removes the shop that the ownerMissing case may have left and, with the log cleared,
        // lets the retry be judged on its own.
        device.storeId.reset();
        device.log.clear();
        setup.flow.retry();
        // In the exists case the device would now accept a creation, as both the failure and the
        // shop are gone; the flow must still stay at its step.
        if (c.step == SetupStep::failed) {
            EXPECT_EQ(setup.created, 1);
            EXPECT_EQ(device.log, (std::vector<QString> { s("create"), s("signIn m1"), s("configure offline s1") }));
            ASSERT_TRUE(device.draft);
            EXPECT_EQ(device.draft->pinHash, std::nullopt) << "the skip is held for the retry";
        } else {
            EXPECT_EQ(setup.created, 0) << "an existing shop is not made again";
            EXPECT_TRUE(device.log.empty());
        }
    }
}

TEST(SetupStoreFromPorts, AFailedHashOrTheDemoPinMakesNothing)
{
    FakeDevice device;
    SetupAtPin setup(device);
    std::vector<bool> answers;
    // The refusal is answered through the same callback as a hash result, so the caller gets a
    // false without a hash having been asked for.
    setup.flow.createWithPin(app_state::demoPins().front(), [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(device.hashing.empty()) << "the sample shop's PINs are refused before hashing";
    setup.flow.createWithPin(s("2580"), [&](bool ok) { answers.push_back(ok); });
    ASSERT_EQ(device.hashing.size(), 1u);
    // nullopt is a hash that failed. It gives the second false, and the flow is at the PIN step
    // again with no hash held.
    device.hashing.front()(std::nullopt);
    EXPECT_EQ(answers, (std::vector<bool> { false, false }));
    EXPECT_EQ(setup.flow.step(), SetupStep::pin);
    EXPECT_FALSE(setup.flow.hasPinHash());
    EXPECT_TRUE(device.log.empty());
    EXPECT_FALSE(device.storeId);

    // A device that already holds a shop puts a new flow at the exists step from its construction
    // on, before a call is made to it.
    FakeDevice withShop;
    withShop.storeId = s("s0");
    SetupStoreFlow late(withShop.ports(), {});
    EXPECT_EQ(late.step(), SetupStep::exists);
}

// The demo's start: left-overs of a set-up broken off are wiped first (an earlier demo's keys
// stay), and the app mode is written last, so that a start that fails anywhere leaves none and
// the next one wipes again.
TEST(DemoFromPorts, AStartWritesTheAppModeLastAndNothingOfItOnAFailure)
{
    struct Case {
        const char* name;
        // What decides the wipe: with no app mode the device counts as broken off and is wiped,
        // with demo stored it is left as it is.
        std::optional<QString> appModeBefore;
        std::optional<DemoSeeded> seeded;
        std::optional<QString> failingKey;
        bool wiped;
        bool started;
        // Tells the order of the writes. If the contact fails, the guide mark is missing, so the
        // contact comes first; if the app mode fails, the mark is there, so it was written before
        // and is not taken back. A kept shop gets no new mark.
        bool guide;
    };
    const DemoSeeded fresh { s("demo-store"), true };
    const DemoSeeded kept { s("demo-store"), false };
    const Case cases[] = {
        { "a set-up broken off", std::nullopt, fresh, std::nullopt, true, true, true },
        { "a demo begun before", s("demo"), kept, std::nullopt, false, true, false },
        { "the seeding failed", std::nullopt, std::nullopt, std::nullopt, true, false, false },
        { "the contact not written", std::nullopt, fresh, s("demo.contact"), true, false, false },
        { "the app mode not written", std::nullopt, fresh, s("appMode"), true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice device;
        device.kv[s("demo.id")] = s("d-7");
        // Stands for the left-overs: it has no demo. prefix, so it is gone exactly when the wipe
        // ran.
        device.kv[s("pos.openCart")] = s("{}");
        if (c.appModeBefore)
            device.kv[s("appMode")] = *c.appModeBefore;
        device.failingKey = c.failingKey;
        std::vector<std::optional<QString>> answers;
        DemoContactDraft contact;
        contact.contact.name = s("Rana");
        startDemoWith(device.ports(), s("BAKERY"), contact, [&](std::optional<QString> id) { answers.push_back(id); });
        ASSERT_EQ(device.seeding.size(), 1u);
        // The first entry is the wipe or else the seeding request, so this also shows that the
        // wipe came before the seeding.
        EXPECT_EQ(device.log.front() == s("wipe"), c.wiped);
        EXPECT_TRUE(device.has("demo.id")) << "the demo's registration survives the wipe";
        EXPECT_EQ(device.has("pos.openCart"), !c.wiped);
        // A write that throws in here must not escape. The flow turns it into one answer without
        // an id, which the next checks count.
        device.seeding.front()(c.seeded);

        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers.front().has_value(), c.started);
        // The second case had its app mode from the beginning; in the others it may be there after
        // a completed start alone.
        EXPECT_EQ(device.kv.count(s("appMode")) == 1, c.started || c.appModeBefore.has_value());
        // The case where the app mode cannot be written shows that the session is not configured
        // before that write succeeded.
        EXPECT_EQ(device.log.back() == s("configure demo demo-store"), c.started);
        EXPECT_EQ(device.has("setup.guidePending"), c.guide);
        if (c.started) {
            EXPECT_EQ(device.kv[s("demo.businessType")], s("BAKERY"));
            // Compared after decoding, so the test does not depend on how the contact is laid out
            // as text.
            EXPECT_EQ(DemoContactDraft::decode(device.kv[s("demo.contact")]), contact);
            EXPECT_EQ(device.kv[s("demo.registerPending")], s("1"));
        }
    }
}

// Leaving the demo: the sample shop and (when asked) the demo's identity go in one
// transaction; a failure inside it keeps both and resets nothing.
TEST(DemoFromPorts, AResetWipesInOneTransactionAndKeepsEverythingOnAFailure)
{
    struct Case {
        const char* name;
        QString appMode;
        bool forget;
        bool dropFails;
        // Empty both for a reset refused outside the demo and for one rolled back; the checks
        // below treat the two alike.
        std::vector<QString> log;
    };
    const Case cases[] = {
        { "outside the demo", s("offline"), true, false, {} },
        { "leaving", s("demo"), false, false, { s("wipe"), s("resetSession"), s("startChoices") } },
        { "leaving and forgotten", s("demo"), true, false,
            { s("wipe"), s("dropIdentity"), s("register"), s("resetSession"), s("startChoices") } },
        { "the identity not dropped", s("demo"), true, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice device;
        device.storeId = s("demo-store");
        device.kv = { { s("appMode"), c.appMode }, { s("demo.id"), s("d-7") }, { s("demo.contact"), s("{}") } };
        device.dropIdentityFails = c.dropFails;
        const auto before = device.kv;
        bool reset = false;
        // When the call throws there is no return value, so reset keeps its false and the
        // comparison below holds for this case as well.
        if (c.dropFails) {
            EXPECT_THROW(resetDemoWith(device.ports(), c.forget), std::runtime_error);
        } else {
            reset = resetDemoWith(device.ports(), c.forget);
        }
        EXPECT_EQ(reset, !c.log.empty());
        EXPECT_EQ(device.log, c.log);
        // Outside the demo the reset gives up before it opens a transaction. The failing case did
        // open one, hence 1 there too.
        EXPECT_EQ(device.transactions, c.appMode == s("demo") ? 1 : 0);
        if (c.log.empty()) {
            EXPECT_EQ(device.kv, before) << "nothing written";
            EXPECT_TRUE(device.storeId);
        } else {
            EXPECT_FALSE(device.storeId);
            EXPECT_FALSE(device.has("appMode"));
            // The wipe spares demo.id, so after plain leaving it is still there; it takes the
            // separate dropping of the identity to remove it.
            EXPECT_EQ(device.has("demo.id"), !c.forget);
            EXPECT_EQ(device.has("demo.forgetPending"), c.forget);
        }
    }
}

TEST(DemoFromPorts, TheContactIsStoredBeforeItsRegistrationRuns)
{
    FakeDevice device;
    DemoContactDraft contact;
    contact.contact.email = s("rana@example.com");
    saveDemoContactWith(device.ports(), contact);
    EXPECT_EQ(DemoContactDraft::decode(device.kv[s("demo.contact")]), contact);
    EXPECT_EQ(device.kv[s("demo.contactAsked")], s("1"));
    EXPECT_EQ(device.kv[s("demo.registerPending")], s("1"));
    // The three keys are written without a log entry, so the registration is the one call to be
    // seen.
    EXPECT_EQ(device.log, std::vector<QString> { s("register") });

    FakeDevice failing;
    // Unlike the demo's start, which answers without an id, saving the contact lets the exception
    // through to its caller.
    failing.failingKey = s("demo.registerPending");
    EXPECT_THROW(saveDemoContactWith(failing.ports(), contact), std::runtime_error);
    EXPECT_TRUE(failing.log.empty()) << "no registration without its pending mark";
}

} // namespace
} // namespace local_start_flows_test
} // namespace tarlex::onboarding
