// The cloud sync service over the real engine and the loopback cloud, on hand-driven timers:
// start states, coalesced nudges, retry plans and probes, revocation and its end, head checks,
// the two account operations, the fast table poll, and two devices meeting through the cloud.

#include "../../data/sync/sync_device_fixture.h"
#include "data/repositories/device_identity.h"
#include "data/sync/cost_wipe.h"
#include "services/sync/cloud_sync_service.h"
#include "services/sync/fast_poll_runner.h"
#include "support/fake_timers.h"
#include "support/loopback_cloud.h"

namespace cloud_sync_service_test {

using namespace tarlex;
using namespace tarlex::testing;
using namespace std::chrono_literals;
using Fault = test::LoopbackCloud::Fault;

namespace {

// The service's stopwatch is the fake timers' time.
class TimerClock final : public MonotonicClock {
public:
    // Keeps a reference, so the timer factory has to outlive the clock.
    explicit TimerClock(const test::FakeTimerFactory& timers)
        : m_timers(timers)
    {
    }
    // Scales milliseconds to microseconds: after the timers advance 2 s, nowMs has grown by 2000
    // and this value by 2,000,000. Time measured by the service thus moves in step with its
    // timers.
    int64_t elapsedMicros() const override { return m_timers.nowMs() * 1000; }

private:
    const test::FakeTimerFactory& m_timers;
};

// One device with its own database, outbox and service, joined to a shared loopback cloud. Waits
// planned by the service pass when a test calls advance, while requests run in real time on the
// event loop.
struct SyncedDevice {
    SyncedDevice(test::LoopbackCloud& cloud, const QString& secret, SyncEngineLimits limits = {})
        : device(cloud.url(), secret, limits)
    {
        // The device starts out in cloud mode so that start() may run; tests of the other modes
        // overwrite this before starting.
        device.kv->identity().appMode().set(QStringLiteral("cloud"));
        CloudSyncParts parts;
        parts.api = device.api;
        parts.engine = device.engine;
        parts.database = device.app.get();
        parts.outbox = device.outbox.get();
        parts.kv = device.kv.get();
        parts.clock = &device.clock;
        parts.timers = timers;
        // A plain pointer to a member of this object, like the clock, database and outbox above,
        // so those members have to stay in place while the service uses them.
        parts.monotonic = &stopwatch;
        parts.actor = [this] { return device.actor.userId(); };
        // A constant in the middle of the range takes the chance out of jittered delays, so tests
        // can expect exact times such as 5 s and 15 s.
        parts.random = [] { return 0.5; };
        parts.reportError = [this](const QString& error) { errors.push_back(error); };
        service = std::make_shared<CloudSyncService>(std::move(parts));
        service->watch([this](const SyncStatus& status) { published.push_back(status); });
    }
    // Lets the cycle or check under way finish.
    void settle()
    {
        // The limit is real time, not fake time: it covers the loopback requests. Draining
        // afterwards delivers callbacks queued by the last step of the cycle.
        test::processEventsUntil([this] { return !service->status().syncing; }, 15000);
        test::drainEvents();
    }
    // For answers that do not show in `syncing` (probes, head checks).
    void waitFor(const std::function<bool()>& done)
    {
        // The awaited answer may itself start a cycle, as a head check does when it finds changes,
        // so the wait ends with a settle.
        EXPECT_TRUE(test::processEventsUntil(done, 15000));
        settle();
    }
    void advance(std::chrono::milliseconds step)
    {
        // Fires the timers that are due first, then lets the requests they started finish. A test
        // therefore sees the state after the work and not in the middle of it.
        timers->advance(step);
        settle();
    }
    void syncNow()
    {
        bool done = false;
        // Waits for the completion callback instead of the syncing flag, so it returns when this
        // request for a sync has been dealt with.
        service->syncNowThen([&] { done = true; });
        ASSERT_TRUE(test::processEventsUntil([&] { return done; }, 15000));
    }

