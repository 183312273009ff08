// The sales history on a long order history: the count and the first page of a 30-day range
// and of a search over all dates, each read as the list reads it (count, page of 25, lines and
// payments of the page), with the repository's own indexes in place, first without and then
// with the receipt-number index.
//
//     order_list_bench [orders=200000] [rounds=50]
#include "core/format/datetime.h"
#include "data/db/app_database.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "features/orders/state/order_list.h"
#include "features/orders/state/order_range.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;

namespace {

// Fills the file in one transaction: one store, 5000 customers, and for every order one line and
// one payment. The statements share nothing but the counter i, so the order id printf('o%08d', i)
// has to be written alike in all three, or lines and payments would name an order that does not
// exist. Each seventh order has a customer, 'c' || (1 + i % 5000): order 7 goes to c8 and order
// 5005 to c6. The rest stay NULL.
void seed(Database& db, int64_t orders, int64_t now)
{
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) "
                                  "VALUES ('s1', 'o1', 'Laden', 'IQD', 0)"));
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                  "INSERT INTO customers (id, store_id, name, search_text, created_at, updated_at) "
                                  "SELECT 'c' || i, 's1', 'Kunde ' || i, 'kunde ' || i, 0, 0 FROM n"));
        // One order every three minutes back from now: a year and more of history.
        db.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, total_minor, "
                           "customer_id, created_at, updated_at) "
                           "SELECT printf('o%08d', i), 's1', printf('A-%06d', i), 'cashier', 'IQD', 1000 + i % 97, "
                           "CASE i % 7 WHEN 0 THEN 'c' || (1 + i % 5000) ELSE NULL END, ? - i * 180000, ? - i * 180000 "
                           "FROM n"),
            { orders, now, now });
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                  "INSERT INTO order_items (id, order_id, quantity_milli, unit_price_minor, "
                                  "subtotal_minor) SELECT 'i' || i, printf('o%08d', i), 1000, 1000, 1000 FROM n"),
            { orders });
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                  "INSERT INTO order_payments (id, order_id, method_key, currency_code, amount_minor) "
                                  "SELECT 'p' || i, printf('o%08d', i), 'cash', 'IQD', 1000 FROM n"),
            { orders });
    });
}

// Takes the values by copy because it sorts them. An even count gives the upper of the two middle
// values: of 50 rounds, the one at index 25.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The clock is read while the page still exists, so freeing it is not in the figure. The total is
// that of the last round, and with no rounds it stays as the caller set it.
double timeQuery(AppDatabase& app, const orders::OrderListQuery& query, int rounds, int64_t& total)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const orders::OrderPage page = orders::readOrderPage(app, query);
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        total = page.total;
    }
    return median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int64_t orders = argc > 1 ? std::atoll(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> app = AppDatabase::open(dir.filePath(QStringLiteral("bench.sqlite")));
    ensureRepositoryIndexes(*app);
    // Taken once for both the seeding and the range: the orders count back from the same moment
    // the 30 days end at, however long the seeding takes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QElapsedTimer seeding;
    seeding.start();
    seed(app->db(), orders, now.toMSecsSinceEpoch());
    // Has to follow the seeding, since the planner's statistics describe the tables as they are
    // when this runs, and before it they were empty.
    app->db().execute(QStringLiteral("ANALYZE"));
    std::printf("seeded %lld orders in %.1f s\n", static_cast<long long>(orders), seeding.elapsed() / 1000.0);

    const ZoneSetting zone = QStringLiteral("Asia/Baghdad");
    const auto [from, to] = orders::OrderRange::fixed(orders::RangePreset::days30).bounds(now, zone);
    struct Case {
        const char* name;
        orders::OrderListQuery query;
    };
    // At one order every three minutes a day holds 480, so 30 days hold about 14400 and page 300,
    // rows 7476 to 7500 at 25 a page, is well inside them. With fewer than 7500 orders seeded it
    // would lie past the end. Receipt numbers have six digits, so A-0123 begins the hundred from
    // A-012300 to A-012399.
    const Case cases[] = {
        { "30 days, page 1", { from, to, QString(), 1 } },
        { "30 days, page 300", { from, to, QString(), 300 } },
        { "search a receipt number, all dates", { from, to, QStringLiteral("A-0123"), 1 } },
        { "search a customer, all dates", { from, to, QStringLiteral("kunde 42"), 1 } },
    };
    // First over the orders alone, then with the receipt-number index built as the program's
    // worker builds it.
    for (const bool indexed : { false, true }) {
        // The index stays in the file once built, so the plain pass must come first. The build has
        // its own clock and is not part of the query times.
        if (indexed) {
            QElapsedTimer building;
            building.start();
            ensureOrderSearchIndex(app->db());
            std::printf("receipt-number index built in %.1f s\n", building.elapsed() / 1000.0);
        }
        for (const Case& c : cases) {
            int64_t total = 0;
            const double ms = timeQuery(*app, c.query, rounds, total);
            std::printf("%-9s %-40s total %8lld  median %7.2f ms\n", indexed ? "indexed" : "plain", c.name,
                static_cast<long long>(total), ms);
        }
    }
    return 0;
}
