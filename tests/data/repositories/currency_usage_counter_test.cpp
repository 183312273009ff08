// The kept count of the live products priced in a currency follows every way a price or a
// product is written, as the prices themselves give it, and a counter that is missing or not
// ours is never read and is laid out afresh at the next start. Counted in batches beside the
// till, it comes out right whatever is written between the batches, on either side of the
// products counted so far, and a count stopped goes on at the next start.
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

// A catalogue larger than one batch of the count: products "a000" to "a599" in IQD, every
// tenth also in USD.
class CurrencyUsageCountInBatches : public CurrencyUsageCounter {
protected:
    void SetUp() override
    {
        CurrencyUsageCounter::SetUp();
        run(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) VALUES "
                           "('s1', 'o1', 'Laden', 'IQD', 0)"));
        db().transaction([&] {
            for (int i = 0; i < kProducts; ++i) {
                const QString id = productId(i);
                addProduct(id);
                addPrice(id, QStringLiteral("IQD"));
                if (i % 10 == 0)
                    addPrice(id, QStringLiteral("USD"));
            }
        });
        expectInStep("seeded");
    }
    static QString productId(int i) { return QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0')); }

    // The count laid out afresh and its first batch taken: the products up to somewhere in
    // "a0.." are counted, those from "a5.." on are not.
    void countFirstBatch()
    {
        dropCurrencyUsageCounter(db());
        buildCurrencyUsageCounter(db(), [] { return false; });
        ASSERT_FALSE(currencyUsageCounterPresent(db()));
        EXPECT_FALSE(countedCurrencyUsage(db(), QStringLiteral("USD")).has_value());
    }

    static constexpr int kProducts = 600;
};

