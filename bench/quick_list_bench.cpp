// The quick list on a large catalogue: the first page (the count and 60 rows in shown-name
// order through the sort-key table), a page deep in the list, the changes collected after one
// keystroke with 500 edited rows, the fresh check of 500 rows before a save, and the save of 500
// edited rows row by row on the event loop, with the longest stretch the loop is kept busy.
//
//   quick_list_bench [products] [rounds] [folder]
//
// The seeded file is kept in the folder (a temporary one by default) and used again.

#include "catalog_seed.h"
#include "data/db/app_database.h"
#include "data/db/wal_checkpointer.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/stock_repository.h"
#include "features/quick_list/flow/quick_list_data.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <time.h>

using namespace tarlex;
using namespace tarlex::quick_list;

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

// The calling thread's own processor time: what a stretch cost the loop, apart from the time
// it waited for a processor or a disk.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QuickEnv benchEnv()
{
    QuickEnv env;
    env.language = QStringLiteral("ar");
    env.currency = QStringLiteral("IQD");
    env.minorUnitsOf = [](const QString&) { return 0; };
    env.unitAllowsDecimals = [](const QString& unit) { return unit == QLatin1String("kg"); };
    env.showCost = true;
    env.defaultUnit = QStringLiteral("piece");
    env.userId = QStringLiteral("owner");
    return env;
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
    const QString path = QDir(folder).filePath(QStringLiteral("quick-%1.sqlite").arg(products));
    const bool seeded = QFileInfo::exists(path);
    std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
    Database& db = app->db();
    if (!seeded) {
        QElapsedTimer t;
        t.start();
        bench::seed(*app, products);
        db.execute(QStringLiteral("INSERT INTO members (user_id, store_id, name, role_key, updated_at) "
                                  "VALUES ('owner', 's1', 'Owner', 'OWNER', 0)"));
        std::printf("seeded %lld products in %.1f s\n", static_cast<long long>(products), double(t.elapsed()) / 1000);
    }
    // As the program has them after its first screen: the repositories' indexes, the search
    // index and the page's indexes (with the triggers that keep them in step on every write),
    // and the log's checkpoints on a worker.
    ensureRepositoryIndexes(*app);
    buildProductSearchIndex(db);
    ensureProductPageIndexes(db);
    db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const std::unique_ptr<WalCheckpointer> checkpoints = WalCheckpointer::takeOver(db);

    SessionActor session;
    session.set(QStringLiteral("owner"));
    auto repository = std::make_shared<CatalogRepository>(*app, nullptr, &session);
    auto stock = std::make_shared<StockRepository>(*app, nullptr, &session);
    const QuickEnv env = benchEnv();
    const std::optional<QString> all;

    const double count = medianMs(rounds, [&] { countQuickProducts(*repository, all, QString()); });
    const double first = medianMs(rounds, [&] { loadQuickProducts(*repository, all, env.language, QString()); });
    const double deep = medianMs(
        std::max(3, rounds / 3), [&] { loadQuickProducts(*repository, all, env.language, QString(), 60 * 1000); });
    const double category = medianMs(rounds, [&] {
        countQuickProducts(*repository, QStringLiteral("c7"), QString());
        loadQuickProducts(*repository, QStringLiteral("c7"), env.language, QString());
    });
    std::printf("== %lld products\n", static_cast<long long>(products));
    std::printf("%-44s %9.2f ms\n", "count of all products", count);
    std::printf("%-44s %9.2f ms\n", "first page (60 rows, prices, stock)", first);
    std::printf("%-44s %9.2f ms\n", "page 1001 by offset", deep);
    std::printf("%-44s %9.2f ms\n", "category page with its count", category);

    // Nine pages as the grid holds them after scrolling, 500 of their prices edited.
    QuickStatePtr state = emptyQuickState(env.defaultUnit);
    for (int page = 0; page < 9; ++page) {
        QuickLoad load;
        for (const ProductListItem& item :
            loadQuickProducts(*repository, all, env.language, QString(), int64_t(page) * kQuickPageSize))
            load.bases.push_back(quickBaseOf(item, env));
        state = quickReducer(state, load);
    }
    const QList<QString> ids = state->baseOrder.mid(0, 500);
    // A price the kept file cannot hold yet, so that a second run saves 500 rows again.
    const QString price = QString::number(1000 + QDateTime::currentMSecsSinceEpoch() % 100000);
    for (const QString& id : ids)
        state = quickReducer(state, QuickEdit { id, QuickField::sell, price });
    const CheckContext check = env.check();
    const double keystroke = medianMs(rounds, [&] {
        const QuickStatePtr next
            = quickReducer(state, QuickEdit { ids.front(), QuickField::name, QStringLiteral("x") });
        collect(*next, check);
    });
    std::printf("%-44s %9.2f ms\n", "one keystroke: reducer + collect, 500 dirty", keystroke);
    // The controller reads the stored rows back 20 to a turn of the loop.
    QElapsedTimer fresh;
    QElapsedTimer chunk;
    double longestChunk = 0;
    fresh.start();
    chunk.start();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (const std::optional<ProductDetail> stored = repository->productById(ids[i]))
            quickBaseOf(*stored, env);
        if ((i + 1) % 20 == 0 || i + 1 == ids.size()) {
            longestChunk = std::max(longestChunk, double(chunk.nsecsElapsed()) / 1e6);
            chunk.restart();
        }
    }
    std::printf("%-44s %9.2f ms\n", "fresh check of 500 rows, in all", double(fresh.nsecsElapsed()) / 1e6);
    std::printf("%-44s %9.2f ms\n", "fresh check, longest turn (20 rows)", longestChunk);

    const QuickCollected collected = collect(*state, check);
    QElapsedTimer total;
    QElapsedTimer stretch;
    double longest = 0;
    std::vector<double> stretches;
    std::vector<double> own;
    double cpuMark = 0;
    bool done = false;
    QuickSaveOutcome outcome;
    total.start();
    stretch.start();
    cpuMark = threadCpuMs();
    runQuickSave(
        repository, stock, env, collected.changes,
        [&](int, int) {
            stretches.push_back(double(stretch.nsecsElapsed()) / 1e6);
            longest = std::max(longest, stretches.back());
            const double cpu = threadCpuMs();
            own.push_back(cpu - cpuMark);
            cpuMark = cpu;
            stretch.restart();
        },
        [&](QuickSaveOutcome result) {
            outcome = std::move(result);
            done = true;
        });
    // Each row is one turn of the loop: the time between two progress calls is one row's
    // write and read-back, the longest the screen waits.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::printf("%-44s %9.2f ms (%lld saved, %lld failed)\n", "save of 500 edited rows", double(total.elapsed()),
        static_cast<long long>(outcome.savedKeys.size()), static_cast<long long>(outcome.failures.size()));
    std::printf("%-44s %9.2f ms\n", "longest stretch of the loop during the save", longest);
    if (!stretches.empty()) {
        const auto first = stretches.front();
        std::sort(stretches.begin(), stretches.end());
        const auto over = std::count_if(stretches.begin(), stretches.end(), [](double ms) { return ms > 16; });
        std::printf("%-44s %9.2f ms\n", "first stretch (the save's set-up and row 1)", first);
        std::printf("%-44s %9.2f ms\n", "median stretch", stretches[stretches.size() / 2]);
        std::printf("%-44s %9.2f ms\n", "99th percentile stretch", stretches[stretches.size() * 99 / 100]);
        std::printf("%-44s %9lld\n", "stretches over 16 ms", static_cast<long long>(over));
        std::sort(own.begin(), own.end());
        const auto ownOver = std::count_if(own.begin(), own.end(), [](double ms) { return ms > 16; });
        std::printf("%-44s %9.2f ms\n", "the loop's own work: longest stretch", own.back());
        std::printf("%-44s %9.2f ms\n", "the loop's own work: median stretch", own[own.size() / 2]);
        std::printf("%-44s %9.2f ms\n", "the loop's own work: 99th percentile", own[own.size() * 99 / 100]);
        std::printf("%-44s %9lld\n", "the loop's own work: stretches over 16 ms", static_cast<long long>(ownOver));
    }
    if (checkpoints)
        std::printf("%-44s %9d\n", "checkpoints on the worker", checkpoints->checkpoints());
    return 0;
}
