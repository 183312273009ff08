// The branch switch against the loopback cloud: unsent sales are pushed before anything is
// replaced, the other branch's registration takes the place of this one in one transaction
// that keeps the device's own settings, and every refusal leaves the data and a running sync
// as they were. The screen walks the owner through it.

#include "app_state/timer/app_timer.h"
#include "data/cloud/device_api.h"
#include "data/cloud/device_registration_store.h"
#include "data/cloud/server_url.h"
#include "data/repositories/device_identity.h"
#include "data/sync/outbox_dao.h"
#include "features/settings/flow/branches/branch_switch_service.h"
#include "features/settings/hub_window.h"
#include "features/settings/view/branches/branch_switch_screen.h"
#include "l10n/gen/app_localizations.h"
#include "services/sync/sync_wiring.h"
#include "support/fake_timers.h"
#include "support/loopback_cloud.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/settings/settings_group.h"

#include <QLineEdit>

namespace branch_switch_test {

using namespace tarlex;
using namespace tarlex::settings_branches;
using settings_hub::hub_window::HubOptions;
using settings_hub::hub_window::HubWindow;
using Json = nlohmann::ordered_json;

namespace {

// Handed out by the faked branches answer and expected back in the switch request, which shows
// that the service passes on the ticket it was given.
const char* const kTicket = "tk-1";

// Four elements by default, of which two are usable: s1, which currentStoreId marks as the present
// branch, and s2. With withOther false s1 alone remains, the case of an owner with a single
// branch.
Json ticketAnswer(bool withOther = true)
{
    Json branches = Json::array();
    branches.push_back(Json { { "id", "s1" }, { "name", "Erbil" }, { "businessTypeKey", "RESTAURANT" } });
    if (withOther)
        branches.push_back(Json { { "id", "s2" }, { "name", "Duhok" }, { "businessTypeKey", "SUPERMARKET" } });
    // Neither a map with a text id: left out.
    branches.push_back(Json { { "id", 7 }, { "name", "Seven" } });
    branches.push_back("s9");
    return Json { { "ok", true }, { "ticket", kTicket }, { "currentStoreId", "s1" }, { "branches", branches } };
}

// The secret is secret-2 while CloudDevice starts with secret-1, so the stored secret tells
// whether a registration was taken over. The store id is free to choose, which lets a test answer
// with another store than the one asked for.
Json registrationFor(const char* storeId, const char* name)
{
    return Json { { "ok", true },
        { "device", { { "id", "dev-2" }, { "secret", "secret-2" }, { "code", "K8" }, { "profile", "owner" } } },
        { "store", { { "id", storeId }, { "name", name } } },
        { "user", { { "id", "m-owner" }, { "name", "Omar" }, { "roleKey", "OWNER" } } } };
}

test::PeerAnswer answer(const Json& body, int status = 200)
{
    return test::PeerAnswer::json(status, QByteArray::fromStdString(body.dump()));
}

// A cloud owner's device on the loopback: the program's sync service and cloud client.
struct CloudDevice {
    // Requests go to the loopback, timers come from the fake factory and the connectivity source
    // is a null pointer, so neither real timers nor network changes of the machine start a sync
    // behind the test's back.
    explicit CloudDevice(test::LoopbackCloud& cloud, const char* locale = "en", const char* role = "OWNER",
        std::function<void(AppDatabase&)> seed = {})
        : timers(std::make_shared<test::FakeTimerFactory>())
        , w(HubOptions { .role = role,
              .locale = locale,
              .mode = "cloud",
              .seed = std::move(seed),
              .overrides = {
                  serverBaseUrlProvider.overrideWithValue(cloud.url()),
                  app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)),
                  connectivityChangesProvider.overrideWithValue(std::shared_ptr<ConnectivityChanges>()),
              } })
    {
        // The identity goes in once the window and its database exist. It makes the device one
        // that is registered for branch s1, the starting point of each switch here.
        w.kv().identity().deviceSecret().set(QStringLiteral("secret-1"));
        w.kv().identity().storeId().set(QStringLiteral("s1"));
    }

    // Returns when the first round of sync is over, so rows written afterwards were not part of
    // it. A failed ASSERT in a helper ends just the helper; the calling test runs on.
    void startSync()
    {
        // Read for its effect alone: this builds the bridge, and it happens before sync starts.
        w.container->read(cloudSyncBridgeProvider);
        startCloudSync(*w.container);
        ASSERT_TRUE(test::processEventsUntil([&] {
            // The service is fetched anew at each poll and may still be null, so it is tested
            // before use.
            const std::shared_ptr<CloudSyncService> sync = w.container->read(cloudSyncServiceProvider);
            return sync && sync->running() && !sync->status().syncing;
        }));
    }

