// The floor plan while the till books: a restaurant with a long order history, 40 tables in two
// areas, 20 of them with an open bill of three rounds, and the floor plan screen shown. Every
// committed order makes the open bills be read again; what counts for the waiter is the
// longest stretch the UI thread spends on one event. The program reports, per direct sale and
// per round sent to a table (the booking's own event included), that stretch's median and
// worst; the time of one read of the open bills; the minute tick of the screen; and how often
// the open bills were read for a burst of three rounds written within one turn.
//
//     tables_plan_bench [orders=200000] [sales=50]
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "data/providers/floor_plan_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/floor_plan_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "features/tables/state/table_providers.h"
#include "features/tables/view/floor_plan_screen.h"
#include "screen_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;

namespace {

constexpr int64_t kNow = 1'765'000'000'000; // a fixed instant, so runs compare

// Fills a new database in one transaction: first the store, currency, member, terminal and product
// that the later drafts refer to by id ('s1', 'IQD', 'owner', 't1', 'p1'), then the history. Order
// i is dated i minutes before kNow, so 'h1' is the newest, and every tenth order carries a table
// id. The recursion starts from row 1 whatever the bound, so an orders argument of 0 still writes
// one order.
void seed(Database& db, int64_t orders)
{
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at, "
                                  "business_type_key, reservations_enabled, timezone) VALUES ('s1', 'o1', 'Dar Kebab', "
                                  "'IQD', 0, 'RESTAURANT', 1, 'Asia/Baghdad')"));
        db.execute(QStringLiteral("INSERT INTO currencies (code, symbol) VALUES ('IQD', 'IQD')"));
        db.execute(QStringLiteral("INSERT INTO store_currencies (store_id, currency_code, is_primary, display_order, "
                                  "is_active) VALUES ('s1', 'IQD', 1, 0, 1)"));
        db.execute(QStringLiteral("INSERT INTO members (user_id, store_id, name, role_key, updated_at, is_active) "
                                  "VALUES ('owner', 's1', 'Sara', 'OWNER', 0, 1)"));
        db.execute(QStringLiteral("INSERT INTO terminals (id, name) VALUES ('t1', 'Till 1')"));
        db.execute(QStringLiteral("INSERT INTO products (id, store_id, name_search, created_at, updated_at, is_active) "
                                  "VALUES ('p1', 's1', 'kebab', 0, 0, 1)"));
        // The history: paid orders, a few of them once served at a table.
        db.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, total_minor, "
                           "discount_minor, created_at, updated_at, settled_at, payment_status_key, table_id) "
                           "SELECT 'h' || i, 's1', 'OLD-' || i, 'owner', 'IQD', 1000, 0, ? - i * 60000, ? - i * 60000, "
                           "? - i * 60000, 'paid', CASE i % 10 WHEN 0 THEN 'old-table' ELSE NULL END FROM n"),
            { orders, kNow, kNow, kNow });
        // One item per order, matched by number: 'hi7' belongs to 'h7'. Its subtotal of 1000
        // equals the order's total_minor.
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                  "INSERT INTO order_items (id, order_id, quantity_milli, unit_price_minor, "
                                  "subtotal_minor, product_id) SELECT 'hi' || i, 'h' || i, 1000, 1000, 1000, 'p1' "
                                  "FROM n"),
            { orders });
    });
}

// One line of the seeded product. The amounts are set by hand and must agree: 1000 thousandths of
// a unit at 1000 each make a subtotal of 1000.
SaleLineDraft kebab(const QString& id)
{
    SaleLineDraft line;
    line.id = id;
    line.productId = QStringLiteral("p1");
    line.productNameI18n = I18nMap { { QStringLiteral("en"), QStringLiteral("Kebab") } };
    line.quantityMilli = 1000;
    line.unitPriceMinor = 1000;
    line.subtotalMinor = 1000;
    return line;
}

// The line's id is derived from the round's, as "seed-7" gives "seed-7-l", so callers need to pass
// a round id not used before to keep both unique.
TableRoundDraft roundOf(const QString& id, const QString& tableId)
{
    TableRoundDraft d;
    d.roundId = id;
    d.tableId = tableId;
    d.userId = QStringLiteral("owner");
    d.lines = { kebab(id + QStringLiteral("-l")) };
    d.terminalId = QStringLiteral("t1");
    d.channelKey = QStringLiteral("pos-desktop");
    return d;
}

