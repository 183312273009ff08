/*
 * Checks how promotions and coupon codes become JSON for a push, are read back from a pull and are
 * kept in the local tables, including the lookup of rules per product. The flag requiresCode
 * divides the promotions: without it a push sends an offer with a fixed target and no limits, with
 * it a coupon that keeps them. The plain tests work on rows and JSON alone, while the
 * PromotionStore tests add a database and an outbox, whose entries help decide whether a newer
 * local change holds against a pull.
 */
#include "../table_fixture.h"
#include "data/db/promotion_store.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/promotion_records.h"
#include "support/fake_clock.h"
#include "support/format_failure.h"

namespace promotion_records_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

// The fixtures' base time, for rows built outside a fixture.
QDateTime stampAt(int64_t offsetMs = 0)
{
    // 1709285400000 ms is 2024-03-01T09:30:00Z. It has to equal the fixture's at(), because
    // RuleValuesOfStoredRows compares stampAt(5) with at(5).
    return QDateTime::fromMSecsSinceEpoch(1709285400000 + offsetMs, QTimeZone::utc());
}

// Target, minimum total and usage limit are filled in for both values of the flag, so pushing an
// offer shows that they are dropped and not just empty.
PromotionRow promotionRow(bool requiresCode)
{
    PromotionRow row;
    row.id = QStringLiteral("pr1");
    row.storeId = QStringLiteral("s1");
    row.kindKey = QStringLiteral("percent");
    row.percentBp = 1500;
    row.startsAt = stampAt();
    row.requiresCode = requiresCode;
    row.targetKey = QStringLiteral("invoice");
    row.minTotalMinor = 10000;
    row.usageLimit = 3;
    row.createdAt = stampAt();
    row.updatedAt = stampAt(1);
    return row;
}

// Has no updatedAt, so the update time falls back to createdAt, 09:00, half an hour before the
// base time. Keys in extra replace those already set or are added.
Json promotionRecord(const Json& extra = Json::object())
{
    Json r = { { "id", "pr1" }, { "kindKey", "amount" }, { "amountMinor", 500 },
        { "startsAt", "2024-03-01T09:30:00.000Z" }, { "createdAt", "2024-03-01T09:00:00.000Z" } };
    for (const auto& [k, v] : extra.items())
        r[k] = v;
    return r;
}

TEST(PromotionRecords, AnOfferIsPushedWithoutTheCouponFields)
{
    // The ids sort by character code: the capital P1 comes first, and p10 comes before p2 because
    // 1 is less than 2. The row holds invoice, 10000 and 3, but an offer is sent with items and
    // two nulls.
    const Json offer
        = promotionToPush(promotionRow(false), { QStringLiteral("p2"), QStringLiteral("p10"), QStringLiteral("P1") });
    EXPECT_EQ(offer.dump(),
        R"({"id":"pr1","name":null,"kindKey":"percent","percentBp":1500,"amountMinor":null,"currencyCode":null,)"
        R"("startsAt":"2024-03-01T09:30:00.000Z","endsAt":null,"endedAt":null,"deletedAt":null,)"
        R"("productIds":["P1","p10","p2"],"createdByUserId":null,"createdAt":"2024-03-01T09:30:00.000Z",)"
        R"("updatedAt":"2024-03-01T09:30:00.001Z","requiresCode":false,"targetKey":"items",)"
        R"("minTotalMinor":null,"usageLimit":null})");
    const Json coupon = promotionToPush(promotionRow(true), {});
    EXPECT_EQ(coupon["targetKey"], "invoice");
    EXPECT_EQ(coupon["minTotalMinor"], 10000);
    EXPECT_EQ(coupon["usageLimit"], 3);
}

