// Reads of the back office that held the interface thread at a million products and a year of
// orders, over a copy of the kept shop read through the program's database provider, once as
// the device left it and once as a restore or a copy from another device brings it (no derived
// data). For each:
//   - the sales history's search: a short receipt number ("INV-19", past the receipt-number
//     index's cap of candidates, so the count walks the history), a longer one ("INV-1999",
//     named by the index), and a range of more than a year without a search. Before: the
//     page read on the interface thread (readOrderPage on this thread); after: the list's
//     provider as the screen watches it, the longest hold of the event loop and the time to
//     the page;
//   - the unit keys that the product editor reads when it opens: the bare DISTINCT over the
//     live products (before) beside the program's read (after), on this thread, or through its
//     provider while the unit index is missing;
//   - the units screen's count of products per unit: the count on this thread (before) beside
//     its provider (after), the longest hold of the event loop and the time to the counts.
// One frame is 16.7 ms.
//
//     back_office_bench [products=1000000] [orders=200000] [folder=/work/benchdata] [kinds=kept,restored]
#include "core/state/provider_container.h"
#include "core/subscription.h"
#include "data/db/app_database.h"
#include "data/db/store_unit_store.h"
#include "data/providers/data_providers.h"
#include "data/providers/unit_providers.h"
#include "data/repositories/repo_indexes.h"
#include "features/orders/state/order_list.h"
#include "loop_probe.h"
#include "shop_seed.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>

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

// The provider watched as a screen watches it: the longest hold of the event loop from the
// watch's start to its first value, and the time to that value.
template <class T, class P> std::optional<T> watched(state::ProviderContainer& container, const P& provider)
{
    bench::LoopGapProbe probe;
    QApplication::processEvents();
    std::optional<T> heard;
    probe.restart();
    QElapsedTimer opening;
    opening.start();
    Subscription watch = container.listen(provider, [&](const state::AsyncValue<T>*, const state::AsyncValue<T>& next) {
        if (next.hasValue())
            heard = next.value();
    });
    if (const state::AsyncValue<T> now = container.read(provider); now.hasValue())
        heard = now.value();
    if (!until([&] { return heard.has_value(); })) {
        std::printf("    its value did not come\n");
        return std::nullopt;
    }
    const double total = msSince(opening);
    QApplication::processEvents();
    std::printf("    watched: longest hold of the event loop %.1f ms, value after %.1f ms\n", probe.longestMs(), total);
    probe.stop();
    return heard;
}

void orderSearch(state::ProviderContainer& container, AppDatabase& app, const QString& text, int days = 30)
{
    const QDateTime to = QDateTime::currentDateTimeUtc().addDays(1);
    const orders::OrderListQuery query { to.addDays(-days), to, text, 1 };
    if (text.isEmpty())
        std::printf("  the sales history over %d days\n", days);
    else
        std::printf("  the sales history searched for \"%s\"\n", qPrintable(text));
    QElapsedTimer bare;
    bare.start();
    const orders::OrderPage expected = orders::readOrderPage(app, query);
    std::printf(
        "    on this thread (before): %.1f ms, %lld orders\n", msSince(bare), static_cast<long long>(expected.total));
    if (const std::optional<orders::OrderPage> page
        = watched<orders::OrderPage>(container, orders::orderPageProvider(query)))
        std::printf("    the same page: %s\n", *page == expected ? "yes" : "NO");
}

void unitKeys(state::ProviderContainer& container, AppDatabase& app)
{
    std::printf("  the unit keys the product editor reads (unit index %s)\n",
        repositoryIndexPresent(app.db(), QStringLiteral("perf_products_unit_live")) ? "present" : "missing");
    QElapsedTimer bare;
    bare.start();
    const std::vector<ResultRow> rows
        = app.db().select(QStringLiteral("SELECT DISTINCT unit_key FROM products WHERE deleted_at IS NULL"));
    std::printf("    the DISTINCT on this thread (before): %.1f ms, %zu keys\n", msSince(bare), rows.size());
    QElapsedTimer read;
    read.start();
    const QSet<QString> keys = usedUnitKeys(app, std::nullopt);
    std::printf("    the program's read on this thread: %.2f ms, %lld keys\n", msSince(read),
        static_cast<long long>(keys.size()));
    if (const std::optional<QSet<QString>> heard = watched<QSet<QString>>(container, usedUnitKeysProvider))
        std::printf("    the same keys: %s\n", *heard == keys ? "yes" : "NO");
}

void unitCounts(state::ProviderContainer& container, AppDatabase& app)
{
    std::printf("  the units screen's products per unit\n");
    QElapsedTimer bare;
    bare.start();
    const std::vector<ResultRow> rows = app.db().select(
        QStringLiteral("SELECT unit_key, COUNT(*) FROM products WHERE deleted_at IS NULL GROUP BY unit_key"));
    std::printf("    the count on this thread (before): %.1f ms, %zu units\n", msSince(bare), rows.size());
    if (const std::optional<QHash<QString, int64_t>> counts
        = watched<QHash<QString, int64_t>>(container, unitUsageCountsProvider))
        std::printf("    units counted: %lld\n", static_cast<long long>(counts->size()));
}

void runKind(const QString& shop, const QString& folder, bool restored)
{
    const QString path = QDir(folder).filePath(QStringLiteral("back-office-run.sqlite"));
    bench::copyShop(shop, path);
    if (restored) {
        std::unique_ptr<AppDatabase> copy = AppDatabase::open(path);
        bench::dropAllDerivedData(*copy);
        copy->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    std::printf("== %s file\n", restored ? "restored or copied" : "kept");
    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    AppDatabase& app = *container.read(appDatabaseProvider);
    orderSearch(container, app, QStringLiteral("INV-19"));
    orderSearch(container, app, QStringLiteral("INV-1999"));
    orderSearch(container, app, {}, 400);
    unitKeys(container, app);
    unitCounts(container, app);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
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
