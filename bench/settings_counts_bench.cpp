// The usage counts of the store settings over a large catalogue: the products priced in a
// currency that is to be switched off, the products with a tax rate of their own, and the
// products per unit. Each is read again after product writes, so each must stay short at a
// million products.
//
//     settings_counts_bench [products=1000000] [runs=5]
#include "data/db/app_database.h"
#include "data/db/store_unit_store.h"
#include "data/db/table_access.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/repo_indexes.h"
#include "features/settings/state/tax/tax_providers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tarlex;

namespace {

// The seed picks an entry by the product's number modulo 6, so that modulus has to follow the
// length of this list.
const char* const kUnits[] = { "piece", "kg", "box", "pack", "liter", "g" };

// Writes the store, the products and their prices in one transaction. Every value is computed from
// the product's number, with nothing random, so the same count gives the same catalogue and
// figures can be compared between runs.
void seed(AppDatabase& app, int64_t count)
{
    Database& db = app.db();
    db.transaction([&] {
        insert(db, app.stores(),
            StoresCompanion::insert(QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"),
                QStringLiteral("IQD"), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)));
        const QString product = QStringLiteral(
            "INSERT INTO products (id, store_id, name_i18n, name_search, unit_key, tax_bp, is_active, deleted_at, "
            "created_at, updated_at) VALUES (?, 's1', '{}', ?, ?, ?, ?, ?, 0, 0)");
        const QString price = QStringLiteral(
            "INSERT INTO product_prices (product_id, currency_code, sell_minor, updated_at) VALUES (?, ?, ?, 0)");
        for (int64_t i = 1; i <= count; ++i) {
            // Padded to eight digits: product 1 becomes p00000001. The same string also serves as
            // the search name and links the price rows to the product.
            const QString id = QStringLiteral("p%1").arg(i, 8, 10, QLatin1Char('0'));
            // Every 997th product gets a custom unit: 997 leaves 3 when divided by 7, so it gets
            // custom-3. All seven custom keys occur from 6979 products on. The others go round the
            // list: product 1 is sold by kg, product 6 by piece.
            const QString unit
                = i % 997 == 0 ? QStringLiteral("custom-%1").arg(i % 7) : QString::fromLatin1(kUnits[i % 6]);
            // The conditions nest: a product with a rate of its own (every 100th) is also inactive
            // (every 50th), and every second one of these is soft-deleted (every 200th). A million
            // products give 10000 own rates, 5000 of them on deleted products.
            db.execute(product,
                { id, id, unit, i % 100 == 0 ? SqlValue(int64_t(500)) : SqlValue(), int64_t(i % 50 == 0 ? 0 : 1),
                    i % 200 == 0 ? SqlValue(int64_t(1)) : SqlValue() });
            // Prices run from 250 to 10000 in steps of 250: product 1 costs 500, product 39 costs
            // 10000, product 40 is back at 250.
            db.execute(price, { id, QStringLiteral("IQD"), int64_t(250 * (1 + i % 40)) });
            if (i % 10 == 0)
                db.execute(price, { id, QStringLiteral("USD"), int64_t(100 + i % 900) });
        }
    });
}

// Runs the work `runs` times, at least once, and returns the median in milliseconds, so that one
// slow first run does not decide the figure. Results of the work leave through what the callback
// captures.
double timed(const std::function<void()>& run, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // Five runs give the third smallest time; with an even number it is the upper of the two
    // middle ones.
    return ms[ms.size() / 2];
}

} // namespace

