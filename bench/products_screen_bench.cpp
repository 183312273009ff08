// The back office's products screen over a large catalogue: 1,000,000 products, every fifth
// with a lot, with the derived tables and indexes the program keeps. It times the screen from
// its construction to the first page's rows on screen, five pages after it (each from the
// pager's choice to its rows on screen, and when the page's value reached the list), a
// two-word search (from the filter taking the text after the typing pause to the new page's
// rows on screen) and five pages of it, each the best of a few runs; and the catalogue's
// product total that the screen reads as it opens. The first rows come before the status
// counts, which follow from a worker; the five pages are chosen once the counts are in (the
// pager shows only then). One frame is 16.7 ms.
//
//     products_screen_bench [products=1000000] [runs=5] [folder]
//
// The seeded file is kept in the folder (a temporary one by default) and used again.
#include "app_state/session/app_session.h"
#include "catalog_seed.h"
#include "core/state/provider_container.h"
#include "core/subscription.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/catalog_page_providers.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/catalog_usage.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/sync/session_actor.h"
#include "features/products/list/view/product_list_body.h"
#include "features/products/list/view/products_screen.h"
#include "screen_bench.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tarlex;

namespace {

double until(const QElapsedTimer& timer, const std::function<bool()>& done)
{
    while (!done() && timer.elapsed() < 120'000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The body shows the rows of `page` of the search (every row's search text holds each of its
// words) and its first row is built.
bool rowsShown(product_list::ProductsScreen& screen, int64_t page, const QString& query)
{
    product_list::ProductListBody* body = screen.body();
    if (!body || !screen.page() || screen.page()->page != page || body->state().rows.empty()
        || body->state().filter.query != query)
        return false;
    for (const QString& word : query.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        for (const product_list::ProductRowFacts& row : body->state().rows) {
            if (!row.item.product.nameSearch.contains(word))
                return false;
        }
    }
    const QString first = body->state().rows.front().item.product.id;
    QWidget* cell = body->findChild<QWidget*>(QStringLiteral("name-") + first);
    return cell && cell->isVisibleTo(&screen);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::registerTarlexFonts();
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir temporary;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path();
    const QString path = QDir(folder).filePath(QStringLiteral("products-screen-%1.sqlite").arg(products));

    if (!QFileInfo::exists(path)) {
        QElapsedTimer seeding;
        seeding.start();
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
        bench::seed(*app, products);
        app->db().transaction([&] {
            insert(app->db(), app->currencies(),
                CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
            StoreCurrenciesCompanion primary
                = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("IQD"));
            primary.isPrimary = true;
            primary.isActive = true;
            insert(app->db(), app->storeCurrencies(), primary);
            MembersCompanion owner = MembersCompanion::insert(QStringLiteral("owner"), QStringLiteral("s1"),
                QStringLiteral("Sara"), QStringLiteral("OWNER"), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
            owner.isActive = true;
            owner.withoutPin = true;
            insert(app->db(), app->members(), owner);
        });
        ensureRepositoryIndexes(*app);
        ensureProductPageIndexes(app->db());
        ensureProductSearchIndex(*app);
        app->db().execute(QStringLiteral("ANALYZE"));
        std::printf("seeded %lld products in %.1f s\n", static_cast<long long>(products), seeding.elapsed() / 1000.0);
    }

    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    container.read(kvRepositoryProvider)->identity().appMode().set(QStringLiteral("offline"));
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    container.notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("owner"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    container.read(sessionActorProvider)->set(QStringLiteral("owner"));

    QWidget window;
    bench::dressBenchWindow(window, QStringLiteral("en"), { 1280, 900 });
    window.show();

    // When each page value reaches the list's provider, apart from its rows reaching the screen.
    QElapsedTimer clock;
    clock.start();
    double arrived = 0;
    // Heard only while a screen is open, so that closing it lets the list's providers go as
    // the program does.
    auto hear = [&] {
        return container.listen(catalogProductPageProvider(QStringLiteral("en")),
            [&](const state::AsyncValue<ProductPage>*, const state::AsyncValue<ProductPage>& next) {
                if (next.hasValue())
                    arrived = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            });
    };
    {
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
        // The catalogue's total, which the list reads on the interface's thread when it opens.
        for (const char* pass : { "cold", "warm" }) {
            QElapsedTimer count;
            count.start();
            int64_t total = -1;
            const Watch<int64_t> once = watchCatalogProductTotal(*app, [&](int64_t n) { total = n; });
            std::printf("the catalogue's product total alone (%s): %lld in %.1f ms\n", pass,
                static_cast<long long>(total), count.nsecsElapsed() / 1e6);
        }
    }
    const QString twoWords = QStringLiteral("milk nido");
    double bestOpen = 1e18;
    double bestSearch = 1e18;
    double bestPlainMax = 1e18;
    double bestSearchMax = 1e18;
    // Five pages after the one shown: each from the pager's choice to its rows on screen.
    auto fivePages = [&](product_list::ProductsScreen& screen, const QString& query) {
        double slowest = 0;
        for (int64_t page = 2; page <= 6; ++page) {
            QElapsedTimer step;
            step.start();
            const double asked = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            screen.setPage(page);
            const double took = until(step, [&] { return rowsShown(screen, page, query); });
            std::printf("  page %lld%s: value after %.1f ms, rows on screen after %.1f ms\n",
                static_cast<long long>(page), query.isEmpty() ? "" : " of the search", arrived - asked, took);
            slowest = std::max(slowest, took);
        }
        return slowest;
    };
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer open;
        open.start();
        auto* screen = new product_list::ProductsScreen(container, nullptr, std::nullopt, &window);
        screen->resize(window.size());
        screen->show();
        Subscription arrivals = hear();
        const double opened = until(open, [&] { return rowsShown(*screen, 1, QString()); });
        bestOpen = std::min(bestOpen, opened);
        std::printf("  first page's rows on screen after %.1f ms\n", opened);
        // The pager shows once the counts are in: the five pages are chosen after that.
        const double counted = until(open, [&] { return screen->page() && !screen->page()->countsPending; });
        std::printf("  first page counted after %.1f ms\n", counted);
        const double plainMax = fivePages(*screen, QString());
        bestPlainMax = std::min(bestPlainMax, plainMax);

        QElapsedTimer search;
        search.start();
        container.notifier(productFilterProvider).setQuery(twoWords);
        const double searched = until(search, [&] { return rowsShown(*screen, 1, twoWords); });
        bestSearch = std::min(bestSearch, searched);
        const double searchMax = fivePages(*screen, twoWords);
        bestSearchMax = std::min(bestSearchMax, searchMax);
        std::printf("run %d: open %.1f ms, slowest of five pages %.1f ms, two-word search %.1f ms, slowest of its five "
                    "pages %.1f ms\n",
            run + 1, opened, plainMax, searched, searchMax);
        arrivals = {};
        delete screen;
        container.notifier(productFilterProvider).setQuery(QString());
        QApplication::processEvents();
    }
    std::printf("products screen, %lld products (best of %d): open %.1f ms, slowest of five pages %.1f ms, two-word "
                "search %.1f ms, slowest of its five pages %.1f ms\n",
        static_cast<long long>(products), runs, bestOpen, bestPlainMax, bestSearch, bestSearchMax);
    return 0;
}
