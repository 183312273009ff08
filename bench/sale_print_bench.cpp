// A sale's receipt printed at a shop's scale, as the till prints it: the print after a sale on
// a receipt printer that prints each sale (a loopback ESC/POS printer), and the receipt sent
// to the system's print dialog when no printer is set up, from the till's success view, and
// through the dialog by choice. Over a copy of the kept shop (shop_seed.h), offscreen, through
// the program's print service as its providers build it. Every event the loop hands out is
// timed: the longest beside the limit of a frame (16 ms), the time spent in the call itself,
// the statements the call's job runs on the interface thread's connection, and the time until
// the receipt has reached the printer or the dialog shows. Each job runs on a receipt of the
// year not printed before, the file's pages warm, then once more with the file's pages dropped
// from the system's page cache (as on a file just copied from elsewhere). A restaurant's prints
// run beside them, on tables the bench opens over the file's recent sales (each an open bill of
// one order, its lines one round): a round's kitchen ticket on a kitchen printer, and a table's
// bill on the receipt printer (both loopback ESC/POS printers). The documents beside the sales
// run last, each on the receipt printer: a closed shift's report over a thousand of the file's
// sales, a customer's statement of two thousand ledger entries, a payslip of thirty entries, the
// test page and a station's test ticket, over shifts, customers and payouts the bench adds.
//
//     sale_print_bench [products=1000000] [orders=200000] [folder=/work/benchdata] [rounds=5]

#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "features/printer_settings/flow/printer_settings_flow.h"
#include "host/program.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/pdf_output.h"
#include "platform/printing/print_dialog.h"
#include "platform/printing/printer_settings_store.h"
#include "screen_bench.h"
#include "services/print_service/print_service_providers.h"
#include "shop_seed.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace tarlex;

namespace {

bench::LoopTimingApplication* g_loop = nullptr;

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool until(const std::function<bool()>& done, int limitMs = 15'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

void evictFromPageCache(const QString& path)
{
    for (const QString& file : { path, path + QStringLiteral("-wal") }) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// An ESC/POS printer on loopback that counts the jobs it has received whole.
class LoopbackPrinter {
public:
    LoopbackPrinter()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = m_server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [peer] { peer->readAll(); });
            QObject::connect(peer, &QTcpSocket::disconnected, [this, peer] {
                ++closed;
                peer->deleteLater();
            });
        });
    }
    QString id() const
    {
        return printing::NetworkPrinterTransport::idFor(QStringLiteral("127.0.0.1"), m_server.serverPort());
    }

    int closed = 0;

private:
    QTcpServer m_server;
};

// The statements run on a connection while this lives.
class StatementCount {
public:
    explicit StatementCount(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(
            m_db, SQLITE_TRACE_STMT,
            [](unsigned, void* count, void*, void*) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &m_count);
    }
    ~StatementCount() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;
    int count() const { return m_count; }

private:
    sqlite3* m_db;
    int m_count = 0;
};

QDialog* shownPrintDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits("QPrintDialog"))
            return static_cast<QDialog*>(widget);
    }
    return nullptr;
}

struct Figures {
    double inCall = 0; // ms spent inside the service's call
    double longest = 0; // the longest event from the call to the end, paints apart
    double toEnd = 0; // ms from the call to the printer's job or the dialog shown
    int statements = 0; // on the interface thread's connection
    bool reached = false;
};

// `call` is made from an event of its own, as a click makes it; `reached` tells when the job is
// at its end.
Figures timedJob(sqlite3* handle, const std::function<void()>& call, const std::function<bool()>& reached)
{
    bench::runFor(200);
    g_loop->takeLongest();
    Figures figures;
    QElapsedTimer timer;
    std::optional<StatementCount> statements;
    statements.emplace(handle);
    timer.start();
    QTimer::singleShot(0, [&] {
        QElapsedTimer inCall;
        inCall.start();
        call();
        figures.inCall = msSince(inCall);
    });
    figures.reached = until(reached);
    figures.toEnd = msSince(timer);
    figures.statements = statements->count();
    statements.reset();
    bench::runFor(200);
    figures.longest = g_loop->longestWorkMs();
    g_loop->takeLongest();
    return figures;
}

