/*
 * Checks the report queries on rows inserted straight into the tables, so that counts and totals
 * are known beforehand. One test covers how coupon uses are counted, another asks SQLite's plans
 * whether ranges over the sale time use our index, and the last watches a range of one hour while
 * an open bill in it gets paid. Voided orders count neither as coupon uses nor as sales.
 */
#include "people_fixture.h"

#include "data/repositories/repo_indexes.h"
#include "data/repositories/report_repository.h"
#include "support/event_loop.h"

namespace report_repository_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

// The helpers write rows without going through the other repositories, so states such as a code
// without its promotion, or a stored count without orders, can be set up directly.
class Reports : public PeopleRepoTest {
protected:
    void SetUp() override
    {
        PeopleRepoTest::SetUp();
        seedStore();
        repo = std::make_unique<ReportRepository>(app());
    }
    // An empty limit leaves the promotion without one, and the usage must then report none.
    void promotion(const QString& id, std::optional<int64_t> limit)
    {
        auto row = PromotionsCompanion::insert(id, kStore, QStringLiteral("percent"), at(), at(), at());
        row.usageLimit = limit;
        row.requiresCode = true;
        insert(db(), app().promotions(), row);
    }
    // The stored count is set freely and may differ from the number of orders that carry the code.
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
        // The running number keeps the order ids apart within a test.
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
    // The two shared codes store 2 + 1 = 3 uses, but four live orders with shared-b follow. The
    // larger figure, 4, is what counts, even though only shared-a is asked for.
    code(QStringLiteral("shared-a"), QStringLiteral("p-shared"), false, 2);
    code(QStringLiteral("shared-b"), QStringLiteral("p-shared"), false, 1);
    code(QStringLiteral("single-a"), QStringLiteral("p-single"), true, 0);
    code(QStringLiteral("single-b"), QStringLiteral("p-single"), true, 5);
    // Its promotion is never inserted, so there is no limit to report, but the code itself must
    // still be found.
    code(QStringLiteral("orphan"), QStringLiteral("p-gone"), true, 1);
    // Marks the code as deleted without removing its row. The report must still return it with its
    // 5 stored uses.
    db().execute(QStringLiteral("UPDATE promotion_codes SET deleted_at = 1 WHERE id = 'single-b'"));
    for (int i = 0; i < 4; ++i)
        order(QStringLiteral("shared-b"));
    order(QStringLiteral("shared-a"), true); // voided: not a use
    order(QStringLiteral("single-a"));
    // One live and one voided order leave single-a with one use, against a stored count of 0.
    order(QStringLiteral("single-a"), true);

    // single-a is asked for twice and the last id belongs to no code, so six ids must give four
    // entries.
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
        // Indexing a const Qt map with a missing key gives a default value, which could pass for a
        // real entry, so its presence is asserted first.
        ASSERT_TRUE(usage.contains(c.id));
        EXPECT_EQ(usage[c.id].singleUse, c.singleUse);
        EXPECT_EQ(usage[c.id].usedCount, c.used);
        EXPECT_EQ(usage[c.id].usageLimit, c.limit);
    }

    // No ids: no query at all, even with the codes table gone.
    db().execute(QStringLiteral("DROP TABLE promotion_codes"));
    EXPECT_TRUE(repo->couponCodesFor({}).empty());
}

// The sale-time index is what a range over soldAt actually searches.
TEST_F(Reports, RangesOverTheSaleTimeUseOurIndex)
{
    ensureRepositoryIndexes(app());
    // Joins the text of every step in the plan, since the index may be named in any of them. The
    // two bound values stand for the ends of a range.
    const auto plan = [&](const QString& sql) {
        QString text;
        for (const ResultRow& row :
            db().select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, { int64_t { 1 }, int64_t { 2 } }))
            text += std::get<QString>(row.values().back()) + QLatin1Char('\n');
        return text;
    };
    // soldAt gives the SQL expression for the sale time, which arg puts in at both places. It has
    // to match the indexed expression, or SQLite cannot use the index.
    const QString range = QStringLiteral("SELECT \"id\" FROM \"orders\" WHERE %1 >= ? AND %1 < ?")
                              .arg(ReportRepository::soldAt(QStringLiteral("orders")));
    EXPECT_TRUE(plan(range).contains(QStringLiteral("perf_orders_sold_at"))) << plan(range).toStdString();
    // The report reads its orders, lines and payments by sale time, each through the index.
    for (const QString& statement : soldRangeStatements()) {
        // A statement whose sale-time condition drifts from the indexed expression would lose the
        // index name from its plan and fail here.
        const QString text = plan(statement);
        EXPECT_TRUE(text.contains(QStringLiteral("perf_orders_sold_at"))) << text.toStdString();
    }
}