    SyncDevice device;
    std::shared_ptr<test::FakeTimerFactory> timers = std::make_shared<test::FakeTimerFactory>();
    // Initialised from the timers, so it has to be declared after them: members are built in order
    // of declaration.
    TimerClock stopwatch { *timers };
    std::shared_ptr<CloudSyncService> service;
    std::vector<SyncStatus> published;
    std::vector<QString> errors;
};

QString cid(int n)
{
    return QStringLiteral("c%1").arg(n);
}

// Three conditions guard the start: the mode, the registration and the revoked mark. The devices
// share one cloud, so its request list shows whether any of them spoke.
TEST(CloudSyncService, StartsOnlyInCloudModeWithARegistrationAndNotWhileRevoked)
{
    test::LoopbackCloud cloud;
    for (const char* mode : { "demo", "offline" }) {
        SyncedDevice d(cloud, QStringLiteral("a"));
        d.device.kv->identity().appMode().set(QString::fromLatin1(mode));
        d.service->start();
        EXPECT_FALSE(d.service->running()) << mode;
        EXPECT_FALSE(d.service->status().enabled) << mode;
    }
    SyncedDevice unregistered(cloud, QStringLiteral("a"));
    // The mode is still cloud here; taking away the device secret is what makes the device
    // unregistered.
    unregistered.device.kv->identity().deviceSecret().set(std::nullopt);
    unregistered.service->start();
    EXPECT_FALSE(unregistered.service->running());
    EXPECT_TRUE(cloud.peer().requests().empty());

    SyncedDevice revoked(cloud, QStringLiteral("a"));
    // Written before the start, as an earlier run would have left it. The service has to honour
    // the stored mark without asking the server.
    revoked.device.kv->write(QStringLiteral("sync.deviceRevoked"), QStringLiteral("1"));
    revoked.service->start();
    // Unlike the cases above, a revoked device counts as enabled, so its status can carry the
    // error.
    EXPECT_TRUE(revoked.service->status().enabled);
    EXPECT_TRUE(revoked.service->status().deviceRevoked);
    EXPECT_EQ(revoked.service->status().lastError, QStringLiteral("device_revoked"));
    revoked.service->nudge();
    // Longer than the 2 s wait of a nudge, so a cycle that had been planned would have run by now.
    revoked.advance(5s);
    EXPECT_TRUE(cloud.peer().requests().empty()) << "no cycle while revoked";
}

TEST(CloudSyncService, NudgesCoalesceIntoOneCycleTwoSecondsAfterTheLast)
{
    test::LoopbackCloud cloud;
    SyncedDevice d(cloud, QStringLiteral("a"));
    d.service->start();
    // The cycle run at the start has to be over before the pushes are counted, or it could be
    // taken for the nudged one.
    d.settle();
    ASSERT_TRUE(d.service->status().online);
    const int pushesBefore = cloud.requestsTo("/api/v1/sync/push");
    // Ten nudges, 1 s apart: each comes before the 2 s of the previous one are up. When the loop
    // ends, 1 s has passed since the last.
    for (int n = 1; n <= 10; ++n) {
        d.device.writeCustomer(cid(n));
        d.service->nudge();
        d.advance(1s);
    }
    EXPECT_EQ(cloud.requestsTo("/api/v1/sync/push"), pushesBefore) << "each nudge restarts the 2 s wait";
    // The missing second completes the 2 s, and one push carries all ten customers.
    d.advance(1s);
    EXPECT_EQ(cloud.requestsTo("/api/v1/sync/push"), pushesBefore + 1);
    EXPECT_EQ(d.device.outbox->countPending(), 0);
    EXPECT_EQ(d.service->status().pending, 0);
}

// A till that sells every 1.5 s restarts the 2 s wait with each sale, and on a quiet store its
// head ticks see nothing new: its sales still leave 30 s after the first nudge it waits on,
// and reach the owner's device.
TEST(CloudSyncService, ATillThatKeepsSellingPushesThirtySecondsAfterTheFirstNudgeAtTheLatest)
{
    test::LoopbackCloud cloud;
    cloud.setPresence(nlohmann::ordered_json { { "tier", "solo" } });
    SyncedDevice till(cloud, QStringLiteral("till"));
    // This device has no service around it, so it talks to the cloud when the test tells it to and
    // does not disturb the till's timing.
    SyncDevice owner(cloud.url(), QStringLiteral("owner"));
    till.service->start();
    till.settle();
    ASSERT_TRUE(till.service->status().online);
    std::vector<int> pushesAt; // half seconds after the first sale
    int sold = 0;
    // 131 steps of half a second, with a sale at 0, 3, 6 and so on up to 129, which makes 44
    // sales.
    for (int half = 0; half <= 130; ++half) {
        if (half % 3 == 0) { // a sale every 1.5 s for 65 s
            till.device.writeCustomer(cid(++sold));
            till.service->nudge();
        }
        const int before = cloud.requestsTo("/api/v1/sync/push");
        till.advance(500ms);
        // The push happened during the step that has just ended, so it is noted with the time at
        // the end of that step.
        if (cloud.requestsTo("/api/v1/sync/push") > before)
            pushesAt.push_back(half + 1);
    }
    // The first nudge comes at 0 and its push at step 60. The sale made at step 60 follows that
    // push and starts the next 30 s, which end at step 120.
    EXPECT_EQ(pushesAt, (std::vector<int> { 60, 120 })) << "30 s after the first nudge, and again 30 s after the "
                                                           "first nudge that came after that cycle";
    ASSERT_TRUE(owner.run().ok());
    // Sales at steps 0 to 117 make 40. The one at step 120 is booked after the second push and has
    // to wait.
    EXPECT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM customers")), 40) << "every sale before the second push";

    // Selling stops: the last sales leave 2 s after the last nudge, and both devices agree.
    till.advance(2s);
    EXPECT_EQ(till.device.outbox->countPending(), 0);
    ASSERT_TRUE(owner.run().ok());
    // The remaining four sales, at steps 120, 123, 126 and 129, bring the owner to 44.
    EXPECT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM customers")), sold);
}

// Separates a server that answers with an error from one that does not answer. The first is
// retried after a backoff, the second must pass a health probe before another cycle runs.
TEST(CloudSyncService, FailuresRetryByTheirPlanAndAnUnreachableServerIsProbedFirst)
{
    test::LoopbackCloud cloud;
    SyncedDevice d(cloud, QStringLiteral("a"));
    // The fault hits one request: the retry further down succeeds without it being lifted.
    cloud.fault(Fault::badGateway, "/api/v1/sync/pull");
    d.service->start();
    d.settle();
    // A bad gateway is still an answer, so the device counts as online although the cycle failed.
    EXPECT_TRUE(d.service->status().online);
    EXPECT_EQ(d.service->status().lastError, QStringLiteral("bad_gateway"));
    EXPECT_EQ(d.service->schedule().waiting(), CloudSyncService::Wait::retry);
    // One millisecond short of the 5 s backoff and then the last one, to pin the delay from both
    // sides.
    d.advance(4999ms);
    EXPECT_EQ(cloud.requestsTo("/api/v1/sync/pull"), 1);
    d.advance(1ms);
    EXPECT_EQ(cloud.requestsTo("/api/v1/sync/pull"), 2) << "the backoff of one failure is 5 s";
    EXPECT_FALSE(d.service->status().lastError);
    EXPECT_EQ(d.service->schedule().cycleFailures(), 0);

    cloud.fault(Fault::stall, "/api/v1/sync/pull"); // no answer within the client's time-out
    d.syncNow();
    EXPECT_FALSE(d.service->status().online);
    EXPECT_EQ(d.service->status().lastError, QStringLiteral("timeout"));
    EXPECT_EQ(d.service->schedule().waiting(), CloudSyncService::Wait::probe);
    const int pulls = cloud.requestsTo("/api/v1/sync/pull");
    d.advance(15s); // the first rung of the probe ladder, jitter in the middle
    // A probe does not show in the syncing flag, so the test waits for the device to be online
    // again.
    d.waitFor([&] { return d.service->status().online; });
    EXPECT_EQ(cloud.requestsTo("/api/v1/health"), 1);
    // Zero backoff is left after the 15 s of the probe, but the cycle still hangs on a timer; the
    // smallest step lets it fire.
    d.advance(1ms);
    EXPECT_EQ(cloud.requestsTo("/api/v1/sync/pull"), pulls + 1) << "the 5 s backoff had passed: the cycle runs";
    EXPECT_FALSE(d.service->status().lastError);
}

TEST(CloudSyncService, ARevokedDeviceStopsUntilItIsSignedInAgain)
{
    test::LoopbackCloud cloud;
    SyncedDevice d(cloud, QStringLiteral("a"));
    cloud.revokeAll();
    d.service->start();
    d.settle();
    EXPECT_TRUE(d.service->status().deviceRevoked);
    EXPECT_EQ(d.service->status().lastError, QStringLiteral("device_revoked"));
    // The mark is stored and not just held in memory, so a later start finds it as well.
    EXPECT_EQ(d.device.kv->read(QStringLiteral("sync.deviceRevoked")), QStringLiteral("1"));
    EXPECT_EQ(d.timers->activeCount(), 0) << "no timer while revoked";
    const size_t requests = cloud.peer().requests().size();
    d.service->nudge();
    d.service->syncNow();
    // Ten minutes of fake time, after both a nudge and an explicit sync, without one more request.
    d.advance(600s);
    EXPECT_EQ(cloud.peer().requests().size(), requests);

    // Lifting the revocation on the server changes nothing on the device by itself; the call below
    // ends it there.
    cloud.revokeAll(false);
    bool resumed = false;
    d.service->resumeAfterReRegistration([&] { resumed = true; });
    ASSERT_TRUE(test::processEventsUntil([&] { return resumed; }, 15000));
    EXPECT_FALSE(d.service->status().deviceRevoked);
    EXPECT_FALSE(d.device.kv->read(QStringLiteral("sync.deviceRevoked")));
    EXPECT_GT(cloud.peer().requests().size(), requests) << "a cycle at once";
}

TEST(CloudSyncService, HeadTicksPullOnlyWhenAnotherDeviceWrote)
{
    test::LoopbackCloud cloud;
    // The presence sent by the cloud sets the tier and the fast interval: fastSec 4 comes back
    // below as 4 s.
    cloud.setPresence(nlohmann::ordered_json { { "tier", "busy" }, { "peers", 2 }, { "fastSec", 4 } });
    SyncedDevice till(cloud, QStringLiteral("till"));
    till.service->start();
    till.settle();
    EXPECT_EQ(till.service->status().tier, StoreTier::busy);
    EXPECT_EQ(till.service->schedule().waiting(), CloudSyncService::Wait::idle);
    const int pulls = cloud.requestsTo("/api/v1/sync/pull");
    till.advance(30s);
    // The request is counted when it reaches the cloud, before the device has read the answer.
    // Being idle again shows that the answer was handled too.
    till.waitFor([&] {
        return cloud.requestsTo("/api/v1/sync/head") == 1
            && till.service->schedule().waiting() == CloudSyncService::Wait::idle;
    });
    EXPECT_EQ(cloud.requestsTo("/api/v1/sync/pull"), pulls) << "nothing new: up to date";

    SyncDevice owner(cloud.url(), QStringLiteral("owner"));
    owner.writeCustomer(QStringLiteral("from-owner"));
    ASSERT_TRUE(owner.pushAll().ok());
    till.advance(30s);
    // One head check that finds a foreign change leads to one pull, so the count rises by one.
    till.waitFor([&] { return cloud.requestsTo("/api/v1/sync/pull") == pulls + 1; });
    EXPECT_EQ(cloud.requestsTo("/api/v1/sync/head"), 2) << "a foreign change: the head asked for a cycle";
    EXPECT_EQ(till.device.count(QStringLiteral("SELECT COUNT(*) FROM customers WHERE id = 'from-owner'")), 1);

    EXPECT_TRUE(till.service->head().fastPollAllowed());
    EXPECT_EQ(till.service->head().fastPollInterval(), SyncDuration(4s));
    till.timers->advance(2s); // fast checks keep 2 s from the regular one
    std::optional<HeadCheck> fast;
    // Asked for directly instead of through the polling. The till has just pulled the owner's
    // change, so the check finds nothing new.
    till.service->head().check(HeadTrigger::fast, [&](HeadCheck check) { fast = check; });
    ASSERT_TRUE(test::processEventsUntil([&] { return fast.has_value(); }));
    EXPECT_EQ(*fast, HeadCheck::upToDate);
}

TEST(CloudSyncService, StoppingDropsTheOutcomeOfTheRunningCycle)
{
    test::LoopbackCloud cloud;
    SyncedDevice d(cloud, QStringLiteral("a"));
    d.service->start();
    // The rest depends on a cycle being under way at this moment, so the test ends here if start()
    // did not begin one at once.
    ASSERT_TRUE(d.service->status().syncing);
    d.service->stop();
    // Gives a request already on its way time to reach the cloud. The result is not checked, as
    // the rule concerns the status and not the request.
    test::processEventsUntil([&] { return cloud.requestsTo("/api/v1/license/heartbeat") > 0; }, 5000);
    test::drainEvents();
    EXPECT_FALSE(d.service->status().enabled) << "the stopped status stays published";
    EXPECT_FALSE(d.service->running());
}

// A change to the terminal profile wipes payroll from the device, but a row that has not been sent
// yet must survive until its push has gone out.
TEST(CloudSyncService, ATillKeepsPayrollWrittenWhileItsProfileChangeTravelled)
{
    test::LoopbackCloud cloud;
    cloud.setProfileAnswer(QStringLiteral("terminal"), false);
    SyncedDevice d(cloud, QStringLiteral("a"));
    d.device.kv->identity().deviceProfile().set(QStringLiteral("owner"));
    d.service->start();
    d.settle();
    // The push before the change found no payroll waiting; one is written while the server
    // decides.
    cloud.onRequest([&](const test::PeerRequest& request) {
        // Acts on the profile request and lets the others pass, so the row appears between the
        // push before the change and the server's answer.
        if (request.path() != "/api/v1/device/profile")
            return;
        AppDatabase& app = *d.device.app;
        // Row and outbox entry are written in one transaction, so the wipe cannot meet an employee
        // whose entry is not there yet.
        app.db().transaction([&] {
            insert(app.db(), app.employees(),
                EmployeesCompanion::insert(QStringLiteral("e1"), QStringLiteral("s1"), QStringLiteral("Sara"),
                    QStringLiteral("IQD"), syncAt(), syncAt()));
            d.device.outbox->markDirty(QStringLiteral("employees"), QStringLiteral("e1"), syncAt());
        });
    });
    std::optional<DeviceProfileChange> change;
    d.service->push().setDeviceProfile(QStringLiteral("m1"), false, [&](DeviceProfileChange c) { change = c; });
    ASSERT_TRUE(test::processEventsUntil([&] { return change.has_value(); }));
    EXPECT_EQ(*change, DeviceProfileChange::done);
    // The device takes over the profile from the server's answer, even though one row still waits
    // to be wiped.
    EXPECT_EQ(d.device.kv->identity().deviceProfile().get(), QStringLiteral("terminal"));
    EXPECT_EQ(d.device.count(QStringLiteral("SELECT COUNT(*) FROM employees")), 1) << "never lost unsent";
    EXPECT_EQ(d.device.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind = 'employees'")), 1);

    // Removed before the next cycle, as the hook would insert the same employee again on another
    // profile request.
    cloud.onRequest({});
    d.syncNow();
    EXPECT_EQ(d.device.count(QStringLiteral("SELECT COUNT(*) FROM employees")), 0)
        << "once the entry went out, the wipe finishes";
    EXPECT_EQ(cloud.timesStored(QStringLiteral("employees"), QStringLiteral("e1")), 1);

    d.service->stop();
    std::optional<DeviceProfileChange> stopped;
    d.service->push().setDeviceProfile(QStringLiteral("m1"), true, [&](DeviceProfileChange c) { stopped = c; });
    // Checked without running the event loop: a stopped service reports the failure inside the
    // call.
    EXPECT_EQ(stopped, DeviceProfileChange::failed);
}

TEST(CloudSyncService, TheBranchSwitchPushEmptiesTheOutboxAndHalts)
{
    test::LoopbackCloud cloud;
    // One run sends at most 20 * 2 = 40 entries, so the 90 below need three runs: 40, 40 and 10.
    // The push has to go on until the outbox is empty.
    SyncedDevice d(cloud, QStringLiteral("a"), SyncEngineLimits { .batchSize = 20, .maxBatches = 2 });
    d.service->start();
    d.settle();
    for (int n = 1; n <= 90; ++n)
        d.device.writeCustomer(cid(n));
    std::optional<BranchSwitchPush> outcome;
    d.service->push().pushAndHaltForBranchSwitch([&](BranchSwitchPush push) { outcome = push; });
    ASSERT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }, 20000));
    EXPECT_EQ(*outcome, BranchSwitchPush::done);
    EXPECT_EQ(d.device.outbox->countPending(), 0);
    // After success the service stays stopped, so no timer can start a cycle while the branch
    // changes.
    EXPECT_FALSE(d.service->running());
    EXPECT_FALSE(d.service->status().enabled);
}