    // Writes the row and its outbox mark in one transaction, as an edit made offline would leave
    // them: there is never a row that the upload does not know of, nor a mark without its row.
    void writeCustomer(const QString& id)
    {
        AppDatabase& app = w.app();
        app.db().transaction([&] {
            insert(app.db(), app.customers(),
                CustomersCompanion::insert(
                    id, QStringLiteral("s1"), QStringLiteral("Local"), w.m_wall.now(), w.m_wall.now()));
            w.container->read(outboxDaoProvider)->markDirty(QStringLiteral("customers"), id, w.m_wall.now());
        });
    }

    // Meant for queries such as COUNT(*) that give one row with an integer first; std::get throws
    // on a value of another type.
    int64_t count(const QString& sql) { return std::get<int64_t>(w.app().db().select(sql).at(0).values().at(0)); }

    // The service over the program's database and cloud client with the sync steps faked.
    std::shared_ptr<BranchSwitchService> fakedService(std::function<void()> duringPush = {})
    {
        // Starts from the real ports and replaces five of them, so the database and the calls to
        // the cloud stay real while a test needs no running sync. The lambdas hold this, so the
        // service must not outlive the device.
        store_settings::SettingsPorts ports = store_settings::settingsPorts(*w.container);
        // Counts the call, runs the hook and then reports a complete upload, all before it
        // returns. The hook comes first so that whatever it does to the outbox is in place when
        // the service looks at the result.
        ports.pushAndHalt = [this, duringPush](std::function<void(BranchSwitchPush)> done) {
            ++pushes;
            if (duringPush)
                duringPush();
            done(BranchSwitchPush::done);
        };
        ports.stopSync = [](std::function<void()> done) { done(); };
        // Counted and not carried out: a refusal has to ask for sync again, and the tests check
        // how often.
        ports.restartSync = [this] { ++restarts; };
        // A fixed text of 64 letters stands for the device, so no property of the machine enters
        // the request.
        ports.deviceFingerprint = [](std::function<void(QString)> use) { use(QString(64, QLatin1Char('a'))); };
        ports.branchSwitched = [this](const Registration& registration) { switchedTo = registration.storeId; };
        return std::make_shared<BranchSwitchService>(std::move(ports));
    }

    // Turns the callback into a return value by running the event loop until it arrives.
    // rejectedBefore is the number of refused records the caller already knows of; if there are
    // more after the push, the switch stops.
    std::variant<BranchSwitchDone, BranchSwitchFailure> run(
        BranchSwitchService& service, const char* storeId, int rejectedBefore = 0)
    {
        std::optional<std::variant<BranchSwitchDone, BranchSwitchFailure>> outcome;
        service.run(rejectedBefore, QString::fromLatin1(storeId), QString::fromLatin1(kTicket),
            [&](const auto& result) { outcome = result; });
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // After a timeout the made-up code below makes the comparison in the test fail as well,
        // where reading the empty optional would be undefined.
        EXPECT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }, 20000));
        return outcome.value_or(BranchSwitchFailure { QStringLiteral("timeout") });
    }

    // Declared before w because members are built in this order and the overrides of w take a copy
    // of this pointer.
    std::shared_ptr<test::FakeTimerFactory> timers;
    HubWindow w;
    int pushes = 0;
    int restarts = 0;
    QString switchedTo;
};

// Gives success a code of its own, so that one string comparison covers both outcomes and prints a
// readable difference.
QString codeOf(const std::variant<BranchSwitchDone, BranchSwitchFailure>& result)
{
    const auto* failure = std::get_if<BranchSwitchFailure>(&result);
    return failure ? failure->code : QStringLiteral("done");
}

