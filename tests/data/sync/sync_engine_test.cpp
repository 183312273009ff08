// The sync engine against the loopback cloud: packages, idempotent resends, the halving of a
// package that holds an invalid record, the split after repeated server failures, the pull's
// pages and stop rules, and two devices meeting through the cloud.

#include "data/repositories/device_identity.h"
#include "data/repositories/sync_progress.h"
#include "data/sync/sync_engine.h"
#include "support/loopback_cloud.h"
#include "sync_device_fixture.h"

#include <set>

namespace sync_engine_test {

using namespace tarlex;
using namespace tarlex::testing;
using Fault = test::LoopbackCloud::Fault;

namespace {

// Pads the number to three digits, so id(7) is "c007" and the ids sort as text in the order of
// their numbers.
QString id(int n)
{
    return QStringLiteral("c%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Reads the idempotency key of the recorded pushes. Equal keys mark a resend of the same package,
// different keys a new package, and the tests below tell the two apart by comparing them. A push
// without the header makes at() throw, so it fails the test rather than passing as an empty key.
std::vector<QByteArray> pushKeys(test::LoopbackCloud& cloud)
{
    std::vector<QByteArray> keys;
    for (const test::PeerRequest& request : cloud.peer().requestsTo("/api/v1/sync/push"))
        keys.push_back(request.headers.at("idempotency-key"));
    return keys;
}

TEST(SyncEngine, AnUnregisteredDeviceSendsNothing)
{
    test::LoopbackCloud cloud;
    SyncDevice device(cloud.url(), QStringLiteral("x"));
    // The customer written next gives the run something to push, so the empty request list below
    // shows that the missing secret stopped it, not an empty outbox.
    device.kv->identity().deviceSecret().set(std::nullopt);
    device.writeCustomer(id(1));
    const SyncReport report = device.run();
    ASSERT_TRUE(report.failure);
    EXPECT_EQ(report.failure->kind(), DeviceApiErrorKind::notRegistered);
    // No step is named because the run ended before it entered one. An unreadable secret, tested
    // further down, fails later and does report the push step.
    EXPECT_FALSE(report.step);
    EXPECT_TRUE(cloud.peer().requests().empty());
    EXPECT_FALSE(device.kv->syncProgress().lastSyncAt().get());
}

// Keeping the offset to the service's clock fails (its write met a lock held past its wait):
// the run still ends, and with the pulled records.
TEST(SyncEngine, ARunEndsWhenTheOffsetToTheServicesClockCannotBeKept)
{
    test::LoopbackCloud cloud;
    cloud.sendServerTime(QStringLiteral("2024-03-01T09:30:00.000Z"));
    SyncDevice writer(cloud.url(), QStringLiteral("w"));
    writer.writeCustomer(id(1));
    ASSERT_TRUE(writer.run().ok());
    SyncDevice device(cloud.url(), QStringLiteral("r"));
    // Counts the calls of the throwing hook. Without the check on it at the end, the test would
    // also pass if the offset were never handed over and nothing had failed.
    int offsets = 0;
    device.onServerOffset = [&](int64_t) {
        ++offsets;
        throw std::runtime_error("database is locked");
    };
    std::optional<SyncReport> report;
    // The engine is started directly and its callback fills an optional, so the bounded wait can
    // tell a run that never ended from one that ended with a failure.
    device.engine->run(
        device.actor.userId(), false, 0, PullPolicy::always, 0, [&](const SyncReport& r) { report = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return report.has_value(); }, 10000)) << "the run never ended";
    EXPECT_TRUE(report->ok());
    EXPECT_EQ(report->pulled, 1);
    EXPECT_GE(offsets, 1);
}

// A request that cannot even be made (its secret unreadable) ends the run with a local error
// instead of leaving it without an end.
TEST(SyncEngine, ARunEndsWhenARequestCannotBeMade)
{
    test::LoopbackCloud cloud;
    SyncDevice device(cloud.url(), QStringLiteral("a"));
    device.writeCustomer(id(1));
    // The secret is not absent here, as it is for an unregistered device; reading it fails. The
    // run therefore gets as far as building the push before it ends, still without a request
    // reaching the cloud.
    device.secretUnreadable = true;
    std::optional<SyncReport> report;
    device.engine->run(
        device.actor.userId(), false, 0, PullPolicy::always, 0, [&](const SyncReport& r) { report = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return report.has_value(); }, 10000)) << "the run never ended";
    ASSERT_TRUE(report->failure);
    EXPECT_EQ(report->failure->error(), QStringLiteral("local_error"));
    EXPECT_EQ(report->step, SyncStep::push);
    EXPECT_TRUE(cloud.peer().requests().empty());
    // The failed attempt must leave the customer in the outbox. Once the secret can be read again,
    // an ordinary run delivers it, and it is stored exactly once.
    device.secretUnreadable = false;
    EXPECT_TRUE(device.run().ok()) << "the next run sends it";
    EXPECT_EQ(cloud.timesStored(QStringLiteral("customers"), id(1)), 1);
}

// With PullPolicy::ifForeign and nothing to push, the run makes no pull request, yet it still
// counts as a completed sync: it sends its heartbeat and sets the time of the last sync.
TEST(SyncEngine, AnEmptyOutboxSkipsThePullWhenNothingForeignIsKnown)
{
    test::LoopbackCloud cloud;
    SyncDevice device(cloud.url(), QStringLiteral("a"));
    const SyncReport report = device.run(PullPolicy::ifForeign);
    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(report.pullSkipped);
    EXPECT_EQ(report.pulled, 0);
    EXPECT_TRUE(report.heartbeatOk) << "no heartbeat was ever answered, so it was due";
    EXPECT_EQ(cloud.requestsTo("/api/v1/sync/pull"), 0);
    EXPECT_TRUE(device.kv->syncProgress().lastSyncAt().get());
    // heartbeatOk says that a heartbeat was answered during this run, not that the last one went
    // well. False is therefore the normal result when none was due, and the request count stays at
    // 1.
    const SyncReport again = device.run(PullPolicy::ifForeign);
    EXPECT_FALSE(again.heartbeatOk) << "answered a moment ago: not due";
    EXPECT_EQ(cloud.requestsTo("/api/v1/license/heartbeat"), 1);
}

TEST(SyncEngine, ADroppedAcknowledgementIsResentUnderTheSameKeyAndStoredOnce)
{
    test::LoopbackCloud cloud;
    SyncDevice device(cloud.url(), QStringLiteral("a"));
    for (int n = 1; n <= 3; ++n)
        device.writeCustomer(id(n));
    // The service keeps the package but its acknowledgement is lost, so the device sees a server
    // error and cannot know that the records arrived.
    cloud.fault(Fault::dropAck, "/api/v1/sync/push");
    const SyncReport lost = device.run();
    ASSERT_TRUE(lost.failure);
    EXPECT_EQ(lost.failure->kind(), DeviceApiErrorKind::server);
    EXPECT_EQ(lost.step, SyncStep::push);
    EXPECT_EQ(device.kv->syncProgress().lastSyncError().get(), QStringLiteral("bad_gateway"));
    EXPECT_EQ(device.outbox->countPending(), 3) << "the batch stays in flight";

    // Edits a record whose first version is still in the unacknowledged batch. The edit must
    // neither change the body that is sent again, since that body belongs to the old key, nor be
    // lost when the batch is finally acknowledged.
    device.writeCustomer(id(1), QStringLiteral("Edited meanwhile"));
    const SyncReport resent = device.run();
    EXPECT_TRUE(resent.ok());
    const std::vector<QByteArray> keys = pushKeys(cloud);
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]) << "the same request again";
    EXPECT_EQ(
        cloud.peer().requestsTo("/api/v1/sync/push")[0].body, cloud.peer().requestsTo("/api/v1/sync/push")[1].body)
        << "the frozen body, not the edited record";
    // The package arrived twice, but c002 is stored once because the repeated key is recognised.
    // c001 is stored twice: once from the frozen package and once from the later edit.
    EXPECT_EQ(cloud.timesStored(QStringLiteral("customers"), id(2)), 1);
    EXPECT_EQ(cloud.timesStored(QStringLiteral("customers"), id(1)), 2) << "the edit went out as a change of its own";
    EXPECT_EQ(device.outbox->countPending(), 0);
    EXPECT_FALSE(device.kv->syncProgress().lastSyncError().get());
}

