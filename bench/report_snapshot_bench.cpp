// The year report: the snapshot of a year of sales (every figure of the reports screen) against
// the bare SQLite aggregates over the same rows (revenue per day and per hour, quantity,
// revenue and cost per product, amount per payment method) on the same file, in one run.
//
// The catalogue is the benchmarks' seeded one; the year holds `orders` orders of two lines and
// one payment each, spread over 2026 in Baghdad time, with table bills settled later, open
// bills, voids, orders in dollars, tax on top and included, lines without product and lines
// without cost.
//
//     report_snapshot_bench [products=10000] [orders=200000] [rounds=3] [full records=1]
//
// With TARLEX_BENCH_FILE set, the seeded file is kept there, and a later run reads it again
// without seeding (the counts given must then be those it was seeded with).
//
// "full records" times the way the snapshot was made before (every order loaded with its
// lines and payments, then summed in memory) for the year and for the 30 days the screen
// opens on, checks that both ways give the same figures and prints ours/full as a ratio.
// Then the sales summary is built and both reports are read through it (figures checked
// equal to those read from the orders), once more with the last day marked as written.
#include "catalog_seed.h"
#include "data/db/app_database.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/report_repository.h"
#include "data/repositories/report_summary.h"
#include "features/reports/logic/report_snapshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;
using namespace tarlex::reports;