TEST(FastPollRunner, PollsWhileHeldAllowedAndInTheForeground)
{
    auto timers = std::make_shared<test::FakeTimerFactory>();
    bool allowed = true;
    int checks = 0;
    HeadCheck answer = HeadCheck::upToDate;
    FastPollRunner::Inputs inputs;
    inputs.allowed = [&] { return allowed; };
    // Answers inside the call, so the runner has to cope with a result that arrives before its
    // check function has returned.
    inputs.check = [&](std::function<void(HeadCheck)> done) {
        ++checks;
        done(answer);
    };
    inputs.interval = [] { return SyncDuration(3s); };
    auto runner = std::make_shared<FastPollRunner>(inputs, timers);
    runner->setHolders(2);
    // With an interval of 3 s, 9 s give three checks. Two holders still share one poll, they do
    // not double it.
    timers->advance(9s);
    EXPECT_EQ(checks, 3);
    runner->setHolders(1);
    timers->advance(3s);
    EXPECT_EQ(checks, 4) << "one screen closed, the polling goes on";
    runner->setForeground(false);
    timers->advance(30s);
    EXPECT_EQ(checks, 4);
    runner->setForeground(true);
    allowed = false;
    // The runner is not told when the allowed flag changes; update() makes it look again.
    runner->update();
    timers->advance(30s);
    EXPECT_EQ(checks, 4) << "a status with an error stops it";
    allowed = true;
    runner->update();
    answer = HeadCheck::unsupported;
    timers->advance(3s);
    EXPECT_EQ(checks, 5);
    // Twenty intervals pass without a check, although holders, foreground and permission are all
    // in place.
    timers->advance(60s);
    EXPECT_EQ(checks, 5) << "never again after one unsupported answer";
    runner->setHolders(-1);
    EXPECT_FALSE(runner->armed());
}

