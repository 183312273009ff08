// The sync screen's list of refused records with many of them: 10,000 rejected sales in the
// outbox. It times describing every row (what each outbox change would cost without a
// cache), the first read of the cached, capped list, and a re-read after one row changed.
//
//     sync_issues_bench [rows=10000] [rounds=20]
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/sync/sync_issues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

using namespace tarlex;

namespace {

// Row i gets an instant i seconds after a fixed start, so no two rows share a time and runs do not
// depend on the machine's clock: i = 3 lies 3,000 ms after the start.
QDateTime benchAt(int64_t i)
{
    return QDateTime::fromMSecsSinceEpoch(1'765'000'000'000 + i * 1000, QTimeZone::utc());
}

// Writes each order together with an outbox row that names it by the same id ("o0", "o1" and so
// on), all in one transaction, so the file is not committed once per row.
void seed(AppDatabase& app, int rows)
{
    app.db().transaction([&] {
        for (int i = 0; i < rows; ++i) {
            const QString id = QStringLiteral("o%1").arg(i);
            OrdersCompanion order = OrdersCompanion::insert(id, QStringLiteral("s1"), QString::number(1000 + i),
                QStringLiteral("m1"), QStringLiteral("IQD"), benchAt(i), benchAt(i));
            order.totalMinor = int64_t(250 * i);
            insert(app.db(), app.orders(), order);
            OutboxCompanion row = OutboxCompanion::insert(QStringLiteral("orders"), id, benchAt(i));
            // A non-null reason is what the WHERE clause in main selects by; without it the row
            // would not count as refused there.
            row.rejectedReason = std::optional<QString>(QStringLiteral("invalid"));
            insert(app.db(), app.outbox(), row);
        }
    });
}

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> app = AppDatabase::open(dir.filePath(QStringLiteral("issues.sqlite")));
    seed(*app, rows);

    QElapsedTimer timer;
    // Started before the select, so the uncached figure holds both reading the rows and describing
    // them.
    timer.start();
    const std::vector<OutboxRow> all
        = selectRows(app->db(), app->outbox(), QStringLiteral("WHERE rejected_reason IS NOT NULL ORDER BY id"));
    const std::vector<SyncIssue> every = describeIssues(*app, all);
    const double uncached = msSince(timer);

    SyncIssueCache cache(*app);
    // Restarted once the cache exists, so its construction is left out of the first read.
    timer.restart();
    const SyncIssueList first = cache.read();
    const double firstRead = msSince(timer);

    double rerun = 0;
    for (int r = 0; r < rounds; ++r) {
        OutboxCompanion change;
        change.lastError = std::optional<QString>(QStringLiteral("round %1").arg(r));
        // Cycles through the ids 1 to 5: round 7 writes "round 7" to id 3. The text differs in
        // each round, so the row's content really changes. The timer restarts after this write,
        // which keeps its cost out of the mean.
        update(app->db(), app->outbox(), change, QStringLiteral("id = ?"), { int64_t(1 + r % 5) });
        timer.restart();
        cache.read();
        rerun += msSince(timer);
    }
    std::printf("rejected rows: %d (described without cache: %zu)\n", rows, every.size());
    std::printf("describe every row, no cache:        %8.2f ms\n", uncached);
    std::printf("first cached read (%lld of %lld shown): %8.2f ms\n", static_cast<long long>(first.issues.size()),
        static_cast<long long>(first.total), firstRead);
    std::printf("re-read after one row changed (mean): %8.3f ms\n", rerun / rounds);
    std::printf("rows described by lookups in all:     %lld\n", static_cast<long long>(cache.described()));
    return 0;
}
