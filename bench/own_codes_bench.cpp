// Own barcodes for a large part of the catalogue, given on a worker as the label screens give
// them, while the till books a sale every `pause` ms on the screens' connection: once in one
// transaction (as they were given before) and once in the short steps they are given in now.
// Reports for each the time to the answer and the sales meanwhile (p50, p95, max, and how many
// failed on the lock; the limit is 16 ms for a sale, and none may fail), beside the same sales
// booked with no codes being given.
//
// The catalogue is that of the kept shop (shop_seed.h), on a copy; a tenth of its products
// lose their codes before each run.
//
//     own_codes_bench [products=1000000] [orders=200000] [folder=/work/benchdata] [pause-ms=400]
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/order_repository.h"
#include "data/sync/session_actor.h"
#include "features/labels/state/missing_barcodes.h"
#include "shop_seed.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tarlex;

namespace {

using bench::percentile;

struct Sales {
    std::vector<double> ms;
    int failed = 0;
};

void printSales(const char* what, const Sales& sales)
{
    std::printf("%-44s %4zu: p50 %8.2f ms  p95 %8.2f ms  max %8.2f ms  failed %d\n", what, sales.ms.size(),
        percentile(sales.ms, 0.5), percentile(sales.ms, 0.95), percentile(sales.ms, 1.0), sales.failed);
}

// One sale, timed; a failure (the lock refused) is counted, not thrown.
void sell(OrderRepository& orders, int& round, int64_t products, Sales& into)
{
    QElapsedTimer t;
    t.start();
    try {
        orders.createSale(bench::shopSale(QStringLiteral("codes-sale"), round++, products));
    } catch (const std::exception& error) {
        if (++into.failed == 1)
            std::fprintf(stderr, "a sale failed: %s\n", error.what());
    }
    into.ms.push_back(double(t.nsecsElapsed()) / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto [products, orders, folder, pauseMs] = bench::sellingShopArgs(argc, argv);

    const QString path = QDir(folder).filePath(QStringLiteral("codes-run.sqlite"));
    bench::copyShop(bench::keptShop(folder, products, orders), path);
    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    Database& db = database->db();
    AppClock clock;
    SessionActor owner;
    owner.set(QStringLiteral("owner"));
    SessionActor cashier;
    cashier.set(QStringLiteral("cashier"));
    OrderRepository sales(*database, &clock, &cashier);
    int round = 0;

    Sales alone;
    for (int i = 0; i < 50; ++i) {
        sell(sales, round, products, alone);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    struct Way {
        const char* name;
        bool inSteps;
    };
    for (const Way& way : { Way { "in one transaction", false }, Way { "in steps", true } }) {
        db.execute(QStringLiteral("UPDATE products SET barcode = NULL WHERE rowid % 10 = 0"));
        const size_t missing = labels::productIdsWithoutBarcode(db).size();
        std::atomic<bool> done = false;
        size_t given = 0;
        QElapsedTimer generating;
        generating.start();
        std::thread worker([&] {
            // The worker's own connection and catalogue, as generateMissingBarcodesOnWorker has.
            std::unique_ptr<AppDatabase> own = AppDatabase::open(path);
            CatalogRepository ownCatalog(*own, &clock, &owner);
            try {
                given = (way.inSteps ? labels::generateMissingBarcodesInSteps(ownCatalog)
                                     : labels::generateMissingBarcodes(ownCatalog))
                            .created.size();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "the codes failed: %s\n", error.what());
            }
            done = true;
        });
        Sales during;
        while (!done) {
            sell(sales, round, products, during);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        worker.join();
        std::printf(
            "%zu own codes %s: %zu given in %.1f s\n", missing, way.name, given, double(generating.elapsed()) / 1000);
        const QByteArray what = QByteArray("createSale while codes are given ") + way.name;
        printSales(what.constData(), during);
    }
    printSales("createSale alone", alone);
    database.reset();
    bench::removeDatabaseFiles(path);
    return 0;
}
