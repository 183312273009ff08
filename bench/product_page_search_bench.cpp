// The product page's searches alone, on a file that product_page_bench seeded (its derived
// tables are built when missing, which takes a while once): each search's whole page, its six
// counts and its rows on their own, and the trigram index's part of it (the MATCH and its join
// to the list table) timed alone, with the rows each gives. Quick enough to run before and after
// a change on the same file and the same machine load.
//
//   product_page_search_bench <file> [rounds] [query...]

#include "core/search_text.h"
#include "data/db/app_database.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_page_query.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/product_search_plan.h"
#include "data/repositories/repo_indexes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace tarlex;

namespace {

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The median wall time; `cpu` gets the median processor time of this thread, which a loaded
// machine stretches less.
double medianMs(int rounds, const std::function<void()>& work, double* cpu = nullptr)
{
    std::vector<double> times;
    std::vector<double> cpus;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        const double startCpu = threadCpuMs();
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        cpus.push_back(threadCpuMs() - startCpu);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpus.begin(), cpus.end());
    if (cpu)
        *cpu = cpus[cpus.size() / 2];
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: product_page_search_bench <file> [rounds] [query...]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 15;
    QStringList queries;
    for (int i = 3; i < argc; ++i)
        queries << QString::fromLocal8Bit(argv[i]);
    if (queries.isEmpty())
        queries = { QStringLiteral("milk nido"), QStringLiteral("nido milk"), QStringLiteral("kalomi"),
            QStringLiteral("milk"), QStringLiteral("حليب نيدو"), QStringLiteral("mi nido"), QStringLiteral("fat"),
            QStringLiteral("nido milk 400g") };
    std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
    Database& db = app->db();
    ensureRepositoryIndexes(*app);
    if (!productSearchIndexPresent(db))
        ensureProductSearchIndex(*app);
    ensureProductPageIndexes(db);
    // PAGE_CACHE_KB: a page cache of this size for the connection, to tell reads of the file
    // from the work of the statements.
    if (qEnvironmentVariableIsSet("PAGE_CACHE_KB"))
        db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(qEnvironmentVariableIntValue("PAGE_CACHE_KB")));

    for (const QString& query : queries) {
        ProductPageRequest request;
        request.languageCode = QStringLiteral("ar");
        request.query = query;
        const ProductPage page = readProductPage(db, request);
        double wholeCpu = 0;
        const double whole = medianMs(
            rounds, [&] { readProductPage(db, request); }, &wholeCpu);
        const double counts = medianMs(rounds, [&] { readProductCounts(db, request); });
        const double rows = medianMs(rounds, [&] { readProductPageRows(db, request, 1); });
        // The index's part: every trigram of the words required, joined to the list table.
        QStringList all;
        for (const std::vector<QString>& ofToken : productSearchTokenTrigrams(searchTokens(query)))
            for (const QString& trigram : ofToken)
                all << trigram;
        double match = 0;
        int64_t matched = 0;
        if (!all.isEmpty()) {
            const QString sql = QStringLiteral(
                "SELECT COUNT(*) FROM \"product_search\" AS \"f\" CROSS JOIN \"product_search_list\" AS \"o\" ON "
                "\"o\".\"sort_key\" = \"f\".rowid WHERE \"f\".\"product_search\" MATCH ?");
            match = medianMs(rounds, [&] {
                Statement s = db.prepare(sql);
                s.bind(1, all.join(QStringLiteral(" AND ")));
                s.step();
                matched = s.integer(0);
            });
        }
        std::printf(
            "%-16s whole %8.2f ms (cpu %7.2f)  counts %8.2f ms  rows %8.2f ms  match %8.2f ms (%lld rows)  total %lld  "
            "first %s\n",
            query.toUtf8().constData(), whole, wholeCpu, counts, rows, match, static_cast<long long>(matched),
            static_cast<long long>(page.total),
            page.items.empty() ? "-" : page.items.front().product.id.toUtf8().constData());
    }
    return 0;
}