// A small day of sales with known totals: what a report of the range must add up to.
TEST_F(Reports, TheRangeHoldsTheSoldOrdersBySaleTime)
{
    const QDateTime from = at();
    // 3600000 ms are one hour. The range includes its start and excludes its end, so an order on
    // the border belongs to one of two neighbouring ranges, not to both.
    const QDateTime to = at(3600000);
    struct Sale {
        const char* id;
        int64_t total;
        int64_t createdMs; // after `from`
        // Left empty, the creation time is the sale time; once set, the settlement takes its
        // place.
        std::optional<int64_t> settledMs = std::nullopt;
        const char* status = "paid";
        bool voided = false;
    };
    // Counted are at-start on the first instant, credit though only partly paid, and table-settled
    // by its payment after twenty minutes. Left out are settled-after and at-end, both exactly on
    // the end, before by one millisecond, the unpaid open bill and the voided order.
    const std::vector<Sale> sales {
        { "at-start", 1000, 0 },
        { "credit", 2500, 600000, std::nullopt, "partial" },
        { "table-settled", 4000, -86400000, 1200000 }, // opened yesterday, paid in the range
        { "settled-after", 700, 1800000, 3600000 }, // paid exactly at the end: the next range
        { "at-end", 800, 3600000 },
        { "before", 900, -1 },
        { "open-bill", 5000, 900000, std::nullopt, "open" },
        { "voided", 6000, 300000, std::nullopt, "paid", true },
    };
    for (const Sale& sale : sales) {
        const QString id = QString::fromLatin1(sale.id);
        auto row = OrdersCompanion::insert(id, kStore, id, kCashier, QStringLiteral("IQD"), at(sale.createdMs), at());
        row.totalMinor = sale.total;
        row.paymentStatusKey = QString::fromLatin1(sale.status);
        if (sale.settledMs)
            row.settledAt = std::optional<QDateTime>(at(*sale.settledMs));
        if (sale.voided)
            row.voidedAt = std::optional<QDateTime>(at());
        insert(db(), app().orders(), row);
        // One line and one payment for each order. The watch below expects exactly these, so an
        // order that picked up another's rows, or lost its own, would show.
        insert(db(), app().orderItems(),
            OrderItemsCompanion::insert(id + QStringLiteral("-l"), id, 1000, sale.total, sale.total));
        insert(db(), app().orderPayments(),
            OrderPaymentsCompanion::insert(
                id + QStringLiteral("-p"), id, QStringLiteral("cash"), QStringLiteral("IQD"), sale.total));
    }

    std::vector<std::pair<std::vector<QString>, int64_t>> seen;
    auto watch = repo->watchSalesInRange(from, to, [&](const std::vector<OrderDetail>& details) {
        std::vector<QString> ids;
        int64_t total = 0;
        for (const OrderDetail& d : details) {
            ids.push_back(d.order.id);
            total += d.order.totalMinor;
            EXPECT_EQ(d.items.size(), 1u) << d.order.id.toStdString();
            EXPECT_EQ(d.payments.size(), 1u) << d.order.id.toStdString();
        }
        seen.emplace_back(ids, total);
    });
    // The first delivery comes with the subscription, before any events are drained.
    ASSERT_EQ(seen.size(), 1u);
    // Sorted by sale time: credit at 600000 comes before table-settled at 1200000, although the
    // latter was created a day earlier. The total is 1000 + 2500 + 4000 = 7500.
    EXPECT_EQ(seen.back().first,
        (std::vector<QString> {
            QStringLiteral("at-start"), QStringLiteral("credit"), QStringLiteral("table-settled") }));
    EXPECT_EQ(seen.back().second, 7500);

    // The open bill is paid inside the range: it counts from then on, at its settlement.
    db().execute(QStringLiteral("UPDATE orders SET payment_status_key = 'paid', settled_at = ? WHERE id = 'open-bill'"),
        { AppDatabase::msOf(at(1500000)) });
    // The order was changed by plain SQL, so the test itself reports the table as written. The
    // watch runs again once the events are drained.
    db().markWritten(QStringLiteral("orders"));
    test::drainEvents();
    ASSERT_EQ(seen.size(), 2u);
    // Settled at 1500000, the bill follows table-settled; by its creation at 900000 it would stand
    // before it. Its 5000 on top of 7500 gives 12500.
    EXPECT_EQ(seen.back().first.back(), QStringLiteral("open-bill"));
    EXPECT_EQ(seen.back().second, 12500);
}

} // namespace

} // namespace report_repository_test
