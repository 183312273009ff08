// The back office's product page on a large catalogue: the unnarrowed first page sorted by
// shown name, a deep page, a category page, a two-word search, and the six counts, each timed
// with the page's perf_ sort-key indexes and without them (the plain statements on the
// versioned schema and the repositories' indexes), as a ratio. Also how long the indexes take
// to build, which the search index's worker does after the first screen.
//
//   product_page_bench [products] [movements per product] [rounds] [folder]
//
// The seeded file is kept in the folder (a temporary one by default) and used again.

#include "catalog_seed.h"
#include "data/db/app_database.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_page_query.h"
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

// Movements beyond the seed's: `perProduct` sales of one piece for every product.
void addMovements(AppDatabase& app, int64_t products, int64_t perProduct)
{
    Database& db = app.db();
    db.transaction([&] {
        const QString sql = QStringLiteral(
            "INSERT INTO stock_movements (id, store_id, product_id, type_key, qty_delta_milli, created_at) "
            "VALUES (?, 's1', ?, 'SALE', -1000, 0)");
        int64_t n = 0;
        for (int64_t i = 1; i <= products; ++i) {
            const QString id = QStringLiteral("p%1").arg(i, 8, 10, QLatin1Char('0'));
            for (int64_t k = 0; k < perProduct; ++k)
                db.execute(sql, { QStringLiteral("x%1").arg(++n), id });
        }
    });
}

struct Figure {
    const char* name;
    ProductPageRequest request;
    bool rowsOnly;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const auto arg
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = arg(1, 100000);
    const int64_t perProduct = arg(2, 10);
    const int rounds = int(arg(3, 15));
    QTemporaryDir scratch;
    const QString folder = argc > 4 ? QString::fromLocal8Bit(argv[4]) : scratch.path();
    const QString path = QDir(folder).filePath(QStringLiteral("page-%1-%2.sqlite").arg(products).arg(perProduct));
    const bool seeded = QFileInfo::exists(path);
    std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
    Database& db = app->db();
    if (!seeded) {
        QElapsedTimer t;
        t.start();
        bench::seed(*app, products);
        addMovements(*app, products, perProduct);
        ensureRepositoryIndexes(*app);
        std::printf("seeded %lld products, %lld movements each, in %.1f s\n", static_cast<long long>(products),
            static_cast<long long>(perProduct), double(t.elapsed()) / 1000);
        db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } else {
        ensureRepositoryIndexes(*app);
    }
    ensureProductSearchIndex(*app);

    ProductPageRequest first;
    first.languageCode = QStringLiteral("ar");
    ProductPageRequest deep = first;
    deep.page = 1000;
    ProductPageRequest category = first;
    category.categoryId = QStringLiteral("c7");
    ProductPageRequest english = first;
    english.languageCode = QStringLiteral("en");
    ProductPageRequest search = first;
    search.query = QStringLiteral("milk nido");
    const std::vector<Figure> figures = {
        { "first page, ar, rows", first, true },
        { "first page, en, rows", english, true },
        { "page 1000, rows", deep, true },
        { "category page, rows", category, true },
        { "two-word search, whole page", search, false },
        { "six counts + first page", first, false },
    };

    std::vector<double> bare;
    dropProductPageIndexes(db);
    for (const Figure& f : figures)
        bare.push_back(medianMs(f.rowsOnly ? rounds : std::max(3, rounds / 5), [&] {
            if (f.rowsOnly)
                readProductPageRows(db, f.request, f.request.page);
            else
                readProductPage(db, f.request);
        }));
    QElapsedTimer build;
    build.start();
    ensureProductPageIndexes(db);
    const double buildS = double(build.elapsed()) / 1000;
    std::printf("== %lld products, %lld movements per product; page indexes built in %.1f s (6 lists)\n",
        static_cast<long long>(products), static_cast<long long>(perProduct), buildS);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figure& f = figures[i];
        const double ours = medianMs(f.rowsOnly ? rounds : std::max(3, rounds / 5), [&] {
            if (f.rowsOnly)
                readProductPageRows(db, f.request, f.request.page);
            else
                readProductPage(db, f.request);
        });
        std::printf(
            "%-32s %9.2f ms  (bare %9.2f ms, ratio %.3f)\n", f.name, ours, bare[i], ours / std::max(bare[i], 1e-9));
    }
    // The same rows both ways.
    dropProductPageIndexes(db);
    const ProductPage without = readProductPage(db, deep);
    ensureProductPageIndexes(db);
    std::printf("same page with and without the indexes: %s\n", readProductPage(db, deep) == without ? "yes" : "NO");
    return 0;
}
