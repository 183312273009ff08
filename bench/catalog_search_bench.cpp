// The till's catalog reads on a large catalogue: the scan lookup of a code and a page of 120
// for a two-word search, each against the bare statement the lists would otherwise run (the
// search's LIKE conditions over every row, then the sort) on the same data.
//
// The catalogue is the benchmarks' seeded one; the search index is built once afterwards, as
// on the first start of a file that came without it.
//
//     catalog_search_bench [products=100000] [rounds=15] [bare rounds=3]
#include "catalog_seed.h"
#include "core/search_text.h"
#include "data/db/app_database.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;
using tarlex::bench::seed;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <class F> double medianMs(int rounds, F&& work)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

// The bare statement of a page: every word a LIKE over the search text of every row, the
// barcode tries, the stock of every matching row, the sort, then the page.
std::vector<QString> barePage(Database& db, const QString& query)
{
    QString sql = QStringLiteral("SELECT products.*, ") + CatalogRepository::stockMilliExpr()
        + QStringLiteral(" AS stock_milli FROM products WHERE deleted_at IS NULL AND is_active = 1");
    const std::optional<SqlCondition> words = tokensMatch(QStringLiteral("name_search"), query);
    std::vector<SqlValue> args;
    if (words) {
        sql += QStringLiteral(" AND ((") + words->sql
            + QStringLiteral(") OR barcode = ? OR id IN (SELECT product_id FROM product_barcodes WHERE barcode = ?))");
        args = words->args;
        args.emplace_back(query.trimmed());
        args.emplace_back(query.trimmed());
    }
    sql += QStringLiteral(" ORDER BY name_search, id LIMIT 120 OFFSET 0");
    std::vector<QString> ids;
    Statement s = db.prepare(sql);
    s.bindAll(args);
    while (s.step())
        ids.push_back(s.text(0));
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const auto arg
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = arg(1, 100000);
    const int rounds = int(arg(2, 15));
    const int bareRounds = int(arg(3, 3));

    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> app = AppDatabase::open(dir.filePath(QStringLiteral("bench.sqlite")));
    QElapsedTimer t;
    t.start();
    seed(*app, products);
    const double seedS = double(t.elapsed()) / 1000;
    t.restart();
    ensureRepositoryIndexes(*app);
    const double indexS = double(t.elapsed()) / 1000;
    t.restart();
    ensureProductSearchIndex(*app);
    const double searchS = double(t.elapsed()) / 1000;
    std::printf("seeded %lld products in %.1f s; repository indexes %.1f s; search index built in %.1f s\n",
        static_cast<long long>(products), seedS, indexS, searchS);

    CatalogRepository repo(*app);
    Database& db = app->db();

    // (a) The scan: own barcodes, pack barcodes, SKUs and misses spread over the catalogue.
    std::vector<QString> codes;
    for (int i = 0; i < 200; ++i) {
        const int64_t n = 1 + (int64_t(i) * 7919 * 127) % products;
        const int64_t packed = std::max<int64_t>(3, n - n % 3);
        switch (i % 4) {
        case 0:
            codes.push_back(QStringLiteral("62%1").arg(n, 11, 10, QLatin1Char('0')));
            break;
        case 1:
            codes.push_back(QStringLiteral("72%1").arg(packed, 11, 10, QLatin1Char('0')));
            break;
        case 2:
            codes.push_back(QStringLiteral("SKU-%1").arg(n));
            break;
        default:
            codes.push_back(QStringLiteral("999%1").arg(n)); // unknown: all three tries miss
        }
    }
    std::vector<double> scans;
    for (int r = 0; r < rounds; ++r) {
        for (const QString& code : codes) {
            QElapsedTimer one;
            one.start();
            repo.productByBarcode(code);
            scans.push_back(double(one.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("(a) productByBarcode: median %.4f ms over %zu scans\n", median(scans), scans.size());

    // (b) Two-word searches as a cashier types them: common and rare words, Arabic and Latin.
    const std::vector<const char*> queries {
        "حليب نيدو",
        "ماء المراعي",
        "عصير بالفراولة",
        "شاي ليبتون",
        "قهوة نستله",
        "جبن كيري",
        "رز الوطنية",
        "شامبو دوف",
        "milk nido",
        "water almarai",
        "juice fresh",
        "tea lipton",
        "coffee organic",
        "pasta barilla",
        "soap dettol",
        "kalomi 500g",
        "zuveto milk",
        "مصابيح اقتصادي",
        "batteries family",
        "حفاضات بامبرز",
    };
    std::vector<double> searchMs;
    std::vector<double> bareMs;
    int differing = 0;
    std::printf("    %-22s %9s %9s %6s %s\n", "query", "search", "bare", "ratio", "rows");
    for (const char* text : queries) {
        const QString query = QString::fromUtf8(text);
        const ProductListQuery q { .query = query, .limit = 120 };
        std::vector<ProductListItem> rows;
        const double ours = medianMs(rounds, [&] { rows = repo.products(q); });
        std::vector<QString> bare;
        const double plain = medianMs(bareRounds, [&] { bare = barePage(db, query); });
        std::vector<QString> ids;
        for (const ProductListItem& item : rows)
            ids.push_back(item.product.id);
        if (ids != bare)
            ++differing;
        searchMs.push_back(ours);
        bareMs.push_back(plain);
        std::printf("    %-22s %8.2fms %8.2fms %6.1f %zu%s\n", text, ours, plain, plain / std::max(ours, 1e-6),
            ids.size(), ids == bare ? "" : "  DIFFERS");
    }
    const double ours = median(searchMs);
    const double plain = median(bareMs);
    std::printf("(b) page of 120, two words: median %.2f ms; bare statement median %.2f ms; bare/ours %.1f; "
                "%d of %zu pages differ\n",
        ours, plain, plain / std::max(ours, 1e-6), differing, queries.size());

    // Deeper pages by key cost what the first one does.
    std::optional<ProductPageKey> after;
    std::vector<double> pages;
    for (int page = 0; page < 20; ++page) {
        std::vector<ProductListItem> rows;
        pages.push_back(medianMs(1, [&] { rows = repo.products({ .limit = 120, .after = after }); }));
        if (rows.empty())
            break;
        after = ProductPageKey::of(rows.back());
    }
    std::printf("    plain list pages by key: median %.2f ms over %zu pages\n", median(pages), pages.size());
    return 0;
}