// Runs with the real ports, so the upload, the halt of sync and its restart are the program's own.
// The tests further down fake these steps and look at single refusals.
TEST(BranchSwitch, PendingSalesArePushedFirstAndTheOtherBranchReplacesTheData)
{
    test::LoopbackCloud cloud;
    cloud.serve("/api/v1/device/branches", [](const test::PeerRequest&) { return answer(ticketAnswer()); });
    cloud.serve(
        "/api/v1/device/switch-store", [](const test::PeerRequest&) { return answer(registrationFor("s2", "Duhok")); });
    CloudDevice d(cloud);
    // Sync has to have finished its first round before the customers are written. They are then
    // still pending when the switch begins, and their arrival in the cloud shows the upload it
    // makes.
    d.startSync();
    KvRepository& kv = d.w.kv();
    // Five of these keys are settings of the device and have to survive the wipe. The sixth,
    // pos.lastCategory, belongs to the branch being left and has to go.
    for (const auto& [key, value] :
        { std::pair { "printerSettings", "{\"paper\":80}" }, std::pair { "autoLockMinutes", "5" },
            std::pair { "invoiceSeq", "118" }, std::pair { "device.posDesign", "{}" },
            std::pair { "backup.autoEnabled", "true" }, std::pair { "pos.lastCategory", "c1" } })
        kv.write(QString::fromLatin1(key), QString::fromLatin1(value));
    d.writeCustomer(QStringLiteral("c1"));
    d.writeCustomer(QStringLiteral("c2"));
    ASSERT_GT(d.w.container->read(outboxDaoProvider)->countPending(), 0);

    const auto service = std::make_shared<BranchSwitchService>(store_settings::settingsPorts(*d.w.container));
    std::optional<std::variant<BranchTicket, BranchSwitchFailure>> fetched;
    service->fetchBranches(QStringLiteral("4321"), QStringLiteral("m-owner"), [&](const auto& r) { fetched = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return fetched.has_value(); }, 20000));
    const auto* ticket = std::get_if<BranchTicket>(&*fetched);
    ASSERT_TRUE(ticket);
    EXPECT_EQ(
        cloud.bodiesTo("/api/v1/device/branches").at(0), (Json { { "userId", "m-owner" }, { "secret", "4321" } }));
    // The answer held four elements; the one with a number as id and the bare text are dropped
    // without failing the whole list.
    ASSERT_EQ(ticket->branches.size(), 2U) << "elements without a text id are left out";
    EXPECT_TRUE(ticket->branches[0].current);
    EXPECT_FALSE(ticket->branches[1].current);

    // The refused records are counted before the run, so that older ones are not taken for new
    // ones.
    const auto result = d.run(*service, "s2", service->rejectedCount());
    ASSERT_EQ(codeOf(result), QStringLiteral("done"));
    // The customer is in the cloud once while the local table is empty below. Together they show
    // the order: had the wipe come first, there would have been nothing left to send.
    EXPECT_EQ(cloud.timesStored(QStringLiteral("customers"), QStringLiteral("c1")), 1) << "pushed before the wipe";
    EXPECT_EQ(cloud.timesStored(QStringLiteral("customers"), QStringLiteral("c2")), 1);
    const Json switchBody = cloud.bodiesTo("/api/v1/device/switch-store").at(0);
    EXPECT_EQ(switchBody["ticket"], kTicket);
    EXPECT_EQ(switchBody["storeId"], "s2");
    EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(*) FROM customers")), 0);
    EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(*) FROM members")), 0);
    EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);
    for (const auto& [key, value] : { std::pair { "printerSettings", "{\"paper\":80}" },
             std::pair { "autoLockMinutes", "5" }, std::pair { "invoiceSeq", "118" },
             std::pair { "device.posDesign", "{}" }, std::pair { "backup.autoEnabled", "true" } })
        EXPECT_EQ(kv.read(QString::fromLatin1(key)), QString::fromLatin1(value)) << key;
    EXPECT_FALSE(kv.read(QStringLiteral("pos.lastCategory"))) << "what is no device setting goes";
    EXPECT_EQ(kv.identity().storeId().get(), QStringLiteral("s2"));
    // The new secret and the new store id come from the same registration. Either one alone would
    // leave the device speaking for one branch with the credentials of the other.
    EXPECT_EQ(kv.identity().deviceSecret().get(), QStringLiteral("secret-2"));
    EXPECT_EQ(kv.identity().appMode().get(), QStringLiteral("cloud"));
    // A finished run leaves sync halted. It is finish() that starts it again, so a caller that
    // never calls finish() keeps a switched device without sync.
    EXPECT_FALSE(d.w.container->read(cloudSyncServiceProvider)->running()) << "sync waits for the screen to leave";
    EXPECT_FALSE(BranchSwitchService::running());

    // Takes the value that run() produced, signs the user out, sets the session to the new store
    // and starts sync. std::get throws on a failure, which the check of the code above rules out.
    service->finish(std::get<BranchSwitchDone>(result));
    const app_state::AppSession session = d.w.container->read(app_state::sessionProvider);
    EXPECT_FALSE(session.user) << "the owner signs in again";
    EXPECT_EQ(session.storeId, QStringLiteral("s2"));
    EXPECT_TRUE(d.w.container->read(cloudSyncServiceProvider)->running());
    // The count goes back to the start of the test and so includes the round made by startSync.
    // One pull would therefore prove nothing about the new branch; a second one is awaited.
    ASSERT_TRUE(test::processEventsUntil([&] { return cloud.requestsTo("/api/v1/sync/pull") >= 2; }, 20000))
        << "the new branch is pulled";
}