// The service took the package and closed the connection before answering. The engine makes
// no retries of its own within a run, and the HTTP client may not make one behind its back:
// the run fails after one request, and the next run sends the same package again.
TEST(SyncEngine, AConnectionClosedWithoutAnAnswerFailsTheRunAfterOneRequest)
{
    test::LoopbackCloud cloud;
    SyncDevice device(cloud.url(), QStringLiteral("a"));
    device.writeCustomer(id(1));
    // Unlike a dropped acknowledgement, which shows up as a server error, a connection closed
    // without an answer is reported as a network failure. The two kinds matter because server
    // failures alone count towards splitting a package.
    cloud.fault(Fault::closeUnanswered, "/api/v1/sync/push");
    const SyncReport cut = device.run();
    EXPECT_EQ(cloud.requestsTo("/api/v1/sync/push"), 1) << "one push, not one resent by the HTTP client";
    ASSERT_TRUE(cut.failure);
    EXPECT_EQ(cut.failure->kind(), DeviceApiErrorKind::network);
    EXPECT_EQ(cut.step, SyncStep::push);
    EXPECT_EQ(device.outbox->countPending(), 1) << "the batch stays in flight";

    ASSERT_TRUE(device.run().ok());
    const std::vector<QByteArray> keys = pushKeys(cloud);
    // Exactly two pushes over both runs, one for each, with the same key. The service took the
    // package the first time, so the second push must not store the customer again.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(cloud.timesStored(QStringLiteral("customers"), id(1)), 1);
    EXPECT_EQ(device.outbox->countPending(), 0);
}

