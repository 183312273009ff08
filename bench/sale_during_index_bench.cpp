// A sale confirmed at the till while the builder of derived data makes one of the program's
// indexes over a large table: one SQLite statement that no batch can split, held against the
// till's writes from its first try. The whole composition (host::TarlexApp, as main() builds it)
// runs offscreen over a copy of the kept shop (shop_seed.h); the cashier scans a product into
// the till, opens the payment with F10, and confirms it with Return while the index is being
// made, as the builder makes it: buildDerivedData on a connection of its own, after the index
// was dropped from the file (as a file copied in, or from an earlier version, lacks it).
//
// Reports, for each round, how long the index statement ran, the longest stretch the interface
// thread was held from the confirmation to the sale's success view (every event the loop hands
// out is timed; the limit is a frame, 16 ms), how long the sale took from the confirmation to
// that view, whether the payment showed that it was booking meanwhile, and the interface
// connection's synced writes meanwhile (the sale's commit and those the booking sets off). The
// cashier pauses longer than the cart's autosave waits before confirming, as a person does.
//
//     sale_during_index_bench [products=1000000] [orders=200000] [folder=/work/benchdata]
//                             [index=perf_products_barcode] [rounds=5]
#include "app_state/router/router.h"
#include "app_state/session/unlock.h"
#include "data/db/table_access.h"
#include "data/providers/product_search_build.h"
#include "data/repositories/repo_indexes.h"
#include "features/pos/state/cart_autosave.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/view/payment/payment_sheet.h"
#include "host/app_root.h"
#include "screen_bench.h"
#include "shop_seed.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/tarlex_style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace tarlex;

namespace {

bench::LoopTimingApplication* g_app = nullptr;

// Runs the loop until `done` holds or `limitMs` passed; whether it held.
bool runUntil(const std::function<bool()>& done, const char* what, int limitMs = 120'000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done()) {
        std::fprintf(stderr, "gave up waiting for %s\n", what);
        return false;
    }
    return true;
}

using bench::runFor;

// The builder's index statement: when it began and how long it ran, from its own connection's
// trace (the statement's start, and its end as SQLite profiles it).
struct IndexStatement {
    std::atomic<bool> begun = false;
    std::atomic<int> tries = 0;
    std::atomic<double> ms = 0;
};

int onBuilderStatement(unsigned type, void* context, void* statement, void* nanoseconds)
{
    auto* index = static_cast<IndexStatement*>(context);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (!sql || !QByteArray(sql).trimmed().startsWith("CREATE INDEX"))
        return 0;
    if (type == SQLITE_TRACE_STMT) {
        index->begun = true;
        ++index->tries;
    } else if (type == SQLITE_TRACE_PROFILE)
        index->ms = double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
    return 0;
}

// The statements of the interface thread's connection that took 8 ms or more, since the last
// look: what of a stretch was the database's.
std::vector<std::pair<double, QByteArray>> g_slow;
// Its writes that end with a synced commit: a COMMIT, or a write statement outside any
// transaction (not a BEGIN IMMEDIATE, which a try at a held lock runs again and again). The sale's own, and those of
// what the booking sets off on the interface thread (the till's saved cart emptied, the steps after the sale).
std::vector<std::pair<double, QByteArray>> g_commits;

int onInterfaceStatement(unsigned, void*, void* statement, void* nanoseconds)
{
    const double ms = double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    const QByteArray text = QByteArray(sql ? sql : "").simplified();
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    const bool control = text.startsWith("BEGIN") || text.startsWith("ROLLBACK");
    if (text == "COMMIT"
        || (!control && !sqlite3_stmt_readonly(stmt) && sqlite3_get_autocommit(sqlite3_db_handle(stmt))))
        g_commits.emplace_back(ms, text.left(40));
    if (ms >= 8)
        g_slow.emplace_back(ms, text.left(100));
    return 0;
}

// The index of that name dropped from the file, on a connection of this benchmark's own.
void dropIndex(const QString& path, const QString& name)
{
    std::unique_ptr<Database> db = Database::open(path);
    db->applyConnectionPragmas();
    db->execute(QStringLiteral("DROP INDEX IF EXISTS \"") + name + QLatin1Char('"'));
}

