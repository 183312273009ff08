// The running shift's figures while the till books sales: a store with a long order history,
// an open shift with the shifts screen's running card and the till's status sheet both shown,
// and a cash sale booked after another. Every committed sale makes the figures read the seven
// tables again; what counts for the cashier is the longest stretch the UI thread spends on
// one event (the booking's own event included), which it reports per sale: median and worst.
//
//     shift_figures_bench [orders=200000] [sales=100]
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/shift_repository.h"
#include "features/shifts/face/shift_status_sheet.h"
#include "features/shifts/state/shift_figures.h"
#include "features/shifts/view/shifts_screen.h"
#include "screen_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;

namespace {

// Fills the file with one store, its cashier, terminal and product, and the order history. All
// history hangs on the closed shift 'old': it makes the tables large without adding a sale to the
// shift that is measured.
void seed(Database& db, int64_t orders, int64_t now)
{
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at, "
                                  "shifts_enabled) VALUES ('s1', 'o1', 'Laden', 'IQD', 0, 1)"));
        db.execute(QStringLiteral("INSERT INTO currencies (code, symbol) VALUES ('IQD', 'IQD'), ('USD', '$')"));
        db.execute(QStringLiteral("INSERT INTO store_currencies (store_id, currency_code, is_primary, display_order, "
                                  "is_active) VALUES ('s1', 'IQD', 1, 0, 1), ('s1', 'USD', 0, 1, 1)"));
        db.execute(QStringLiteral("INSERT INTO members (user_id, store_id, name, role_key, updated_at, is_active) "
                                  "VALUES ('cashier', 's1', 'Kassierer', 'CASHIER', 0, 1)"));
        db.execute(QStringLiteral("INSERT INTO terminals (id, name) VALUES ('t1', 'Kasse 1')"));
        db.execute(QStringLiteral("INSERT INTO products (id, store_id, name_search, created_at, updated_at, is_active) "
                                  "VALUES ('p1', 's1', 'tee', 0, 0, 1)"));
        db.execute(QStringLiteral("INSERT INTO cashier_shifts (id, store_id, user_id, opened_at, status_key) "
                                  "VALUES ('old', 's1', 'cashier', 0, 'closed')"));
        // One recursive statement makes all orders, one a minute back from `now`: 200000 of them
        // reach back about 139 days. Every 50th is voided at its own creation time. The first row
        // comes before the limit is tested, so a count of 0 still gives one order. The parameters
        // are the limit, then `now` for the created, updated, settled and voided times.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, total_minor, "
                       "discount_minor, created_at, updated_at, settled_at, shift_id, voided_at) "
                       "SELECT 'h' || i, 's1', 'OLD-' || i, 'cashier', 'IQD', 1000, 0, ? - i * 60000, ? - i * 60000, "
                       "? - i * 60000, 'old', CASE i % 50 WHEN 0 THEN ? - i * 60000 ELSE NULL END FROM n"),
            { orders, now, now, now, now });
        // Counts through the same numbers as the orders, so payment hp7 belongs to order h7. The
        // amount equals the order's total, voided orders included.
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                  "INSERT INTO order_payments (id, order_id, method_key, currency_code, amount_minor) "
                                  "SELECT 'hp' || i, 'h' || i, 'cash', 'IQD', 1000 FROM n"),
            { orders });
    });
}

// One piece (1000 thousandths) at 500, paid with 1000 in cash and 500 given back. The id carries
// the round, so sales of one run do not collide: round 0 is bench-0 with the line bench-0-l.
SaleDraft draftOf(int round, const QString& shiftId)
{
    SaleDraft d;
    d.id = QStringLiteral("bench-%1").arg(round);
    d.cashierId = QStringLiteral("cashier");
    d.currencyCode = QStringLiteral("IQD");
    SaleLineDraft l;
    l.id = d.id + QStringLiteral("-l");
    l.productId = QStringLiteral("p1");
    l.quantityMilli = 1000;
    l.unitPriceMinor = 500;
    l.subtotalMinor = 500;
    d.lines = { l };
    d.subtotalMinor = 500;
    d.totalMinor = 500;
    d.shiftId = shiftId;
    d.payments = { SalePaymentDraft {
        QStringLiteral("cash"), QStringLiteral("IQD"), 1000, 1000, 500, QStringLiteral("IQD"), std::nullopt } };
    d.paymentStatusKey = QStringLiteral("paid");
    d.channelKey = QStringLiteral("pos-desktop");
    return d;
}

