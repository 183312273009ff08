// The dashboard's expiry counts over 200,000 products, each with a lot of its own (expired,
// expiring within the week, within the month or later) beside the catalogue's usual lots, read
// through the program's database provider. Each time the lots or the store's day change, the
// counts are made again; this times what that holds the interface thread:
//   - the bare loop: every product's expiry mark on the day, counted, as one pass;
//   - the store's day turning (the day tick bumps the turns with the clock a day on): the
//     longest hold of the event loop from the bump to the new counts, and the time to them;
//   - a lot written off: the same from the write to the new counts (the lots are read again on
//     a worker first), the write's own transaction among it.
// One frame is 16.7 ms.
//
//     home_expiry_bench [products=200000] [runs=5]
#include "app_state/session/app_session.h"
#include "catalog_seed.h"
#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "core/stock/expiry_badge.h"
#include "core/subscription.h"
#include "core/time/app_clock.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/catalog_page_providers.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/stock_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/stock_repository.h"
#include "data/sync/session_actor.h"
#include "features/home/state/home_providers.h"
#include "loop_probe.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tarlex;

namespace {

constexpr int64_t kDayMs = 24 * 60 * 60 * 1000;

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool until(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 120'000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// The day's counts as one loop on the calling thread: expired stock, else the earliest valid
// lot within a week.
home::ExpiryCounts bareCounts(const LotsByProduct& lots, const QString& day)
{
    home::ExpiryCounts counts;
    for (const auto& [id, product] : lots) {
        const std::optional<ExpiryBadge> badge = ExpiryBadge::of(product.lots, day);
        if (badge && badge->kind == ExpiryBadgeKind::expired)
            ++counts.expired;
        else if (badge && badge->kind == ExpiryBadgeKind::week)
            ++counts.week;
    }
    return counts;
}

// One lot per product, `offset` days from `today`: a fortieth of the products per day from
// five days ago to 34 days on, a unit each, so that writing one off empties it.
void seedDatedLots(AppDatabase& app, int64_t products, const QString& today)
{
    const QDate first = QDate::fromString(today, Qt::ISODate);
    app.db().transaction([&] {
        const QString insertLot = QStringLiteral(
            "INSERT INTO stock_lots (id, product_id, lot_number, expiry_date, qty_remaining_milli, received_at) "
            "VALUES (?, ?, ?, ?, 1000, 0)");
        for (int64_t i = 1; i <= products; ++i) {
            const QString id = QStringLiteral("p%1").arg(i, 8, 10, QLatin1Char('0'));
            const QString expiry = first.addDays(i % 40 - 5).toString(Qt::ISODate);
            app.db().execute(insertLot, { QStringLiteral("d%1").arg(i), id, QStringLiteral("D-%1").arg(i), expiry });
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 200'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("home-expiry.sqlite"));

    // The lots' days are set from today's store day, so the file is seeded anew each run.
    const QString today = storeDayKey(QDateTime::currentMSecsSinceEpoch(), ZoneSetting());
    {
        QElapsedTimer seeding;
        seeding.start();
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
        bench::seed(*app, products);
        seedDatedLots(*app, products, today);
        app->db().transaction([&] {
            MembersCompanion owner = MembersCompanion::insert(QStringLiteral("owner"), QStringLiteral("s1"),
                QStringLiteral("Sara"), QStringLiteral("OWNER"), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
            owner.isActive = true;
            owner.withoutPin = true;
            insert(app->db(), app->members(), owner);
        });
        ensureRepositoryIndexes(*app);
        app->db().execute(QStringLiteral("ANALYZE"));
        std::printf(
            "seeded %lld products with lots in %.1f s\n", static_cast<long long>(products), seeding.elapsed() / 1000.0);
    }

    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    container.read(kvRepositoryProvider)->identity().appMode().set(QStringLiteral("offline"));
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    container.notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("owner"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    container.read(sessionActorProvider)->set(QStringLiteral("owner"));

    // The dashboard's counts, heard as the screen hears them.
    home::ExpiryCounts heard;
    int changes = 0;
    Subscription counts
        = container.listen(home::expiryCountsProvider, [&](const home::ExpiryCounts*, const home::ExpiryCounts& next) {
              heard = next;
              ++changes;
          });
    Subscription lots = container.listen(productLotsProvider, [](auto, auto) {});
    QElapsedTimer opening;
    opening.start();
    if (!until([&] { return heard.expired > 0 && loadedLots(container.read(productLotsProvider)); })) {
        std::printf("the counts did not come\n");
        return 1;
    }
    std::printf(
        "first counts %d expired, %d within a week after %.1f ms\n", heard.expired, heard.week, msSince(opening));

    double bestBare = 1e18;
    double bestDayHold = 1e18;
    double bestDayTotal = 1e18;
    double bestWriteHold = 1e18;
    double bestWriteTotal = 1e18;
    bench::LoopGapProbe probe;
    std::shared_ptr<AppClock> clock = container.read(appClockProvider);
    std::shared_ptr<StockRepository> stock = container.read(stockRepositoryProvider);
    for (int run = 0; run < runs; ++run) {
        const LotsByProduct& all = *loadedLots(container.read(productLotsProvider));
        const QString day = storeDayKey(clock->nowMillis(), ZoneSetting());
        QElapsedTimer bare;
        bare.start();
        const home::ExpiryCounts looped = bareCounts(all, day);
        const double bareMs = msSince(bare);
        bestBare = std::min(bestBare, bareMs);
        if (looped != heard)
            std::printf("  the bare loop counts %d/%d, the dashboard %d/%d\n", looped.expired, looped.week,
                heard.expired, heard.week);

        // The store's midnight: the clock a day on (or back), then the program's day tick.
        const int before = changes;
        clock->adoptServerOffset(run % 2 == 0 ? kDayMs : 0);
        QApplication::processEvents();
        probe.restart();
        QElapsedTimer turned;
        turned.start();
        container.notifier(storeDayTurnsProvider).update([](int64_t turns) { return turns + 1; });
        until([&] { return changes > before; });
        const double dayTotal = msSince(turned);
        QApplication::processEvents();
        const double dayHold = probe.longestMs();
        bestDayHold = std::min(bestDayHold, dayHold);
        bestDayTotal = std::min(bestDayTotal, dayTotal);

        // A lot of an expired product written off whole.
        const int64_t product = 40 * (run + 1) + 1; // offset -4 from the first day
        const int beforeWrite = changes;
        probe.restart();
        QElapsedTimer written;
        written.start();
        stock->writeOffLot(QStringLiteral("d%1").arg(product), 1000, std::nullopt);
        const double writeMs = msSince(written);
        until([&] { return changes > beforeWrite; });
        const double writeTotal = msSince(written);
        QApplication::processEvents();
        const double writeHold = probe.longestMs();
        bestWriteHold = std::min(bestWriteHold, writeHold);
        bestWriteTotal = std::min(bestWriteTotal, writeTotal);
        std::printf("run %d: bare loop %.1f ms; day turn: counts after %.1f ms, loop held %.1f ms at most; lot "
                    "write (%.1f ms itself): counts after %.1f ms, loop held %.1f ms at most (%d expired, %d within a "
                    "week)\n",
            run + 1, bareMs, dayTotal, dayHold, writeMs, writeTotal, writeHold, heard.expired, heard.week);
    }
    std::printf("home expiry counts, %lld products with lots (best of %d): bare loop %.1f ms; day turn: loop held "
                "%.1f ms at most, counts after %.1f ms; lot write: loop held %.1f ms at most, counts after %.1f ms\n",
        static_cast<long long>(products), runs, bestBare, bestDayHold, bestDayTotal, bestWriteHold, bestWriteTotal);
    return 0;
}