TEST(SyncEngine, AnInvalidRecordIsHalvedDownToAPackageOfItsOwn)
{
    test::LoopbackCloud cloud;
    // The batch size equals the number of records, so the first package holds all eight and the
    // halving starts from a known size.
    SyncDevice device(cloud.url(), QStringLiteral("a"), SyncEngineLimits { .batchSize = 8 });
    for (int n = 1; n <= 8; ++n)
        device.writeCustomer(id(n));
    cloud.refuseAsInvalid(QStringLiteral("customers"), id(3));
    const SyncReport report = device.pushAll();
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(report.rejected, 1);
    EXPECT_EQ(report.pushed, 7);
    std::vector<size_t> sizes;
    for (const test::PeerRequest& request : cloud.peer().requestsTo("/api/v1/sync/push")) {
        const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
        // The body is const, and reading a missing key of a const nlohmann object with operator[]
        // is undefined, so the key is checked first and a package without customers counts as 0.
        sizes.push_back(body.contains("customers") ? body["customers"].size() : 0);
    }
    // In records: c001 to c008 is refused, then c001 to c004; c001 and c002 pass; c003 and c004
    // are refused; c003 alone is rejected; c004 to c008 pass. That makes 2 + 5 = 7 pushed and 1
    // rejected.
    EXPECT_EQ(sizes, (std::vector<size_t> { 8, 4, 2, 2, 1, 5 }))
        << "8 and 4 refused, two good ones go through, 2 refused, the record alone is rejected, then the rest at "
           "full size again";
    // The rejected record is not deleted. Its outbox row stays with the reason, and the last sync
    // error is set to "validation" although the run itself counts as successful.
    EXPECT_EQ(device.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE rejected_reason = 'invalid'")), 1);
    EXPECT_EQ(device.kv->syncProgress().lastSyncError().get(), QStringLiteral("validation"));
}

TEST(SyncEngine, APackageFailingAtTheServerIsSplitAfterFiveAttemptsButNeverForTheNetwork)
{
    test::LoopbackCloud cloud;
    SyncDevice device(cloud.url(), QStringLiteral("a"));
    for (int n = 1; n <= 6; ++n)
        device.writeCustomer(id(n));
    // The next five pushes fail, which is exactly the number of server failures a package gets
    // before it is split. Each pushAll() below uses up one of them, because a failed push ends
    // that run.
    cloud.fault(Fault::badGateway, "/api/v1/sync/push", 5);
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const SyncReport report = device.pushAll();
        ASSERT_TRUE(report.failure);
        EXPECT_EQ(report.failure->kind(), DeviceApiErrorKind::server);
    }
    // The sixth call splits the package of six into 3 and 3 and sends both halves, which gives 5 +
    // 2 = 7 pushes in total. The new key is needed because the body is no longer the one sent
    // under the old key.
    const SyncReport after = device.pushAll();
    EXPECT_TRUE(after.ok());
    const std::vector<QByteArray> keys = pushKeys(cloud);
    ASSERT_EQ(keys.size(), 7u) << "five failures, then two halves";
    // A set of the first five keys has one element only if all five are equal, so the package was
    // repeated unchanged until the split.
    EXPECT_EQ(std::set<QByteArray>(keys.begin(), keys.begin() + 5).size(), 1u);
    EXPECT_NE(keys[5], keys[0]) << "the split package goes out under a new key";
    EXPECT_EQ(
        nlohmann::ordered_json::parse(cloud.peer().requestsTo("/api/v1/sync/push")[5].body.toStdString())["customers"]
            .size(),
        3u);
    EXPECT_EQ(after.pushed, 6);

    // This device gets an address where the connection is expected to fail, so its failures are of
    // the network kind and its package never reaches a server that could have choked on it.
    SyncDevice offline(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("b"));
    for (int n = 1; n <= 4; ++n)
        offline.writeCustomer(id(n));
    // Six attempts are one more than the five that led to a split above. COUNT(DISTINCT) skips
    // nulls, so a result of 1 also shows that the records do belong to a batch.
    for (int attempt = 1; attempt <= 6; ++attempt)
        EXPECT_EQ(offline.pushAll().failure->kind(), DeviceApiErrorKind::network);
    EXPECT_EQ(offline.count(QStringLiteral("SELECT COUNT(DISTINCT batch_id) FROM outbox")), 1)
        << "a network failure never splits";
}

