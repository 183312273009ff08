// The kept count of the live products priced in a currency follows every way a price or a
// product is written, as the prices themselves give it, and a counter that is missing or not
// ours is never read and is laid out afresh at the next start.
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/product_search_build.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/store_repository.h"
#include "support/event_loop.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace currency_usage_counter_test {

using namespace tarlex;
using namespace tarlex::state;
using Phase = ProductSearchIndexBuild::Phase;

namespace {

const char* const kCodes[] = { "IQD", "USD", "EUR" };

class CurrencyUsageCounter : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // The program's own way in: its provider opens the file and lays out its derived data
    // after the first screen's check.
    void start()
    {
        container.reset();
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("shop.sqlite"))) });
        ASSERT_TRUE(test::processEventsUntil([&] {
            const AsyncValue<ProductSearchIndexBuild> build = container->read(productSearchIndexBuildProvider);
            return build.hasValue() && build.value().phase == Phase::complete;
        }));
    }
    AppDatabase& app() { return *container->read(appDatabaseProvider); }
    Database& db() { return app().db(); }

    void run(const QString& sql, const std::vector<SqlValue>& args = {}) { db().execute(sql, args); }
    void addProduct(const QString& id)
    {
        run(QStringLiteral("INSERT INTO products (id, store_id, created_at, updated_at) VALUES (?, 's1', 0, 0)"),
            { id });
    }
    void addPrice(const QString& product, const QString& code)
    {
        run(QStringLiteral("INSERT INTO product_prices (product_id, currency_code, sell_minor, updated_at) "
                           "VALUES (?, ?, 500, 0)"),
            { product, code });
    }
    // Each currency's kept count is the one its prices give, and the repository answers it.
    void expectInStep(const char* step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(currencyUsageCounterPresent(db()));
        for (const char* code : kCodes) {
            const QString currency = QString::fromLatin1(code);
            const int64_t fromPrices = currencyUsageFromPrices(db(), currency);
            EXPECT_EQ(countedCurrencyUsage(db(), currency).value_or(-1), fromPrices) << code;
            EXPECT_EQ(CurrencyRepository(app()).currencyUsage(currency).products, fromPrices) << code;
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(CurrencyUsageCounter, FollowsEveryWriteOfPricesAndProducts)
{
    run(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) VALUES "
                       "('s1', 'o1', 'Laden', 'IQD', 0)"));
    for (const char* id : { "p1", "p2", "p3", "p4" }) {
        addProduct(QString::fromLatin1(id));
        addPrice(QString::fromLatin1(id), QStringLiteral("IQD"));
    }
    expectInStep("seeded");

    struct Step {
        const char* name;
        std::function<void()> write;
        int64_t usd; // what the prices give for USD after the step
    };
    const QString p1 = QStringLiteral("p1");
    const QString usd = QStringLiteral("USD");
    const Step steps[] = {
        { "price added", [&] { addPrice(p1, usd); }, 1 },
        { "price of a second product", [&] { addPrice(QStringLiteral("p2"), usd); }, 2 },
        { "price removed",
            [&] {
                run(QStringLiteral("DELETE FROM product_prices WHERE product_id = 'p2' AND currency_code = ?"),
                    { usd });
            },
            1 },
        { "price moved to another currency",
            [&] {
                run(QStringLiteral("UPDATE product_prices SET currency_code = 'EUR' WHERE product_id = 'p1' AND "
                                   "currency_code = ?"),
                    { usd });
            },
            0 },
        { "price moved to another product",
            [&] {
                run(QStringLiteral("UPDATE product_prices SET product_id = 'p3' WHERE product_id = 'p1' AND "
                                   "currency_code = 'EUR'"));
                addPrice(QStringLiteral("p4"), usd);
            },
            1 },
        { "product soft-deleted",
            [&] { run(QStringLiteral("UPDATE products SET deleted_at = 5 WHERE id IN ('p3', 'p4')")); }, 0 },
        { "price added to a deleted product", [&] { addPrice(QStringLiteral("p3"), usd); }, 0 },
        { "product restored", [&] { run(QStringLiteral("UPDATE products SET deleted_at = NULL WHERE id = 'p3'")); },
            1 },
        { "product switched off", [&] { run(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = 'p3'")); },
            0 },
        { "switched-off product updated",
            [&] { run(QStringLiteral("UPDATE products SET is_active = 0, deleted_at = NULL WHERE id = 'p3'")); }, 0 },
        { "product switched on", [&] { run(QStringLiteral("UPDATE products SET is_active = 1 WHERE id = 'p3'")); }, 1 },
        { "live product updated again",
            [&] { run(QStringLiteral("UPDATE products SET is_active = 1, deleted_at = NULL WHERE id = 'p3'")); }, 1 },
        { "product removed, its prices by cascade",
            [&] { run(QStringLiteral("DELETE FROM products WHERE id = 'p3'")); }, 0 },
        { "product written after its prices",
            [&] {
                db().transaction([&] {
                    run(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
                    addPrice(QStringLiteral("p5"), usd);
                    addPrice(QStringLiteral("p5"), QStringLiteral("IQD"));
                    addProduct(QStringLiteral("p5"));
                });
            },
            1 },
        { "prices rewritten as a pull does",
            [&] {
                db().transaction([&] {
                    run(QStringLiteral("DELETE FROM product_prices WHERE product_id = 'p5'"));
                    addPrice(QStringLiteral("p5"), QStringLiteral("EUR"));
                    addPrice(QStringLiteral("p5"), usd);
                });
            },
            1 },
        { "a failed write leaves nothing",
            [&] {
                EXPECT_ANY_THROW(db().transaction([&] {
                    addPrice(QStringLiteral("p1"), usd);
                    addPrice(QStringLiteral("p1"), usd); // the same price twice
                }));
            },
            1 },
        { "every product removed", [&] { run(QStringLiteral("DELETE FROM products")); }, 0 },
    };
    for (const Step& step : steps) {
        step.write();
        EXPECT_EQ(currencyUsageFromPrices(db(), usd), step.usd) << step.name;
        expectInStep(step.name);
    }
}

TEST_F(CurrencyUsageCounter, OneMissingOrNotOursIsNotReadAndIsLaidOutAfresh)
{
    run(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) VALUES "
                       "('s1', 'o1', 'Laden', 'IQD', 0)"));
    addProduct(QStringLiteral("p1"));
    addPrice(QStringLiteral("p1"), QStringLiteral("USD"));
    expectInStep("in place");

    // Its triggers are ours, and nothing else of their kind.
    int triggers = 0;
    for (const ResultRow& row :
        db().select(QStringLiteral(
            "SELECT type, name, sql FROM sqlite_schema WHERE name LIKE 'perf_currency_usage%' AND type = 'trigger'"))) {
        EXPECT_TRUE(isCurrencyUsageObject(std::get<QString>(row.values()[0]), std::get<QString>(row.values()[1]),
            std::get<QString>(row.values()[2])));
        ++triggers;
    }
    EXPECT_EQ(triggers, 7);
    EXPECT_FALSE(isCurrencyUsageObject(QStringLiteral("trigger"), QStringLiteral("perf_currency_usage_price_insert"),
        QStringLiteral("CREATE TRIGGER \"perf_currency_usage_price_insert\" AFTER INSERT ON \"product_prices\" BEGIN "
                       "SELECT 1; END")));

    const auto missed = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_FALSE(currencyUsageCounterPresent(db()));
        EXPECT_FALSE(countedCurrencyUsage(db(), QStringLiteral("USD")).has_value());
        // Writes meanwhile go uncounted; the count comes from the prices.
        addProduct(QStringLiteral("p2"));
        addPrice(QStringLiteral("p2"), QStringLiteral("USD"));
        EXPECT_EQ(CurrencyRepository(app()).currencyUsage(QStringLiteral("USD")).products, 2);
        start();
        expectInStep(how);
        run(QStringLiteral("DELETE FROM products WHERE id = 'p2'"));
        expectInStep(how);
    };

    run(QStringLiteral("DROP TRIGGER \"perf_currency_usage_product_delete\""));
    missed("a trigger missing");

    // A table of that name that is not ours, with counts of its own.
    dropCurrencyUsageCounter(db());
    run(QStringLiteral("CREATE TABLE \"perf_currency_usage\" (\"currency_code\" TEXT, \"products\" INTEGER)"));
    run(QStringLiteral("INSERT INTO \"perf_currency_usage\" VALUES ('USD', 40)"));
    missed("a table not ours");

    dropCurrencyUsageCounter(db());
    missed("dropped");
}

} // namespace

} // namespace currency_usage_counter_test
