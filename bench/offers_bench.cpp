// The offer form's product choice on a large catalogue: each page of 50 read from the database
// as the list scrolls (the first, the one after it by key), a category, a two-word search, a
// rare word and a barcode, all through the products' search index, against the whole list of
// active products with their prices that a form holding the catalogue in memory would read.
//
//   offers_bench [products] [rounds] [folder] [whole]
//
// With "whole" it also reads the whole list once (minutes at a million products).
//
// The seeded file is kept in the folder (a temporary one by default) and used again.

#include "catalog_seed.h"
#include "data/db/app_database.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tarlex;

namespace {

double medianMs(int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

ProductListQuery page(std::optional<QString> query = std::nullopt, std::optional<QString> category = std::nullopt)
{
    ProductListQuery q;
    q.query = std::move(query);
    q.categoryId = std::move(category);
    q.limit = 50;
    return q;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const auto arg
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = arg(1, 1000000);
    const int rounds = int(arg(2, 15));
    QTemporaryDir scratch;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : scratch.path();
    const QString path = QDir(folder).filePath(QStringLiteral("offers-%1.sqlite").arg(products));
    const bool seeded = QFileInfo::exists(path);
    std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
    Database& db = app->db();
    if (!seeded) {
        QElapsedTimer t;
        t.start();
        bench::seed(*app, products);
        ensureRepositoryIndexes(*app);
        ensureProductSearchIndex(*app);
        std::printf("seeded %lld products with their search index in %.1f s\n", static_cast<long long>(products),
            double(t.elapsed()) / 1000);
        db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } else {
        ensureRepositoryIndexes(*app);
        ensureProductSearchIndex(*app);
    }

    const std::vector<ProductListItem> firstPage = CatalogQueryRepository::productsOn(db, page());
    ProductListQuery next = page();
    next.after = ProductPageKey::of(firstPage.back());
    ProductListQuery barcode = page(QStringLiteral("6200000500001"));
    struct Figure {
        const char* name;
        ProductListQuery query;
    };
    const std::vector<Figure> figures {
        { "first page", page() },
        { "the page after it, by key", next },
        { "category page", page(std::nullopt, QStringLiteral("c7")) },
        { "two-word search", page(QStringLiteral("milk nido")) },
        { "rare word search", page(QStringLiteral("kalomi")) },
        { "barcode search", barcode },
    };
    std::printf("%lld products, median of %d rounds\n", static_cast<long long>(products), rounds);
    for (const Figure& f : figures) {
        size_t rows = 0;
        const double ms = medianMs(rounds, [&] { rows = CatalogQueryRepository::productsOn(db, f.query).size(); });
        std::printf("  %-28s %9.2f ms  (%zu rows)\n", f.name, ms, rows);
    }
    if (argc <= 4 || QString::fromLocal8Bit(argv[4]) != QStringLiteral("whole"))
        return 0;
    // The whole catalogue with prices, once: what holding every product in memory costs.
    size_t all = 0;
    const double whole = medianMs(1, [&] { all = CatalogQueryRepository::productsOn(db, ProductListQuery {}).size(); });
    std::printf("  %-28s %9.2f ms  (%zu rows)\n", "every active product", whole, all);
    return 0;
}