QWidget* shown(QWidget& window, const QString& name)
{
    for (QWidget* widget : window.findChildren<QWidget*>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

QWidget* focused(QWidget& window)
{
    QWidget* widget = QApplication::focusWidget();
    return widget ? widget : &window;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::LoopTimingApplication app(argc, argv, true);
    g_app = &app;
    ui::registerTarlexFonts();
    ui::installTarlexStyle(app);
    const int64_t products = bench::numberArg(argc, argv, 1, 1'000'000);
    const int64_t orders = bench::numberArg(argc, argv, 2, 200'000);
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/work/benchdata");
    const QString indexName = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("perf_products_barcode");
    const int rounds = int(bench::numberArg(argc, argv, 5, 5));

    const QString shop = bench::keptShop(folder, products, orders);
    const QString path = QDir(folder).filePath(QStringLiteral("sale-index-run.sqlite"));
    bench::copyShop(shop, path);

    QWidget window;
    ui::setReduceMotion(window, true);
    window.resize(1280, 800);
    auto tarlex = std::make_unique<host::TarlexApp>(
        window, std::vector<state::Override> { databasePathProvider.overrideWithValue(path) });
    window.show();
    state::ProviderContainer& container = tarlex->container();
    sqlite3_trace_v2(
        container.read(appDatabaseProvider)->db().handle(), SQLITE_TRACE_PROFILE, &onInterfaceStatement, nullptr);
    runUntil([&] { return tarlex->router().currentLocation().path() == QLatin1String("/lock"); }, "the lock screen");
    runFor(2000);
    {
        AppDatabase& db = *container.read(appDatabaseProvider);
        const MemberRow cashier
            = selectRows(db.db(), db.members(), QStringLiteral("WHERE \"user_id\" = 'cashier'")).at(0);
        app_state::unlockMember(container, cashier);
    }
    if (!runUntil([&] { return shown(window, QStringLiteral("pos-search")) != nullptr; }, "the till"))
        return 1;
    runFor(2000);

    std::printf("%lld products, %lld orders; the index \"%s\" made by the builder while a sale is confirmed\n",
        static_cast<long long>(products), static_cast<long long>(orders), qPrintable(indexName));
    std::vector<double> stretches;
    std::vector<double> toBooked;
    for (int round = 0; round < rounds; ++round) {
        // The product scanned into the till's search, then the payment opened with F10.
        auto* search = qobject_cast<ui::SearchField*>(shown(window, QStringLiteral("pos-search")));
        if (!search)
            return 1;
        search->lineEdit()->setFocus();
        runFor(100);
        for (const QChar c : QStringLiteral("62%1").arg(10 + round, 11, 10, QLatin1Char('0')))
            QTest::keyClick(focused(window), c.toLatin1());
        QTest::keyClick(focused(window), Qt::Key_Return);
        if (!runUntil([&] { return !container.read(pos::posCartProvider)->lines.empty(); }, "the scanned line"))
            return 1;
        QTest::keyClick(focused(window), Qt::Key_F10);
        if (!runUntil(
                [&] { return shown(window, QStringLiteral("pos-payment-sheet")) != nullptr; }, "the payment sheet"))
            return 1;
        // The cashier's pause before the amount is confirmed: longer than the till's autosave
        // waits after the last change (kCartAutosaveQuiet), so that the cart is saved, as a
        // cart that a person pays is, and emptying it after the sale writes again.
        runFor(int(pos::kCartAutosaveQuiet.count()) + 300);

        // The builder, as the program's worker runs it, making the index dropped from the file.
        dropIndex(path, indexName);
        IndexStatement index;
        std::thread builder([&] {
            std::unique_ptr<Database> db = Database::open(path);
            prepareBuilderConnection(*db);
            sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &onBuilderStatement, &index);
            QElapsedTimer batch;
            batch.start();
            buildDerivedData(*db, [&] {
                std::this_thread::sleep_for(
                    std::chrono::nanoseconds(std::max<qint64>(batch.nsecsElapsed(), 1'000'000)));
                batch.restart();
                return true;
            });
        });
        if (!runUntil([&] { return index.begun.load(); }, "the index statement", 5000)) {
            builder.join();
            return 1;
        }
        // Into the statement, as a sale comes at any time of it.
        runFor(150);

        const bool endedBefore = index.ms > 0;
        g_app->takeLongest();
        g_slow.clear();
        g_commits.clear();
        QElapsedTimer sale;
        sale.start();
        bool showedBooking = false;
        QTest::keyClick(focused(window), Qt::Key_Return);
        const bool booked = runUntil(
            [&] {
                if (auto* confirm = qobject_cast<ui::AppButton*>(shown(window, QStringLiteral("pos-confirm"))))
                    showedBooking = showedBooking || confirm->busy();
                return shown(window, QStringLiteral("pos-success")) != nullptr;
            },
            "the sale's success view", 15000);
        const double saleMs = double(sale.nsecsElapsed()) / 1e6;
        const QString slowest = g_app->longestName();
        const double longest = g_app->takeLongest();
        const std::vector<std::pair<double, QByteArray>> commits = g_commits;
        builder.join();
        stretches.push_back(longest);
        toBooked.push_back(saleMs);
        std::printf("round %d: index statement %7.1f ms (%d %s%s); confirmation to the success view %7.1f ms%s; "
                    "longest stretch of the interface thread %7.1f ms (limit 16, ratio %5.1f); the payment showed it "
                    "was booking: %s\n",
            round + 1, index.ms.load(), index.tries.load(), index.tries == 1 ? "try" : "tries",
            endedBefore ? ", ended before the confirmation" : "", saleMs, booked ? "" : " (NOT booked)", longest,
            longest / 16, showedBooking ? "yes" : "no");
        if (longest > 16)
            std::printf("         slowest: %s\n", qPrintable(slowest));
        QStringList commitTimes;
        for (const auto& [ms, sql] : commits)
            commitTimes << QStringLiteral("%1 ms %2").arg(ms, 0, 'f', 1).arg(QString::fromUtf8(sql));
        std::printf("         the interface thread's synced writes to the success view: %lld (%s)\n",
            static_cast<long long>(commits.size()), qPrintable(commitTimes.join(QStringLiteral("; "))));
        for (const auto& [ms, sql] : g_slow)
            std::printf("         the interface thread's statement %7.1f ms: %s\n", ms, sql.constData());

        // The next sale: the success view left with Escape, back to the till.
        runUntil(
            [&] {
                if (!shown(window, QStringLiteral("pos-success")))
                    return true;
                QTest::keyClick(focused(window), Qt::Key_Escape);
                runFor(200);
                return false;
            },
            "the till again", 15000);
        runFor(500);
    }
    std::printf("longest stretch over the rounds: p50 %.1f ms, max %.1f ms; confirmation to the success view: p50 "
                "%.1f ms, max %.1f ms\n",
        bench::percentile(stretches, 0.5), bench::percentile(stretches, 1.0), bench::percentile(toBooked, 0.5),
        bench::percentile(toBooked, 1.0));

    tarlex.reset();
    QApplication::processEvents();
    bench::removeDatabaseFiles(path);
    return 0;
}
