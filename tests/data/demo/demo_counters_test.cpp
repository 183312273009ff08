#include "demo_fixture.h"

#include "data/demo/demo_assets.h"
#include "data/demo/demo_counters.h"
#include "data/repositories/repo_indexes.h"

namespace tarlex::testing {
namespace demo_counters_test {
namespace {

class DemoCountersTest : public DemoSeedTest {
protected:
    QString seedShop()
    {
        ensureRepositoryIndexes(app());
        return seed(QStringLiteral("RESTAURANT"), loadDemoCatalogAsset()).storeId;
    }
    void order(const QString& storeId, const char* id, const QDateTime& at, const char* status,
        std::optional<QDateTime> voidedAt = std::nullopt)
    {
        OrdersCompanion row = OrdersCompanion::insert(QString::fromLatin1(id), storeId, QString::fromLatin1(id),
            QStringLiteral("member"), QStringLiteral("IQD"), at, at);
        row.paymentStatusKey = QString::fromLatin1(status);
        row.voidedAt = voidedAt;
        insert(db(), app().orders(), row);
    }
};

// The sample shop's catalog, customers and two weeks of sales are no use of the demo; what
// the visitor does from the seeding on is, and nothing else.
TEST_F(DemoCountersTest, CountOnlyWhatWasDoneSinceTheSeeding)
{
    const QString storeId = seedShop();
    ASSERT_GT(count(QStringLiteral("orders")), 0);
    EXPECT_EQ(countDemoUsage(app()), DemoCounters {});

    const QDateTime later = now().addSecs(90);
    order(storeId, "own-1", later, "paid");
    order(storeId, "own-2", later, "partial");
    order(storeId, "voided", later, "paid", later.addSecs(5));
    order(storeId, "open-bill", later, "open");
    insert(db(), app().products(), ProductsCompanion::insert(QStringLiteral("own-p"), storeId, later, later));
    db().execute(QStringLiteral("UPDATE products SET deleted_at = ? WHERE id = (SELECT id FROM products WHERE id <> "
                                "'own-p' ORDER BY rowid LIMIT 1)"),
        { int64_t { later.toMSecsSinceEpoch() } });
    insert(db(), app().customers(),
        CustomersCompanion::insert(QStringLiteral("own-c"), storeId, QStringLiteral("Dana"), later, later));
    EXPECT_EQ(
        countDemoUsage(app()), (DemoCounters { .sales = 2, .itemsAdded = 1, .itemsDeleted = 1, .customersAdded = 1 }));

    // Every count is a range of an index, never a walk over all orders or products.
    const auto plan = db().select(QStringLiteral("EXPLAIN QUERY PLAN ") + demoUsageSql(), { int64_t { 0 } });
    QStringList steps;
    for (const ResultRow& step : plan)
        steps << std::get<QString>(step.values().back());
    for (const char* index :
        { "perf_orders_sold_at", "perf_products_created", "perf_products_deleted", "perf_customers_created" })
        EXPECT_TRUE(steps.join(u'|').contains(QLatin1String(index))) << index << ": " << steps.join(u'|').toStdString();
    EXPECT_FALSE(steps.join(u'|').contains(QStringLiteral("SCAN orders"))) << steps.join(u'|').toStdString();
}

// A store that was there before the demo was not seeded by it: nothing of it counts.
TEST_F(DemoCountersTest, WithoutASeedingNothingCounts)
{
    const QString storeId = seedShop();
    db().execute(QStringLiteral("DELETE FROM kv WHERE key = ?"), { QString::fromLatin1(kDemoSeededAtKey) });
    order(storeId, "own-1", now().addSecs(90), "paid");
    EXPECT_EQ(countDemoUsage(app()), DemoCounters {});
}

} // namespace
} // namespace demo_counters_test
} // namespace tarlex::testing