TEST(CloudSyncService, TwoDevicesMeetThroughTheCloud)
{
    test::LoopbackCloud cloud;
    // At most 50 * 2 = 100 entries leave in one run, which makes the backlog below need three
    // runs.
    SyncedDevice owner(cloud, QStringLiteral("owner"), SyncEngineLimits { .batchSize = 50, .maxBatches = 2 });
    SyncedDevice till(cloud, QStringLiteral("till"));
    owner.service->start();
    till.service->start();
    owner.settle();
    till.settle();

    // A backlog larger than one run drains across runs.
    for (int n = 1; n <= 230; ++n)
        owner.device.writeCustomer(cid(n), QStringLiteral("Backlog"));
    owner.syncNow();
    // 230 customers less the 100 of the first run. The next two runs send 100 and 30.
    EXPECT_EQ(owner.device.outbox->countPending(), 130);
    owner.syncNow();
    owner.syncNow();
    EXPECT_EQ(owner.device.outbox->countPending(), 0);

    // The till's first push loses its acknowledgement; the resend is stored once.
    till.device.writeCustomer(QStringLiteral("at-till"), QStringLiteral("Till guest"));
    // The cloud stores the push but its answer is lost, so the device cannot tell this from a push
    // that did not arrive.
    cloud.fault(Fault::dropAck, "/api/v1/sync/push");
    till.syncNow();
    // The entry stays in the outbox until it is acknowledged, which is why the next run sends it
    // again.
    EXPECT_EQ(till.device.outbox->countPending(), 1);
    till.syncNow();
    EXPECT_EQ(till.device.outbox->countPending(), 0);
    // The cloud recognises the resend, so a lost answer costs a request but leaves no duplicate.
    EXPECT_EQ(cloud.timesStored(QStringLiteral("customers"), QStringLiteral("at-till")), 1);
    EXPECT_EQ(till.device.count(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = 'Backlog'")), 230);

    owner.syncNow();
    EXPECT_EQ(owner.device.count(QStringLiteral("SELECT COUNT(*) FROM customers WHERE id = 'at-till'")), 1)
        << "exactly once on the other device";
}

} // namespace

} // namespace cloud_sync_service_test
