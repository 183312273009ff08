/*
 * Checks that the counts behind the tax, unit and currency settings leave deleted products out,
 * and that SQLite can answer such queries through the indexes made for them. Four products are
 * seeded with a different mix of unit, own tax rate and deletion, then counted three ways. The
 * second half asks SQLite for its query plan and looks for the index names, which needs the
 * indexes to be created first.
 */
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/db/store_unit_store.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/store_repository.h"
#include "features/settings/state/tax/tax_providers.h"
#include "support/event_loop.h"
#include "support/seeded_store.h"

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace usage_counts_test {
namespace {

// Returns the plan steps of a query as one text, taken from the last column of each plan row. The
// params argument has to equal the number of placeholders in the query; each is bound to "USD".
QString planOf(AppDatabase& app, const QString& sql, int params)
{
    QString details;
    for (const ResultRow& row : app.db().select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql,
             std::vector<SqlValue>(static_cast<std::size_t>(params), QStringLiteral("USD"))))
        details += std::get<QString>(row.values().back()) + QLatin1Char(';');
    return details;
}

TEST(UsageCounts, CountLiveProductsThroughTheirIndexes)
{
    tarlex::testing::SeededStore store("OWNER");
    AppDatabase& app = store.app();
    // As the worker makes them after the first screen.
    ensureRepositoryIndexes(app);
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // p0 is a piece with its own tax but deleted, p1 is kg and p2 a piece, both with their own
    // tax, and p3 is kg without one. Alive are p1 to p3: two own rates, two kg and one piece.
    for (int i = 0; i < 4; ++i) {
        ProductsCompanion product
            = ProductsCompanion::insert(QStringLiteral("p%1").arg(i), QStringLiteral("s1"), at, at);
        product.unitKey = i % 2 ? QStringLiteral("kg") : QStringLiteral("piece");
        if (i < 3)
            product.taxBp = std::optional<int64_t>(500);
        if (i == 0)
            product.deletedAt = std::optional<QDateTime>(at);
        insert(app.db(), app.products(), product);
        // The deleted product gets a price too, so the currency count of 3 below proves that it is
        // left out.
        ProductPricesCompanion price
            = ProductPricesCompanion::insert(QStringLiteral("p%1").arg(i), QStringLiteral("USD"), at);
        insert(app.db(), app.productPrices(), price);
    }
    EXPECT_EQ(ownTaxRateCount(app), 2);
    // Declared before the watch because the callback writes into it; the watch is then destroyed
    // first.
    QHash<QString, int64_t> units;
    auto watch = watchUnitUsageCounts(app, [&units](const QHash<QString, int64_t>& counts) { units = counts; });
    // Counted on a worker: the counts arrive through the event loop.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&units] { return !units.isEmpty(); }));
    EXPECT_EQ(units.value(QStringLiteral("kg")), 2);
    EXPECT_EQ(units.value(QStringLiteral("piece")), 1);
    EXPECT_EQ(CurrencyRepository(app).currencyUsage(QStringLiteral("USD")).products, 3);

    EXPECT_TRUE(
        planOf(app, QStringLiteral("SELECT COUNT(*) FROM products WHERE deleted_at IS NULL AND tax_bp IS NOT NULL"), 0)
            .contains(QStringLiteral("perf_products_own_tax")));
    // COVERING means the grouping is answered from the index alone, without reading the product
    // rows.
    const QString unitPlan = planOf(
        app, QStringLiteral("SELECT unit_key, COUNT(*) FROM products WHERE deleted_at IS NULL GROUP BY unit_key"), 0);
    EXPECT_TRUE(unitPlan.contains(QStringLiteral("COVERING INDEX perf_products_unit_live"))) << unitPlan.toStdString();
    EXPECT_TRUE(planOf(app,
        QStringLiteral(
            "SELECT COUNT(*) AS n FROM products p WHERE p.is_active = 1 AND p.deleted_at IS NULL AND p.id IN "
            "(SELECT pp.product_id FROM product_prices pp WHERE pp.currency_code = ?1)"),
        1)
                    .contains(QStringLiteral("perf_product_prices_currency")));
}

} // namespace
} // namespace usage_counts_test
} // namespace tarlex::store_settings