TEST(SyncEngine, PagesComeInUntilTheServerHasNoMoreOrThePageCapIsReached)
{
    test::LoopbackCloud cloud;
    SyncDevice owner(cloud.url(), QStringLiteral("owner"));
    for (int n = 1; n <= 5; ++n)
        owner.writeCustomer(id(n), QStringLiteral("From the owner"));
    ASSERT_TRUE(owner.pushAll().ok());

    // Five records in pages of two come as 2, 2 and 1, hence three requests and a cursor of "5" at
    // the end.
    SyncDevice till(cloud.url(), QStringLiteral("till"), SyncEngineLimits { .pageSize = 2 });
    // Plants a reference hash on a device that has no cursor yet. If the engine sent it, the
    // service could take the device to hold reference data it never received, so the first request
    // must leave it out.
    till.kv->syncProgress().refHash().set(QStringLiteral("stale"));
    const SyncReport report = till.run();
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(report.pulled, 5);
    EXPECT_FALSE(report.pullCapped);
    const auto pulls = cloud.peer().requestsTo("/api/v1/sync/pull");
    ASSERT_EQ(pulls.size(), 3u);
    EXPECT_FALSE(pulls[0].query().contains("ref=")) << "a pull from the start sends no reference hash";
    EXPECT_TRUE(pulls[0].query().contains("limit=2"));
    EXPECT_EQ(till.kv->syncProgress().pullCursor(), QStringLiteral("5"));
    EXPECT_EQ(till.count(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = 'From the owner'")), 5);

    // Two pages of one record stop the pull at 2 of 5 records. Reaching the cap is not a failure:
    // the run is ok, pullCapped says that it stopped early, and the stored cursor lets a later run
    // continue from there.
    SyncDevice capped(cloud.url(), QStringLiteral("capped"), SyncEngineLimits { .pageSize = 1, .maxPages = 2 });
    const SyncReport first = capped.run();
    EXPECT_TRUE(first.ok());
    EXPECT_TRUE(first.pullCapped);
    EXPECT_EQ(first.pulled, 2);
    EXPECT_EQ(capped.kv->syncProgress().pullCursor(), QStringLiteral("2")) << "the cursor moved with each applied page";
}

// A page is read on the worker: a failing answer ends the pull with its own kind and leaves
// the pages applied before it and the cursor where they left it.
TEST(SyncEngine, AFailingPageEndsThePullAndKeepsThePagesBeforeIt)
{
    const std::pair<Fault, DeviceApiErrorKind> cases[] = {
        { Fault::rateLimited, DeviceApiErrorKind::rateLimited },
        { Fault::badGateway, DeviceApiErrorKind::server },
    };
    // Each case gets a cloud and devices of its own, so cursors, stored records and faults do not
    // carry over from one to the next.
    for (const auto& [fault, kind] : cases) {
        test::LoopbackCloud cloud;
        SyncDevice owner(cloud.url(), QStringLiteral("owner"));
        for (int n = 1; n <= 4; ++n)
            owner.writeCustomer(id(n), QStringLiteral("From the owner"));
        ASSERT_TRUE(owner.pushAll().ok());

        // The cap of one page leaves the till halfway on purpose: c001 and c002 are applied, the
        // cursor is at "2", and two records are still to come when the fault strikes.
        SyncDevice till(cloud.url(), QStringLiteral("till"), SyncEngineLimits { .pageSize = 2, .maxPages = 1 });
        ASSERT_TRUE(till.run().ok());
        ASSERT_EQ(till.kv->syncProgress().pullCursor(), QStringLiteral("2"));
        cloud.fault(fault, "/api/v1/sync/pull");
        const SyncReport report = till.run();
        ASSERT_TRUE(report.failure);
        EXPECT_EQ(report.failure->kind(), kind);
        // The report counts the records of this run alone, so the two customers pulled by the run
        // before are not in it, although they are still in the table.
        EXPECT_EQ(report.pulled, 0);
        EXPECT_EQ(till.kv->syncProgress().pullCursor(), QStringLiteral("2"));
        EXPECT_EQ(till.count(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = 'From the owner'")), 2);
        // The fault was used up by one request. This run continues from cursor "2" and fetches the
        // remaining two customers in a single page, so the table ends with 4 and none had to be
        // pulled again.
        const SyncReport again = till.run();
        EXPECT_TRUE(again.ok());
        EXPECT_EQ(till.count(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = 'From the owner'")), 4);
    }
}

TEST(SyncEngine, ARevokedDeviceFailsWithTheServersText)
{
    test::LoopbackCloud cloud;
    SyncDevice device(cloud.url(), QStringLiteral("a"));
    device.writeCustomer(id(1));
    cloud.revokeAll();
    const SyncReport report = device.run();
    ASSERT_TRUE(report.failure);
    EXPECT_EQ(report.failure->kind(), DeviceApiErrorKind::revoked);
    EXPECT_EQ(report.failure->label(), QStringLiteral("device_revoked"));
    // Revocation does not throw away unsent work: the customer is still pending after the failed
    // run.
    EXPECT_EQ(device.outbox->countPending(), 1);
}

TEST(SyncEngine, AHeartbeatFailureOtherThanRevocationLeavesTheRunSuccessful)
{
    test::LoopbackCloud cloud;
    SyncDevice device(cloud.url(), QStringLiteral("a"));
    // Queues one activity entry so that the test can see whether a failed heartbeat loses it. The
    // entry may leave the queue only when an answer has acknowledged it.
    device.telemetry->queue().add(QStringLiteral("backupExport"), std::nullopt, { { QStringLiteral("products"), 3 } });
    cloud.fault(Fault::badGateway, "/api/v1/license/heartbeat");
    const SyncReport failed = device.run();
    EXPECT_TRUE(failed.ok());
    EXPECT_FALSE(failed.heartbeatOk);
    EXPECT_FALSE(device.kv->syncProgress().lastSyncError().get());
    EXPECT_EQ(device.telemetry->queue().all().size(), 1u) << "kept for the next heartbeat";
    // The time of the statistics is stored after an answered heartbeat, not when one is sent.
    // Setting it here would make statistics that never arrived look delivered.
    EXPECT_FALSE(device.kv->read(QStringLiteral("telemetry.statsSentAt")));

    const SyncReport beat = device.run(PullPolicy::always, true);
    EXPECT_TRUE(beat.heartbeatOk);
    EXPECT_TRUE(device.telemetry->queue().all().empty()) << "acknowledged by the answer";
    EXPECT_TRUE(device.kv->read(QStringLiteral("telemetry.statsSentAt")));
    const auto body
        = nlohmann::ordered_json::parse(cloud.peer().requestsTo("/api/v1/license/heartbeat").back().body.toStdString());
    // ordered_json keeps the fields in the order they have in the body, so this comparison checks
    // their order as well as their names, and an additional field fails it too.
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string> { "appVersion", "osVersion", "capabilities", "stats", "activity" }));
    EXPECT_EQ(body["stats"]["storeId"], "s1");

    cloud.revokeAll();
    // Moves the clock well past the last answered heartbeat. Unlike the bad gateway above, which
    // left the run successful, a revocation must fail it.
    device.wall.advance(std::chrono::hours(7));
    EXPECT_EQ(device.run().failure->kind(), DeviceApiErrorKind::revoked);
}

TEST(SyncEngine, APriceChangeReachesTheTillAndALedgerEntryReachesTheOwner)
{
    test::LoopbackCloud cloud;
    SyncDevice owner(cloud.url(), QStringLiteral("owner"));
    SyncDevice till(cloud.url(), QStringLiteral("till"));
    auto writePrice = [&](int64_t sellMinor) {
        // Each write gets a later time than the one before, so the second price is newer than the
        // first by the clock and not just by the order of the calls.
        owner.wall.advance(std::chrono::seconds(5));
        AppDatabase& app = *owner.app;
        // The product, its price and the outbox mark are committed together. A crash or error
        // between them cannot leave a changed price that is never pushed, or a mark for a change
        // that was undone.
        app.db().transaction([&] {
            ProductsCompanion product
                = ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), syncAt(), owner.wall.now());
            insert(app.db(), app.products(), product, InsertMode::insertOrReplace);
            ProductPricesCompanion price
                = ProductPricesCompanion::insert(QStringLiteral("p1"), QStringLiteral("IQD"), owner.wall.now());
            price.sellMinor = sellMinor;
            insert(app.db(), app.productPrices(), price, InsertMode::insertOrReplace);
            // The price lives in a table of its own but is marked under its product: it has no
            // outbox entry of its own and travels as part of the product's record.
            owner.outbox->markDirty(QStringLiteral("products"), QStringLiteral("p1"), owner.wall.now());
        });
    };
    writePrice(1000);
    // The owner runs first to push, then the till to pull. In the opposite order the till would
    // find nothing new, and the price would arrive one run later.
    ASSERT_TRUE(owner.run().ok());
    ASSERT_TRUE(till.run().ok());
    const QString sell = QStringLiteral("SELECT sell_minor FROM product_prices WHERE product_id = 'p1'");
    EXPECT_EQ(till.count(sell), 1000);
    writePrice(1250);
    ASSERT_TRUE(owner.run().ok());
    ASSERT_TRUE(till.run().ok());
    EXPECT_EQ(till.count(sell), 1250) << "the owner's new price reached the till";

    // The ledger entry refers to this customer, so the customer is written first. Both are pending
    // when the till runs, and that single run has to deliver the two of them.
    till.writeCustomer(QStringLiteral("guest"), QStringLiteral("Guest"));
    AppDatabase& app = *till.app;
    app.db().transaction([&] {
        insert(app.db(), app.customerLedgerEntries(),
            CustomerLedgerEntriesCompanion::insert(QStringLiteral("l1"), QStringLiteral("s1"), QStringLiteral("guest"),
                QStringLiteral("debt"), QStringLiteral("IQD"), 2500, till.wall.now()));
        till.outbox->markDirty(QStringLiteral("customerLedgerEntries"), QStringLiteral("l1"), till.wall.now());
    });
    ASSERT_TRUE(till.run().ok());
    EXPECT_EQ(till.outbox->countPending(), 0);
    ASSERT_TRUE(owner.run().ok());
    EXPECT_EQ(owner.count(QStringLiteral("SELECT amount_minor FROM customer_ledger_entries WHERE id = 'l1'")), 2500)
        << "the till's ledger entry reached the owner's device";
}

} // namespace

} // namespace sync_engine_test