TEST(PromotionRecords, OnlyTheJsonTrueMakesAPulledCoupon)
{
    struct Case {
        const char* name;
        Json extra;
        bool coupon;
        const char* target;
        std::vector<QString> products;
    };
    // With both lists present the result shows which one was read: c comes from codeProductIds, a
    // and b from productIds. The empty text and the number 4 are dropped, while the repeated a is
    // passed on; replacePromotionItems stores it once.
    const Json lists
        = { { "productIds", Json::array({ "a", "", 4, "b", "a" }) }, { "codeProductIds", Json::array({ "c" }) } };
    auto withLists = [&](Json extra) {
        for (const auto& [k, v] : lists.items())
            extra[k] = v;
        return extra;
    };
    // The text true and the number 1 do not make a coupon, and the target is then items even if
    // the record says invoice. A coupon accepts invoice and turns cart into items. Without
    // codeProductIds a coupon gets no products; productIds is not used in its place.
    const Case cases[] = {
        { "no flag", withLists(Json::object()), false, "items", { "a", "b", "a" } },
        { "the text true", withLists({ { "requiresCode", "true" }, { "targetKey", "invoice" } }), false, "items",
            { "a", "b", "a" } },
        { "the number 1", withLists({ { "requiresCode", 1 } }), false, "items", { "a", "b", "a" } },
        { "a coupon on the invoice", withLists({ { "requiresCode", true }, { "targetKey", "invoice" } }), true,
            "invoice", { "c" } },
        { "a coupon with another target", withLists({ { "requiresCode", true }, { "targetKey", "cart" } }), true,
            "items", { "c" } },
        { "a coupon without a list", { { "requiresCode", true }, { "productIds", Json::array({ "a" }) } }, true,
            "items", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json record = promotionRecord(c.extra);
        const PromotionsCompanion p = promotionFromPull(record, QStringLiteral("s1"));
        EXPECT_EQ(p.requiresCode.value(), c.coupon);
        EXPECT_EQ(p.targetKey.value(), QString::fromLatin1(c.target));
        EXPECT_EQ(promotionProductIdsFromPull(record), c.products);
    }
    const PromotionsCompanion p = promotionFromPull(promotionRecord(), QStringLiteral("s1"));
    EXPECT_EQ(p.updatedAt.value(), p.createdAt.value());
    EXPECT_EQ(p.storeId.value(), QStringLiteral("s1"));
    EXPECT_EQ(tarlex::test::formatFailureOf([] {
        promotionFromPull(Json { { "id", "x" } }, "s1");
    }),
        QStringLiteral("Feld kindKey fehlt"));
    // The missing time is startsAt: createdAt is given, as a date alone, and an absent updatedAt
    // is taken from it.
    EXPECT_EQ(tarlex::test::formatFailureOf([] {
        promotionFromPull(Json { { "id", "x" }, { "kindKey", "amount" }, { "createdAt", "2024-03-01" } }, "s1");
    }),
        QStringLiteral("Zeitpunkt fehlt: null"));
}

class PromotionStore : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        actor.set(QStringLiteral("m1"));
    }
    // Times are offsets in milliseconds from at(); nullopt leaves the end column null.
    void promotion(const char* id, std::optional<int64_t> endsAt, std::optional<int64_t> endedAt,
        bool requiresCode = false, const char* store = "s1", int64_t startsAt = 0)
    {
        PromotionsCompanion c = PromotionsCompanion::insert(
            QString::fromLatin1(id), QString::fromLatin1(store), QStringLiteral("percent"), at(startsAt), at(), at());
        c.endsAt = endsAt ? std::optional<QDateTime>(at(*endsAt)) : std::nullopt;
        c.endedAt = endedAt ? std::optional<QDateTime>(at(*endedAt)) : std::nullopt;
        c.requiresCode = requiresCode;
        insert(db(), app().promotions(), c);
    }
    std::vector<QString> ids(const char* promotionId)
    {
        std::vector<QString> list = promotionProductIds(app(), QString::fromLatin1(promotionId));
        std::sort(list.begin(), list.end());
        return list;
    }
    // Stores k1 as already deleted, with deletedAt and updatedAt at the same offset, so both can
    // be followed through a pull.
    void code(int64_t localUpdatedOffset)
    {
        PromotionCodesCompanion c = PromotionCodesCompanion::insert(QStringLiteral("k1"), QStringLiteral("s1"),
            QStringLiteral("pr1"), QStringLiteral("SAVE"), at(), at(localUpdatedOffset));
        c.deletedAt = std::optional<QDateTime>(at(localUpdatedOffset));
        insert(db(), app().promotionCodes(), c);
    }

    SessionActor actor;
    FakeClock clock { at() };
    std::unique_ptr<OutboxDao> outbox;
};