// Each row sets up one kind of unfinished work and is put to openItems(), to blocker() and, where
// it blocks, to run(), which have to agree.
TEST(BranchSwitch, OpenWorkOnThisDeviceBlocksIt)
{
    struct Case {
        const char* name;
        std::function<void(CloudDevice&)> make;
        bool open;
    };
    // Makes a setup step out of one statement. The pointer is copied into the inner lambda, and
    // string literals live as long as the program, so it is still valid when the step runs later.
    const auto sql = [](const char* statement) {
        return [statement](CloudDevice& d) { d.w.app().db().execute(QString::fromLatin1(statement)); };
    };
    // The device is terminal t1. An open shift counts when it belongs to t1 or to no terminal at
    // all; one of t2 is the business of another device, and a closed one is over. A cart counts
    // whether it was held or merely autosaved.
    const std::vector<Case> cases {
        { "nothing", [](CloudDevice&) {}, false },
        { "held cart", sql("INSERT INTO held_carts (id, payload, created_at, updated_at) VALUES ('h1', '{}', 0, 0)"),
            true },
        { "autosaved cart",
            [](CloudDevice& d) { d.w.kv().write(QStringLiteral("pos.openCart"), QStringLiteral("{}")); }, true },
        { "open shift of this terminal",
            sql("INSERT INTO cashier_shifts (id, store_id, terminal_id, user_id, opened_at, status_key) "
                "VALUES ('sh1', 's1', 't1', 'm-cash', 0, 'open')"),
            true },
        { "open shift of no terminal",
            sql("INSERT INTO cashier_shifts (id, store_id, user_id, opened_at, status_key) "
                "VALUES ('sh1', 's1', 'm-cash', 0, 'open')"),
            true },
        { "open shift of another terminal",
            sql("INSERT INTO cashier_shifts (id, store_id, terminal_id, user_id, opened_at, status_key) "
                "VALUES ('sh1', 's1', 't2', 'm-cash', 0, 'open')"),
            false },
        { "closed shift of this terminal",
            sql("INSERT INTO cashier_shifts (id, store_id, terminal_id, user_id, opened_at, status_key) "
                "VALUES ('sh1', 's1', 't1', 'm-cash', 0, 'closed')"),
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LoopbackCloud cloud;
        CloudDevice d(cloud);
        // Has to be set before the rows are judged, since whether a shift blocks depends on
        // comparing its terminal with this one.
        d.w.kv().identity().terminalId().set(QStringLiteral("t1"));
        c.make(d);
        const std::shared_ptr<BranchSwitchService> service = d.fakedService();
        EXPECT_EQ(service->openItems(), c.open);
        // True in each row, also in the one with nothing open: a cart that the caller has on
        // screen may not be in the database yet, so the caller reports it through the argument.
        EXPECT_TRUE(service->openItems(true)) << "the caller's open cart counts";
        // Two levels: the outer optional tells whether the callback has run, the inner one whether
        // something blocks. With a single level, no answer yet and nothing in the way would look
        // the same.
        std::optional<std::optional<BranchSwitchBlock>> block;
        service->blocker([&](std::optional<BranchSwitchBlock> b) { block = b; });
        ASSERT_TRUE(test::processEventsUntil([&] { return block.has_value(); }, 20000));
        EXPECT_EQ(*block, c.open ? std::optional(BranchSwitchBlock::openItems) : std::nullopt);
        if (c.open) {
            // run() checks for open work itself and does so before the push, so a caller that
            // skipped blocker(), or work begun since, is still caught.
            EXPECT_EQ(codeOf(d.run(*service, "s2")), QLatin1String(kSwitchOpenItems));
            EXPECT_EQ(d.pushes, 0) << "nothing is pushed while work is open";
        }
    }
}

// The three rows fail at different points: after a registration that arrived but doesn't fit, on a
// refusal by the server, and between the upload and the request. The checks are the same for all,
// since the owner has to find the device as it was.
TEST(BranchSwitch, RefusalsChangeNothingAndStartSyncAgain)
{
    struct Case {
        const char* name;
        std::function<test::PeerAnswer()> switchAnswer;
        bool rejectDuringPush;
        QString code;
    };
    // In the first row the server answers 200 with a complete registration, yet for s3 when s2 was
    // asked for. A well-formed answer is not enough; the store in it has to be the one chosen.
    const std::vector<Case> cases {
        { "registration of another store", [] { return answer(registrationFor("s3", "Zakho")); }, false,
            QString::fromLatin1(kSwitchFailed) },
        { "expired ticket",
            [] {
                return answer(
                    Json { { "ok", false }, { "error", "forbidden" }, { "key", "branchTicketExpired" } }, 403);
            },
            false, QStringLiteral("branchTicketExpired") },
        { "a record refused during the upload", [] { return answer(registrationFor("s2", "Duhok")); }, true,
            QString::fromLatin1(kSwitchNewRejected) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LoopbackCloud cloud;
        cloud.serve("/api/v1/device/switch-store", [&c](const test::PeerRequest&) { return c.switchAnswer(); });
        CloudDevice d(cloud);
        d.writeCustomer(QStringLiteral("c1"));
        AppDatabase& app = d.w.app();
        // The hook runs within the faked push, so the refusal appears after the switch has begun,
        // as it would in a real upload.
        const std::shared_ptr<BranchSwitchService> service = d.fakedService(
            [&] { app.db().execute(QStringLiteral("UPDATE outbox SET rejected_reason = 'invalid'")); });
        // The faked push sends nothing, so the outbox is emptied by hand, as a complete upload
        // would leave it. The customer row itself stays, and the count below uses it to see
        // whether the data was replaced.
        if (!c.rejectDuringPush)
            app.db().execute(QStringLiteral("DELETE FROM outbox"));
        // With zero refused records known beforehand, the one that the hook marks in the last row
        // is new and stops the switch. The screen test below has two known ones, and there the
        // switch goes through.
        const auto result = d.run(*service, "s2", 0);
        EXPECT_EQ(codeOf(result), c.code);
        // Exactly one: none would leave the device without sync after a refusal.
        EXPECT_EQ(d.restarts, 1) << "sync runs again after a failure past the push";
        EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(*) FROM customers")), 1) << "nothing was replaced";
        EXPECT_EQ(d.w.kv().identity().storeId().get(), QStringLiteral("s1"));
        EXPECT_FALSE(BranchSwitchService::running());
    }
}

TEST(BranchSwitch, OneSwitchAtATime)
{
    test::LoopbackCloud cloud;
    cloud.serve("/api/v1/device/switch-store", [](const test::PeerRequest&) {
        // The delay keeps the first switch waiting for its answer while the second is tried.
        test::PeerAnswer slow = answer(registrationFor("s2", "Duhok"));
        slow.delay = std::chrono::milliseconds(300);
        return slow;
    });
    CloudDevice d(cloud);
    const std::shared_ptr<BranchSwitchService> service = d.fakedService();
    std::optional<std::variant<BranchSwitchDone, BranchSwitchFailure>> first;
    // Called directly and not through d.run(), which would wait for the outcome and leave no
    // moment at which two switches overlap.
    service->run(0, QStringLiteral("s2"), QString::fromLatin1(kTicket), [&](const auto& r) { first = r; });
    EXPECT_TRUE(BranchSwitchService::running());
    // The second attempt is turned away with the general code, and the first one still completes
    // below: a refused attempt neither ends the running one nor clears its mark.
    EXPECT_EQ(codeOf(d.run(*service, "s2")), QLatin1String(kSwitchFailed));
    ASSERT_TRUE(test::processEventsUntil([&] { return first.has_value(); }, 20000));
    EXPECT_EQ(codeOf(*first), QStringLiteral("done"));
    // running() is asked of the class and not of an object. If the mark stayed set, later switches
    // would be refused, in the tests that follow as well.
    EXPECT_FALSE(BranchSwitchService::running());
}

// Covers both directions: from a code to the text that the owner reads, and from an exception of
// the device API to a code.
TEST(BranchSwitch, FailuresReadAsTheirMessages)
{
    const AppLocalizations l = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // Without a number of minutes the rate limit reads as 15 minutes, and with 1 it takes the
    // singular. The last row is a code the program does not know; it falls back to the general
    // message, so a new key from the server still gives a sentence.
    const struct {
        BranchSwitchFailure failure;
        const char* text;
    } cases[] = {
        { { QStringLiteral("branchSwitchRate") }, "Too many wrong attempts. Try again in 15 minutes." },
        { { QStringLiteral("branchSwitchRate"), 1 }, "Too many wrong attempts. Try again in 1 minute." },
        { { QStringLiteral("branchSecretWrong") }, "Wrong PIN or password." },
        { { QStringLiteral("branchTicketExpired") }, "Too much time has passed. Enter the PIN again." },
        { { QStringLiteral("branchSwitchUploadFailed") }, "Upload failed. Nothing was changed." },
        { { QStringLiteral("somethingNew") }, "Switch failed. Nothing was changed." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(branchSwitchErrorText(l, c.failure), QString::fromUtf8(c.text)) << c.failure.toString().toStdString();

    // A timeout counts as being offline and a plain server error as a failed switch. Neither
    // carries a key from the server, so the kind decides.
    EXPECT_EQ(branchFailureOf(DeviceApiException(DeviceApiErrorKind::timeout)).code, QLatin1String(kSwitchOffline));
    EXPECT_EQ(branchFailureOf(DeviceApiException(DeviceApiErrorKind::server, 500)).code, QLatin1String(kSwitchFailed));
    // Here the server did send a key and a waiting time, and both are kept: branchSwitchRate with
    // 4 minutes, not a general code.
    const BranchSwitchFailure rate = branchFailureOf(DeviceApiException(DeviceApiErrorKind::rateLimited, 429,
        QStringLiteral("rate_limited"), std::nullopt, {}, QStringLiteral("branchSwitchRate"), 4));
    EXPECT_EQ(rate, (BranchSwitchFailure { QStringLiteral("branchSwitchRate"), 4 }));
}

// The screen over the loopback with the sync steps faked.
struct ScreenFixture {
    // Builds everything up to a screen that has finished its first check, so a test can begin with
    // the step it finds. The answers are registered before the screen exists, so its first request
    // would already meet them.
    explicit ScreenFixture(
        const char* locale = "en", bool ownerPin = false, const char* role = "OWNER", const char* mode = "cloud")
        : d(cloud, locale, role, [ownerPin](AppDatabase& app) {
            // For the screen it matters that a PIN exists, not what it is: the secret is judged by
            // the faked server below, never against this hash.
            if (ownerPin)
                app.db().execute(
                    QStringLiteral("UPDATE members SET pin_hash = 'h', without_pin = 0 WHERE user_id = 'm-owner'"));
        })
    {
        // One secret, right-one, is accepted, whether it was entered as a PIN or as a password;
        // any other gets the 403 with its key. withOther is read at the time of the request, so a
        // test can change it after the fixture is built.
        cloud.serve("/api/v1/device/branches", [this](const test::PeerRequest& request) {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            if (body.value("secret", "") != "right-one")
                return answer(Json { { "ok", false }, { "error", "forbidden" }, { "key", "branchSecretWrong" } }, 403);
            return answer(ticketAnswer(withOther));
        });
        // Goes through the member at each request, which lets a test put another answer in place
        // between two steps.
        cloud.serve("/api/v1/device/switch-store", [this](const test::PeerRequest&) { return switchAnswer(); });
        // The window was built in cloud mode, so both the stored mode and the session are changed
        // here, before the screen is made and reads them.
        if (QByteArray(mode) != "cloud") {
            d.w.kv().identity().appMode().set(QString::fromLatin1(mode));
            d.w.container->notifier(app_state::sessionProvider)
                .configure(QString::fromLatin1(mode), QStringLiteral("s1"));
        }
        // The router stands on the route of the screen first, so a test can later see it leave for
        // /settings.
        d.w.router.go(QStringLiteral("/settings/branches"));
        screen = d.w.show(new BranchSwitchScreen(*d.w.container, &d.w.router, nullptr, d.fakedService()));
        // Someone who may not switch is shown a notice and no steps, so the second half ends the
        // wait for them whatever step the screen reports.
        waitFor([&] { return screen->step() != BranchSwitchScreen::Step::checking || !allowed(); });
    }

    // Judged by what is on screen: the steps are allowed when the notice is absent.
    bool allowed() const { return !d.w.find(QStringLiteral("branch-not-allowed")); }
    // Settles the window after the condition holds, so that the widgets match the new state when a
    // test looks them up or grabs them.
    void waitFor(const std::function<bool()>& done)
    {
        ASSERT_TRUE(test::processEventsUntil(done, 20000));
        d.w.settle();
    }
    // Enters the password as a user would, with a click on the button, and returns when the screen
    // is no longer busy. The step and the error text can be read right after it.
    void typePassword(const QString& text)
    {
        auto* field = d.w.find<ui::KTextField>(QStringLiteral("branch-password"));
        ASSERT_TRUE(field);
        field->setText(text);
        QTest::mouseClick(d.w.find<ui::AppButton>(QStringLiteral("branch-password-submit")), Qt::LeftButton);
        waitFor([&] { return !screen->busy(); });
    }
    // Null while no question is open, so tests assert it before they use the buttons.
    ui::ConfirmDialog* dialog() const { return d.w.window.findChild<ui::ConfirmDialog*>(); }

    // The order of these members matters: d is built from cloud and so has to come after it. It is
    // also destroyed before it, so the device never outlives the server it talks to.
    test::LoopbackCloud cloud;
    CloudDevice d;
    BranchSwitchScreen* screen = nullptr;
    bool withOther = true;
    std::function<test::PeerAnswer()> switchAnswer = [] { return answer(registrationFor("s2", "Duhok")); };
};

// The whole way on one screen: a wrong password, the change of mode and back, the right password,
// the choice, the question and the arrival in the new branch.
TEST(BranchSwitchScreen, AnOwnerWithoutAPinSwitchesByPassword)
{
    ScreenFixture f;
    ASSERT_EQ(f.screen->step(), BranchSwitchScreen::Step::secret);
    // The mode follows from the seed: this owner has no PIN. The next test seeds one and begins in
    // PIN mode.
    EXPECT_FALSE(f.screen->pinMode()) << "no PIN: the account password";
    EXPECT_TRUE(f.d.w.find(QStringLiteral("branch-no-pin-hint")));
    auto* field = f.d.w.find<ui::KTextField>(QStringLiteral("branch-password"));
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);

    f.typePassword(QStringLiteral("wrong"));
    EXPECT_EQ(f.screen->step(), BranchSwitchScreen::Step::secret);
    EXPECT_EQ(f.screen->errorText(), QStringLiteral("Wrong PIN or password."));
    EXPECT_TRUE(f.d.w.find(QStringLiteral("branch-error"))->isVisible());
    f.d.w.grab(QStringLiteral("branch_switch_password_en"));

    // Switched twice, to the PIN and back, because two things are to be seen: the error goes with
    // the first change, and the password field is empty on return.
    f.screen->toggleSecretMode();
    f.d.w.settle();
    EXPECT_TRUE(f.screen->pinMode());
    EXPECT_TRUE(f.screen->errorText().isEmpty()) << "the mode switch clears the error";
    EXPECT_TRUE(f.d.w.find(QStringLiteral("branch-pin")));
    f.screen->toggleSecretMode();
    f.d.w.settle();
    EXPECT_TRUE(f.d.w.find<ui::KTextField>(QStringLiteral("branch-password"))->text().isEmpty())
        << "and the typed password";

    f.typePassword(QStringLiteral("right-one"));
    ASSERT_EQ(f.screen->step(), BranchSwitchScreen::Step::pick);
    EXPECT_TRUE(f.screen->holdsTicket());
    EXPECT_FALSE(f.d.w.find(QStringLiteral("branch-only-one")));
    // The present branch stays in the list with a badge, yet it can't be tapped, so the owner sees
    // where they are without being able to switch to the same place.
    auto* current = f.d.w.find<ui::SettingsTile>(QStringLiteral("branch-s1"));
    ASSERT_TRUE(current);
    EXPECT_FALSE(current->tappable()) << "the present branch cannot be chosen";
    EXPECT_TRUE(current->badge());
    f.d.w.grab(QStringLiteral("branch_switch_pick_en"));

    // Two records the server refused: the question says they are discarded.
    f.d.writeCustomer(QStringLiteral("c1"));
    f.d.writeCustomer(QStringLiteral("c2"));
    // Marks both outbox rows as refused before the branch is chosen, which is why the question
    // names 2 entries. As they are known and the owner confirms their loss, they do not stop the
    // switch the way a new refusal does.
    f.d.w.app().db().execute(QStringLiteral("UPDATE outbox SET rejected_reason = 'invalid'"));
    f.d.w.find<ui::SettingsTile>(QStringLiteral("branch-s2"))->tap();
    f.d.w.settle();
    ASSERT_TRUE(f.dialog());
    const QLabel* message = f.dialog()->findChild<QLabel*>(QStringLiteral("confirm-message"));
    ASSERT_TRUE(message);
    // Checks the end of the message alone: the notice is a paragraph of its own after the
    // question, so the wording before it may change without breaking this.
    EXPECT_TRUE(
        message->text().endsWith(QStringLiteral("\n\n2 entries were refused by the server and will be discarded.")))
        << message->text().toStdString();
    f.d.w.grab(QStringLiteral("branch_switch_confirm_en"));
    QTest::mouseClick(f.dialog()->confirmButton(), Qt::LeftButton);
    // Leaving for the settings page is the last step of a completed switch, so the store that was
    // reported and the notice can be checked after it.
    f.waitFor([&] { return f.d.w.router.currentLocation().path() == QStringLiteral("/settings"); });
    EXPECT_EQ(f.d.switchedTo, QStringLiteral("s2"));
    EXPECT_EQ(f.d.w.notice(), QStringLiteral("Now working in Duhok."));
}

TEST(BranchSwitchScreen, AnExpiredTicketAsksForThePinAgain)
{
    ScreenFixture f("en", true);
    ASSERT_EQ(f.screen->step(), BranchSwitchScreen::Step::secret);
    ASSERT_TRUE(f.screen->pinMode());
    std::optional<bool> accepted;
    // Hands the secret over without the pad and learns the verdict through the callback. The
    // optional keeps apart no verdict yet and a refusal.
    f.screen->submitSecret(QStringLiteral("1234"), [&](bool ok) { accepted = ok; });
    f.waitFor([&] { return accepted.has_value(); });
    EXPECT_FALSE(*accepted);
    EXPECT_EQ(f.screen->errorText(), QStringLiteral("Wrong PIN or password."));
    EXPECT_EQ(f.screen->step(), BranchSwitchScreen::Step::secret);
    f.d.w.grab(QStringLiteral("branch_switch_pin_en"));

    // Cleared so that the value checked below comes from the second attempt and not from the
    // first.
    accepted.reset();
    f.screen->submitSecret(QStringLiteral("right-one"), [&](bool ok) { accepted = ok; });
    f.waitFor([&] { return f.screen->step() == BranchSwitchScreen::Step::pick; });
    EXPECT_TRUE(*accepted);

    // Replaced after the secret was accepted, so the ticket is good for the list of branches and
    // has expired by the time of the switch.
    f.switchAnswer = [] {
        return answer(Json { { "ok", false }, { "error", "forbidden" }, { "key", "branchTicketExpired" } }, 403);
    };
    f.screen->choose(QStringLiteral("s2"));
    f.d.w.settle();
    ASSERT_TRUE(f.dialog());
    QTest::mouseClick(f.dialog()->confirmButton(), Qt::LeftButton);
    f.waitFor([&] { return f.screen->step() != BranchSwitchScreen::Step::working; });
    // An expired ticket is no use for another try, so the screen drops it and goes back to the
    // secret with the reason shown, instead of staying at the choice of branch.
    EXPECT_EQ(f.screen->step(), BranchSwitchScreen::Step::secret);
    EXPECT_FALSE(f.screen->holdsTicket());
    EXPECT_EQ(f.screen->errorText(), QStringLiteral("Too much time has passed. Enter the PIN again."));
    EXPECT_EQ(f.d.w.kv().identity().storeId().get(), QStringLiteral("s1"));
}

TEST(BranchSwitchScreen, OpenWorkShowsTheBlockAndOnlyOneBranchSaysSo)
{
    ScreenFixture f("ar");
    // Takes effect because the list is asked for only after the password below; the answer then
    // names s1 alone.
    f.withOther = false;
    f.typePassword(QStringLiteral("right-one"));
    ASSERT_EQ(f.screen->step(), BranchSwitchScreen::Step::pick);
    EXPECT_TRUE(f.d.w.find(QStringLiteral("branch-only-one")));
    f.d.w.grab(QStringLiteral("branch_switch_pick_ar"));

    f.d.w.kv().write(QStringLiteral("pos.openCart"), QStringLiteral("{}"));
    // Asks for the check again by hand, as the cart was written after the one made when the screen
    // was built.
    f.screen->check();
    f.waitFor([&] { return f.screen->step() != BranchSwitchScreen::Step::checking; });
    EXPECT_EQ(f.screen->step(), BranchSwitchScreen::Step::blocked);
    EXPECT_EQ(f.screen->block(), BranchSwitchBlock::openItems);
    ASSERT_TRUE(f.d.w.find(QStringLiteral("branch-blocked")));
    f.d.w.grab(QStringLiteral("branch_switch_blocked_ar"));

    // Writing no value takes the cart away, so the retry of the blocked view finds nothing open.
    // The way then begins again at the secret, although a password was accepted before.
    f.d.w.kv().write(QStringLiteral("pos.openCart"), std::nullopt);
    auto* retry = f.d.w.find<ui::EmptyState>(QStringLiteral("branch-blocked"))->actionButton();
    QTest::mouseClick(retry, Qt::LeftButton);
    f.waitFor([&] { return f.screen->step() != BranchSwitchScreen::Step::checking; });
    EXPECT_EQ(f.screen->step(), BranchSwitchScreen::Step::secret);
}

// One condition fails in each block: the role in the first, the mode in the second. The text has
// to name the one that applies. The blocks also end the first fixture before the second is built.
TEST(BranchSwitchScreen, OnlyAnOwnerInCloudModeSeesTheSteps)
{
    {
        ScreenFixture f("en", false, "MANAGER");
        EXPECT_FALSE(f.allowed());
        const QList<QLabel*> labels = f.d.w.find(QStringLiteral("branch-not-allowed"))->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
            [](QLabel* l) { return l->text() == QStringLiteral("Only the owner can switch branches."); }));
    }
    {
        ScreenFixture f("en", false, "OWNER", "offline");
        EXPECT_FALSE(f.allowed());
        const QList<QLabel*> labels = f.d.w.find(QStringLiteral("branch-not-allowed"))->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text() == QStringLiteral("Switching branches needs the cloud mode on this device.");
        }));
    }
}

} // namespace

} // namespace branch_switch_test