// A sale without a table, paid in full with one cash payment. Subtotal, total and payment repeat
// the single line's 1000, so a change to the amounts in kebab() has to be carried over here.
SaleDraft saleOf(int round)
{
    SaleDraft d;
    d.id = QStringLiteral("bench-%1").arg(round);
    d.cashierId = QStringLiteral("owner");
    d.currencyCode = QStringLiteral("IQD");
    d.lines = { kebab(d.id + QStringLiteral("-l")) };
    d.subtotalMinor = 1000;
    d.totalMinor = 1000;
    d.payments = { SalePaymentDraft {
        QStringLiteral("cash"), QStringLiteral("IQD"), 1000, 1000, 0, std::nullopt, std::nullopt } };
    d.paymentStatusKey = QStringLiteral("paid");
    d.channelKey = QStringLiteral("pos-desktop");
    return d;
}

// Takes its argument by value because it sorts; the caller's samples keep their order. For an even
// count it returns the upper of the two middle values: of 20 samples, the eleventh smallest. No
// samples, as with sales = 0, give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The empty check comes first because max_element would return the end iterator, which must not be
// dereferenced.
double worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the application object is constructed, since Qt picks its platform
    // plugin there. It replaces any value from the environment, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::LoopTimingApplication app(argc, argv);
    const int64_t orders = argc > 1 ? std::atoll(argv[1]) : 200000;
    const int sales = argc > 2 ? std::atoi(argv[2]) : 50;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    {
        // This handle lives only inside the block, so it is closed before the container's
        // providers open the same file.
        std::unique_ptr<AppDatabase> db = AppDatabase::open(path);
        seed(db->db(), orders);
    }
    // Points the providers at the seeded file; the repositories read from this container further
    // down work on that database.
    state::ProviderContainer container(std::vector<state::Override> { databasePathProvider.overrideWithValue(path) });
    // The terminal, store and user set here and in the next statements carry the ids that seed()
    // wrote.
    container.read(kvRepositoryProvider)->identity().terminalId().set(QStringLiteral("t1"));
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    container.notifier(app_state::sessionProvider)
        .unlock(app_state::SessionUser { QStringLiteral("owner"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    container.read(sessionActorProvider)->set(QStringLiteral("owner"));

    // The plan: two areas of 20 tables; every other table has a bill of three rounds.
    std::shared_ptr<FloorPlanRepository> plan = container.read(floorPlanRepositoryProvider);
    std::shared_ptr<TableBillRepository> bills = container.read(tableBillRepositoryProvider);
    std::vector<QString> tables;
    for (const QString& name : { QStringLiteral("Hall"), QStringLiteral("Terrace") }) {
        const QString area = plan->createArea(name, QStringLiteral("en")).id;
        for (int i = 0; i < 20; ++i) {
            // The number runs on across both areas, so the Terrace starts at 21. Every third
            // table, counted from the first of its area, is a circle, which puts both shapes on
            // the plan.
            const RestaurantTableRow table = plan->createTable(area, QString::number(tables.size() + 1), 4,
                i % 3 == 0 ? QStringLiteral("circle") : QStringLiteral("rect"));
            // Lays the tables out in rows of five. The integer division gives the row: i = 7 is
            // column 2, row 1, hence 400, 250.
            plan->moveTable(
                table.id, { static_cast<double>((i % 5) * 200), static_cast<double>((i / 5) * 250), 160, 160 });
            tables.push_back(table.id);
        }
    }
    // Counts on over all tables, so that the round ids stay unique, from "seed-1" to "seed-60".
    int rounds = 0;
    // Steps by two: tables at even indexes get a bill, those at odd indexes stay free. The loops
    // below rely on this split.
    for (std::size_t i = 0; i < tables.size(); i += 2) {
        for (int r = 0; r < 3; ++r)
            bills->addRound(roundOf(QStringLiteral("seed-%1").arg(++rounds), tables[i]));
    }

    QWidget window;
    bench::dressBenchWindow(window, QStringLiteral("ar"), { 1400, 900 });
    window.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&window);
    // The window owns the screen and is declared after the container, so it is destroyed first and
    // the screen never outlives the container it was given.
    auto* screen = new tables_screens::FloorPlanScreen(container, nullptr, &window);
    layout->addWidget(screen);
    window.show();
    // Runs the event loop in several passes, so that events posted by handlers get their turn too.
    // A pass returns early once nothing is pending, so this is an upper bound on the time, not a
    // fixed wait.
    const auto settle = [&] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    settle();
    // The reading is thrown away: building and first showing the window belong to no sample.
    app.takeLongest();

    // One read of the open bills, as every committed order asks for.
    std::vector<double> reads;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        const OpenTables open = bills->openTables();
        reads.push_back(timer.nsecsElapsed() / 1.0e6);
        // Checked after the sample is taken, so it adds nothing to the time. 20 of the 40 tables
        // should be open; another count is reported on stderr and the run goes on.
        if (open.size() != tables.size() / 2)
            std::fprintf(stderr, "unexpected open bills: %zu\n", open.size());
    }

    // Counting begins here, after the seeding and the timed reads.
    int emissions = 0;
    const auto counting
        = container.listen(tables_screens::openTablesProvider, [&](const auto*, const auto&) { ++emissions; });

    std::shared_ptr<OrderRepository> orderRepository = container.read(orderRepositoryProvider);
    std::vector<double> saleLongest;
    for (int i = 0; i < sales; ++i) {
        QElapsedTimer timer;
        timer.start();
        orderRepository->createSale(saleOf(i));
        const double booking = timer.nsecsElapsed() / 1.0e6;
        settle();
        // createSale is called straight from main and not from an event, so its time is compared
        // separately: a booking of 6 ms with a longest event of 4 ms counts as 6.
        saleLongest.push_back(std::max(app.takeLongest(), booking));
    }
    // Kept now because the rounds below raise the same counter.
    const int emissionsAfterSales = emissions;

    std::vector<double> roundLongest;
    std::vector<double> roundBooking;
    for (int i = 0; i < sales; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Doubling the index and wrapping at 40 stays on even indexes, so each round joins a bill
        // that is already open: i = 19 goes to index 38, i = 20 back to 0.
        bills->addRound(roundOf(QStringLiteral("bench-round-%1").arg(i), tables[(i * 2) % tables.size()]));
        roundBooking.push_back(timer.nsecsElapsed() / 1.0e6);
        settle();
        roundLongest.push_back(std::max(app.takeLongest(), roundBooking.back()));
    }

    // Three rounds written within one turn: one read of the open bills, one rebuild.
    emissions = 0;
    // The loop does not settle between the rounds, so all three are written before any event is
    // handled. They go to the indexes 1, 3 and 5, tables that had no bill so far.
    for (int i = 0; i < 3; ++i)
        bills->addRound(roundOf(QStringLiteral("burst-%1").arg(i), tables[static_cast<std::size_t>(i) * 2 + 1]));
    settle();
    const int burstEmissions = emissions;

    std::vector<double> ticks;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        screen->tick();
        // Taken before settling, so the figure covers the call itself and not the repaint or other
        // events it leads to; those are handled before the next sample.
        ticks.push_back(timer.nsecsElapsed() / 1.0e6);
        settle();
    }

    // The open count is the one before the burst, which opens three more. The sales argument is
    // printed twice because it also sets the number of timed rounds.
    std::printf("orders %lld, tables %zu (%zu open), %d sales and %d rounds:\n", static_cast<long long>(orders),
        tables.size(), tables.size() / 2, sales, sales);
    std::printf("  open bills read: median %.2f ms, worst %.2f ms\n", median(reads), worst(reads));
    std::printf(
        "  direct sale, longest UI stretch: median %.2f ms, worst %.2f ms (open bills delivered anew %d times)\n",
        median(saleLongest), worst(saleLongest), emissionsAfterSales);
    std::printf("  round to a table, longest UI stretch: median %.2f ms, worst %.2f ms (the booking alone: median "
                "%.2f ms, worst %.2f ms)\n",
        median(roundLongest), worst(roundLongest), median(roundBooking), worst(roundBooking));
    std::printf("  three rounds in one turn: open bills delivered %d time(s)\n", burstEmissions);
    std::printf("  minute tick: median %.3f ms, worst %.3f ms\n", median(ticks), worst(ticks));
    return 0;
}