TEST_F(PromotionStore, ReplacingItemsKeepsEachProductOnce)
{
    promotion("pr1", std::nullopt, std::nullopt);
    // Replacing drops the earlier items and stores a repeated id once; an empty list leaves none
    // behind.
    replacePromotionItems(
        app(), QStringLiteral("pr1"), { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a") });
    EXPECT_EQ(ids("pr1"), (std::vector<QString> { QStringLiteral("a"), QStringLiteral("b") }));
    replacePromotionItems(app(), QStringLiteral("pr1"), {});
    EXPECT_TRUE(ids("pr1").empty());
}

TEST_F(PromotionStore, RunningOffersByProduct)
{
    // One hour after at(), in milliseconds. The end is exclusive: an endsAt equal to now is
    // already over, now + 1 is still running. A manual end one millisecond ago counts even though
    // the planned end lies a minute ahead.
    const int64_t now = 3'600'000;
    promotion("running", std::nullopt, std::nullopt);
    promotion("ended by hand", now + 60000, now - 1);
    promotion("ends this millisecond", now, std::nullopt);
    promotion("planned end later", now + 1, std::nullopt);
    promotion("starts tomorrow", std::nullopt, std::nullopt, false, "s1", now + 86'400'000);
    promotion("coupon", std::nullopt, std::nullopt, true);
    promotion("other store", std::nullopt, std::nullopt, false, "s2");
    promotion("deleted", std::nullopt, std::nullopt);
    db().execute(QStringLiteral("UPDATE promotions SET deleted_at = 1 WHERE id = 'deleted'"));
    for (const char* id : { "running", "ended by hand", "ends this millisecond", "planned end later", "starts tomorrow",
             "coupon", "other store", "deleted" })
        replacePromotionItems(app(), QString::fromLatin1(id), { QStringLiteral("p1") });
    replacePromotionItems(app(), QStringLiteral("running"), { QStringLiteral("p1"), QStringLiteral("p2") });

    // The lookup leaves out coupons, deleted rows and other stores, but not offers that have yet
    // to start: starts tomorrow is returned, and its startsAt is what tells a caller that it is
    // not running yet.
    const auto byProduct = promotionRulesByProduct(app(), QStringLiteral("s1"), at(now));
    std::vector<QString> onP1;
    for (const PromotionRule& rule : byProduct.value(QStringLiteral("p1")))
        onP1.push_back(rule.id);
    std::sort(onP1.begin(), onP1.end());
    EXPECT_EQ(onP1,
        (std::vector<QString> {
            QStringLiteral("planned end later"), QStringLiteral("running"), QStringLiteral("starts tomorrow") }));
    ASSERT_EQ(byProduct.value(QStringLiteral("p2")).size(), 1u);
    EXPECT_EQ(byProduct.value(QStringLiteral("p2")).at(0).startsAt, at().toMSecsSinceEpoch());
}

TEST_F(PromotionStore, RuleValuesOfStoredRows)
{
    PromotionRow row = promotionRow(true);
    row.endedAt = stampAt(5);
    const CouponRule rule = couponRuleOf(row, { QStringLiteral("p1") });
    // Stored times become milliseconds since the epoch in the rule, and an unset endsAt stays
    // empty.
    EXPECT_EQ(rule.promotion.endedAt, at(5).toMSecsSinceEpoch());
    EXPECT_EQ(rule.promotion.endsAt, std::nullopt);
    EXPECT_EQ(rule.targetKey, QStringLiteral("invoice"));
    EXPECT_EQ(rule.usageLimit, 3);
    EXPECT_EQ(rule.productIds, std::vector<QString> { QStringLiteral("p1") });
    PromotionCodeRow code;
    code.promotionId = QStringLiteral("pr1");
    code.singleUse = true;
    EXPECT_EQ(couponCodeOf(code), (CouponCodeRow { QStringLiteral("pr1"), true, std::nullopt }));
}

TEST_F(PromotionStore, APulledPromotionThatLosesKeepsItsItems)
{
    promotion("pr1", std::nullopt, std::nullopt);
    // The local row is moved to 10:30, while the record falls back to 09:00. With the entry queued
    // the local side wins, the call returns false and the product list is left alone, so row and
    // items stay from the same side.
    db().execute(QStringLiteral("UPDATE promotions SET updated_at = ?"), { at(3'600'000).toMSecsSinceEpoch() });
    replacePromotionItems(app(), QStringLiteral("pr1"), { QStringLiteral("local") });
    outbox->markDirty(QStringLiteral("promotions"), QStringLiteral("pr1"));
    const Json record = promotionRecord({ { "productIds", Json::array({ "remote" }) } });
    EXPECT_FALSE(applyPulledPromotion(app(), promotionFromPull(record, "s1"), promotionProductIdsFromPull(record)));
    EXPECT_EQ(ids("pr1"), std::vector<QString> { QStringLiteral("local") });

    // Without an entry the record wins in spite of its older time, and its items replace the local
    // ones.
    db().execute(QStringLiteral("DELETE FROM outbox"));
    EXPECT_TRUE(applyPulledPromotion(app(), promotionFromPull(record, "s1"), promotionProductIdsFromPull(record)));
    EXPECT_EQ(ids("pr1"), std::vector<QString> { QStringLiteral("remote") });
}

// The pull is merged by field instead of taking one side whole: code and usedCount come from the
// server in all three cases, while deletedAt and updatedAt stay local if the local row is newer
// and queued. Otherwise the pulled null lifts the deletion and the time becomes 09:30.
TEST_F(PromotionStore, APendingNewerLocalCodeKeepsItsDeletionButTakesTheServersCount)
{
    struct Case {
        const char* name;
        int64_t localOffset; // local updated_at against the pulled 09:30:00
        bool queued;
        bool keepsLocalTimes;
    };
    const Case cases[] = {
        { "newer and queued", 60000, true, true },
        { "newer, nothing queued", 60000, false, false },
        { "older and queued", -60000, true, false },
    };
    const Json record = { { "id", "k1" }, { "promotionId", "pr1" }, { "code", "SAVE10" }, { "usedCount", 4 },
        { "deletedAt", nullptr }, { "createdAt", "2024-03-01T09:00:00.000Z" },
        { "updatedAt", "2024-03-01T09:30:00.000Z" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM promotion_codes"));
        db().execute(QStringLiteral("DELETE FROM outbox"));
        code(c.localOffset);
        if (c.queued)
            outbox->markDirty(QStringLiteral("promotionCodes"), QStringLiteral("k1"));
        applyPulledPromotionCode(app(), promotionCodeFromPull(record, QStringLiteral("s1")));
        const PromotionCodeRow row = selectRows(db(), app().promotionCodes()).at(0);
        EXPECT_EQ(row.code, QStringLiteral("SAVE10"));
        EXPECT_EQ(row.usedCount, 4);
        EXPECT_EQ(row.deletedAt.has_value(), c.keepsLocalTimes);
        EXPECT_EQ(row.updatedAt, c.keepsLocalTimes ? at(c.localOffset) : at());
        // A queued entry is left in the outbox even in the case where the pulled times win.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), c.queued ? 1 : 0);
    }
}

} // namespace

} // namespace promotion_records_test
