// Booking a sale on a seeded store: a large catalogue, a long order history and an outbox
// backlog. Each round books one sale of 20 lines through the order repository and, for
// comparison, writes the same rows (order, lines, payment, stock movements, outbox marks,
// invoice counter) with plain prepared inserts in one transaction; the ratio of the medians is
// what the repository's checks and bookkeeping cost. Then it times the count of a cashier's
// discounted sales of the store day, with and without the repository's own indexes.
//
//     sale_booking_bench [products=100000] [orders=200000] [outbox=10000] [rounds=200]
#include "core/time/app_clock.h"
#include "data/db/app_database.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/sale_checks.h"
#include "data/sync/session_actor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;

namespace {

constexpr int64_t kDay = 86'400'000;
// Shared by draftOf and rawInsert, so both sides of the ratio write the same number of lines, and
// the amounts in both are derived from it.
constexpr int64_t kLines = 20;

// Time stands still here until main calls advance, so a sale takes the same timestamp however slow
// the machine is, and runs stay comparable.
class FixedClock final : public Clock {
public:
    int64_t nowMillis() const override { return m_now; }
    void advance(int64_t ms) { m_now += ms; }

private:
    int64_t m_now = 1'765'000'000'000;
};

// Reports no elapsed time, which leaves FixedClock as the one source of moving time behind the
// AppClock built in main.
class StillStopwatch final : public MonotonicClock {
public:
    int64_t elapsedMicros() const override { return 0; }
};

// Fills the tables in bulk inside one transaction, so there is one commit instead of one per
// statement. Each recursive query n yields 1 up to its bound count and builds the ids from it; a
// count of 0 still yields the row 1, because the bound is tested only when stepping on.
void seed(Database& db, int64_t products, int64_t orders, int64_t outbox, int64_t now)
{
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) "
                                  "VALUES ('s1', 'o1', 'Laden', 'IQD', 0)"));
        db.execute(QStringLiteral("INSERT INTO currencies (code, symbol) VALUES ('IQD', 'IQD')"));
        db.execute(QStringLiteral("INSERT INTO members (user_id, store_id, name, role_key, updated_at) VALUES "
                                  "('cashier', 's1', 'Kassierer', 'CASHIER', 0), ('owner', 's1', 'Chef', 'OWNER', 0)"));
        db.execute(QStringLiteral("INSERT INTO kv (key, value) VALUES ('deviceCode', 'A')"));
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                  "INSERT INTO products (id, store_id, name_search, created_at, updated_at) "
                                  "SELECT 'p' || i, 's1', 'produkt ' || i, 0, 0 FROM n"),
            { products });
        // Orders lie one minute apart going back from now: h1 is a minute old, h1440 a full day,
        // and the default 200000 reach back about 139 days. Every fourth belongs to the owner and
        // every third has a discount, so of twelve in a row the cashier has three discounted ones
        // (3, 6 and 9). The count in timeDiscountCount therefore has both matching and
        // non-matching rows to tell apart.
        db.execute(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, total_minor, "
                "discount_minor, created_at, updated_at, settled_at) "
                "SELECT 'h' || i, 's1', 'OLD-' || i, CASE i % 4 WHEN 0 THEN 'owner' ELSE 'cashier' END, 'IQD', "
                "1000, CASE i % 3 WHEN 0 THEN 100 ELSE 0 END, ? - i * 60000, ? - i * 60000, ? - i * 60000 FROM n"),
            { orders, now, now, now });
        // The first value bound is the number of orders, the second the number of products. The
        // modulo keeps the product within the catalogue: with 100000 products, h1 gets p2, h99999
        // gets p100000 and h100000 starts again at p1.
        db.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO order_items (id, order_id, product_id, quantity_milli, unit_price_minor, "
                           "subtotal_minor) SELECT 'hi' || i, 'h' || i, 'p' || (1 + i % ?), 1000, 1000, 1000 FROM n"),
            { orders, products });
        // The backlog refers to the newest seeded orders, since h1 is the most recent one.
        db.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO outbox (kind, entity_id, created_at) SELECT 'orders', 'h' || i, 0 FROM n"),
            { outbox });
    });
}

