#include "people_fixture.h"

#include "data/repositories/report_repository.h"

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class Reports : public PeopleRepoTest {
protected:
    void SetUp() override
    {
        PeopleRepoTest::SetUp();
        seedStore();
        repo = std::make_unique<ReportRepository>(app());
    }
    void promotion(const QString& id, std::optional<int64_t> limit)
    {
        auto row = PromotionsCompanion::insert(id, kStore, QStringLiteral("percent"), at(), at(), at());
        row.usageLimit = limit;
        row.requiresCode = true;
        insert(db(), app().promotions(), row);
    }
    void code(const QString& id, const QString& promotionId, bool singleUse, int64_t used)
    {
        auto row = PromotionCodesCompanion::insert(id, kStore, promotionId, id.toUpper(), at(), at());
        row.singleUse = singleUse;
        row.usedCount = used;
        insert(db(), app().promotionCodes(), row);
    }
    // An order carrying the code, sold at `hours` after the fixture's time.
    QString order(const std::optional<QString>& codeId, bool voided = false)
    {
        const QString id = QStringLiteral("o%1").arg(++m_orders);
        auto row = OrdersCompanion::insert(id, kStore, id, kCashier, QStringLiteral("IQD"), at(), at());
        row.promotionCodeId = codeId;
        if (voided)
            row.voidedAt = std::optional<QDateTime>(at());
        insert(db(), app().orders(), row);
        return id;
    }
    std::unique_ptr<ReportRepository> repo;
    int m_orders = 0;
};

TEST_F(Reports, CouponUsageCountsStoredUsesOrTheOrdersCarryingTheCode)
{
    promotion(QStringLiteral("p-shared"), 100);
    promotion(QStringLiteral("p-single"), std::nullopt);
    code(QStringLiteral("shared-a"), QStringLiteral("p-shared"), false, 2);
    code(QStringLiteral("shared-b"), QStringLiteral("p-shared"), false, 1);
    code(QStringLiteral("single-a"), QStringLiteral("p-single"), true, 0);
    code(QStringLiteral("single-b"), QStringLiteral("p-single"), true, 5);
    code(QStringLiteral("orphan"), QStringLiteral("p-gone"), true, 1);
    db().execute(QStringLiteral("UPDATE promotion_codes SET deleted_at = 1 WHERE id = 'single-b'"));
    for (int i = 0; i < 4; ++i)
        order(QStringLiteral("shared-b"));
    order(QStringLiteral("shared-a"), true); // voided: not a use
    order(QStringLiteral("single-a"));
    order(QStringLiteral("single-a"), true);

    const auto usage = repo->couponCodesFor({ QStringLiteral("shared-a"), QStringLiteral("single-a"),
        QStringLiteral("single-a"), QStringLiteral("single-b"), QStringLiteral("orphan"), QStringLiteral("none") });
    struct Case {
        const char* name;
        QString id;
        bool singleUse;
        int64_t used;
        std::optional<int64_t> limit;
    };
    const std::vector<Case> cases {
        // The promotion's codes share the count: 3 stored against 4 orders.
        { "a shared code", QStringLiteral("shared-a"), false, 4, 100 },
        { "a single-use code counted by its order", QStringLiteral("single-a"), true, 1, std::nullopt },
        { "a deleted code by its stored count", QStringLiteral("single-b"), true, 5, std::nullopt },
        { "a code whose promotion is gone", QStringLiteral("orphan"), true, 1, std::nullopt },
    };
    EXPECT_EQ(usage.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(usage.contains(c.id));
        EXPECT_EQ(usage[c.id].singleUse, c.singleUse);
        EXPECT_EQ(usage[c.id].usedCount, c.used);
        EXPECT_EQ(usage[c.id].usageLimit, c.limit);
    }

    // No ids: no query at all, even with the codes table gone.
    db().execute(QStringLiteral("DROP TABLE promotion_codes"));
    EXPECT_TRUE(repo->couponCodesFor({}).empty());
}

// Our own indexes: made with the repository, made again when missing, and the sale-time one
// is what a range over soldAt actually searches.
TEST_F(Reports, RangesOverTheSaleTimeUseOurIndex)
{
    const auto plan = [&](const QString& sql) {
        QString text;
        for (const ResultRow& row :
            db().select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, { int64_t { 1 }, int64_t { 2 } }))
            text += std::get<QString>(row.values().back()) + QLatin1Char('\n');
        return text;
    };
    const QString range = QStringLiteral("SELECT \"id\" FROM \"orders\" WHERE %1 >= ? AND %1 < ?")
                              .arg(ReportRepository::soldAt(QStringLiteral("orders")));
    EXPECT_TRUE(plan(range).contains(QStringLiteral("perf_orders_sold_at"))) << plan(range).toStdString();
    db().execute(QStringLiteral("DROP INDEX perf_orders_promotion_code"));
    ReportRepository again(app());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                   "('perf_orders_sold_at', 'perf_orders_promotion_code')")),
        2);
}

} // namespace
