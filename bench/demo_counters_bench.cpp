// The demo ping's usage counts on a large shop: a long order history, a big catalogue and many
// customers, all older than the seeding, and a visitor's few own rows after it. Times the
// count as the ping reads it on the interface thread, with the repository's own indexes and,
// for comparison, without the three the counts added (products' and customers' times).
//
//     demo_counters_bench [orders=200000] [products=100000] [customers=20000] [rounds=200]
#include "data/db/app_database.h"
#include "data/demo/demo_counters.h"
#include "data/repositories/repo_indexes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;

namespace {

// The dividing line between the sample shop and the visitor: seedShop dates history by subtracting
// from it, dates the visitor's rows by adding to it, and stores it as text under kDemoSeededAtKey.
constexpr int64_t kSeededAt = 1'765'000'000'000;

void seedShop(Database& db, int64_t orders, int64_t products, int64_t customers)
{
    // Yields the rows 1 to the bound limit: with 3 it gives 1, 2, 3 and stops because 3 < 3 fails.
    // The first SELECT has no condition, so a limit of 0 still gives one row. Its placeholder
    // comes first in the joined SQL, so the row count must be bound first.
    const QString series
        = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) "
                                  "VALUES ('s1', 'o1', 'Laden', 'IQD', 0)"));
        db.execute(QStringLiteral("INSERT INTO kv (key, value) VALUES (?, ?)"),
            { QString::fromLatin1(kDemoSeededAtKey), QString::number(kSeededAt) });
        // The sample shop, older than the seeding, and the visitor's rows after it.
        db.execute(series
                + QStringLiteral("INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, "
                                 "created_at, updated_at, settled_at) SELECT 'h' || i, 's1', 'H-' || i, 'c', 'IQD', "
                                 "? - i * 60000, ? - i * 60000, ? - i * 60000 FROM n"),
            { orders, kSeededAt, kSeededAt, kSeededAt });
        // i starts at 1, so even the newest product, p1, is 1 ms older than the seeding.
        db.execute(series
                + QStringLiteral("INSERT INTO products (id, store_id, created_at, updated_at) "
                                 "SELECT 'p' || i, 's1', ? - i, ? - i FROM n"),
            { products, kSeededAt, kSeededAt });
        db.execute(series
                + QStringLiteral("INSERT INTO customers (id, store_id, name, created_at, updated_at) "
                                 "SELECT 'c' || i, 's1', 'Kunde ' || i, ? - i, ? - i FROM n"),
            { customers, kSeededAt, kSeededAt });
        // These 30 orders fall 1 to 30 ms after the seeding, and their own id and invoice prefixes
        // keep them apart from the history. settled_at is not set here, unlike in the history.
        db.execute(series
                + QStringLiteral("INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, "
                                 "created_at, updated_at) SELECT 'v' || i, 's1', 'V-' || i, 'c', 'IQD', ? + i, ? + i "
                                 "FROM n"),
            { int64_t { 30 }, kSeededAt, kSeededAt });
        // Sample products created before the seeding but deleted 5 ms after it, so creation and
        // deletion lie on different sides of the line.
        db.execute(QStringLiteral("UPDATE products SET deleted_at = ? WHERE id IN ('p1', 'p2')"), { kSeededAt + 5 });
    });
}

// Needs at least one round, since the median is read from the list unchecked. `last` keeps the
// result of the final round.
double medianMs(AppDatabase& app, int rounds, DemoCounters& last)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        last = countDemoUsage(app);
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    // Only the middle element has to be in its sorted place; for 200 rounds that is index 100, the
    // upper of the two middle values.
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    // The fallback covers only a missing argument; text that is not a number becomes 0.
    const auto arg
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t orders = arg(1, 200'000);
    const int64_t products = arg(2, 100'000);
    const int64_t customers = arg(3, 20'000);
    const int rounds = static_cast<int>(std::max<int64_t>(1, arg(4, 200)));

    // Declared before the database, so it is destroyed after it and the file is closed before its
    // folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> app = AppDatabase::open(dir.filePath(QStringLiteral("bench.sqlite")));
    ensureRepositoryIndexes(*app);
    seedShop(app->db(), orders, products, customers);
    // Runs after the indexes and rows exist, so the planner's statistics describe the filled
    // tables.
    app->db().execute(QStringLiteral("ANALYZE"));

    DemoCounters counts;
    const double indexed = medianMs(*app, rounds, counts);
    std::printf("counts: sales %lld, items added %lld, deleted %lld, customers added %lld\n",
        static_cast<long long>(counts.sales), static_cast<long long>(counts.itemsAdded),
        static_cast<long long>(counts.itemsDeleted), static_cast<long long>(counts.customersAdded));
    std::printf("with the indexes:    median %.3f ms\n", indexed);
    // Without IF EXISTS, these names must match indexes that ensureRepositoryIndexes made.
    for (const char* name : { "perf_products_created", "perf_products_deleted", "perf_customers_created" })
        app->db().execute(QStringLiteral("DROP INDEX \"") + QLatin1String(name) + QLatin1Char('"'));
    const double scanned = medianMs(*app, rounds, counts);
    std::printf("without the three:   median %.3f ms\n", scanned);
    return 0;
}