TEST_F(CurrencyUsageCountInBatches, WritesBetweenTheBatchesAreCountedOnEitherSideOfTheCountedProducts)
{
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const QString usd = QStringLiteral("USD");
    const auto priceAdded = [&](const char* id) { return [this, id, usd] { addPrice(QString::fromLatin1(id), usd); }; };
    const auto sql = [&](const char* text) { return [this, text] { run(QString::fromLatin1(text)); }; };
    const Case cases[] = {
        { "price added to a counted product", priceAdded("a001") },
        { "price added to a product not counted yet", priceAdded("a501") },
        { "price removed, counted",
            sql("DELETE FROM product_prices WHERE product_id = 'a010' AND currency_code = 'USD'") },
        { "price removed, not counted yet",
            sql("DELETE FROM product_prices WHERE product_id = 'a510' AND currency_code = 'USD'") },
        { "price moved to another currency, counted",
            sql("UPDATE product_prices SET currency_code = 'EUR' WHERE product_id = 'a020' AND currency_code = "
                "'USD'") },
        { "price moved to another currency, not counted yet",
            sql("UPDATE product_prices SET currency_code = 'EUR' WHERE product_id = 'a520' AND currency_code = "
                "'USD'") },
        { "price moved from a counted product to one not counted yet",
            sql("UPDATE product_prices SET product_id = 'a531' WHERE product_id = 'a030' AND currency_code = 'USD'") },
        { "price moved from a product not counted yet to a counted one",
            sql("UPDATE product_prices SET product_id = 'a031' WHERE product_id = 'a540' AND currency_code = 'USD'") },
        { "products soft-deleted on both sides",
            sql("UPDATE products SET deleted_at = 5 WHERE id IN ('a040', 'a550')") },
        { "products switched off on both sides",
            sql("UPDATE products SET is_active = 0 WHERE id IN ('a050', 'a560')") },
        { "products removed on both sides, their prices by cascade",
            sql("DELETE FROM products WHERE id IN ('a060', 'a570')") },
        { "product added among the counted ones and past them",
            [&] {
                for (const char* id : { "a0005", "b" }) {
                    addProduct(QString::fromLatin1(id));
                    addPrice(QString::fromLatin1(id), usd);
                }
            } },
        { "product written after its prices among the counted ones",
            [&] {
                db().transaction([&] {
                    run(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
                    addPrice(QStringLiteral("a0007"), usd);
                    addProduct(QStringLiteral("a0007"));
                });
            } },
        { "a switched-off product switched on again on both sides",
            [&] {
                run(QStringLiteral("UPDATE products SET is_active = 0 WHERE id IN ('a070', 'a580')"));
                run(QStringLiteral("UPDATE products SET is_active = 1 WHERE id IN ('a070', 'a580')"));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        countFirstBatch();
        int batches = 0;
        buildCurrencyUsageCounter(db(), [&] {
            if (++batches == 1) {
                c.write();
                // Until the count is whole, it comes from the prices.
                EXPECT_FALSE(currencyUsageCounterPresent(db()));
                EXPECT_EQ(CurrencyRepository(app()).currencyUsage(usd).products, currencyUsageFromPrices(db(), usd));
            }
            return true;
        });
        EXPECT_GT(batches, 1) << "the products take more than one batch after the first";
        expectInStep(c.name);
    }
}

TEST_F(CurrencyUsageCountInBatches, AStoppedCountGoesOnAtTheNextStartAndIsOursMeanwhile)
{
    countFirstBatch();
    // A copy of the file made now holds the triggers of a count under way: still ours.
    int triggers = 0;
    for (const ResultRow& row :
        db().select(QStringLiteral(
            "SELECT type, name, sql FROM sqlite_schema WHERE name LIKE 'perf_currency_usage%' AND type = 'trigger'"))) {
        EXPECT_TRUE(isCurrencyUsageObject(std::get<QString>(row.values()[0]), std::get<QString>(row.values()[1]),
            std::get<QString>(row.values()[2])));
        ++triggers;
    }
    EXPECT_EQ(triggers, 7);
    addPrice(QStringLiteral("a002"), QStringLiteral("EUR"));
    addPrice(QStringLiteral("a502"), QStringLiteral("EUR"));
    run(QStringLiteral("DELETE FROM products WHERE id IN ('a000', 'a590')"));

    start();
    expectInStep("counted on after the start");
    EXPECT_EQ(countedCurrencyUsage(db(), QStringLiteral("EUR")).value_or(-1), 2);
    EXPECT_EQ(countedCurrencyUsage(db(), QStringLiteral("USD")).value_or(-1), kProducts / 10 - 2);
    EXPECT_TRUE(db().select(QStringLiteral("SELECT name FROM sqlite_schema WHERE name = "
                                           "'perf_currency_usage_progress'"))
                    .empty());
    // Once whole, every write is counted again.
    addPrice(QStringLiteral("a503"), QStringLiteral("EUR"));
    expectInStep("written once whole");
}

TEST_F(CurrencyUsageCountInBatches, WhatOtherWaysOfCountingLeaveIsTakenOver)
{
    // Dropped in the middle of a count (as a backup drops it from its copy), nothing of it stays.
    countFirstBatch();
    dropCurrencyUsageCounter(db());
    EXPECT_TRUE(
        db().select(QStringLiteral("SELECT name FROM sqlite_schema WHERE name LIKE 'perf_currency_usage%'")).empty());

    // Counted in one go over a count under way (a restore, or a version that counts so): whole at
    // once, and the progress goes with the count it replaced.
    countFirstBatch();
    ensureCurrencyUsageCounter(db());
    expectInStep("counted in one go over a count under way");
    EXPECT_TRUE(db().select(QStringLiteral("SELECT name FROM sqlite_schema WHERE name = "
                                           "'perf_currency_usage_progress'"))
                    .empty());

    // A version that counts in one go replaces the triggers of a count under way by name and
    // leaves its progress: the count it made is used as it is, and the progress goes.
    run(QStringLiteral("CREATE TABLE \"perf_currency_usage_progress\" (\"last_id\" TEXT)"));
    run(QStringLiteral("INSERT INTO \"perf_currency_usage_progress\" VALUES ('a100')"));
    expectInStep("beside another version's leftover");
    buildCurrencyUsageCounter(db());
    expectInStep("the leftover gone");
    EXPECT_TRUE(db().select(QStringLiteral("SELECT name FROM sqlite_schema WHERE name = "
                                           "'perf_currency_usage_progress'"))
                    .empty());
}

} // namespace

} // namespace currency_usage_counter_test
