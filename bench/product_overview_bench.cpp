// The product overview of a much-sold product in a large catalogue: 1,000,000 products and
// 100,000 sale movements on the one opened. It times the screen from its construction to the
// first paint of the product's data (the price and stock tiles on screen), the best of a few
// runs, with the catalogue's derived tables and indexes in place as the program keeps them.
//
//     product_overview_bench [products=1000000] [movements=100000] [runs=5] [folder]
//
// The seeded file is kept in the folder (a temporary one by default) and used again.
#include "app_state/session/app_session.h"
#include "catalog_seed.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/sync/session_actor.h"
#include "features/catalog/view/product_overview_screen.h"
#include "screen_bench.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace tarlex;

namespace {

// The seeded movements and the opened screen share this id, so the screen has the whole load to
// read.
const QString kSold = QStringLiteral("p00000007");

// Adds the owner and the sales in one transaction, which spares a commit for each row. The sales
// are a minute apart and count back from the moment of seeding, so in a kept file they grow older
// with each later use.
void seedMovements(AppDatabase& app, int64_t movements)
{
    Database& db = app.db();
    db.transaction([&] {
        MembersCompanion owner = MembersCompanion::insert(QStringLiteral("owner"), QStringLiteral("s1"),
            QStringLiteral("Sara"), QStringLiteral("OWNER"), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        owner.isActive = true;
        owner.withoutPin = true;
        tarlex::insert(db, app.members(), owner);
        const QString insert = QStringLiteral(
            "INSERT INTO stock_movements (id, store_id, product_id, type_key, qty_delta_milli, created_at) "
            "VALUES (?, 's1', ?, 'SALE', -1000, ?)");
        const int64_t start = QDateTime::currentMSecsSinceEpoch() - movements * 60'000;
        // With the default 100,000 the ids run from ms0000000 to ms0099999, and the last sale is a
        // minute before the seeding.
        for (int64_t n = 0; n < movements; ++n)
            db.execute(insert, { QStringLiteral("ms%1").arg(n, 7, 10, QLatin1Char('0')), kSold, start + n * 60'000 });
    });
}

// Polls `done` between short turns of the event loop, since the screen's data can only arrive
// while events are handled. The time is counted from the caller's start of `timer`; after 60 s the
// wait ends and returns the time all the same.
double until(const QElapsedTimer& timer, const std::function<bool()>& done)
{
    while (!done() && timer.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Set ahead of QApplication, which reads it when constructed; it replaces any value from the
    // environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::registerTarlexFonts();
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const int64_t movements = argc > 2 ? std::atoll(argv[2]) : 100'000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    // Made even when a folder is given, but used only without one. It outlives the container
    // declared below it, so the database is not deleted from under it.
    QTemporaryDir temporary;
    const QString folder = argc > 4 ? QString::fromLocal8Bit(argv[4]) : temporary.path();
    // Both sizes are in the name, as in overview-1000000-100000.sqlite, so runs of different sizes
    // never share a file.
    const QString path = QDir(folder).filePath(QStringLiteral("overview-%1-%2.sqlite").arg(products).arg(movements));

    // The name is the only thing checked: after a change to the seeding, a kept file must be
    // deleted by hand for the change to show.
    if (!QFileInfo::exists(path)) {
        QElapsedTimer seeding;
        seeding.start();
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
        bench::seed(*app, products);
        seedMovements(*app, movements);
        // The rows come first, then the indexes and derived tables over them, and ANALYZE last, so
        // its statistics describe the finished file. A reused file skips all of this.
        ensureRepositoryIndexes(*app);
        ensureProductPageIndexes(app->db());
        app->db().execute(QStringLiteral("ANALYZE"));
        std::printf("seeded %lld products and %lld movements in %.1f s\n", static_cast<long long>(products),
            static_cast<long long>(movements), seeding.elapsed() / 1000.0);
    }

    // The seeding connection was closed at the end of the block above; from here the container
    // opens the file by this path.
    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    container.read(kvRepositoryProvider)->identity().appMode().set(QStringLiteral("offline"));
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    // The id is that of the seeded member, and the store set just before is the one the movements
    // carry.
    container.notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("owner"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    container.read(sessionActorProvider)->set(QStringLiteral("owner"));

    // Declared after the container, so the window and any screen left in it are destroyed while
    // the container still exists.
    QWidget window;
    bench::dressBenchWindow(window, QStringLiteral("en"), { 1280, 900 });
    window.show();

    double best = 1e18;
    for (int run = 0; run < runs; ++run) {
        // The clock starts ahead of the constructor, so the reading covers building the screen as
        // well as its reads.
        QElapsedTimer open;
        open.start();
        auto* screen = new catalog::ProductOverviewScreen(container, nullptr, kSold, &window);
        screen->resize(window.size());
        screen->show();
        // The children are looked up again on each pass because they may not exist until the data
        // is in. The wait needs both: the stock tile, not hidden at any level up to the screen,
        // and the recent movements, which only have to exist.
        const double opened = until(open, [&] {
            QWidget* tile = screen->findChild<QWidget*>(QStringLiteral("tile-stock"));
            QWidget* history = screen->findChild<QWidget*>(QStringLiteral("recent-moves"));
            return tile && history && tile->isVisibleTo(screen);
        });
        best = std::min(best, opened);
        // builds() is read from the screen, so the line is printed before the delete.
        std::printf("run %d: first paint of the data %.1f ms (%d builds)\n", run + 1, opened, screen->builds());
        // Deleting the screen and draining its events here keeps one run's leftovers out of the
        // next reading.
        delete screen;
        QApplication::processEvents();
    }
    std::printf("product overview, %lld products, %lld movements on the product: %.1f ms to the data (best of %d)\n",
        static_cast<long long>(products), static_cast<long long>(movements), best, runs);
    return 0;
}
