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
#include "data/db/app_database.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/report_repository.h"
#include "data/repositories/report_summary.h"
#include "features/reports/state/report_snapshot.h"
#include "shop_seed.h"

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

using bench::kYearMs;
using bench::kYearStartMs;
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
        bench::seedYear(*app, products, orders);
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
