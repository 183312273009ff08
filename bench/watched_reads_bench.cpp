// Watched reads beside the till: a large catalogue and order history, ten watched reads of
// the kinds the back office keeps open (product page, stock sums, low-stock count, debt
// book, sold statistics, open tables, ...), and sales booked one after the other. For each
// sale it measures how long the booking blocks its thread and the longest stretch the
// event loop of that thread is blocked, once with the watchers re-running inside the
// commit (as a plain change listener does), once with coalesced notices and heavy reads
// on workers, and once more with the log's checkpoints on a worker connection as well (the
// program's own set-up); a run without watchers shows what the booking itself costs.
//
//     watched_reads_bench [products=1000000] [orders=200000] [sales=100] [pause-ms=250]
#include "data/db/app_database.h"
#include "data/db/wal_checkpointer.h"
#include "data/db/watched_query.h"
#include "loop_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;

namespace {

constexpr int64_t kDay = 86'400'000;
constexpr int64_t kNow = 1'765'000'000'000; // a fixed instant, so runs compare

struct Read {
    const char* name;
    TableSet tables;
    QString sql;
};

// What the open screens watch; every one but the held-cart count scans or sorts many rows.
std::vector<Read> watchedReads()
{
    const TableSet products { QStringLiteral("products") };
    const TableSet orders { QStringLiteral("orders") };
    return {
        { "product page", products,
            QStringLiteral("SELECT id, name_search, stock_qty_milli FROM products WHERE deleted_at IS NULL "
                           "ORDER BY stock_qty_milli DESC, name_search LIMIT 60") },
        { "stock value", products,
            QStringLiteral("SELECT SUM(stock_qty_milli) FROM products WHERE deleted_at IS NULL") },
        { "low stock", products,
            QStringLiteral("SELECT COUNT(*) FROM products WHERE stock_tracked = 1 AND stock_qty_milli <= "
                           "min_stock_milli") },
        { "categories", products, QStringLiteral("SELECT category_id, COUNT(*) FROM products GROUP BY category_id") },
        { "debt book", { QStringLiteral("customer_ledger_entries") },
            QStringLiteral("SELECT customer_id, SUM(amount_minor) FROM customer_ledger_entries GROUP BY customer_id "
                           "ORDER BY 2 DESC LIMIT 50") },
        { "sold statistics", { QStringLiteral("order_items") },
            QStringLiteral("SELECT product_id, SUM(quantity_milli) FROM order_items GROUP BY product_id ORDER BY 2 "
                           "DESC LIMIT 20") },
        { "sales today", orders,
            QStringLiteral("SELECT COUNT(*), SUM(total_minor) FROM orders WHERE voided_at IS NULL AND created_at >= "
                           "%1")
                .arg(kNow - kDay) },
        { "shift total", orders, QStringLiteral("SELECT SUM(total_minor) FROM orders WHERE shift_id = 'shift-1'") },
        { "open tables", orders,
            QStringLiteral("SELECT COUNT(*) FROM orders WHERE table_id IS NOT NULL AND settled_at IS NULL") },
        { "held carts", { QStringLiteral("held_carts") }, QStringLiteral("SELECT COUNT(*) FROM held_carts") },
    };
}

int64_t runRead(Database& db, const QString& sql)
{
    Statement s = db.prepare(sql);
    int64_t rows = 0;
    while (s.step())
        ++rows;
    return rows;
}

void seed(Database& db, int64_t products, int64_t orders)
{
    db.transaction([&] {
        db.execute(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO products (id, store_id, category_id, name_search, barcode, stock_qty_milli, stock_tracked, "
                "min_stock_milli, created_at, updated_at) SELECT 'p' || i, 'store-1', 'c' || (i % 200), 'product ' || "
                "(i * 7919 % 1000003), '20' || i, (i * 31 % 50) * 1000, i % 3 = 0, 5000, 0, 0 FROM n"),
            { products });
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO orders (id, store_id, invoice_number, shift_id, table_id, cashier_id, "
                       "currency_code, subtotal_minor, total_minor, created_at, updated_at, settled_at) SELECT 'o' || "
                       "i, 'store-1', 'INV-' || i, 'shift-' || (i % 50), CASE WHEN i % 97 = 0 THEN 't' || (i % 20) "
                       "END, 'u1', 'IQD', 1000 * (i % 90), 1000 * (i % 90), ? - i * 60000, ? - i * 60000, CASE WHEN "
                       "i % 1000 = 0 THEN NULL ELSE ? END FROM n"),
            { orders, kNow, kNow, kNow });
        db.execute(QStringLiteral(
                       "INSERT INTO order_items (id, order_id, product_id, quantity_milli, unit_price_minor, "
                       "subtotal_minor) SELECT 'i' || o.rowid || '-' || k.k, o.id, 'p' || ((o.rowid * 13 + k.k * 101) "
                       "% ? + 1), 1000 * k.k, 1000, 1000 * k.k FROM orders o, (SELECT 1 AS k UNION ALL SELECT 2 "
                       "UNION ALL SELECT 3) k"),
            { products });
        db.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO customer_ledger_entries (id, store_id, customer_id, type_key, currency_code, "
                           "amount_minor, created_at) SELECT 'l' || i, 'store-1', 'cu' || (i % 5000), 'sale', 'IQD', "
                           "1000 * (i % 40), ? - i * 60000 FROM n"),
            { orders / 2, kNow });
    });
}