// Builds the sale that createSale books in the given round. The round is part of the order id and
// line ids, so a round number must not be used twice on the same database.
SaleDraft draftOf(int round)
{
    SaleDraft d;
    d.id = QStringLiteral("bench-%1").arg(round);
    d.cashierId = QStringLiteral("cashier");
    d.currencyCode = QStringLiteral("IQD");
    for (int i = 0; i < kLines; ++i) {
        SaleLineDraft l;
        l.id = d.id + QStringLiteral("-l%1").arg(i);
        // Consecutive rounds take consecutive products: round 0 sells p1 to p20, round 1 p21 to
        // p40, and after 5000 rounds it starts again at p1. rawInsert uses the same formula, so
        // both sides of a round touch the same products.
        l.productId = QStringLiteral("p%1").arg(1 + (round * kLines + i) % 100000);
        l.productNameI18n = I18nMap { { QStringLiteral("ar"), QStringLiteral("منتج") } };
        // Quantities are in thousandths, so 1000 is one piece and the line's subtotal equals its
        // unit price.
        l.quantityMilli = 1000;
        l.unitPriceMinor = 500;
        l.subtotalMinor = 500;
        l.packQty = 1;
        d.lines.push_back(l);
    }
    // Must stay the sum of the line subtotals above: 20 lines of 500 give 10000. The single cash
    // payment below covers that total in full, in keeping with the status "paid".
    d.subtotalMinor = kLines * 500;
    d.totalMinor = d.subtotalMinor;
    d.payments = { SalePaymentDraft {
        QStringLiteral("cash"), QStringLiteral("IQD"), d.totalMinor, d.totalMinor, 0, std::nullopt, std::nullopt } };
    d.paymentStatusKey = QStringLiteral("paid");
    d.channelKey = QStringLiteral("pos-desktop");
    return d;
}

// The rows createSale writes, without its reads, checks and companions.
void rawInsert(Database& db, int round, int64_t now)
{
    // The prefix keeps these ids apart from the "bench-" sales and the seeded "h" orders in the
    // same tables.
    const QString id = QStringLiteral("raw-%1").arg(round);
    // One transaction around all 64 statements (three for each of the 20 lines, four for the sale
    // as a whole). Without it each insert would commit on its own, and the ratio would mostly
    // measure commits.
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, "
                                  "subtotal_minor, total_minor, payment_status_key, channel_key, created_at, "
                                  "updated_at, settled_at) VALUES (?, 's1', ?, 'cashier', 'IQD', ?, ?, 'paid', "
                                  "'pos-desktop', ?, ?, ?)"),
            { id, QStringLiteral("RAW-%1").arg(round), kLines * 500, kLines * 500, now, now, now });
        for (int i = 0; i < kLines; ++i) {
            const QString product = QStringLiteral("p%1").arg(1 + (round * kLines + i) % 100000);
            db.execute(QStringLiteral("INSERT INTO order_items (id, order_id, product_id, product_name_i18n, "
                                      "quantity_milli, unit_price_minor, subtotal_minor, sort_order, pack_qty) "
                                      "VALUES (?, ?, ?, '{\"ar\":\"x\"}', 1000, 500, 500, ?, 1)"),
                { id + QStringLiteral("-l%1").arg(i), id, product, int64_t(i) });
            const QString movement = id + QStringLiteral("-m%1").arg(i);
            db.execute(QStringLiteral("INSERT INTO stock_movements (id, store_id, product_id, type_key, "
                                      "qty_delta_milli, ref_type, ref_id, user_id, created_at) VALUES "
                                      "(?, 's1', ?, 'SALE', -1000, 'order', ?, 'cashier', ?)"),
                { movement, product, id, now });
            // Each stock movement gets its own outbox row, so a sale adds 21 of them: 20 for
            // movements and one for the order.
            db.execute(QStringLiteral("INSERT INTO outbox (kind, entity_id, created_at, actor_user_id) VALUES "
                                      "('stockMovements', ?, ?, 'cashier')"),
                { movement, now });
        }
        db.execute(QStringLiteral("INSERT INTO order_payments (id, order_id, method_key, currency_code, amount_minor, "
                                  "tendered_minor) VALUES (?, ?, 'cash', 'IQD', ?, ?)"),
            { id + QStringLiteral("-p"), id, kLines * 500, kLines * 500 });
        db.execute(QStringLiteral("INSERT INTO outbox (kind, entity_id, created_at, actor_user_id) VALUES "
                                  "('orders', ?, ?, 'cashier')"),
            { id, now });
        // Stands for the invoice counter: the first round inserts the row, later rounds update it
        // in place.
        db.execute(QStringLiteral("INSERT INTO kv (key, value) VALUES ('rawSeq', ?) ON CONFLICT (key) DO UPDATE SET "
                                  "value = excluded.value"),
            { QString::number(round) });
    });
}

