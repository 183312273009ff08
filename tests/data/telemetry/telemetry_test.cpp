// The heartbeat's telemetry: the activity queue in the key-value store, the usage figures
// and their JSON forms.

#include "../repo_fixture.h"
#include "data/cloud/heartbeat_records.h"
#include "data/telemetry/activity_queue.h"
#include "data/telemetry/device_telemetry.h"

namespace telemetry_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

class Telemetry : public RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        kv = std::make_unique<KvRepository>(app(), &clock);
    }
    ActivityQueue queue()
    {
        // The id source captures the fixture and raises its counter, so ids run id-1, id-2 and so
        // on, across every queue made by one test.
        return ActivityQueue(*kv, clock, [this] { return QStringLiteral("id-%1").arg(++ids); });
    }
    std::unique_ptr<KvRepository> kv;
    int ids = 0;
};

TEST_F(Telemetry, TheQueueKeepsTheNewestFiftyAndOnlyTheKnownCounts)
{
    ActivityQueue items = queue();
    // Only products survives: stock is dropped for being 0, and pages although its count is 3.
    // This item takes id-1.
    const HeartbeatActivity first = items.add(QStringLiteral("catalogImport"), QStringLiteral("m1"),
        { { QStringLiteral("products"), 12 }, { QStringLiteral("stock"), 0 }, { QStringLiteral("pages"), 3 } });
    EXPECT_EQ(first.counts, (std::vector<std::pair<QString, int64_t>> { { QStringLiteral("products"), 12 } }));
    // Fifty more items take id-2 to id-51, making 51 in total, so id-1 must go for the limit of 50
    // to hold.
    for (int n = 0; n < 50; ++n)
        items.add(QStringLiteral("backupExport"), std::nullopt, {});
    const std::vector<HeartbeatActivity> all = items.all();
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all.front().id, QStringLiteral("id-2")) << "the 51st item pushed out the oldest";
    // pending gives at most a batch of 20, while all still returns the 50.
    EXPECT_EQ(items.pending().size(), 20u);

    const std::optional<QString> before = kv->read(QStringLiteral("telemetry.activityQueue"));
    items.ack({ QStringLiteral("not-queued") });
    EXPECT_EQ(kv->read(QStringLiteral("telemetry.activityQueue")), before) << "nothing dropped, nothing written";
    std::vector<QString> every;
    for (const HeartbeatActivity& item : all)
        every.push_back(item.id);
    items.ack(every);
    EXPECT_FALSE(kv->read(QStringLiteral("telemetry.activityQueue"))) << "an empty queue deletes the key";

    // Four kinds of damage: text that is not JSON, an object where a list belongs, a list item
    // with only an id, and empty text. Each must read as an empty queue.
    for (const char* damaged : { "not json", "{\"id\": \"x\"}", "[{\"id\": \"x\"}]", "" }) {
        kv->write(QStringLiteral("telemetry.activityQueue"), QString::fromUtf8(damaged));
        EXPECT_TRUE(items.all().empty()) << damaged;
    }
}

TEST_F(Telemetry, ActivityAndStatsJsonHoldTheirLimits)
{
    // On writing, products is cut from 2000000 to 1000000 and orders is left out.
    HeartbeatActivity item { QStringLiteral("a1"), QStringLiteral("catalogImport"), at(), std::nullopt,
        { { QStringLiteral("products"), 2000000 }, { QStringLiteral("orders"), 7 } } };
    EXPECT_EQ(item.toJson().dump(),
        R"({"id":"a1","kind":"catalogImport","at":"2024-03-01T09:30:00.000Z","counts":{"products":1000000}})");
    // Counts that are all left out still write an empty object, whereas an item with no counts at
    // all writes no key.
    item.counts = { { QStringLiteral("orders"), 7 } };
    EXPECT_EQ(item.toJson()["counts"], Json::object());
    item.counts.clear();
    EXPECT_FALSE(item.toJson().contains("counts"));

    // 12:30 at +03:00 is 09:30 UTC, which equals at(). Of the counts, 2.5 rounds to 3, the text
    // "4" is dropped and 1 is kept.
    const auto parsed = HeartbeatActivity::tryParse(Json::parse(
        R"({"id":"a","kind":"k","at":"2024-03-01T12:30:00+03:00","counts":{"products":2.5,"stock":"4","brands":1}})"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->at, at());
    EXPECT_EQ(parsed->counts,
        (std::vector<std::pair<QString, int64_t>> {
            { QStringLiteral("products"), 3 }, { QStringLiteral("brands"), 1 } }));

    // Figures are held within 0 and 10000000, so -3 becomes 0 and 12000000 becomes 10000000. A
    // missing last order is written as null and keeps its key.
    const HeartbeatStats stats { QStringLiteral("s1"), -3, 12000000, 1, 2, 1, std::nullopt };
    EXPECT_EQ(stats.toJson().dump(),
        R"({"storeId":"s1","products":0,"categories":10000000,"customers":1,"ordersTotal":2,"orders30d":1,"lastOrderAt":null})");
    // The number 3 is skipped without losing the ids around it; below, a bare string in place of
    // the list gives no ids.
    EXPECT_EQ(activityAckOf(Json::parse(R"({"activityAck":["a", 3, "b"]})")),
        (std::vector<QString> { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_TRUE(activityAckOf(Json::parse(R"({"activityAck":"a"})")).empty());
}

TEST_F(Telemetry, UsageFiguresAreDueEverySixHoursAndNeedAStore)
{
    DeviceTelemetry telemetry(app(), *kv, clock);
    EXPECT_FALSE(telemetry.statsDue()) << "no store row and no storeId";
    addStore();
    addProduct(QStringLiteral("p1"));
    addProduct(QStringLiteral("p2"));
    const std::optional<HeartbeatStats> stats = telemetry.statsDue();
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->storeId, QStringLiteral("s1"));
    EXPECT_EQ(stats->products, 2);
    EXPECT_EQ(stats->ordersTotal, 0);
    EXPECT_FALSE(stats->lastOrderAt);
    // The true marks the figures as sent, which starts the wait; the empty list acknowledges no
    // activities.
    telemetry.delivered({}, true);
    EXPECT_FALSE(telemetry.statsDue());
    // Exactly six hours is already enough, so the limit is inclusive.
    wall.advance(std::chrono::hours(6));
    EXPECT_TRUE(telemetry.statsDue());
    kv->write(QStringLiteral("telemetry.statsSentAt"), QStringLiteral("soon"));
    EXPECT_TRUE(telemetry.statsDue()) << "an unreadable time makes them due";
}

} // namespace

} // namespace telemetry_test
