// The back office's product page on a large catalogue: the unnarrowed first page sorted by
// shown name, deep pages by offset and after the page before, a category page, searches, the
// low-stock page and the six counts, each timed with the derived tables beside the schema (the
// search index, the sort-key tables, the movement sums, the low set) and without them (the plain
// statements on the versioned schema and the repositories' indexes), as a ratio. Also how long
// those take to build, which the search index's worker does after the first screen.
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
    ProductPageRequest rare = first;
    rare.query = QStringLiteral("kalomi");
    ProductPageRequest low = first;
    low.status = ProductStatusFilter::low;
    const int64_t lastPage = (products + kProductPageSize - 1) / kProductPageSize;
    ProductPageRequest last = first;
    last.page = lastPage;
    enum class Kind { rows, counts, page };
    struct Figure {
        const char* name;
        ProductPageRequest request;
        Kind kind;
        bool byKey = false; // the page after the one before it, read from its last row
    };
    const std::vector<Figure> figures = {
        { "first page, ar, rows", first, Kind::rows },
        { "first page, en, rows", english, Kind::rows },
        { "page 1000 by offset, whole page", deep, Kind::page },
        { "page 1000 after page 999", deep, Kind::page, true },
        { "last page by offset, whole page", last, Kind::page },
        { "last page after the one before", last, Kind::page, true },
        { "category page, whole page", category, Kind::page },
        { "two-word search, whole page", search, Kind::page },
        { "rare word search, whole page", rare, Kind::page },
        { "low stock, whole page", low, Kind::page },
        { "six counts", first, Kind::counts },
        { "six counts + first page", first, Kind::page },
    };
    const auto run = [&](const Figure& f) {
        ProductPageRequest request = f.request;
        if (f.byKey) {
            ProductPageRequest before = request;
            before.page = request.page - 1;
            request.after = anchorAfter(readProductPage(db, before));
        }
        const int times = f.kind == Kind::rows ? rounds : std::max(3, rounds / 3);
        return medianMs(times, [&] {
            switch (f.kind) {
            case Kind::rows:
                readProductPageRows(db, request, request.page);
                break;
            case Kind::counts:
                readProductCounts(db, request);
                break;
            case Kind::page:
                readProductPage(db, request);
                break;
            }
        });
    };

    // The bare statements: the versioned schema with the repositories' indexes, no search
    // index, no sort-key tables, no movement sums.
    dropProductPageIndexes(db);
    dropProductSearchIndex(db);
    std::vector<double> bare;
    for (const Figure& f : figures)
        bare.push_back(run(f));
    const ProductPage withoutDeep = readProductPage(db, deep);
    const ProductPage withoutSearch = readProductPage(db, search);
    const ProductPage withoutLow = readProductPage(db, low);
    const ProductPage withoutCounts = readProductCounts(db, category);
    QElapsedTimer build;
    build.start();
    ensureProductSearchIndex(*app);
    const double searchS = double(build.elapsed()) / 1000;
    build.restart();
    // Each batch is one write transaction: the longest is how long a till's
    // write may wait for the build.
    QElapsedTimer step;
    step.start();
    qint64 longestMs = 0;
    int steps = 0;
    int longestStep = 0;
    const auto stepDone = [&] {
        ++steps;
        if (step.elapsed() > longestMs) {
            longestMs = step.elapsed();
            longestStep = steps;
        }
        step.restart();
        return true;
    };
    ensureProductPageIndexes(db, stepDone);
    stepDone();
    const double pageS = double(build.elapsed()) / 1000;
    std::printf("== %lld products, %lld movements per product; search index built in %.1f s, page tables, "
                "movement sums and low set in %.1f s (longest transaction %lld ms, step %d of %d)\n",
        static_cast<long long>(products), static_cast<long long>(perProduct), searchS, pageS,
        static_cast<long long>(longestMs), longestStep, steps);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const double ours = run(figures[i]);
        std::printf("%-34s %9.2f ms  (bare %9.2f ms, ratio %.3f)\n", figures[i].name, ours, bare[i],
            ours / std::max(bare[i], 1e-9));
    }
    // The counts and the low page as they were before the low set: with the movement sums only
    // (a set whose fill is not marked complete is not trusted).
    db.execute(QStringLiteral("UPDATE perf_product_low_progress SET complete = 0"));
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (figures[i].kind != Kind::counts && figures[i].request.status != ProductStatusFilter::low)
            continue;
        std::printf("%-34s %9.2f ms  without the low set\n", figures[i].name, run(figures[i]));
    }
    db.execute(QStringLiteral("UPDATE perf_product_low_progress SET complete = 1"));
    // The same rows both ways, by offset and after the page before.
    ProductPageRequest deepByKey = deep;
    ProductPageRequest before = deep;
    before.page = deep.page - 1;
    deepByKey.after = anchorAfter(readProductPage(db, before));
    std::printf("same pages with and without the derived tables: %s\n",
        readProductPage(db, deep) == withoutDeep && readProductPage(db, deepByKey) == withoutDeep
                && readProductPage(db, search) == withoutSearch && readProductPage(db, low) == withoutLow
                && readProductCounts(db, category) == withoutCounts
            ? "yes"
            : "NO");
    return 0;
}
