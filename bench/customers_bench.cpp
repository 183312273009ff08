// The customers area over a large store: 20,000 customers, 1,000,000 ledger entries and
// 200,000 orders. It times the debt book, the visit data behind the absent customers and
// one customer's ledger page, then books credit sales one after the other with the area's
// watched reads alive (the debt book and the absent page on workers, one customer page and
// one ledger page on the event loop's own connection) and measures the longest stretch the
// event loop is blocked per sale.
//
//     customers_bench [customers=20000] [entries=1000000] [orders=200000] [sales=50] [pause-ms=300]
#include "data/customers/customer_queries.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/db/wal_checkpointer.h"
#include "data/repositories/repo_indexes.h"
#include "loop_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

using namespace tarlex;

namespace {

// One day in milliseconds, 24 × 3,600 × 1,000. All seeded times are counted back from kNow in this
// unit.
constexpr int64_t kDay = 86'400'000;
constexpr int64_t kNow = 1'765'000'000'000; // a fixed instant, so runs compare

// Pads to six digits, so 42 gives c000042 and ids sort like their numbers up to 999,999. Seeding,
// sales and reads all build ids here, which is what makes them meet on the same customer.
QString customerId(int64_t n)
{
    return QStringLiteral("c%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Fills an empty database in one transaction. `customers` must be above zero, since entries and
// orders are dealt out by remainder.
void seed(AppDatabase& app, int64_t customers, int64_t entries, int64_t orders)
{
    Database& db = app.db();
    db.transaction([&] {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(kNow - 400 * kDay, QTimeZone::utc());
        insert(db, app.stores(),
            StoresCompanion::insert(
                QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"), QStringLiteral("IQD"), at));
        const QString c = (QStringLiteral(
            "INSERT INTO customers (id, store_id, name, search_text, credit_limit_minor, created_at, updated_at)"
            " VALUES (?, 's1', ?, ?, ?, ?, ?)"));
        for (int64_t n = 0; n < customers; ++n) {
            const QString name = QStringLiteral("Kunde %1").arg(n);
            // Every seventh customer gets a credit limit, the others 0. Creation times lie one
            // millisecond apart, 400 days back, so they precede the oldest ledger entry at 365
            // days.
            db.execute(c,
                { customerId(n), name, name.toLower(), n % 7 == 0 ? int64_t(500'000) : int64_t(0),
                    kNow - 400 * kDay + n, kNow - 400 * kDay + n });
        }
        const QString l = (QStringLiteral(
            "INSERT INTO customer_ledger_entries (id, store_id, customer_id, type_key, currency_code, amount_minor,"
            " ref_type, ref_id, created_at) VALUES (?, 's1', ?, ?, ?, ?, ?, ?, ?)"));
        for (int64_t n = 0; n < entries; ++n) {
            // Two charges of 5,000, then a payment of 4,000. A customer's entries lie `customers`
            // apart, so with 20,000 each customer gets both kinds; with a multiple of three, one
            // customer's entries would all be of the same kind.
            const bool payment = n % 3 == 2;
            // Entry 10 is a charge and names order 2; entry 5 is a payment and names none. The
            // order loop gives order n to customer n * 5, so an entry and its order share a
            // customer.
            const bool order = !payment && n % 5 == 0 && n / 5 < orders;
            // Entries run from oldest to newest. The step is a whole number, 31,536 ms for
            // 1,000,000 entries, and rounding down keeps the last one before kNow.
            db.execute(l,
                { QStringLiteral("e%1").arg(n, 8, 10, QLatin1Char('0')), customerId(n % customers),
                    payment ? QStringLiteral("PAYMENT") : QStringLiteral("CHARGE"),
                    n % 11 == 0 ? QStringLiteral("USD") : QStringLiteral("IQD"),
                    payment ? int64_t(-4000) : int64_t(5000), order ? SqlValue(QStringLiteral("order")) : SqlValue(),
                    order ? SqlValue(QStringLiteral("o%1").arg(n / 5, 7, 10, QLatin1Char('0'))) : SqlValue(),
                    kNow - 365 * kDay + n * (365 * kDay / entries) });
        }
        const QString o = (QStringLiteral(
            "INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, customer_id, voided_at,"
            " created_at, updated_at) VALUES (?, 's1', ?, 'm1', 'IQD', ?, ?, ?, ?)"));
        for (int64_t n = 0; n < orders; ++n) {
            // With 200,000 orders the step is 157,680 ms, five entry steps at the default sizes,
            // so order 2 carries the same time as entry 10. Every fiftieth order is voided one
            // second after it was made.
            const int64_t atMs = kNow - 365 * kDay + n * (365 * kDay / orders);
            db.execute(o,
                { QStringLiteral("o%1").arg(n, 7, 10, QLatin1Char('0')), QStringLiteral("INV-%1").arg(n),
                    customerId((n * 5) % customers), n % 50 == 0 ? SqlValue(atMs + 1000) : SqlValue(), atMs, atMs });
        }
    });
    ensureRepositoryIndexes(app);
    // Comes last because ANALYZE gathers the query planner's statistics from the tables and
    // indexes as they stand at that moment.
    db.execute(QStringLiteral("ANALYZE"));
}

// Returns the fastest run in milliseconds, which leaves out runs slowed by other work. Freeing a
// result that `run` drops counts towards its time. `repeats` must be at least 1, or the starting
// value comes back.
template <class F> double timed(F&& run, int repeats = 5)
{
    double best = 1e18;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Books order and charge together, so neither is committed without the other. The ids are built
// from `n`, so each call needs its own.
void sale(AppDatabase& app, int n, int64_t customers)
{
    Database& db = app.db();
    db.transaction([&] {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(kNow + n * 1000, QTimeZone::utc());
        const QString order = QStringLiteral("sale-%1").arg(n);
        auto row = OrdersCompanion::insert(order, QStringLiteral("s1"), QStringLiteral("INV-S%1").arg(n),
            QStringLiteral("m1"), QStringLiteral("IQD"), at, at);
        row.customerId = customerId(n % customers);
        insert(db, app.orders(), row);
        auto entry = CustomerLedgerEntriesCompanion::insert(QStringLiteral("sale-entry-%1").arg(n),
            QStringLiteral("s1"), customerId(n % customers), QStringLiteral("CHARGE"), QStringLiteral("IQD"), 7500, at);
        entry.refType = QStringLiteral("order");
        entry.refId = order;
        insert(db, app.customerLedgerEntries(), entry);
    });
}

// Takes a copy to sort, because main still pairs sales and stalls by position. The index is cut
// down to a whole number: for 50 values p 0.95 gives 46.55, so the 47th smallest. `p` runs from 0
// to 1, and an empty list gives 0.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int64_t customers = argc > 1 ? std::atoll(argv[1]) : 20'000;
    const int64_t entries = argc > 2 ? std::atoll(argv[2]) : 1'000'000;
    const int64_t orders = argc > 3 ? std::atoll(argv[3]) : 200'000;
    const int sales = argc > 4 ? std::atoi(argv[4]) : 50;
    const int pauseMs = argc > 5 ? std::atoi(argv[5]) : 300;

    // Declared before the database, so the directory is removed only after the database object is
    // gone.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> app = AppDatabase::open(dir.filePath(QStringLiteral("customers.sqlite")));
    QElapsedTimer seeding;
    seeding.start();
    seed(*app, customers, entries, orders);
    std::printf("seeded %lld customers, %lld entries, %lld orders in %.1f s\n", static_cast<long long>(customers),
        static_cast<long long>(entries), static_cast<long long>(orders), static_cast<double>(seeding.elapsed()) / 1e3);

    Database& db = app->db();
    // As in the program: the log's checkpoints run on a worker, not inside the sales' commits.
    const std::unique_ptr<WalCheckpointer> checkpoints = WalCheckpointer::takeOver(db);
    const RateContext rate { QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000 };
    const std::vector<QString> currencies { QStringLiteral("IQD"), QStringLiteral("USD") };
    std::size_t debtors = 0;
    std::printf("debt book         %8.1f ms\n",
        timed([&] { debtors = loadDebtBook(db, kNow, QStringLiteral("IQD"), rate, currencies).rows.size(); }, 2));
    std::printf("  open charges    %8.1f ms\n", timed([&] { openChargesIn(db, QStringLiteral("IQD")); }, 1));
    std::printf("  balances        %8.1f ms\n",
        timed(
            [&] {
                // The id list is built inside the timed body, so its cost is part of this figure.
                std::vector<QString> ids;
                for (int64_t n = 0; n < customers; ++n)
                    ids.push_back(customerId(n));
                balancesOn(db, ids);
            },
            1));
    std::printf("visit data        %8.1f ms\n", timed([&] { loadVisitData(db); }));
    std::printf("absent page       %8.1f ms\n", timed([&] {
        loadAbsentPage(db, AbsentQuery { 30, {}, 1, {} }, kNow, QStringLiteral("Asia/Baghdad"));
    }));
    std::printf("ledger page       %8.2f ms\n", timed([&] { loadLedgerPage(db, customerId(42), 25, 2); }, 20));
    std::printf("customer page     %8.2f ms\n",
        timed(
            [&] {
                // Lower case, like the stored search text. Among 20,000 customers, 1,111 names
                // begin this way: 12, 120 to 129, 1200 to 1299 and 12000 to 12999.
                loadCustomerPage(db, CustomerListQuery { {}, QStringLiteral("kunde 12"), 1 });
            },
            20));
    std::printf("(%zu debtors)\n", debtors);

    // Declared ahead of the watches, whose callbacks hold it by reference, so it outlives them.
    int deliveries = 0;
    // Held as the provider holds it: the book a new one replaces is freed on a worker.
    std::optional<DebtBook> held;
    const auto book = watchDebtBook(db, kNow, QStringLiteral("IQD"), rate, currencies, [&](const DebtBook& next) {
        ++deliveries;
        // On the first delivery `held` is empty and there is nothing to retire.
        if (std::optional<DebtBook> previous = std::exchange(held, next))
            retireDebtBook(std::move(*previous));
    });
    const auto absent = watchAbsentPage(db, AbsentQuery { 30, {}, 1, {} }, kNow, QStringLiteral("Asia/Baghdad"),
        [&](const AbsentPage&) { ++deliveries; });
    const auto page
        = watchCustomerPage(db, CustomerListQuery { {}, QString(), 1 }, [&](const CustomerPage&) { ++deliveries; });
    // Customer 1 is the buyer of the second sale, n = 1.
    const auto ledger = watchLedgerPage(db, customerId(1), 1, [&](const LedgerPage&) { ++deliveries; });

    bench::LoopGapProbe probe;
    std::vector<double> saleMs;
    std::vector<double> stallMs;
    for (int n = 0; n < sales; ++n) {
        QEventLoop loop;
        // The sale runs as an event, so its booking counts as blocked time. The pause starts after
        // the booking; results that take longer fall into the next sale's figure.
        QTimer::singleShot(0, &loop, [&] {
            probe.restart();
            QElapsedTimer booking;
            booking.start();
            sale(*app, n, customers);
            saleMs.push_back(static_cast<double>(booking.nsecsElapsed()) / 1e6);
            QTimer::singleShot(pauseMs, &loop, &QEventLoop::quit);
        });
        loop.exec();
        // One value per sale, at the same position as in saleMs; the last report relies on that.
        stallMs.push_back(probe.longestMs());
    }
    std::printf(
        "sale booking p50 %.2f ms max %.2f ms | loop blocked p50 %.2f ms p95 %.2f ms max %.2f ms | results %d\n",
        percentile(saleMs, 0.5), percentile(saleMs, 1.0), percentile(stallMs, 0.5), percentile(stallMs, 0.95),
        percentile(stallMs, 1.0), deliveries);
    const auto worst = std::max_element(stallMs.begin(), stallMs.end());
    // With no sales the list is empty and there is no worst entry to read.
    if (worst != stallMs.end()) {
        const auto at = static_cast<std::size_t>(worst - stallMs.begin());
        std::printf("longest stretch at sale %zu of %d (its booking %.2f ms)\n", at + 1, sales, saleMs[at]);
    }
    return 0;
}
