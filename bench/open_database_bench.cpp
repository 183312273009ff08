// Opening an existing database of the current schema version: the open, the version
// check, the connection pragmas and the table objects.
#include "data/db/app_database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_OpenExistingDatabase(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarlex.sqlite"));
    tarlex::AppDatabase::open(path); // creates the file at the current version
    for (auto _ : state) {
        auto db = tarlex::AppDatabase::open(path);
        benchmark::DoNotOptimize(db->stores().tableName());
    }
}
BENCHMARK(BM_OpenExistingDatabase)->Unit(benchmark::kMillisecond);

void BM_CreateNewDatabase(benchmark::State& state)
{
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        auto db = tarlex::AppDatabase::open(dir.filePath(QStringLiteral("new-%1.sqlite").arg(++n)));
        benchmark::DoNotOptimize(db.get());
    }
}
BENCHMARK(BM_CreateNewDatabase)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