// One sale as the till books it: the order, its lines, the stock taken off and the debt
// written, in one transaction.
void createSale(Database& db, int n, int64_t products)
{
    db.transaction([&] {
        const QString order = QStringLiteral("sale-%1").arg(n);
        db.execute(QStringLiteral("INSERT INTO orders (id, store_id, invoice_number, shift_id, cashier_id, "
                                  "currency_code, subtotal_minor, total_minor, created_at, updated_at, settled_at) "
                                  "VALUES (?, 'store-1', ?, 'shift-1', 'u1', 'IQD', 5000, 5000, ?, ?, ?)"),
            { order, QStringLiteral("S-%1").arg(n), kNow + n, kNow + n, kNow + n });
        for (int line = 0; line < 3; ++line) {
            const QString product = QStringLiteral("p%1").arg((n * 37 + line * 1009) % products + 1);
            db.execute(QStringLiteral("INSERT INTO order_items (id, order_id, product_id, quantity_milli, "
                                      "unit_price_minor, subtotal_minor) VALUES (?, ?, ?, 1000, 1000, 1000)"),
                { QStringLiteral("%1-%2").arg(order).arg(line), order, product });
            db.execute(QStringLiteral("UPDATE products SET stock_qty_milli = stock_qty_milli - 1000 WHERE id = ?"),
                { product });
        }
        db.execute(QStringLiteral("INSERT INTO customer_ledger_entries (id, store_id, customer_id, type_key, "
                                  "currency_code, amount_minor, created_at) VALUES (?, 'store-1', 'cu1', 'sale', "
                                  "'IQD', 5000, ?)"),
            { order, kNow + n });
        db.markWritten({ QStringLiteral("orders"), QStringLiteral("order_items"), QStringLiteral("products"),
            QStringLiteral("customer_ledger_entries") });
    });
}

struct Figures {
    std::vector<double> saleMs; // how long createSale held its thread
    std::vector<double> stallMs; // the longest stretch the event loop was blocked, per sale
    int deliveries = 0;
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// Books `sales` sales, `pauseMs` apart, with the event loop running in between; a timer
// that fires whenever the loop is free measures the gaps.
Figures bookSales(Database& db, int firstSale, int sales, int pauseMs, int64_t products)
{
    Figures figures;
    bench::LoopGapProbe probe;
    for (int n = 0; n < sales; ++n) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            probe.restart();
            QElapsedTimer sale;
            sale.start();
            createSale(db, firstSale + n, products);
            figures.saleMs.push_back(static_cast<double>(sale.nsecsElapsed()) / 1e6);
            QTimer::singleShot(pauseMs, &loop, &QEventLoop::quit);
        });
        loop.exec();
        figures.stallMs.push_back(probe.longestMs());
    }
    return figures;
}