namespace {

constexpr int64_t kYearStartMs = 1767214800000; // 2026-01-01 00:00 in Baghdad (UTC+3)
constexpr int64_t kYearMs = 365LL * 86'400'000;
constexpr int64_t kBaghdadOffsetMs = 3 * 3'600'000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <class F> double medianMs(int rounds, F&& work)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

void seedYear(AppDatabase& app, int64_t products, int64_t orders)
{
    Database& db = app.db();
    bench::Lcg rng;
    const QString insertOrder = QStringLiteral(
        "INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, subtotal_minor, discount_minor,"
        " tax_minor, tax_bp, total_minor, payment_status_key, voided_at, created_at, updated_at, settled_at,"
        " coupon_code, code_discount_minor) VALUES (?, 's1', ?, 'm1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString insertItem = QStringLiteral(
        "INSERT INTO order_items (id, order_id, product_id, product_name_i18n, quantity_milli, unit_price_minor,"
        " tax_minor, tax_bp, subtotal_minor, cost_minor_snapshot, sort_order, pack_qty, promo_discount_minor)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString insertPayment = QStringLiteral(
        "INSERT INTO order_payments (id, order_id, method_key, currency_code, amount_minor, change_minor,"
        " change_currency_code) VALUES (?, ?, ?, ?, ?, ?, ?)");
    db.transaction([&] {
        for (int64_t n = 0; n < orders; ++n) {
            const QString id = QStringLiteral("o%1").arg(n, 7, 10, QLatin1Char('0'));
            const int64_t created = kYearStartMs + n * (kYearMs / orders) + int64_t(rng.next() % 60'000);
            const uint64_t kind = rng.next() % 100;
            const bool dollars = kind < 2;
            const bool open = kind == 2;
            const bool voided = kind == 3;
            const bool tableBill = kind >= 90;
            const bool taxIncluded = kind >= 40 && kind < 70;
            const bool taxOnTop = kind >= 70 && kind < 90;
            int64_t subtotal = 0;
            int64_t lineTax = 0;
            struct Line {
                SqlValue productId;
                QString name;
                int64_t quantityMilli;
                int64_t unit;
                int64_t subtotal;
                SqlValue cost;
                int64_t pack;
                int64_t promo;
                int64_t tax;
            };
            std::vector<Line> lines;
            for (int l = 0; l < 2; ++l) {
                const int64_t product = 1 + int64_t(rng.next() % uint64_t(products));
                const bool custom = rng.next() % 33 == 0;
                const int64_t quantity = rng.next() % 4 == 0 ? 250 + int64_t(rng.next() % 2000) : 1000 * (1 + l);
                const int64_t unit = 250 * (1 + product % 40);
                const int64_t amount = unit * quantity / 1000;
                const int64_t tax = taxIncluded ? amount * 15 / 115 : 0;
                lines.push_back(
                    { custom ? SqlValue() : SqlValue(QStringLiteral("p%1").arg(product, 8, 10, QLatin1Char('0'))),
                        custom ? QStringLiteral("{\"en\":\"Custom amount\"}")
                               : QStringLiteral("{\"ar\":\"منتج %1\",\"en\":\"Product %1\"}").arg(product),
                        quantity, unit, amount, rng.next() % 5 == 0 ? SqlValue() : SqlValue(int64_t(unit * 6 / 10)),
                        product % 3 == 0 ? 12 : 1, rng.next() % 20 == 0 ? 100 : 0, tax });
                subtotal += amount;
                lineTax += tax;
            }
            const int64_t discount = rng.next() % 10 == 0 ? 500 : 0;
            const int64_t orderTax = taxIncluded ? lineTax : (taxOnTop ? (subtotal - discount) / 10 : 0);
            const int64_t total = subtotal - discount + (taxOnTop ? orderTax : 0);
            const bool coupon = rng.next() % 100 == 0;
            db.execute(insertOrder,
                { id, QStringLiteral("INV-%1").arg(n), dollars ? QStringLiteral("USD") : QStringLiteral("IQD"),
                    subtotal, discount, orderTax, int64_t(taxIncluded ? 1500 : (taxOnTop ? 1000 : 0)), total,
                    open ? QStringLiteral("open") : QStringLiteral("paid"),
                    voided ? SqlValue(created + 60'000) : SqlValue(), tableBill ? created - 7'200'000 : created,
                    created, tableBill ? SqlValue(created) : SqlValue(),
                    coupon ? SqlValue(QStringLiteral("SAVE%1").arg(n % 5)) : SqlValue(), int64_t(coupon ? 200 : 0) });
            for (size_t l = 0; l < lines.size(); ++l) {
                const Line& line = lines[l];
                db.execute(insertItem,
                    { id + QStringLiteral("-%1").arg(l), id, line.productId, line.name, line.quantityMilli, line.unit,
                        line.tax, int64_t(taxIncluded ? 1500 : 0), line.subtotal, line.cost, int64_t(l), line.pack,
                        line.promo });
            }
            const bool card = rng.next() % 3 == 0;
            const int64_t change = card ? 0 : int64_t(rng.next() % 4) * 250;
            db.execute(insertPayment,
                { id + QStringLiteral("-pay"), id, card ? QStringLiteral("card") : QStringLiteral("cash"),
                    dollars ? QStringLiteral("USD") : QStringLiteral("IQD"), total + change, change,
                    change > 0 ? SqlValue(QStringLiteral("IQD")) : SqlValue() });
        }
    });
}

// The bare aggregates: one statement per figure that is a plain sum, over the same rows.
int64_t bareAggregates(Database& db, int64_t fromMs, int64_t toMs)
{
    static const QString sold = QStringLiteral(
        " WHERE COALESCE(o.settled_at, o.created_at) >= ?1 AND COALESCE(o.settled_at, o.created_at) < ?2"
        " AND o.payment_status_key <> 'open' AND o.voided_at IS NULL AND o.currency_code = 'IQD'");
    struct Aggregate {
        QString sql;
        bool local; // takes the store's offset as ?3
    };
    static const std::vector<Aggregate> statements {
        { QStringLiteral("SELECT (COALESCE(o.settled_at, o.created_at) + ?3) / 86400000 AS day, SUM(o.total_minor),"
                         " COUNT(*), SUM(o.tax_minor) FROM orders AS o")
                + sold + QStringLiteral(" GROUP BY day"),
            true },
        { QStringLiteral("SELECT (COALESCE(o.settled_at, o.created_at) + ?3) % 86400000 / 3600000 AS hour,"
                         " SUM(o.total_minor), COUNT(*) FROM orders AS o")
                + sold + QStringLiteral(" GROUP BY hour"),
            true },
        { QStringLiteral("SELECT i.product_id, MIN(i.product_name_i18n), SUM(i.quantity_milli * i.pack_qty),"
                         " SUM(i.subtotal_minor), SUM(i.cost_minor_snapshot * i.quantity_milli)"
                         " FROM orders AS o JOIN order_items AS i ON i.order_id = o.id")
                + sold + QStringLiteral(" GROUP BY i.product_id"),
            false },
        { QStringLiteral("SELECT p.method_key, p.currency_code, SUM(p.amount_minor), SUM(p.change_minor)"
                         " FROM orders AS o JOIN order_payments AS p ON p.order_id = o.id")
                + sold + QStringLiteral(" GROUP BY p.method_key, p.currency_code"),
            false },
    };
    int64_t rows = 0;
    for (const Aggregate& aggregate : statements) {
        Statement s = db.prepare(aggregate.sql);
        s.bind(1, fromMs).bind(2, toMs);
        if (aggregate.local)
            s.bind(3, kBaghdadOffsetMs);
        while (s.step())
            ++rows;
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const auto arg
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = arg(1, 10000);
    const int64_t orders = arg(2, 200000);
    const int rounds = int(arg(3, 3));
    const bool fullRecords = arg(4, 1) != 0;

    // TARLEX_BENCH_FILE names a file to keep the seeded year in, or to read it again from.
    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("TARLEX_BENCH_FILE");
    const bool reuse = !kept.isEmpty() && QFileInfo::exists(kept);
    std::unique_ptr<AppDatabase> app
        = AppDatabase::open(kept.isEmpty() ? dir.filePath(QStringLiteral("bench.sqlite")) : kept);
    if (!reuse) {
        QElapsedTimer t;
        t.start();
        bench::seed(*app, products);
        ensureRepositoryIndexes(*app);
        const double catalogS = double(t.elapsed()) / 1000;
        t.restart();
        seedYear(*app, products, orders);
        std::printf("seeded %lld products in %.1f s and %lld orders of 2026 in %.1f s\n",
            static_cast<long long>(products), catalogS, static_cast<long long>(orders), double(t.elapsed()) / 1000);
    }

    const QString zone = QStringLiteral("Asia/Baghdad");
    const ReportRange range
        = resolveReportRange({ QStringLiteral("custom"), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31") },
            QDateTime::fromMSecsSinceEpoch(kYearStartMs + kYearMs - 1, Qt::UTC), zone);
    const ReportSettings settings { .mayReadProfit = true,
        .costOnDevice = true,
        .primaryCode = QStringLiteral("IQD"),
        .range = range,
        .rate = RateContext { QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000 },
        .secondaryCode = QStringLiteral("USD"),
        .timeZone = zone };
    const int64_t fromMs = range.start.toMSecsSinceEpoch();
    const int64_t toMs = range.end.toMSecsSinceEpoch();
    Database& db = app->db();

    // The orders themselves first: a kept file's summary is dropped (and built again below).
    dropReportSummary(db);
    ReportSnapshot snapshot;
    int64_t bareRows = 0;
    // Warm the page cache once, then alternate, so that neither side profits from going second.
    bareAggregates(db, fromMs, toMs);
    std::vector<double> ours;
    std::vector<double> bare;
    for (int r = 0; r < rounds; ++r) {
        ours.push_back(medianMs(1, [&] { snapshot = readReportSnapshot(db, settings, fromMs, toMs); }));
        bare.push_back(medianMs(1, [&] { bareRows = bareAggregates(db, fromMs, toMs); }));
    }
    const double oursMs = median(ours);
    const double bareMs = median(bare);
    std::printf("year snapshot: %lld orders, %zu products sold, %zu days\n",
        static_cast<long long>(snapshot.orderCount), snapshot.products.size(), snapshot.byDay.size());
    std::printf("(a) year report snapshot at %lld products: median %.0f ms; bare aggregates (%lld rows) median %.0f ms;"
                " ours/bare %.2f\n",
        static_cast<long long>(products), oursMs, static_cast<long long>(bareRows), bareMs, oursMs / bareMs);

    // The way the snapshot was made before: every order of the range loaded with its lines
    // and payments, then summed in memory.
    ReportRepository repository(*app);
    const auto loadedSnapshot = [&](const ReportRange& r, const ReportSettings& forRange) {
        ReportSnapshotInput input;
        input.mayReadProfit = forRange.mayReadProfit;
        input.costOnDevice = forRange.costOnDevice;
        input.orders = repository.salesInRange(r.start, r.end);
        std::vector<QString> codeIds;
        for (const OrderDetail& detail : input.orders) {
            if (detail.order.promotionCodeId)
                codeIds.push_back(*detail.order.promotionCodeId);
        }
        input.couponCodes = repository.couponCodesFor(codeIds);
        input.primaryCode = forRange.primaryCode;
        input.range = r;
        input.rate = forRange.rate;
        input.secondaryCode = forRange.secondaryCode;
        input.timeZone = forRange.timeZone;
        return buildReportSnapshot(input);
    };
    if (fullRecords) {
        ReportSnapshot loaded;
        const double fullMs = medianMs(1, [&] { loaded = loadedSnapshot(range, settings); });
        std::printf("    full order records, then the snapshot: %.0f ms; figures %s; ours/full %.2f\n", fullMs,
            loaded == snapshot ? "equal" : "DIFFER", oursMs / fullMs);
    }

    // The 30 days the reports screen opens on, at the end of the seeded year.
    const ReportRange month = resolveReportRange(
        { QStringLiteral("30d") }, QDateTime::fromMSecsSinceEpoch(kYearStartMs + kYearMs - 3'600'000, Qt::UTC), zone);
    ReportSettings monthSettings = settings;
    monthSettings.range = month;
    const int64_t monthFrom = month.start.toMSecsSinceEpoch();
    const int64_t monthTo = month.end.toMSecsSinceEpoch();
    ReportSnapshot monthSnapshot;
    const double monthMs
        = medianMs(rounds, [&] { monthSnapshot = readReportSnapshot(db, monthSettings, monthFrom, monthTo); });
    std::printf("(b) 30-day report snapshot (%s to %s, %lld orders): median %.0f ms", qPrintable(month.fromDay),
        qPrintable(month.toDay), static_cast<long long>(monthSnapshot.orderCount), monthMs);
    if (fullRecords) {
        ReportSnapshot loaded;
        const double fullMs = medianMs(rounds, [&] { loaded = loadedSnapshot(month, monthSettings); });
        std::printf("; full records %.0f ms, figures %s; ours/full %.2f", fullMs,
            loaded == monthSnapshot ? "equal" : "DIFFER", monthMs / fullMs);
    }
    std::printf("\n");

    // The same through the sales summary, built as the program's worker builds it; the figures
    // must equal those read from the orders.
    QElapsedTimer building;
    building.start();
    ensureReportSummary(db);
    std::printf("sales summary built in %.1f s\n", double(building.elapsed()) / 1000);
    ReportSnapshot summed;
    const double summedMs = medianMs(rounds, [&] { summed = readReportSnapshot(db, settings, fromMs, toMs); });
    std::printf("(c) year report through the summary: median %.0f ms, figures %s; summary/orders %.2f\n", summedMs,
        summed == snapshot ? "equal" : "DIFFER", summedMs / oursMs);
    ReportSnapshot summedMonth;
    const double summedMonthMs
        = medianMs(rounds, [&] { summedMonth = readReportSnapshot(db, monthSettings, monthFrom, monthTo); });
    std::printf("(d) 30-day report through the summary: median %.0f ms, figures %s; summary/orders %.2f\n",
        summedMonthMs, summedMonth == monthSnapshot ? "equal" : "DIFFER", summedMonthMs / monthMs);
    // The last day written to (as the till's sales of today mark it): read from its orders.
    db.execute(
        QStringLiteral("UPDATE orders SET total_minor = total_minor WHERE COALESCE(settled_at, created_at) >= ?"),
        { toMs - 86'400'000 });
    const double markedMs = medianMs(rounds, [&] { summed = readReportSnapshot(db, settings, fromMs, toMs); });
    std::printf("(e) year report with its last day marked: median %.0f ms, figures %s\n", markedMs,
        summed == snapshot ? "equal" : "DIFFER");
    return 0;
}
