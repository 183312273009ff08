// Reads of the back office that held the interface thread at a million products and a year of
// orders, over a copy of the kept shop read through the program's database provider, once as
// the device left it and once as a restore or a copy from another device brings it (no derived
// data). For each:
//   - the sales history's search: a short receipt number ("INV-19", past the receipt-number
//     index's cap of candidates, so the count walks the history), a longer one ("INV-1999",
//     named by the index), and a range of more than a year without a search. Before: the
//     page read on the interface thread (readOrderPage on this thread); after: the list's
//     provider as the screen watches it, the longest hold of the event loop and the time to
//     the page;
//   - the unit keys that the product editor reads when it opens: the bare DISTINCT over the
//     live products (before) beside the program's read (after), on this thread, or through its
//     provider while the unit index is missing;
//   - the units screen's count of products per unit: the count on this thread (before) beside
//     its provider (after), the longest hold of the event loop and the time to the counts;
//   - the sales history's screens in the program as main() builds it (host::Program), offscreen
//     in its 1280 x 800 window, the owner signed in: the receipts list's first open, its next
//     page, a receipt's sheet opened from a row (first and again), the list in the sheet's two
//     and one column widths, then a product's stock sheet from its overview and the customer
//     sheet from the customers' list, each opened twice. Every event the loop hands out is
//     timed: the longest, apart from paints, beside the limit of a frame (16 ms), and the time
//     to the rows or the receipt.
//     Beside them, what the sheet reads of another receipt read on this thread (the sheet's
//     read before it moved to a worker), and what a reprint reads there once the sheet is open
//     as the print service read it (before) beside the receipt made from the sheet's data (after);
//     once more, both with the file's pages dropped from the system's page cache, as on a file
//     just copied from elsewhere (posix_fadvise on the benchmark's own copy).
//     TARLEX_BENCH_STACKS=<ms> raises SIGUSR1 in an event held longer, for gdb to print its stack.
// One frame is 16.7 ms.
//
//     back_office_bench [products=1000000] [orders=200000] [folder=/work/benchdata] [kinds=kept,restored]
//                       [parts=reads,screens]
#include "app_state/router/router.h"
#include "app_state/session/unlock.h"
#include "core/state/provider_container.h"
#include "core/subscription.h"
#include "data/db/app_database.h"
#include "data/db/store_unit_store.h"
#include "data/db/table_access.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/unit_providers.h"
#include "data/repositories/repo_indexes.h"
#include "features/orders/state/order_detail_data.h"
#include "features/orders/state/order_list.h"
#include "features/orders/view/order_detail_view.h"
#include "host/app_root.h"
#include "host/program.h"
#include "loop_probe.h"
#include "screen_bench.h"
#include "services/print_service/print_data_loader.h"
#include "shop_seed.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_list.h"
#include "ui/lists/column_rows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

using namespace tarlex;