void print(const char* mode, const Figures& f)
{
    std::printf("%-12s createSale p50 %8.2f ms  p95 %8.2f ms  max %8.2f ms | loop blocked p50 %8.2f ms  p95 %8.2f "
                "ms  max %8.2f ms | results %d\n",
        mode, percentile(f.saleMs, 0.5), percentile(f.saleMs, 0.95), percentile(f.saleMs, 1.0),
        percentile(f.stallMs, 0.5), percentile(f.stallMs, 0.95), percentile(f.stallMs, 1.0), f.deliveries);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const int64_t orders = argc > 2 ? std::atoll(argv[2]) : 200'000;
    const int sales = argc > 3 ? std::atoi(argv[3]) : 100;
    const int pauseMs = argc > 4 ? std::atoi(argv[4]) : 250;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    QElapsedTimer seeding;
    seeding.start();
    {
        auto file = AppDatabase::open(path);
        seed(file->db(), products, orders);
    }
    std::printf("seeded %lld products, %lld orders in %.1f s; %d sales %d ms apart\n", static_cast<long long>(products),
        static_cast<long long>(orders), static_cast<double>(seeding.elapsed()) / 1000, sales, pauseMs);

    const std::vector<Read> reads = watchedReads();
    Figures inCommit;
    {
        // Each read re-run inside the commit, on the writer's thread.
        auto file = AppDatabase::open(path);
        Database& db = file->db();
        std::vector<Subscription> listening;
        int deliveries = 0;
        for (const Read& read : reads) {
            runRead(db, read.sql);
            listening.push_back(db.addChangeListener([&db, &read, &deliveries](const TableSet& written) {
                for (const QString& table : read.tables) {
                    if (written.count(table)) {
                        runRead(db, read.sql);
                        ++deliveries;
                        return;
                    }
                }
            }));
        }
        inCommit = bookSales(db, 0, sales, pauseMs, products);
        inCommit.deliveries = deliveries;
    }
    // The watched reads as the program keeps them: coalesced notices, heavy reads on workers;
    // once with the log's checkpoints inside the commits (SQLite's default), once with them on
    // a worker connection (what the program's database does).
    auto watchedRun = [&](int firstSale, bool checkpointsOnWorker) {
        auto file = AppDatabase::open(path);
        Database& db = file->db();
        std::unique_ptr<WalCheckpointer> checkpoints;
        if (checkpointsOnWorker)
            checkpoints = WalCheckpointer::takeOver(db);
        std::vector<std::unique_ptr<WatchedQuery<int64_t>>> watches;
        int deliveries = 0;
        for (const Read& read : reads) {
            const bool light = read.tables.count(QStringLiteral("held_carts")) > 0;
            watches.push_back(std::make_unique<WatchedQuery<int64_t>>(
                db, read.tables, [sql = read.sql](Database& on) { return runRead(on, sql); },
                [&deliveries](const int64_t&) { ++deliveries; },
                WatchOptions { .weight = light ? ReadWeight::light : ReadWeight::heavy }));
        }
        Figures figures = bookSales(db, firstSale, sales, pauseMs, products);
        figures.deliveries = deliveries;
        watches.clear();
        checkpoints.reset();
        return figures;
    };
    const Figures watched = watchedRun(sales, false);
    const Figures offThread = watchedRun(3 * sales, true);
    Figures alone;
    {
        // No watcher at all, SQLite's own checkpoints: what the booking itself costs here.
        auto file = AppDatabase::open(path);
        alone = bookSales(file->db(), 2 * sales, sales, pauseMs, products);
    }
    print("no watchers", alone);
    print("in commit", inCommit);
    print("watched", watched);
    print("watched+ckpt", offThread);
    const double saleRatio = percentile(inCommit.saleMs, 0.5) / std::max(percentile(watched.saleMs, 0.5), 1e-3);
    const double stallRatio = percentile(inCommit.stallMs, 1.0) / std::max(percentile(watched.stallMs, 1.0), 1e-3);
    std::printf("ratio in-commit / watched: createSale p50 %.1fx, longest loop block %.1fx\n", saleRatio, stallRatio);
    // The program's figure against the bare booking: the loop blocked per sale with ten
    // watched reads and checkpoints on a worker, over the loop blocked by the booking alone.
    for (const auto& [name, p] : { std::pair { "p50", 0.5 }, std::pair { "p95", 0.95 }, std::pair { "max", 1.0 } }) {
        const double project = percentile(offThread.stallMs, p);
        const double bare = percentile(alone.stallMs, p);
        std::printf("UI thread blocked per sale %s: project %.2f ms, bare booking %.2f ms, ratio %.2f (goal < 16 ms)\n",
            name, project, bare, project / std::max(bare, 1e-3));
    }
    return 0;
}
