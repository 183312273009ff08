// The dashboard's reorder card over the kept shop (a million products, a year of orders),
// read through the program's database provider on a copy of the file, once as the device left
// it (the set of low products built) and once as a restore or a copy from another device
// brings it (no derived data). For each it times:
//   - the bare query on the calling thread: every live, counted product's stock summed from its
//     movements and tested against its minimum, counted, then the five lowest; the card read it
//     so on the interface thread when the dashboard was made;
//   - the card's provider as the dashboard watches it: the longest hold of the event loop from
//     the watch's start to its first summary, and the time to that summary.
// One frame is 16.7 ms.
//
//     home_low_stock_bench [products=1000000] [orders=200000] [folder=/work/benchdata] [kinds=kept,restored]
#include "core/state/provider_container.h"
#include "core/subscription.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "data/repositories/catalog_list_rows.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/stock_repository.h"
#include "features/home/state/home_providers.h"
#include "loop_probe.h"
#include "shop_seed.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tarlex;

namespace {

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool until(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 300'000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// The card's read as it ran on the interface thread: the count and the five lowest, every
// product's stock summed from its movements.
LowStockSummary bareSummary(AppDatabase& app)
{
    const QString filter = QStringLiteral(" FROM \"products\" AS \"p\" WHERE \"p\".\"deleted_at\" IS NULL AND "
                                          "\"p\".\"is_active\" = 1 AND \"p\".\"stock_tracked\" = 1 AND ")
        + StockRepository::stockMilliExpr(QStringLiteral("p")) + QStringLiteral(" < \"p\".\"min_stock_milli\"");
    LowStockSummary summary;
    Statement count = app.db().prepare(QStringLiteral("SELECT COUNT(*)") + filter);
    summary.total = count.step() ? count.integer(0) : 0;
    summary.items = catalogListItems(app,
        selectWithStock(QStringLiteral("p")) + filter
            + QStringLiteral(" ORDER BY \"stock_milli\" ASC, \"p\".\"id\" ASC LIMIT 5"),
        {}, [](const ProductRow&) { return int64_t(0); });
    return summary;
}

void runKind(const QString& shop, const QString& folder, bool restored)
{
    const QString path = QDir(folder).filePath(QStringLiteral("home-low-stock-run.sqlite"));
    bench::copyShop(shop, path);
    if (restored) {
        std::unique_ptr<AppDatabase> copy = AppDatabase::open(path);
        bench::dropAllDerivedData(*copy);
        copy->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    std::printf("== %s file\n", restored ? "restored or copied" : "kept");
    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    AppDatabase& app = *container.read(appDatabaseProvider);
    std::printf("  low set present: %s\n", productLowSetPresent(app.db()) ? "yes" : "no");

    QElapsedTimer bare;
    bare.start();
    const LowStockSummary expected = bareSummary(app);
    std::printf(
        "  bare query on this thread: %.1f ms (%lld low)\n", msSince(bare), static_cast<long long>(expected.total));

    bench::LoopGapProbe probe;
    QApplication::processEvents();
    std::optional<LowStockSummary> heard;
    probe.restart();
    QElapsedTimer opening;
    opening.start();
    Subscription card = container.listen(home::homeLowStockProvider,
        [&](const state::AsyncValue<LowStockSummary>*, const state::AsyncValue<LowStockSummary>& next) {
            if (next.hasValue())
                heard = next.value();
        });
    if (const state::AsyncValue<LowStockSummary> now = container.read(home::homeLowStockProvider); now.hasValue())
        heard = now.value();
    if (!until([&] { return heard.has_value(); })) {
        std::printf("  the card's summary did not come\n");
        return;
    }
    const double total = msSince(opening);
    QApplication::processEvents();
    std::printf("  the card's provider: longest hold of the event loop %.1f ms, summary after %.1f ms (%lld low%s)\n",
        probe.longestMs(), total, static_cast<long long>(heard->total),
        heard->total == expected.total ? "" : ", NOT the bare query's count");
    probe.stop();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto number
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = number(1, 1'000'000);
    const int64_t orders = number(2, 200'000);
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/work/benchdata");
    const QStringList kinds
        = (argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("kept,restored")).split(QLatin1Char(','));
    const QString shop = bench::keptShop(folder, products, orders);
    // The copies go to a temporary folder of the benchmark's own.
    QTemporaryDir runs;
    for (const QString& kind : kinds)
        runKind(shop, runs.path(), kind == QStringLiteral("restored"));
    return 0;
}