// Returns 1 as soon as the counter disagrees with the prices, so a script can tell a wrong count
// from a slow one.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    // Declared before the database, so it is destroyed after it: the folder is deleted once the
    // database object is gone.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> app = AppDatabase::open(dir.filePath(QStringLiteral("settings.sqlite")));
    QElapsedTimer seeding;
    seeding.start();
    seed(*app, products);
    ensureRepositoryIndexes(*app);
    // Comes after the rows and the indexes, because ANALYZE records statistics of what is there at
    // that moment, and the query planner chooses by them in all the timings below.
    app->db().execute(QStringLiteral("ANALYZE"));
    std::printf("seeded %lld products in %.1f s\n", static_cast<long long>(products),
        static_cast<double>(seeding.elapsed()) / 1e3);

    // What the triggers add to product writes: a thousand products with two prices each
    // written, repriced in the other currency, soft-deleted and removed.
    const auto writeRounds = [&] {
        // The products written here are deleted again in the same transaction, so the next run can
        // insert w0 to w999 anew and the catalogue keeps its size.
        Database& db = app->db();
        db.transaction([&] {
            for (int i = 0; i < 1000; ++i) {
                const QString id = QStringLiteral("w%1").arg(i);
                db.execute(QStringLiteral("INSERT INTO products (id, store_id, name_i18n, name_search, "
                                          "created_at, updated_at) VALUES (?, 's1', '{}', ?, 0, 0)"),
                    { id, id });
                for (const char* code : { "IQD", "USD" })
                    db.execute(QStringLiteral("INSERT INTO product_prices (product_id, currency_code, "
                                              "sell_minor, updated_at) VALUES (?, ?, 100, 0)"),
                        { id, QString::fromLatin1(code) });
                db.execute(QStringLiteral("UPDATE product_prices SET currency_code = 'EUR' WHERE product_id = ? "
                                          "AND currency_code = 'USD'"),
                    { id });
                db.execute(QStringLiteral("UPDATE products SET deleted_at = 1 WHERE id = ?"), { id });
                db.execute(QStringLiteral("DELETE FROM products WHERE id = ?"), { id });
            }
        });
    };
    CurrencyRepository currencies(*app);
    CurrencyUsage usd;
    CurrencyUsage iqd;
    // USD prices a tenth of the products, IQD every one. First from the prices, as before the
    // counter is laid out (and whenever it cannot be trusted), then from the counter.
    std::printf("currency usage USD from prices   %8.1f ms (median of %d)\n",
        timed([&] { usd = currencies.currencyUsage(QStringLiteral("USD")); }, runs), runs);
    std::printf("currency usage IQD from prices   %8.1f ms (every product priced)\n",
        timed([&] { iqd = currencies.currencyUsage(QStringLiteral("IQD")); }, runs));
    // Has to be timed before the counter is laid out; the same rounds are timed again further
    // down, and the difference is what the counter costs a write.
    const double writesBefore = timed(writeRounds, runs);
    QElapsedTimer filling;
    filling.start();
    // Timed by a single call, not as a median over `runs`.
    ensureCurrencyUsageCounter(app->db());
    std::printf("counter laid out and filled      %8.1f ms\n", static_cast<double>(filling.nsecsElapsed()) / 1e6);
    // Kept apart from the figures read from the prices, which are the reference for the check
    // below.
    CurrencyUsage usdCounted;
    CurrencyUsage iqdCounted;
    std::printf("currency usage USD counted       %8.3f ms\n",
        timed([&] { usdCounted = currencies.currencyUsage(QStringLiteral("USD")); }, runs));
    std::printf("currency usage IQD counted       %8.3f ms\n",
        timed([&] { iqdCounted = currencies.currencyUsage(QStringLiteral("IQD")); }, runs));
    if (usdCounted.products != usd.products || iqdCounted.products != iqd.products) {
        std::printf("counted USD %lld / IQD %lld differ from the prices' %lld / %lld\n",
            static_cast<long long>(usdCounted.products), static_cast<long long>(iqdCounted.products),
            static_cast<long long>(usd.products), static_cast<long long>(iqd.products));
        return 1;
    }
    std::printf("1000 product write rounds        %8.1f ms without the counter, %.1f ms with it (%s)\n", writesBefore,
        timed(writeRounds, runs), currencyUsageCounterPresent(app->db()) ? "kept" : "missing");
    // EUR has no price in the seed. The write rounds move their USD prices to it, so it shows
    // whether repricing and deleting were both counted back.
    for (const char* code : { "IQD", "USD", "EUR" }) {
        const QString currency = QString::fromLatin1(code);
        // Asks both sources directly instead of through the repository, which chooses between them
        // itself, so the counter is compared with the prices and not with itself.
        if (countedCurrencyUsage(app->db(), currency) != currencyUsageFromPrices(app->db(), currency)) {
            std::printf("the counter went out of step for %s\n", code);
            return 1;
        }
    }
    int64_t own = 0;
    std::printf("own tax rate count   %8.1f ms\n", timed([&] { own = store_settings::ownTaxRateCount(*app); }, runs));
    QHash<QString, int64_t> units;
    std::printf("unit usage counts    %8.1f ms\n",
        timed(
            [&] {
                // The subscription lives until the end of the lambda, so every run starts a new
                // one and pays for a full first count. No event loop runs here: `units` holds what
                // was delivered during the call.
                auto watch
                    = watchUnitUsageCounts(*app, [&units](const QHash<QString, int64_t>& counts) { units = counts; });
            },
            runs));
    std::printf("USD products %lld, IQD products %lld, own rate %lld, units %lld (piece %lld)\n",
        static_cast<long long>(usd.products), static_cast<long long>(iqd.products), static_cast<long long>(own),
        static_cast<long long>(units.size()), static_cast<long long>(units.value(QStringLiteral("piece"))));
    return 0;
}