// Takes a copy, so the caller's samples keep their order. With an even count it returns the upper
// of the two middle values: 1, 2, 3, 4 gives 3. No samples give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The count itself is discarded, as only the time matters. Every repeat passes the same now, so
// the same store day is counted each time.
double timeDiscountCount(AppDatabase& app, const StoreRow& store, int64_t now, int repeats)
{
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        discountedSalesOfStoreDay(app, store, now, QStringLiteral("cashier"));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    // A missing argument takes the fallback, but text that is not a number becomes 0, as
    // toLongLong returns on failure.
    const auto arg
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = arg(1, 100000);
    const int64_t orders = arg(2, 200000);
    const int64_t outbox = arg(3, 10000);
    const int rounds = int(arg(4, 200));

    // Declared before the database, so it is destroyed after it: the file is closed before its
    // folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> app = AppDatabase::open(dir.filePath(QStringLiteral("bench.sqlite")));
    FixedClock wall;
    StillStopwatch stopwatch;
    AppClock clock(wall, stopwatch);
    SessionActor session;
    session.set(QStringLiteral("cashier"));
    QElapsedTimer seeding;
    seeding.start();
    seed(app->db(), products, orders, outbox, wall.nowMillis());
    // Runs after the seeding, so these indexes are built once over the finished rows instead of
    // being updated by every seeded insert.
    ensureRepositoryIndexes(*app);
    std::printf("seeded %lld products, %lld orders, %lld outbox rows in %.1f s\n", static_cast<long long>(products),
        static_cast<long long>(orders), static_cast<long long>(outbox), double(seeding.elapsed()) / 1000);

    OrderRepository repo(*app, &clock, &session);
    std::vector<double> sale;
    std::vector<double> raw;
    for (int round = 0; round < rounds; ++round) {
        // Built before the timer starts, so preparing the draft does not count towards createSale.
        const SaleDraft draft = draftOf(round);
        QElapsedTimer t;
        t.start();
        repo.createSale(draft);
        sale.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        // Alternating the two writes within a round lets both meet a database of about the same
        // size, which grows as the rounds go on. Both also run at the same wall time.
        rawInsert(app->db(), round, wall.nowMillis());
        raw.push_back(double(t.nsecsElapsed()) / 1e6);
        // Moves the clock on by a second, so sales of successive rounds do not share one
        // timestamp.
        wall.advance(1000);
    }
    const double saleMs = median(sale);
    const double rawMs = median(raw);
    // With 0 rounds both medians are 0, and the check on rawMs prints a ratio of 0 instead of
    // dividing by zero.
    std::printf("createSale of %lld lines: median %.3f ms; raw inserts of the same rows: median %.3f ms; ratio %.2f\n",
        static_cast<long long>(kLines), saleMs, rawMs, rawMs > 0 ? saleMs / rawMs : 0.0);

    const StoreRow store = requireStore(*app);
    const double withIndex = timeDiscountCount(*app, store, wall.nowMillis(), 50);
    // Has to come after the sales and the first count, which both need the index in place. SQLite
    // reports an error when no index has this name, so a rename must be followed here. It is not
    // created again, as the temporary database ends with the run.
    app->db().execute(QStringLiteral("DROP INDEX perf_orders_cashier_sold"));
    // The clock has not moved since the first count, so both medians cover the same rows and
    // differ in how SQLite finds them.
    const double withoutIndex = timeDiscountCount(*app, store, wall.nowMillis(), 50);
    std::printf("discounted sales of the store day: median %.3f ms with the perf_ index, %.3f ms without\n", withIndex,
        withoutIndex);
    return 0;
}