void report(const char* job, const std::vector<Figures>& runs)
{
    double inCall = 0;
    double longest = 0;
    double toEnd = 0;
    int statements = 0;
    int missed = 0;
    for (const Figures& f : runs) {
        inCall = std::max(inCall, f.inCall);
        longest = std::max(longest, f.longest);
        toEnd = std::max(toEnd, f.toEnd);
        statements = std::max(statements, f.statements);
        missed += f.reached ? 0 : 1;
    }
    std::printf("  %-46s longest %6.1f ms (limit 16, ratio %4.1f), in the call %6.2f ms, %3d statements on the "
                "interface connection, done after %6.1f ms%s\n",
        job, longest, longest / 16, inCall, statements, toEnd, missed ? " (SOME NEVER CAME)" : "");
}

void run(const QString& path, int rounds)
{
    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    AppDatabase& app = *container.read(appDatabaseProvider);
    sqlite3* handle = app.db().handle();
    std::vector<QString> ids;
    for (const ResultRow& row : app.db().select(
             QStringLiteral(
                 "SELECT o.id FROM orders o WHERE o.voided_at IS NULL AND EXISTS (SELECT 1 FROM order_payments p WHERE "
                 "p.order_id = o.id AND p.method_key = 'cash') ORDER BY o.created_at DESC LIMIT ?"),
             { SqlValue(int64_t(12 * rounds + 12)) }))
        ids.push_back(std::get<QString>(row.values().at(0)));
    if (ids.size() < static_cast<size_t>(12 * rounds + 12)) {
        std::printf("  too few cash sales in the file\n");
        return;
    }
    size_t next = 0;
    std::shared_ptr<TarlexPrintService> service = container.read(tarlexPrintServiceProvider);
    KvRepository& kv = *container.read(kvRepositoryProvider);

    LoopbackPrinter printer;
    printing::SavedPrinter roll;
    roll.id = printer.id();
    roll.kind = printing::PrinterKind::escPos;
    roll.type = printing::PrinterType::receipt;
    roll.label = QStringLiteral("Counter");
    roll.connection = printing::PrinterConnection::network;
    roll.printLogo = false;
    roll.autoPrint = true;
    roll.openDrawer = true;

    auto afterSale = [&](const char* name, bool cold) {
        printing::savePrinterSettings(kv, printing::PrinterSettings {}.upsert(roll, true));
        std::vector<Figures> runs;
        for (int i = 0; i < rounds; ++i) {
            const QString id = ids[next++];
            if (cold)
                evictFromPageCache(path);
            const int before = printer.closed;
            runs.push_back(timedJob(
                handle, [&] { service->afterSale(id, [](AfterSaleResult) {}); },
                [&] { return printer.closed > before; }));
        }
        report(name, runs);
    };
    auto dialog = [&](const char* name, bool cold, bool chosen) {
        printing::savePrinterSettings(kv, printing::PrinterSettings {});
        std::vector<Figures> runs;
        for (int i = 0; i < rounds; ++i) {
            const QString id = ids[next++];
            if (cold)
                evictFromPageCache(path);
            runs.push_back(timedJob(
                handle,
                [&] {
                    if (chosen)
                        service->printReceiptThroughDialog(id, [](PrintResult) {});
                    else
                        service->printReceipt(id, false, [](PrintResult) {});
                },
                [] { return shownPrintDialog() != nullptr; }));
            if (QDialog* shown = shownPrintDialog())
                shown->reject();
            until([] { return shownPrintDialog() == nullptr; });
            bench::runFor(100);
        }
        report(name, runs);
    };

    // The system's dialog alone, opened for a receipt's page without any receipt made: what of
    // the dialog's path is the dialog's own.
    auto dialogAlone = [&](const char* name) {
        std::vector<Figures> runs;
        const std::shared_ptr<printing::PrintDialog> system = printing::systemPrintDialog();
        for (int i = 0; i < rounds; ++i) {
            runs.push_back(timedJob(
                handle,
                [&] {
                    system->choose(QStringLiteral("INV-1"), printing::PdfPageFormat { 226.8, 600 },
                        [](std::optional<printing::PrintChoice>) {});
                },
                [] { return shownPrintDialog() != nullptr; }));
            if (QDialog* shown = shownPrintDialog())
                shown->reject();
            until([] { return shownPrintDialog() == nullptr; });
            bench::runFor(100);
        }
        report(name, runs);
    };

    // Tables opened over the last sales: each its own open bill of one order, whose lines are
    // one round sent to the kitchen.
    struct OpenTable {
        QString table;
        QString round;
    };
    std::vector<OpenTable> tables;
    app.db().transaction([&] {
        const QString area = QStringLiteral("bench-area");
        app.db().execute(QStringLiteral("INSERT INTO service_areas (id, store_id, name_i18n, updated_at) "
                                        "SELECT ?, id, '{\"en\":\"Hall\"}', 0 FROM stores LIMIT 1"),
            { SqlValue(area) });
        for (size_t i = 0; i < 4 * static_cast<size_t>(rounds) + 4; ++i) {
            const QString order = ids[ids.size() - 1 - i];
            const OpenTable open { QStringLiteral("bench-table-%1").arg(i), QStringLiteral("bench-round-%1").arg(i) };
            app.db().execute(
                QStringLiteral("INSERT INTO restaurant_tables (id, area_id, name, updated_at) VALUES (?, ?, ?, 0)"),
                { SqlValue(open.table), SqlValue(area), SqlValue(QStringLiteral("T%1").arg(i + 1)) });
            app.db().execute(QStringLiteral("UPDATE orders SET table_id = ?, payment_status_key = 'open' WHERE id = ?"),
                { SqlValue(open.table), SqlValue(order) });
            app.db().execute(QStringLiteral("INSERT INTO table_rounds (id, order_id, table_id, created_at) "
                                            "SELECT ?, id, table_id, created_at FROM orders WHERE id = ?"),
                { SqlValue(open.round), SqlValue(order) });
            app.db().execute(QStringLiteral("UPDATE order_items SET round_id = ? WHERE order_id = ?"),
                { SqlValue(open.round), SqlValue(order) });
            tables.push_back(open);
        }
        app.db().markWritten(QStringLiteral("orders"));
    });
    size_t nextTable = 0;

    LoopbackPrinter kitchen;
    printing::SavedPrinter kitchenRoll = roll;
    kitchenRoll.id = kitchen.id();
    kitchenRoll.label = QStringLiteral("Kitchen");
    kitchenRoll.autoPrint = false;
    kitchenRoll.openDrawer = false;
    auto kitchenTicket = [&](const char* name, bool cold) {
        printing::PrinterSettings settings = printing::PrinterSettings {}.upsert(roll, true).upsert(kitchenRoll);
        settings.roles[printing::PrinterRole::kitchen] = kitchenRoll.id;
        printing::savePrinterSettings(kv, settings);
        std::vector<Figures> runs;
        for (int i = 0; i < rounds; ++i) {
            const OpenTable open = tables[nextTable++];
            if (cold)
                evictFromPageCache(path);
            const int before = kitchen.closed;
            runs.push_back(timedJob(
                handle, [&] { service->printKitchenTicket(open.table, open.round, [](PrintResult) {}); },
                [&] { return kitchen.closed > before; }));
        }
        report(name, runs);
    };
    auto tableBill = [&](const char* name, bool cold) {
        printing::savePrinterSettings(kv, printing::PrinterSettings {}.upsert(roll, true));
        std::vector<Figures> runs;
        for (int i = 0; i < rounds; ++i) {
            const OpenTable open = tables[nextTable++];
            if (cold)
                evictFromPageCache(path);
            const int before = printer.closed;
            runs.push_back(timedJob(
                handle, [&] { service->printTableBill(open.table, [](PrintResult) {}); },
                [&] { return printer.closed > before; }));
        }
        report(name, runs);
    };

    // The documents' data: closed shifts over a thousand sales each (older than the receipts'
    // and the tables' orders), customers with two thousand ledger entries each, and employees
    // each paid once with thirty entries settled by the payout.
    const int documents = 2 * rounds;
    const std::vector<ResultRow> storeRows = app.db().select(QStringLiteral("SELECT id FROM stores LIMIT 1"));
    const QString storeId = storeRows.empty() ? QString() : std::get<QString>(storeRows.front().values().at(0));
    const std::vector<ResultRow> memberRows = app.db().select(QStringLiteral("SELECT user_id FROM members LIMIT 1"));
    const QString memberId = memberRows.empty() ? QString() : std::get<QString>(memberRows.front().values().at(0));
    app.db().transaction([&] {
        for (int k = 0; k < documents; ++k) {
            const QString shift = QStringLiteral("bench-shift-%1").arg(k);
            app.db().execute(QStringLiteral("INSERT INTO cashier_shifts (id, store_id, user_id, opened_at, closed_at, "
                                            "status_key) VALUES (?, ?, ?, 1700000000000, 1700040000000, 'closed')"),
                { SqlValue(shift), SqlValue(storeId), SqlValue(memberId) });
            app.db().execute(QStringLiteral("INSERT INTO shift_cash_counts (shift_id, currency_code, opening_minor, "
                                            "expected_minor, counted_minor) VALUES (?, 'IQD', 50000, 900000, 900000)"),
                { SqlValue(shift) });
            app.db().execute(QStringLiteral("UPDATE orders SET shift_id = ? WHERE id IN (SELECT id FROM orders "
                                            "ORDER BY created_at DESC LIMIT 1000 OFFSET ?)"),
                { SqlValue(shift), SqlValue(int64_t(1000) * (k + 1)) });
            const QString customer = QStringLiteral("bench-customer-%1").arg(k);
            app.db().execute(QStringLiteral("INSERT INTO customers (id, store_id, name, created_at, updated_at) "
                                            "VALUES (?, ?, ?, 1700000000000, 1700000000000)"),
                { SqlValue(customer), SqlValue(storeId), SqlValue(QStringLiteral("Customer %1").arg(k + 1)) });
            app.db().execute(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                               "INSERT INTO customer_ledger_entries (id, store_id, customer_id, type_key, "
                               "currency_code, amount_minor, created_at) SELECT ? || '-' || i, ?, ?, CASE WHEN i % 3 "
                               "= 0 THEN 'PAYMENT' ELSE 'MANUAL_CHARGE' END, 'IQD', CASE WHEN i % 3 = 0 THEN -5000 "
                               "ELSE 2500 END, 1700000000000 + i * 60000 FROM n"),
                { SqlValue(customer), SqlValue(storeId), SqlValue(customer) });
            const QString employee = QStringLiteral("bench-employee-%1").arg(k);
            const QString payout = QStringLiteral("bench-payout-%1").arg(k);
            app.db().execute(QStringLiteral("INSERT INTO employees (id, store_id, name, salary_currency, "
                                            "base_salary_minor, created_at, updated_at) VALUES (?, ?, ?, 'IQD', "
                                            "750000, 1700000000000, 1700000000000)"),
                { SqlValue(employee), SqlValue(storeId), SqlValue(QStringLiteral("Employee %1").arg(k + 1)) });
            app.db().execute(QStringLiteral("INSERT INTO salary_payouts (id, store_id, employee_id, month_year, "
                                            "currency_code, base_minor, advances_minor, net_minor, paid_by_user_id, "
                                            "paid_at) VALUES (?, ?, ?, '2023-11', 'IQD', 750000, 300000, 450000, ?, "
                                            "1700040000000)"),
                { SqlValue(payout), SqlValue(storeId), SqlValue(employee), SqlValue(memberId) });
            app.db().execute(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                               "INSERT INTO employee_advances (id, store_id, employee_id, type_key, currency_code, "
                               "amount_minor, reason, payout_id, created_at, updated_at) SELECT ? || '-' || i, ?, ?, "
                               "'advance', 'IQD', 10000, 'Advance ' || i, ?, 1700000000000 + i * 60000, "
                               "1700000000000 + i * 60000 FROM n"),
                { SqlValue(payout), SqlValue(storeId), SqlValue(employee), SqlValue(payout) });
        }
        for (const char* table : { "cashier_shifts", "shift_cash_counts", "orders", "customers",
                 "customer_ledger_entries", "employees", "salary_payouts", "employee_advances" })
            app.db().markWritten(QString::fromLatin1(table));
    });
    int nextDocument = 0;
    // `print` starts the document of the k-th shift, customer or payout on the receipt printer.
    auto document = [&](const char* name, bool cold, const std::function<void(int k)>& print) {
        printing::SavedPrinter counter = roll;
        counter.autoPrint = false;
        counter.openDrawer = false;
        printing::savePrinterSettings(kv, printing::PrinterSettings {}.upsert(counter, true));
        std::vector<Figures> runs;
        for (int i = 0; i < rounds; ++i) {
            const int k = nextDocument++ % documents;
            if (cold)
                evictFromPageCache(path);
            const int before = printer.closed;
            runs.push_back(timedJob(
                handle, [&] { print(k); }, [&] { return printer.closed > before; }));
        }
        report(name, runs);
    };
    auto shiftReport = [&](int k) { service->printShiftReport(QStringLiteral("bench-shift-%1").arg(k), {}); };
    auto statement = [&](int k) { service->printCustomerStatement(QStringLiteral("bench-customer-%1").arg(k), {}); };
    auto payslip = [&](int k) { service->printPayslip(QStringLiteral("bench-payout-%1").arg(k), {}); };
    auto testPage = [&](int) { service->printTestPage({}); };
    const PrintStation grill { QStringLiteral("grill"), QStringLiteral("Grill"), true };
    auto stationTicket = [&](int) {
        const StationPrintJob job = printer_settings::stationTestJob(grill, QStringLiteral("Test: Grill"),
            QStringLiteral("Test line"), QStringLiteral("en"), QDateTime::currentDateTimeUtc(), QString());
        service->printStationTickets({ job }, false, grill.id, [](StationResults) {});
    };

    // The first of each kind builds what the program builds once (fonts, the dialog's class).
    afterSale("(warm-up, not counted)", false);
    dialog("(warm-up, not counted)", false, false);
    afterSale("the print after a sale", false);
    dialog("the print with no printer: the dialog", false, false);
    dialog("the print through the dialog by choice", false, true);
    dialogAlone("the system's print dialog alone, no receipt");
    afterSale("the print after a sale, pages on disk", true);
    dialog("the dialog with no printer, pages on disk", true, false);
    kitchenTicket("a round's kitchen ticket", false);
    tableBill("a table's bill", false);
    kitchenTicket("a round's kitchen ticket, pages on disk", true);
    tableBill("a table's bill, pages on disk", true);
    document("a shift's report, 1,000 sales", false, shiftReport);
    document("a customer's statement, 2,000 entries", false, statement);
    document("a payslip, 30 entries", false, payslip);
    document("the test page", false, testPage);
    document("a station's test ticket", false, stationTicket);
    document("a shift's report, pages on disk", true, shiftReport);
    document("a customer's statement, pages on disk", true, statement);
    document("a payslip, pages on disk", true, payslip);
    document("the test page, pages on disk", true, testPage);
    document("a station's test ticket, pages on disk", true, stationTicket);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    bench::LoopTimingApplication application(argc, argv);
    g_loop = &application;
    host::prepareApplication(application);
    const auto number
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = number(1, 1'000'000);
    const int64_t orders = number(2, 200'000);
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/work/benchdata");
    const int rounds = static_cast<int>(number(4, 5));
    const QString shop = bench::keptShop(folder, products, orders);
    QTemporaryDir runs;
    const QString path = QDir(runs.path()).filePath(QStringLiteral("sale-print-run.sqlite"));
    bench::copyShop(shop, path);
    std::printf("== %lld products, %lld orders, %d receipts a job\n", static_cast<long long>(products),
        static_cast<long long>(orders), rounds);
    run(path, rounds);
    QApplication::processEvents();
    bench::removeDatabaseFiles(path);
    return 0;
}
