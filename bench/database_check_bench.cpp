// The quick check of a whole database file at a real shop's scale: the seeded catalogue with
// its repository and search indexes, checked the way the program checks its file after
// opening it (a read-only connection of its own).
//
//     database_check_bench [products=1000000] [rounds=5]
#include "catalog_seed.h"
#include "data/db/database_check.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const auto arg
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = arg(1, 1000000);
    const int rounds = int(arg(2, 5));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    {
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
        bench::seed(*app, products);
        ensureRepositoryIndexes(*app);
        ensureProductSearchIndex(*app);
        app->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    std::printf(
        "%lld products, file of %.0f MB\n", static_cast<long long>(products), double(QFileInfo(path).size()) / 1e6);

    // The first round reads the file from the page cache of a file just written, as after a
    // recent start; the rest are the same. A cold start from disk is slower by its read time.
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const std::optional<DatabaseDamage> damage = quickCheckFile(path);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (damage) {
            std::printf("damaged: %s\n", qPrintable(damage->findings.join(QLatin1Char('\n'))));
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("quick_check: min %.0f ms, median %.0f ms, max %.0f ms over %d rounds\n", ms.front(), ms[ms.size() / 2],
        ms.back(), rounds);
    return 0;
}
