// The customers screen over a large store: 20,000 customers, 200,000 ledger entries and one
// order for every fifth entry. It
// times the screen's open (construction to the first page of rows on screen) and one search
// keystroke after the pause (the query applied to the rows of the new page on screen), each
// the best of a few runs, with the debt book and the counts loading beside it. Then, with the
// customers screen on its debt view and one debtor's detail screen open beside it, it books
// credit sales one after the other and measures the longest stretch the event loop is
// blocked per sale: the booking, the watched reads and every view that follows them.
//
//     customers_screen_bench [customers=20000] [entries=200000] [runs=5] [sales=30] [pause-ms=400]
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/repo_indexes.h"
#include "data/sync/session_actor.h"
#include "features/customers/view/customer_detail_screen.h"
#include "features/customers/view/customer_rows.h"
#include "features/customers/view/customers_screen.h"
#include "loop_probe.h"
#include "screen_bench.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;

namespace {

constexpr int64_t kBenchDay = 86'400'000;

QString benchCustomerId(int64_t n)
{
    return QStringLiteral("c%1").arg(n, 6, 10, QLatin1Char('0'));
}

void seedScreenStore(AppDatabase& app, int64_t customers, int64_t entries)
{
    Database& db = app.db();
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    db.transaction([&] {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(now - 400 * kBenchDay, QTimeZone::utc());
        insert(db, app.stores(),
            StoresCompanion::insert(
                QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"), QStringLiteral("IQD"), at));
        insert(db, app.currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
        StoreCurrenciesCompanion primary
            = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("IQD"));
        primary.isPrimary = true;
        primary.isActive = true;
        insert(db, app.storeCurrencies(), primary);
        MembersCompanion owner = MembersCompanion::insert(
            QStringLiteral("owner"), QStringLiteral("s1"), QStringLiteral("Sara"), QStringLiteral("OWNER"), at);
        owner.isActive = true;
        owner.withoutPin = true;
        insert(db, app.members(), owner);
        const QString c = QStringLiteral(
            "INSERT INTO customers (id, store_id, name, search_text, credit_limit_minor, created_at, updated_at)"
            " VALUES (?, 's1', ?, ?, 0, ?, ?)");
        for (int64_t n = 0; n < customers; ++n) {
            const QString name = QStringLiteral("Kunde %1").arg(n);
            db.execute(
                c, { benchCustomerId(n), name, name.toLower(), now - 400 * kBenchDay + n, now - 400 * kBenchDay + n });
        }
        const QString l = QStringLiteral(
            "INSERT INTO customer_ledger_entries (id, store_id, customer_id, type_key, currency_code, amount_minor,"
            " created_at) VALUES (?, 's1', ?, ?, 'IQD', ?, ?)");
        for (int64_t n = 0; n < entries; ++n) {
            const bool payment = n % 3 == 2;
            db.execute(l,
                { QStringLiteral("e%1").arg(n, 8, 10, QLatin1Char('0')), benchCustomerId(n % customers),
                    payment ? QStringLiteral("PAYMENT") : QStringLiteral("CHARGE"),
                    payment ? int64_t(-4000) : int64_t(5000),
                    now - 365 * kBenchDay + n * (365 * kBenchDay / entries) });
        }
        // One order for every fifth entry, every fiftieth of them voided.
        const QString o = QStringLiteral(
            "INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, customer_id, voided_at,"
            " created_at, updated_at) VALUES (?, 's1', ?, 'owner', 'IQD', ?, ?, ?, ?)");
        const int64_t orders = entries / 5;
        for (int64_t n = 0; n < orders; ++n) {
            const int64_t atMs = now - 365 * kBenchDay + n * (365 * kBenchDay / orders);
            db.execute(o,
                { QStringLiteral("o%1").arg(n, 7, 10, QLatin1Char('0')), QStringLiteral("INV-%1").arg(n),
                    benchCustomerId((n * 5) % customers), n % 50 == 0 ? SqlValue(atMs + 1000) : SqlValue(), atMs,
                    atMs });
        }
    });
    ensureRepositoryIndexes(app);
    db.execute(QStringLiteral("ANALYZE"));
}

// A sale of 7,500 on credit to customer `n`, booked as the till books one: the order and its
// charge in one transaction on the screens' connection.
void creditSale(AppDatabase& app, int n, int64_t customers)
{
    Database& db = app.db();
    db.transaction([&] {
        const QDateTime at = QDateTime::currentDateTimeUtc();
        const QString order = QStringLiteral("sale-%1").arg(n);
        auto row = OrdersCompanion::insert(order, QStringLiteral("s1"), QStringLiteral("INV-S%1").arg(n),
            QStringLiteral("owner"), QStringLiteral("IQD"), at, at);
        row.customerId = benchCustomerId(n % customers);
        insert(db, app.orders(), row);
        auto entry
            = CustomerLedgerEntriesCompanion::insert(QStringLiteral("sale-entry-%1").arg(n), QStringLiteral("s1"),
                benchCustomerId(n % customers), QStringLiteral("CHARGE"), QStringLiteral("IQD"), 7500, at);
        entry.refType = QStringLiteral("order");
        entry.refId = order;
        insert(db, app.customerLedgerEntries(), entry);
    });
}

double percentileOf(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// Runs events until `done` holds; the milliseconds it took.
double until(const QElapsedTimer& timer, const std::function<bool()>& done)
{
    while (!done() && timer.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Whether a shown list of the screen (by its name) holds the customer's row.
bool lists(QWidget& root, const char* list, const QString& id)
{
    for (auto* view : root.findChildren<ui::AdaptiveListView*>(QString::fromLatin1(list))) {
        const customers::CustomerRowsModel* model = customers::customerRowsModelOf(*view);
        if (view->isVisibleTo(&root) && model && model->rowOf(id) >= 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::LoopTimingApplication application(argc, argv, /*nameSlowest=*/true);
    ui::registerTarlexFonts();
    const int64_t customers = argc > 1 ? std::atoll(argv[1]) : 20'000;
    const int64_t entries = argc > 2 ? std::atoll(argv[2]) : 200'000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    const int sales = argc > 4 ? std::atoi(argv[4]) : 30;
    const int pauseMs = argc > 5 ? std::atoi(argv[5]) : 400;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("customers.sqlite"));
    {
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
        seedScreenStore(*app, customers, entries);
    }
    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    container.read(kvRepositoryProvider)->identity().appMode().set(QStringLiteral("offline"));
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    container.notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("owner"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    container.read(sessionActorProvider)->set(QStringLiteral("owner"));

    QWidget window;
    bench::dressBenchWindow(window, QStringLiteral("en"), { 1280, 900 });
    window.show();

    double bestOpen = 1e18;
    double bestSearch = 1e18;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer open;
        open.start();
        auto* screen = new customers::CustomersScreen(container, nullptr, &window);
        screen->resize(window.size());
        screen->show();
        const double opened = until(open, [&] { return lists(*screen, "customer-rows-list", benchCustomerId(0)); });
        bestOpen = std::min(bestOpen, opened);
        const QString wanted = benchCustomerId(12345 - run);
        QElapsedTimer search;
        search.start();
        screen->setQuery(QStringLiteral("Kunde %1").arg(12345 - run));
        const double searched = until(search, [&] { return lists(*screen, "customer-rows-list", wanted); });
        bestSearch = std::min(bestSearch, searched);
        std::printf("run %d: open %.1f ms, search keystroke %.1f ms\n", run + 1, opened, searched);
        delete screen;
        QApplication::processEvents();
    }
    std::printf("customers screen, %lld customers: open %.1f ms, search to new rows %.1f ms (best of %d)\n",
        static_cast<long long>(customers), bestOpen, bestSearch, runs);

    // Sales while the views are alive: the debt view with its total card and counts, and the
    // detail of the debtor the first sale goes to.
    auto* list = new customers::CustomersScreen(container, nullptr, &window);
    list->resize(window.width() / 2, window.height());
    list->show();
    list->setFilter(customers::CustomerFilter::debt);
    auto* detail = new customers::CustomerDetailScreen(container, nullptr, benchCustomerId(0), &window);
    detail->setGeometry(window.width() / 2, 0, window.width() / 2, window.height());
    detail->show();
    QElapsedTimer settle;
    settle.start();
    until(settle, [&] {
        return lists(*list, "debtor-rows", benchCustomerId(0)) && detail->keptPage().has_value()
            && settle.elapsed() > 3000;
    });
    AppDatabase& app = *container.read(appDatabaseProvider);

    bench::LoopGapProbe probe;
    std::vector<double> bookingMs;
    std::vector<double> stallMs;
    double slowestMs = 0;
    QString slowest;
    for (int n = 0; n < sales; ++n) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            probe.restart();
            application.takeLongest();
            QElapsedTimer booking;
            booking.start();
            creditSale(app, n, n % 2 == 0 ? 1 : customers);
            bookingMs.push_back(static_cast<double>(booking.nsecsElapsed()) / 1e6);
            QTimer::singleShot(pauseMs, &loop, &QEventLoop::quit);
        });
        loop.exec();
        stallMs.push_back(probe.longestMs());
        if (application.longestMs() > slowestMs) {
            slowestMs = application.longestMs();
            slowest = application.longestName();
        }
    }
    probe.stop();
    std::printf("%d credit sales with the debt view and a detail screen alive: booking p50 %.2f ms | longest loop "
                "stretch per sale p50 %.2f ms p95 %.2f ms max %.2f ms\n",
        sales, percentileOf(bookingMs, 0.5), percentileOf(stallMs, 0.5), percentileOf(stallMs, 0.95),
        percentileOf(stallMs, 1.0));
    std::printf("slowest single event of the sales: %.2f ms (%s)\n", slowestMs, qPrintable(slowest));
    delete detail;
    delete list;
    return 0;
}