// Takes a copy, so sorting leaves the caller's list in the order of the sales. An empty list gives
// 0; of 100 values it is the 51st smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is made, which loads the platform plugin. It
    // replaces a value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before the arguments are read, since QApplication takes the options it knows out of
    // argc and argv.
    bench::LoopTimingApplication app(argc, argv);
    const int64_t orders = argc > 1 ? std::atoll(argv[1]) : 200000;
    const int sales = argc > 2 ? std::atoi(argv[2]) : 100;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    {
        // The block ends this database object before the container opens the same file by its
        // path.
        std::unique_ptr<AppDatabase> db = AppDatabase::open(path);
        // A fixed `now` gives every run the same history, whatever the day.
        seed(db->db(), orders, 1'765'000'000'000);
    }
    state::ProviderContainer container(std::vector<state::Override> { databasePathProvider.overrideWithValue(path) });
    // The same terminal as the seeded row and as the shift opened below.
    container.read(kvRepositoryProvider)->identity().terminalId().set(QStringLiteral("t1"));
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    container.notifier(app_state::sessionProvider)
        .unlock(app_state::SessionUser {
            QStringLiteral("cashier"), QStringLiteral("Kassierer"), QStringLiteral("CASHIER") });
    container.read(sessionActorProvider)->set(QStringLiteral("cashier"));
    // Opened through the repository, not seeded, with 25000 IQD in the drawer. The sheet, the
    // sales and the figures read at the end all use the returned id.
    const QString shiftId
        = container.read(shiftRepositoryProvider)
              ->openShift({ { QStringLiteral("IQD"), 25000 } }, QStringLiteral("t1"), QStringLiteral("cashier"));

    // Declared after the application and the container, so the window and its widgets are
    // destroyed first; both screens were given the container.
    QWidget window;
    bench::dressBenchWindow(window, QStringLiteral("ar"), { 1600, 900 });
    auto* row = new QHBoxLayout(&window);
    row->addWidget(new shifts::ShiftsScreen(container, nullptr, &window));
    row->addWidget(new shifts::ShiftStatusSheet(container, shiftId, {}, {}, &window));
    window.show();
    // Hands out the pending events in twenty passes of up to 20 ms, because handling one event may
    // post others. A pass ends early when nothing is pending.
    const auto settle = [&] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    settle();
    // Throws away the cost of building and first painting the window, which would otherwise count
    // towards the first sale.
    app.takeLongest();

    std::shared_ptr<OrderRepository> repository = container.read(orderRepositoryProvider);
    std::vector<double> longest;
    std::vector<double> booking;
    for (int round = 0; round < sales; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Called straight from the loop and not from an event, so the application's timer does not
        // see it; hence the timer of its own.
        repository->createSale(draftOf(round, shiftId));
        booking.push_back(timer.nsecsElapsed() / 1.0e6);
        settle();
        // The larger of the two, not their sum: a booking of 3 ms followed by an event of 8 ms
        // counts as 8.
        longest.push_back(std::max(app.takeLongest(), booking.back()));
    }
    const auto figures = container.read(shifts::shiftFiguresProvider(shiftId));
    // Printed so that a run shows the figures followed the sales; -1 means there were none. The
    // opening cash plus 500 kept per sale makes 75000 after 100 sales.
    const int64_t expected = figures.hasValue() && figures.value() ? figures.value()->drawer.front().expectedMinor : -1;
    // With 0 sales the list is empty and has no largest element to read, so the worst is given as
    // 0.
    std::printf(
        "orders %lld, sales %d: booking median %.2f ms; longest UI stretch per sale median %.2f ms, worst %.2f ms; "
        "expected cash %lld\n",
        static_cast<long long>(orders), sales, median(booking), median(longest),
        longest.empty() ? 0.0 : *std::max_element(longest.begin(), longest.end()), static_cast<long long>(expected));
    return 0;
}