namespace {

bench::LoopTimingApplication* g_loop = nullptr;

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool until(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 300'000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// The provider watched as a screen watches it: the longest hold of the event loop from the
// watch's start to its first value, and the time to that value.
template <class T, class P> std::optional<T> watched(state::ProviderContainer& container, const P& provider)
{
    bench::LoopGapProbe probe;
    QApplication::processEvents();
    std::optional<T> heard;
    probe.restart();
    QElapsedTimer opening;
    opening.start();
    Subscription watch = container.listen(provider, [&](const state::AsyncValue<T>*, const state::AsyncValue<T>& next) {
        if (next.hasValue())
            heard = next.value();
    });
    if (const state::AsyncValue<T> now = container.read(provider); now.hasValue())
        heard = now.value();
    if (!until([&] { return heard.has_value(); })) {
        std::printf("    its value did not come\n");
        return std::nullopt;
    }
    const double total = msSince(opening);
    QApplication::processEvents();
    std::printf("    watched: longest hold of the event loop %.1f ms, value after %.1f ms\n", probe.longestMs(), total);
    probe.stop();
    return heard;
}

void orderSearch(state::ProviderContainer& container, AppDatabase& app, const QString& text, int days = 30)
{
    const QDateTime to = QDateTime::currentDateTimeUtc().addDays(1);
    const orders::OrderListQuery query { to.addDays(-days), to, text, 1 };
    if (text.isEmpty())
        std::printf("  the sales history over %d days\n", days);
    else
        std::printf("  the sales history searched for \"%s\"\n", qPrintable(text));
    QElapsedTimer bare;
    bare.start();
    const orders::OrderPage expected = orders::readOrderPage(app, query);
    std::printf(
        "    on this thread (before): %.1f ms, %lld orders\n", msSince(bare), static_cast<long long>(expected.total));
    if (const std::optional<orders::OrderPage> page
        = watched<orders::OrderPage>(container, orders::orderPageProvider(query)))
        std::printf("    the same page: %s\n", *page == expected ? "yes" : "NO");
}

void unitKeys(state::ProviderContainer& container, AppDatabase& app)
{
    std::printf("  the unit keys the product editor reads (unit index %s)\n",
        repositoryIndexPresent(app.db(), QStringLiteral("perf_products_unit_live")) ? "present" : "missing");
    QElapsedTimer bare;
    bare.start();
    const std::vector<ResultRow> rows
        = app.db().select(QStringLiteral("SELECT DISTINCT unit_key FROM products WHERE deleted_at IS NULL"));
    std::printf("    the DISTINCT on this thread (before): %.1f ms, %zu keys\n", msSince(bare), rows.size());
    QElapsedTimer read;
    read.start();
    const QSet<QString> keys = usedUnitKeys(app, std::nullopt);
    std::printf("    the program's read on this thread: %.2f ms, %lld keys\n", msSince(read),
        static_cast<long long>(keys.size()));
    if (const std::optional<QSet<QString>> heard = watched<QSet<QString>>(container, usedUnitKeysProvider))
        std::printf("    the same keys: %s\n", *heard == keys ? "yes" : "NO");
}

void unitCounts(state::ProviderContainer& container, AppDatabase& app)
{
    std::printf("  the units screen's products per unit\n");
    QElapsedTimer bare;
    bare.start();
    const std::vector<ResultRow> rows = app.db().select(
        QStringLiteral("SELECT unit_key, COUNT(*) FROM products WHERE deleted_at IS NULL GROUP BY unit_key"));
    std::printf("    the count on this thread (before): %.1f ms, %zu units\n", msSince(bare), rows.size());
    if (const std::optional<QHash<QString, int64_t>> counts
        = watched<QHash<QString, int64_t>>(container, unitUsageCountsProvider))
        std::printf("    units counted: %lld\n", static_cast<long long>(counts->size()));
}

// The visible widget of that name in the window, of type W.
template <class W = QWidget> W* shownIn(QWidget& window, const QString& name)
{
    for (W* found : window.findChildren<W*>(name)) {
        if (found->isVisible())
            return found;
    }
    return nullptr;
}

using bench::runFor;

// A step handed to the loop as an event (so that the work it starts is timed with the rest),
// then the loop run until `done` and `settleMs` longer: the longest event, apart from paints,
// beside a frame and the time to `done`.
void timedStep(const char* step, QObject& context, const std::function<void()>& act, const std::function<bool()>& done,
    int settleMs = 500)
{
    runFor(300);
    g_loop->takeLongest();
    QElapsedTimer timer;
    timer.start();
    QTimer::singleShot(0, &context, act);
    if (!until(done)) {
        std::printf("  %s: it did not come\n", step);
        return;
    }
    const double toDone = msSince(timer);
    runFor(settleMs);
    const double work = g_loop->longestWorkMs();
    const QString slowest = g_loop->longestName();
    const double longest = g_loop->takeLongest();
    std::printf("  %-44s longest %6.1f ms, apart from paints %6.1f ms (limit 16, ratio %4.1f), shown after %6.1f ms\n",
        step, longest, work, work / 16, toDone);
    if (longest > 16)
        std::printf("  %-44s slowest: %s\n", "", qPrintable(slowest));
}

// The rows of the receipts list are in view, with `page` shown by the pager when there is one.
bool listShows(QWidget& window, int page)
{
    auto* list = shownIn<ui::ColumnList>(window, QStringLiteral("orders-list"));
    if (!list || list->view()->model()->rowCount() == 0)
        return false;
    auto* position = shownIn<QWidget>(window, QStringLiteral("pager-position"));
    return page == 1 || (position && shownIn<QPushButton>(window, QStringLiteral("pager-previous"))->isEnabled());
}

void clickRow(QWidget& window, int row)
{
    auto* list = shownIn<ui::ColumnList>(window, QStringLiteral("orders-list"));
    if (!list)
        return;
    QAbstractItemView* view = list->view();
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

bool receiptShown(QWidget& window)
{
    QWidget* card = shownIn(window, QStringLiteral("order-info-card"));
    return card && card->isVisible();
}

void closeReceipt(QWidget& window)
{
    if (QWidget* close = shownIn(window, QStringLiteral("order-close")))
        QTest::mouseClick(close, Qt::LeftButton);
    until([&] { return !shownIn(window, QStringLiteral("order-detail")); });
}

// Drops the pages of the database file and its journal from the system's page cache (what
// was written goes to the disk first): the next reads of them come from the disk, as on a file
// copied from elsewhere. The file itself is left as it is.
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

// What the receipt's sheet reads of the file, read on this thread for the receipt of `row` (one
// the sheets below do not open): the order, its lines and payments and the products' units and
// prices, as the sheet read them on the interface thread before they were read on a worker.
void receiptRead(state::ProviderContainer& container, QWidget& window, int row, const char* how = "")
{
    auto* list = shownIn<ui::ColumnList>(window, QStringLiteral("orders-list"));
    if (!list || list->view()->model()->rowCount() <= row)
        return;
    const QString id = list->view()->model()->index(row, 0).data(ui::ColumnRowKeyRole).toString();
    AppDatabase& db = *container.read(appDatabaseProvider);
    QElapsedTimer timer;
    timer.start();
    const std::optional<OrderDetail> detail = container.read(orderRepositoryProvider)->orderDetail(id);
    std::vector<std::optional<QString>> products;
    if (detail) {
        for (const OrderItemRow& item : detail->items)
            products.push_back(item.productId);
        foreignPriceCurrencies(db, products, detail->order.currencyCode);
        receiptUnits(db, products);
    }
    std::printf("  %-44s %.1f ms on this thread (the sheet's read before), %zu lines\n",
        qPrintable(QStringLiteral("a receipt's data read %1").arg(QString::fromLatin1(how))), msSince(timer),
        detail ? detail->items.size() : size_t { 0 });
}

// What a reprint of the receipt of `row` reads on this thread, as the print service reads it,
// once its sheet has read the receipt on a worker.
void reprintRead(state::ProviderContainer& container, QWidget& window, int row)
{
    auto* list = shownIn<ui::ColumnList>(window, QStringLiteral("orders-list"));
    if (!list || list->view()->model()->rowCount() <= row)
        return;
    const QString id = list->view()->model()->index(row, 0).data(ui::ColumnRowKeyRole).toString();
    const PrintDataLoader loader(container.read(appDatabaseProvider), container.read(storeRepositoryProvider),
        container.read(currencyRepositoryProvider), container.read(orderRepositoryProvider),
        container.read(customerRepositoryProvider), nullptr);
    QElapsedTimer timer;
    timer.start();
    const std::optional<ReceiptSource> source = loader.receipt(id, QStringLiteral("en"), 80);
    std::printf("  %-44s %.1f ms on this thread, %s (before)\n", "its reprint's reads after the sheet", msSince(timer),
        source ? "read" : "NOT FOUND");
    // What the reprint now does on this thread: the receipt made from what the sheet read, with
    // no statement on the connection.
    auto* sheet = shownIn<orders::OrderDetailView>(window, QStringLiteral("order-detail"));
    const std::optional<orders::OrderDetailData> shown = sheet ? sheet->shown() : std::nullopt;
    if (!shown) {
        std::printf("  %-44s the sheet shows no receipt\n", "its reprint's receipt from the sheet");
        return;
    }
    int statements = 0;
    sqlite3* handle = container.read(appDatabaseProvider)->db().handle();
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* count, void*, void*) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &statements);
    timer.restart();
    const ReceiptSource fromSheet = orders::reprintSourceOf(*shown);
    const double made = msSince(timer);
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    std::printf("  %-44s %.2f ms on this thread, %d statements, %zu lines (after)\n",
        "its reprint's receipt from the sheet", made, statements, fromSheet.input.items.size());
}

// The open sheet over the window, if any.
ui::AdaptiveSheet* openSheet(QWidget& window)
{
    return shownIn<ui::AdaptiveSheet>(window, QStringLiteral("adaptive-sheet"));
}

void closeSheet(QWidget& window)
{
    if (ui::AdaptiveSheet* sheet = openSheet(window))
        sheet->close();
    until([&] { return openSheet(window) == nullptr; });
    runFor(300);
}

// The other sheets of the back office that open over a long page: a product's stock sheet from
// its overview, and the customer sheet from the customers' list, each opened twice: the first
// open of the session beside the next.
void otherSheets(host::TarlexApp& app, QWidget& window, AppDatabase& db)
{
    const std::vector<ResultRow> products
        = db.db().select(QStringLiteral("SELECT id FROM products WHERE deleted_at IS NULL LIMIT 1"));
    const QString* found = products.empty() ? nullptr : std::get_if<QString>(&products.front().values().at(0));
    if (found != nullptr) {
        const QString id = *found;
        app.router().go(QStringLiteral("/products/") + id);
        until([&] { return shownIn(window, QStringLiteral("overview-main")) != nullptr; });
        runFor(500);
        for (const char* step : { "a product's stock sheet opened", "its stock sheet again" }) {
            timedStep(
                step, window,
                [&] {
                    if (QWidget* open = shownIn(window, QStringLiteral("overview-main")))
                        QTest::mouseClick(open, Qt::LeftButton);
                },
                [&] { return openSheet(window) != nullptr; });
            closeSheet(window);
        }
    }
    app.router().go(QStringLiteral("/customers"));
    until([&] { return shownIn(window, QStringLiteral("kpage-primary")) != nullptr; });
    runFor(500);
    for (const char* step : { "the customer sheet opened", "the customer sheet again" }) {
        timedStep(
            step, window,
            [&] {
                if (QWidget* add = shownIn(window, QStringLiteral("kpage-primary")))
                    QTest::mouseClick(add, Qt::LeftButton);
            },
            [&] { return openSheet(window) != nullptr; });
        closeSheet(window);
    }
}

void screens(const QString& path)
{
    std::printf("  the sales history's screens in the program, 1280 x 800\n");
    host::ProgramOptions options;
    options.screen = [] { return std::optional<QRect>(QRect(0, 0, 1440, 900)); };
    options.overrides.push_back(databasePathProvider.overrideWithValue(path));
    host::Program program(std::move(options));
    QWidget& window = program.window();
    window.show();
    host::TarlexApp& app = program.app();
    until([&] { return app.router().currentLocation().path() == QLatin1String("/lock"); });
    AppDatabase& db = *app.container().read(appDatabaseProvider);
    app_state::unlockMember(app.container(),
        selectRows(db.db(), db.members(), QStringLiteral("WHERE \"user_id\" = ?"), { QStringLiteral("owner") }).at(0));
    until([&] { return app.router().currentLocation().path() != QLatin1String("/lock"); });
    runFor(2000);

    timedStep(
        "the receipts list's first open", window, [&] { app.router().go(QStringLiteral("/orders")); },
        [&] { return listShows(window, 1); });
    timedStep(
        "its next page", window,
        [&] {
            if (auto* next = shownIn<QPushButton>(window, QStringLiteral("pager-next")))
                next->click();
        },
        [&] { return listShows(window, 2); });
    receiptRead(app.container(), window, 4);
    timedStep(
        "a receipt opened from a row", window, [&] { clickRow(window, 0); }, [&] { return receiptShown(window); });
    reprintRead(app.container(), window, 0);
    closeReceipt(window);
    timedStep(
        "another receipt opened", window, [&] { clickRow(window, 1); }, [&] { return receiptShown(window); });
    closeReceipt(window);
    // As on a file just copied whose pages the system has not kept: each of the two reads
    // below finds the file's pages on the disk.
    evictFromPageCache(path);
    receiptRead(app.container(), window, 6, "from the disk");
    evictFromPageCache(path);
    timedStep(
        "a receipt opened, the file's pages on disk", window, [&] { clickRow(window, 5); },
        [&] { return receiptShown(window); });
    closeReceipt(window);
    window.resize(900, 800);
    runFor(500);
    timedStep(
        "a receipt opened in a 900 wide window", window, [&] { clickRow(window, 2); },
        [&] { return receiptShown(window); });
    closeReceipt(window);
    window.resize(1280, 800);
    runFor(500);
    otherSheets(app, window, db);
    // A screen of its own: the one of before is gone once the home page showed.
    const QPointer<QWidget> before = shownIn(window, QStringLiteral("orders-screen"));
    timedStep(
        "the list again after the home page", window,
        [&] {
            app.router().go(QStringLiteral("/home"));
            QTimer::singleShot(0, &window, [&] { app.router().go(QStringLiteral("/orders")); });
        },
        [&] {
            QWidget* screen = shownIn(window, QStringLiteral("orders-screen"));
            return screen && screen != before.data() && listShows(window, 1);
        });
}

void runKind(const QString& shop, const QString& folder, bool restored, const QStringList& parts)
{
    const QString path = QDir(folder).filePath(QStringLiteral("back-office-run.sqlite"));
    bench::copyShop(shop, path);
    if (restored) {
        std::unique_ptr<AppDatabase> copy = AppDatabase::open(path);
        bench::dropAllDerivedData(*copy);
        copy->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    std::printf("== %s file\n", restored ? "restored or copied" : "kept");
    if (parts.contains(QStringLiteral("reads"))) {
        state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
        AppDatabase& app = *container.read(appDatabaseProvider);
        orderSearch(container, app, QStringLiteral("INV-19"));
        orderSearch(container, app, QStringLiteral("INV-1999"));
        orderSearch(container, app, {}, 400);
        unitKeys(container, app);
        unitCounts(container, app);
    }
    if (parts.contains(QStringLiteral("screens")))
        screens(path);
    QApplication::processEvents();
    bench::removeDatabaseFiles(path);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The program keeps its settings under the home folder: a folder of the benchmark's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    bench::LoopTimingApplication application(argc, argv, true);
    g_loop = &application;
    host::prepareApplication(application);
    const auto number
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = number(1, 1'000'000);
    const int64_t orders = number(2, 200'000);
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/work/benchdata");
    const QStringList kinds
        = (argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("kept,restored")).split(QLatin1Char(','));
    const QStringList parts
        = (argc > 5 ? QString::fromLocal8Bit(argv[5]) : QStringLiteral("reads,screens")).split(QLatin1Char(','));
    const QString shop = bench::keptShop(folder, products, orders);
    // The copies go to a temporary folder of the benchmark's own.
    QTemporaryDir runs;
    for (const QString& kind : kinds)
        runKind(shop, runs.path(), kind == QStringLiteral("restored"), parts);
    return 0;
}
