// A product's stock history over a large catalogue: 1,000,000 products (catalog_seed.h) and
// 100,000 sales of one product. It times the history screen's open (construction to the first
// page of movement lines in its model) and the next page as the list reaches its end, each
// the best of a few runs, and the local movements query alone.
//
//     product_history_bench [products=1000000] [sales=100000] [runs=5]
#include "catalog_seed.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/repo_indexes.h"
#include "data/sync/session_actor.h"
#include "features/stock/state/product_history.h"
#include "features/stock/view/product_history_screen.h"
#include "screen_bench.h"
#include "ui/container_scope.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarlex;

namespace {

// Both the seeded sales and the screen use this id, so every sale lands in the one history that is
// opened.
const QString kProduct = QStringLiteral("p00000001");

// Writes the owner and the sales of the one product, a minute apart and ending a minute before
// now: 100,000 sales reach back 6,000,000,000 ms, about 69 days.
void seedSales(AppDatabase& app, int64_t sales)
{
    Database& db = app.db();
    const int64_t start = QDateTime::currentMSecsSinceEpoch() - sales * 60'000;
    // One transaction for all the rows; outside it each insert would commit on its own, and
    // seeding would take far longer.
    db.transaction([&] {
        // The member id and the store id here must match the ones main() gives to the session and
        // the actor.
        MembersCompanion owner = MembersCompanion::insert(QStringLiteral("owner"), QStringLiteral("s1"),
            QStringLiteral("Sara"), QStringLiteral("OWNER"), QDateTime::fromMSecsSinceEpoch(start, Qt::UTC));
        owner.isActive = true;
        owner.withoutPin = true;
        insert(db, app.members(), owner);
        const QString sql = QStringLiteral(
            "INSERT INTO stock_movements (id, store_id, product_id, type_key, qty_delta_milli, created_at, push_state)"
            " VALUES (?, 's1', ?, 'SALE', -1000, ?, 1)");
        // Ids are padded to eight digits, s00000000 to s00099999 by default, so their text order
        // is also the order of time, up to 100,000,000 sales.
        for (int64_t n = 0; n < sales; ++n)
            db.execute(sql, { QStringLiteral("s%1").arg(n, 8, 10, QLatin1Char('0')), kProduct, start + n * 60'000 });
    });
    // ANALYZE comes last, so that the planner's statistics cover the full tables and the indexes
    // just ensured.
    ensureRepositoryIndexes(app);
    db.execute(QStringLiteral("ANALYZE"));
}

// Turns the event loop until `done` holds and gives the milliseconds since the caller started
// `timer`, so work done before the call counts too. It gives up after a minute and still returns
// the time, so a figure near 60,000 means the condition never came true.
double until(const QElapsedTimer& timer, const std::function<bool()>& done)
{
    while (!done() && timer.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::registerTarlexFonts();
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const int64_t sales = argc > 2 ? std::atoll(argv[2]) : 100'000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;

    // Declared before the container so that it is destroyed after it: the folder is deleted only
    // once the container is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QElapsedTimer seeding;
    seeding.start();
    {
        // The block ends the seeding connection before the container opens the same file.
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
        bench::seed(*app, products);
        seedSales(*app, sales);
    }
    std::printf("seeded %lld products and %lld sales in %.1f s\n", static_cast<long long>(products),
        static_cast<long long>(sales), seeding.elapsed() / 1000.0);

    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    container.read(kvRepositoryProvider)->identity().appMode().set(QStringLiteral("offline"));
    // The session takes the store the rows were seeded under, "s1", before the owner is unlocked
    // in it.
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    container.notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("owner"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    container.read(sessionActorProvider)->set(QStringLiteral("owner"));

    {
        // The query runs before any screen exists, with nothing else of the history in its time.
        // The id breaks ties between equal times, which keeps the order of a page fixed.
        AppDatabase& app = *container.read(appDatabaseProvider);
        QElapsedTimer query;
        query.start();
        const auto rows = selectRows(app.db(), app.stockMovements(),
            QStringLiteral("WHERE \"product_id\" = ? ORDER BY \"created_at\" DESC, \"id\" DESC LIMIT ?"),
            { SqlValue(kProduct), SqlValue(int64_t(stock::kMovementPage)) });
        std::printf("newest %zu movements of %lld: %.2f ms\n", rows.size(), static_cast<long long>(sales),
            query.nsecsElapsed() / 1e6);
    }

    QWidget window;
    bench::dressBenchWindow(window, QStringLiteral("en"), { 1280, 900 });
    ui::attachContainerScope(window, container);
    window.show();

    // Larger than any reading, so the first run always replaces it.
    double bestOpen = 1e18;
    double bestPage = 1e18;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer open;
        // Started before the constructor, so building the widgets is part of the open.
        open.start();
        auto* screen = new stock::ProductHistoryScreen(container, nullptr, kProduct, &window);
        screen->resize(window.size());
        screen->show();
        const double opened = until(open, [&] { return screen->model().rowCount() > 0; });
        bestOpen = std::min(bestOpen, opened);
        // The next page has arrived once the count passes this one. That needs more sales than the
        // first page holds; with fewer, the wait runs its full minute.
        const int first = screen->model().rowCount();
        QElapsedTimer page;
        page.start();
        // An invalid parent index means the list's top level, which is what a list view passes
        // when it is scrolled to its end.
        screen->model().fetchMore({});
        const double paged = until(page, [&] { return screen->model().rowCount() > first; });
        bestPage = std::min(bestPage, paged);
        std::printf("run %d: open %.1f ms (%d lines), next page %.1f ms\n", run + 1, opened, first, paged);
        // Each run builds a new screen, so the old one goes first, and the events its removal
        // leaves are handled outside the next run's timing.
        delete screen;
        QApplication::processEvents();
    }
    std::printf("product history, %lld products, %lld sales: open %.1f ms, next page %.1f ms (best of %d)\n",
        static_cast<long long>(products), static_cast<long long>(sales), bestOpen, bestPage, runs);
    return 0;
}
