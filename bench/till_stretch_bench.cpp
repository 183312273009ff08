// The longest stretch the interface thread is held, in the program as a shop runs it at a real
// shop's scale, offscreen: the whole composition (host::TarlexApp, as main() builds it) over a
// copy of the kept shop (shop_seed.h), once as the device left it and once as a restore or a
// copy from another device brings it (no derived data: the worker builds it after the first
// screen, while the steps below run). Every event the loop hands out is timed; the limit of a
// stretch is a frame, 16 ms.
//
// Steps: the first screen (the lock screen painted, from the composition's start; limit 1 s),
// the lock screen left alone, the cashier's unlock to the till's first results, typing in the
// till's search (a key every 120 ms; the time from the last key to its results beside the page
// query alone), product writes (a receipt into a new lot, a picture set) with the till open,
// sales every 400 ms, then sales every 400 ms by turns in place and on a connection of their own
// (how much of the interface thread a booking off it would still take, beside the booking in
// place in the same phase of the build), sales every 400 ms booked as the till books a confirmed
// payment (the program's payment booking, on its own writer where it has one), the lock screen
// shown again after a lock, and the
// owner's products screen: its first open, its menu's first open and a search typed into it;
// then the settings screen's first open; last the reports screen's first open, a switch of
// member from its menu to the cashier and back to the owner, and the reports screen's open in
// the owner's new session.
//
//     till_stretch_bench [products=1000000] [orders=200000] [folder=/work/benchdata] [kinds=kept,restored]
//         [steps=all|switch|till]
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/session/app_session.h"
#include "app_state/session/unlock.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/product_search_build.h"
#include "data/providers/stock_repository_provider.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/order_repository.h"
#include "data/sync/session_actor.h"
#include "features/pos/state/payment_booking.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/view/products/product_results.h"
#include "host/app_root.h"
#include "host/program.h"
#include "program_bench.h"
#include "screen_bench.h"
#include "shop_seed.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/tarlex_style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace tarlex;

namespace {

bench::LoopTimingApplication* g_app = nullptr;

using bench::runFor;
using bench::runUntil;

using bench::percentile;

// With TARLEX_BENCH_PERF_CTL naming the control fifo of `perf record --control=fifo:...` (started
// with --delay=-1), samples are taken only from the cashier's unlock to the end of the till's
// first second, so that a profile shows the till's first frames alone; with
// TARLEX_BENCH_PERF_STEP=start, from the composition's start to its first screen; with
// TARLEX_BENCH_PERF_STEP=lock, the lock screen's first 3 s; with TARLEX_BENCH_PERF_STEP=settings, the
// settings screen's first open; with TARLEX_BENCH_PERF_STEP=reports, the reports screen's first.
void perfControl(const char* command, const char* step = "till")
{
    if (qEnvironmentVariable("TARLEX_BENCH_PERF_STEP", QStringLiteral("till")).toUtf8() == step)
        bench::sendPerfCommand(command);
}

struct Line {
    const char* step;
    double longest;
    double work; // apart from painting the window
    QString slowest;
    QString note;
};
std::vector<Line> g_lines;

// The statements the interface thread's connection ran that took longer than a frame, by their
// text: how often and the longest, to tell which reads hold the thread.
struct SlowStatement {
    int count = 0;
    double longestMs = 0;
};
std::map<QByteArray, SlowStatement> g_slow;

int onProfile(unsigned, void*, void* statement, void* nanoseconds)
{
    const double ms = double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
    if (ms < 16)
        return 0;
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    SlowStatement& slow = g_slow[QByteArray(sql ? sql : "").simplified().left(160)];
    ++slow.count;
    slow.longestMs = std::max(slow.longestMs, ms);
    return 0;
}

// The interface connection's COMMITs that took longer than a frame, so far.
int slowCommits()
{
    const auto found = g_slow.find(QByteArray("COMMIT"));
    return found == g_slow.end() ? 0 : found->second.count;
}

// Sales booked on a connection and a thread of their own, as the till's booking would run if
// it left the interface thread: the whole transaction and its synced COMMIT on the side; once
// a sale committed, its tables are announced on the interface thread's connection (its watched
// reads and change listeners hear them as their own writes, as after a job of the program's
// sync worker), then the answer is handed to the interface thread. Answers must all have come
// before it goes, and the connection it announces on must outlive it.
class SideBooker {
public:
    // The booking's time on its thread, and the announcement's on the interface thread (the
    // change listeners it runs at once; the watched reads re-run in later turns).
    using Done = std::function<void(double bookedMs, double announcedMs, bool ok)>;

    SideBooker(const QString& path, Database& owner)
        : m_owner(owner)
    {
        m_thread = std::thread([this, path] { loop(path); });
    }
    ~SideBooker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    SideBooker(const SideBooker&) = delete;
    SideBooker& operator=(const SideBooker&) = delete;

    void post(SaleDraft draft, Done done)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back({ std::move(draft), std::move(done) });
        }
        m_wake.notify_one();
    }
    // The side connection's COMMITs that took longer than a frame: how many and the longest.
    int slowCommits() const { return m_slowCommits; }
    double longestCommitMs() const { return m_longestCommitMs; }

private:
    struct Job {
        SaleDraft draft;
        Done done;
    };

    static int onProfile(unsigned, void* self, void* statement, void* nanoseconds)
    {
        auto* booker = static_cast<SideBooker*>(self);
        const double ms = double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (ms < 16 || !sql || QByteArray(sql).trimmed() != "COMMIT")
            return 0;
        ++booker->m_slowCommits;
        booker->m_longestCommitMs = std::max(booker->m_longestCommitMs.load(), ms);
        return 0;
    }

    void loop(const QString& path)
    {
        std::unique_ptr<AppDatabase> db = AppDatabase::open(path);
        SessionActor cashier;
        cashier.set(QStringLiteral("cashier"));
        OrderRepository orders(*db, nullptr, &cashier);
        TableSet written;
        Subscription heard = db->db().addChangeListener(
            [&written](const TableSet& tables) { written.insert(tables.begin(), tables.end()); });
        sqlite3_trace_v2(db->db().handle(), SQLITE_TRACE_PROFILE, &SideBooker::onProfile, this);
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty())
                    break;
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            QElapsedTimer t;
            t.start();
            bool ok = true;
            try {
                orders.createSale(job.draft);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "side sale failed: %s\n", error.what());
                ok = false;
            }
            const double ms = double(t.nsecsElapsed()) / 1e6;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [owner = &m_owner, tables = std::exchange(written, {}), done = std::move(job.done), ms, ok] {
                    QElapsedTimer announcing;
                    announcing.start();
                    if (!tables.empty())
                        owner->markWritten(tables);
                    done(ms, double(announcing.nsecsElapsed()) / 1e6, ok);
                },
                Qt::QueuedConnection);
        }
        heard.cancel();
    }

    Database& m_owner;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    std::atomic<int> m_slowCommits = 0;
    std::atomic<double> m_longestCommitMs = 0;
    std::thread m_thread;
};

// A sale booked as the till books a confirmed payment: on the booking's writer when it has one
// (the answer in a later turn), else in place (the answer at once).
void bookAsTheTill(const pos::PaymentBooking& booking, const SaleDraft& draft, std::function<void(bool ok)> done)
{
    if (booking.aside) {
        auto booked = std::make_shared<bool>(false);
        booking.aside(
            [draft, booked](const pos::PaymentBooking& side) {
                try {
                    side.createSale(draft);
                    *booked = true;
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "till sale failed: %s\n", error.what());
                }
                return *booked;
            },
            [booked, done](bool) { done(*booked); });
        return;
    }
    bool ok = true;
    try {
        booking.createSale(draft);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "till sale failed: %s\n", error.what());
        ok = false;
    }
    done(ok);
}

// The longest event since the last call, noted for the step.
void note(const char* step, const QString& more = {})
{
    const QString slowest = g_app->longestName();
    const double work = g_app->longestWorkMs();
    g_lines.push_back({ step, g_app->takeLongest(), work, slowest, more });
}

QString buildPhase(host::TarlexApp& app)
{
    const auto build = app.container().read(productSearchIndexBuildProvider);
    if (!build.hasValue())
        return QStringLiteral("build: ?");
    switch (build.value().phase) {
    case ProductSearchIndexBuild::Phase::waiting:
        return QStringLiteral("build waiting");
    case ProductSearchIndexBuild::Phase::building:
        return QStringLiteral("build running");
    case ProductSearchIndexBuild::Phase::complete:
        return QStringLiteral("build complete");
    case ProductSearchIndexBuild::Phase::stopped:
        return QStringLiteral("build stopped");
    }
    return {};
}

using bench::memberOf;

using bench::at;

// The till's results show the rows of `text`.
bool tillShows(host::TarlexApp& app, QWidget& window, const QString& text)
{
    auto* results = window.findChild<pos::ProductResults*>(QStringLiteral("pos-grid"));
    if (!results || !results->isVisible() || results->view() == pos::ProductResults::View::loading)
        return false;
    if (app.container().read(pos::posFilterKeyProvider).text != text)
        return false;
    const auto pages = app.container().read(pos::posProductPagesProvider);
    return pages.hasValue() && !pages.isLoading();
}

// Types `text` a key every 120 ms into the focused field; the milliseconds from the last key
// to its results.
double typeInto(QWidget* field, const QString& text, const std::function<bool()>& shown)
{
    for (const QChar c : text) {
        QTest::keyClick(field, c.toLatin1());
        runFor(120);
    }
    return runUntil(shown, "the typed search's results");
}

// The till's first page for `text`, read alone on a connection of its own.
double barePageMs(const QString& path, const QString& text)
{
    std::unique_ptr<AppDatabase> db = AppDatabase::open(path);
    CatalogQueryRepository catalog(*db);
    const ProductListQuery query { .query = text, .limit = pos::kPosProductPageSize };
    catalog.products(query);
    std::vector<double> ms;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        catalog.products(query);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return percentile(ms, 0.5);
}

// The member menu's "switch user" in the shell, clicked as a user clicks it: the menu opened
// by its button, then its entry. Both clicks are handed to the loop, so that the work they
// start (the lock and the lock screen's build) is timed with the rest.
bool switchUserFromMenu(QWidget& window)
{
    auto* button = window.findChild<QToolButton*>(QStringLiteral("shell-user-menu"));
    if (!button || !button->isVisible())
        return false;
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    runUntil(
        [&] {
            auto* menu = window.findChild<QMenu*>(QStringLiteral("shell-user-menu-popup"));
            return menu && menu->isVisible();
        },
        "the member menu");
    auto* menu = window.findChild<QMenu*>(QStringLiteral("shell-user-menu-popup"));
    QAction* entry = menu ? menu->findChild<QAction*>(QStringLiteral("menu-switch-user")) : nullptr;
    if (!entry)
        return false;
    runFor(300);
    g_app->takeLongest();
    QTimer::singleShot(
        0, menu, [menu, entry] { QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center()); });
    return true;
}

bool lockShown(host::TarlexApp& app)
{
    return at(app) == QLatin1String("/lock") && app.view().currentScreen() && app.view().currentScreen()->isVisible();
}

// The reports screen opened as the owner's sidebar would, until its figures show; `profiled`
// samples this open with TARLEX_BENCH_PERF_STEP=reports.
void openReports(host::TarlexApp& app, QWidget& window, const char* step, bool profiled = false)
{
    runFor(500);
    g_app->takeLongest();
    if (profiled)
        perfControl("enable", "reports");
    QElapsedTimer opening;
    opening.start();
    QTimer::singleShot(0, &window, [&] { app.router().go(QStringLiteral("/reports")); });
    runUntil(
        [&] {
            QWidget* screen = window.findChild<QWidget*>(QStringLiteral("reports-screen"));
            return screen && screen->isVisible() && screen->findChild<QWidget*>(QStringLiteral("report-kpis"));
        },
        "the reports screen's figures");
    const double shown = double(opening.nsecsElapsed()) / 1e6;
    runFor(300);
    if (profiled)
        perfControl("disable", "reports");
    note(step, QStringLiteral("figures after %1 ms").arg(shown, 0, 'f', 0));
    runFor(1000);
    note("reports screen open, 1 s");
}

// Owner on the reports screen -> switch user -> the cashier -> switch user -> the owner ->
// reports again: each switch to the lock screen, each unlock, and the reports screen's open
// in the new member's session.
void switchUsers(host::TarlexApp& app, QWidget& window)
{
    openReports(app, window, "the reports screen's first open, 0.3 s", true);
    const auto switchStep = [&](const char* step) {
        if (!switchUserFromMenu(window)) {
            std::printf("no member menu to switch from\n");
            return false;
        }
        runUntil([&] { return lockShown(app); }, "the lock screen after a switch");
        runFor(300);
        note(step);
        runFor(1000);
        note("the lock screen after a switch, 1 s");
        return true;
    };
    const auto unlockStep = [&](const char* who, const char* step, const std::function<bool()>& landed) {
        const MemberRow member = memberOf(app, QString::fromLatin1(who));
        QTimer::singleShot(0, &window, [&app, member] { app_state::unlockMember(app.container(), member); });
        if (runUntil(landed, step, 30'000); !landed())
            std::fprintf(stderr, "  at %s\n", qPrintable(at(app)));
        runFor(300);
        note(step);
        runFor(1000);
        g_app->takeLongest();
    };
    if (!switchStep("switch user from the reports screen, 0.3 s"))
        return;
    // The lock keeps the page it came from: a member who may open it lands there again.
    unlockStep("cashier", "the cashier's unlock, 0.3 s", [&] { return at(app) != QLatin1String("/lock"); });
    // The cashier's shell, where the member menu is.
    QTimer::singleShot(0, &window, [&] { app.router().go(QStringLiteral("/orders")); });
    runUntil(
        [&] {
            auto* button = window.findChild<QToolButton*>(QStringLiteral("shell-user-menu"));
            return button && button->isVisible();
        },
        "the cashier's shell");
    runFor(1000);
    g_app->takeLongest();
    if (!switchStep("switch user from the cashier's orders, 0.3 s"))
        return;
    unlockStep("owner", "the owner's unlock, 0.3 s", [&] { return at(app) != QLatin1String("/lock"); });
    openReports(app, window, "the reports screen after two switches, 0.3 s");
}

void runKind(
    const QString& shop, const QString& folder, bool restored, int64_t products, bool onlySwitch, bool tillOnly)
{
    const QString path = QDir(folder).filePath(QStringLiteral("stretch-run.sqlite"));
    bench::copyShop(shop, path);
    if (restored) {
        std::unique_ptr<AppDatabase> copy = AppDatabase::open(path);
        bench::dropAllDerivedData(*copy);
        copy->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    g_lines.clear();
    std::fprintf(stderr, "== %s file\n", restored ? "restored or copied" : "kept");
    std::printf("== %s file\n", restored ? "restored or copied" : "kept");

    QWidget window;
    ui::setReduceMotion(window, true);
    window.resize(1280, 800);
    g_app->takeLongest();
    QElapsedTimer start;
    start.start();
    perfControl("enable", "start");
    auto app = std::make_unique<host::TarlexApp>(
        window, std::vector<state::Override> { databasePathProvider.overrideWithValue(path) });
    sqlite3_trace_v2(
        app->container().read(appDatabaseProvider)->db().handle(), SQLITE_TRACE_PROFILE, &onProfile, nullptr);
    g_slow.clear();
    window.show();
    runUntil(
        [&] {
            return at(*app) == QLatin1String("/lock") && app->view().currentScreen()
                && app->view().currentScreen()->isVisible();
        },
        "the lock screen");
    QApplication::processEvents();
    perfControl("disable", "start");
    const double firstScreen = double(start.nsecsElapsed()) / 1e6;
    note("start to the first screen",
        QStringLiteral("first screen after %1 ms (limit 1000 ms)").arg(firstScreen, 0, 'f', 0));
    runFor(300);
    note("the lock screen shown at start, 0.3 s");

    perfControl("enable", "lock");
    runFor(3000);
    perfControl("disable", "lock");
    note("lock screen, 3 s", buildPhase(*app));

    QElapsedTimer unlocking;
    unlocking.start();
    perfControl("enable");
    app_state::unlockMember(app->container(), memberOf(*app, QStringLiteral("cashier")));
    runUntil([&] { return at(*app) == QLatin1String("/pos") && tillShows(*app, window, QString()); }, "the till");
    note("unlock to the till's first results",
        QStringLiteral("%1 ms; %2").arg(double(unlocking.nsecsElapsed()) / 1e6, 0, 'f', 0).arg(buildPhase(*app)));
    runFor(1000);
    perfControl("disable");
    note("till left alone, 1 s");
    if (onlySwitch) {
        QTimer::singleShot(0, &window, [&] { app->container().notifier(app_state::sessionProvider).lock(); });
        runUntil([&] { return lockShown(*app); }, "the lock screen again");
        runFor(1000);
        app_state::unlockMember(app->container(), memberOf(*app, QStringLiteral("owner")));
        runUntil([&] { return at(*app) != QLatin1String("/lock"); }, "the owner's first screen");
        g_app->takeLongest();
    } else {
        // The lots are read on a worker a while after the till opens; every refresh of its results
        // reads them from then on.
        runUntil([&] { return loadedLots(app->container().read(productLotsProvider)) != nullptr; }, "the lots");
        if (const LotsByProduct* lots = loadedLots(app->container().read(productLotsProvider))) {
            // What each refresh of the results did before they were shared: two copies of them.
            QElapsedTimer copying;
            copying.start();
            const LotsByProduct first = *lots;
            const LotsByProduct second = first;
            g_lines.push_back({ "the lots read by the till", 0, 0, {},
                QStringLiteral("%1 products with lots; two copies of them (a refresh before they were shared) %2 ms")
                    .arg(lots->size())
                    .arg(double(copying.nsecsElapsed()) / 1e6, 0, 'f', 1) });
        }
        g_app->takeLongest();

        if (!tillOnly) {
            auto* search = window.findChild<ui::SearchField*>(QStringLiteral("pos-search"));
            QLineEdit* field = search ? search->lineEdit() : nullptr;
            if (!field) {
                std::printf("no search field on the till\n");
                return;
            }
            field->setFocus();
            const auto clearSearch = [&] {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_Backspace);
            };
            for (const QString& text : { QStringLiteral("milk nido"), QStringLiteral("kalomi") }) {
                clearSearch();
                runUntil([&] { return tillShows(*app, window, QString()); }, "the till's cleared search");
                g_app->takeLongest();
                const double toResults = typeInto(field, text, [&] { return tillShows(*app, window, text); });
                const double bare = barePageMs(path, text);
                note("typing in the till's search",
                    QStringLiteral("\"%1\": last key to results %2 ms, the page query alone %3 ms (ratio %4); %5")
                        .arg(text)
                        .arg(toResults, 0, 'f', 1)
                        .arg(bare, 0, 'f', 1)
                        .arg(toResults / std::max(bare, 1e-3), 0, 'f', 1)
                        .arg(buildPhase(*app)));
            }
            clearSearch();
            runUntil([&] { return tillShows(*app, window, QString()); }, "the till's cleared search");
            g_app->takeLongest();

            // Product writes while the till shows its results: a lot received, a picture set.
            StockRepository& stock = *app->container().read(stockRepositoryProvider);
            stock.receiveStock(5000, QStringLiteral("2027-03-31"), QStringLiteral("BENCH-1"), std::nullopt,
                QStringLiteral("p00000010"), QStringLiteral("owner"), Actor::system());
            runFor(1000);
            note("a lot received, the next 1 s", buildPhase(*app));
            AppDatabase& db = *app->container().read(appDatabaseProvider);
            db.db().transaction([&] {
                db.db().execute(
                    QStringLiteral("UPDATE products SET image_path = 'bench/p20.jpg' WHERE id = 'p00000020'"));
                db.db().markWritten(QStringLiteral("products"));
            });
            runFor(1000);
            note("a picture set, the next 1 s", buildPhase(*app));

            // Sales, one every 400 ms for 20 s.
            OrderRepository& orders = *app->container().read(orderRepositoryProvider);
            std::vector<double> sales;
            std::vector<double> between;
            std::vector<double> betweenWork;
            for (int i = 0; i < 50; ++i) {
                QElapsedTimer t;
                t.start();
                orders.createSale(bench::shopSale(QStringLiteral("stretch-sale"), i, products));
                sales.push_back(double(t.nsecsElapsed()) / 1e6);
                g_app->takeLongest();
                runFor(400);
                betweenWork.push_back(g_app->longestWorkMs());
                between.push_back(g_app->takeLongest());
            }
            g_lines.push_back({ "sales every 400 ms, 20 s", percentile(between, 1.0), percentile(betweenWork, 1.0), {},
                QStringLiteral("createSale p50 %1 ms, p95 %2 ms, max %3 ms; stretch between sales p95 %4 ms; %5")
                    .arg(percentile(sales, 0.5), 0, 'f', 1)
                    .arg(percentile(sales, 0.95), 0, 'f', 1)
                    .arg(percentile(sales, 1.0), 0, 'f', 1)
                    .arg(percentile(between, 0.95), 0, 'f', 1)
                    .arg(buildPhase(*app)) });

            // Sales every 400 ms for 20 s again, by turns one in place (as above) and one booked on a
            // connection of its own (SideBooker), so that both meet the same phase of the derived data's
            // build. In place the interface thread is held for the booking itself and what its commit
            // wakes; on the side only for the answer and what the announced tables wake. The stretch of
            // each 400 ms is counted for the kind of sale that began it.
            {
                const QString phaseBefore = buildPhase(*app);
                const int slowBefore = slowCommits();
                SideBooker side(db.db().path(), db.db());
                std::vector<double> inPlaceHeld;
                std::vector<double> inPlaceWork;
                std::vector<double> sideHeld;
                std::vector<double> sideWork;
                // What held the interface thread longest after a sale of each kind.
                QString slowestInPlace;
                QString slowestSide;
                const auto held = [](std::vector<double>& all, QString& slowest, double booking) {
                    const QString eventName = g_app->longestName();
                    const double event = g_app->takeLongest();
                    const double ms = std::max(booking, event);
                    if (all.empty() || ms > *std::max_element(all.begin(), all.end()))
                        slowest = event >= booking ? eventName : QStringLiteral("the booking in place");
                    all.push_back(ms);
                };
                // Shared with the answers, which may come after this step if one is late.
                struct Answers {
                    std::vector<double> toAnswer;
                    std::vector<double> booking;
                    std::vector<double> announced;
                    int count = 0;
                    int failed = 0;
                };
                const auto answers = std::make_shared<Answers>();
                const int rounds = 50;
                for (int i = 0; i < rounds; ++i) {
                    const SaleDraft draft = bench::shopSale(QStringLiteral("turns-sale"), i, products);
                    g_app->takeLongest();
                    if (i % 2 == 0) {
                        QElapsedTimer t;
                        t.start();
                        orders.createSale(draft);
                        const double booking = double(t.nsecsElapsed()) / 1e6;
                        runFor(400);
                        inPlaceWork.push_back(std::max(booking, g_app->longestWorkMs()));
                        held(inPlaceHeld, slowestInPlace, booking);
                        continue;
                    }
                    auto posted = std::make_shared<QElapsedTimer>();
                    posted->start();
                    side.post(draft, [answers, posted](double bookedMs, double announcedMs, bool ok) {
                        answers->toAnswer.push_back(double(posted->nsecsElapsed()) / 1e6);
                        answers->booking.push_back(bookedMs);
                        answers->announced.push_back(announcedMs);
                        answers->failed += ok ? 0 : 1;
                        ++answers->count;
                    });
                    runFor(400);
                    sideWork.push_back(g_app->longestWorkMs());
                    held(sideHeld, slowestSide, 0);
                }
                runUntil([&] { return answers->count == rounds / 2; }, "the side sales' answers");
                const int slowInPlace = slowCommits() - slowBefore;
                g_lines.push_back({ "sales by turns: in place", percentile(inPlaceHeld, 1.0),
                    percentile(inPlaceWork, 1.0), slowestInPlace,
                    QStringLiteral(
                        "held (the booking or the longest event after it) p50 %1 ms, p95 %2 ms; the interface "
                        "connection's COMMITs over 16 ms %3 times; %4 to %5")
                        .arg(percentile(inPlaceHeld, 0.5), 0, 'f', 1)
                        .arg(percentile(inPlaceHeld, 0.95), 0, 'f', 1)
                        .arg(slowInPlace)
                        .arg(phaseBefore, buildPhase(*app)) });
                g_lines.push_back({ "sales by turns: on their own connection", percentile(sideHeld, 1.0),
                    percentile(sideWork, 1.0), slowestSide,
                    QStringLiteral(
                        "longest event p50 %1 ms, p95 %2 ms; the booking on its thread p50 %3 ms, max %4 ms; "
                        "posted to answered p50 %5 ms, max %6 ms; its COMMITs over 16 ms %7 times, longest %8 "
                        "ms; %9 failed; the tables announced on the interface thread p50 %10 ms, max %11 ms")
                        .arg(percentile(sideHeld, 0.5), 0, 'f', 1)
                        .arg(percentile(sideHeld, 0.95), 0, 'f', 1)
                        .arg(percentile(answers->booking, 0.5), 0, 'f', 1)
                        .arg(percentile(answers->booking, 1.0), 0, 'f', 1)
                        .arg(percentile(answers->toAnswer, 0.5), 0, 'f', 1)
                        .arg(percentile(answers->toAnswer, 1.0), 0, 'f', 1)
                        .arg(side.slowCommits())
                        .arg(side.longestCommitMs(), 0, 'f', 1)
                        .arg(answers->failed)
                        .arg(percentile(answers->announced, 0.5), 0, 'f', 1)
                        .arg(percentile(answers->announced, 1.0), 0, 'f', 1) });
            }
        }

        // Sales every 400 ms for 20 s booked as the till books a confirmed payment: through the
        // program's payment booking (paymentBookingProvider), on its writer of its own where it has
        // one, else in place on the interface thread. The stretch of each 400 ms counts the call
        // itself (in place: the whole booking) and every event after it, the answer among them.
        {
            const QString phaseBefore = buildPhase(*app);
            const int slowBefore = slowCommits();
            const pos::PaymentBooking booking = app->container().read(pos::paymentBookingProvider);
            struct Answers {
                std::vector<double> toAnswer;
                int count = 0;
                int failed = 0;
            };
            const auto answers = std::make_shared<Answers>();
            std::vector<double> held;
            std::vector<double> works;
            std::vector<double> calls;
            QString slowest;
            const int rounds = 50;
            for (int i = 0; i < rounds; ++i) {
                const SaleDraft draft = bench::shopSale(QStringLiteral("till-sale"), i, products);
                g_app->takeLongest();
                QElapsedTimer t;
                t.start();
                bookAsTheTill(booking, draft, [answers, t](bool ok) {
                    answers->toAnswer.push_back(double(t.nsecsElapsed()) / 1e6);
                    answers->failed += ok ? 0 : 1;
                    ++answers->count;
                });
                const double call = double(t.nsecsElapsed()) / 1e6;
                calls.push_back(call);
                runFor(400);
                works.push_back(std::max(call, g_app->longestWorkMs()));
                const QString eventName = g_app->longestName();
                const double event = g_app->takeLongest();
                const double ms = std::max(call, event);
                if (held.empty() || ms > *std::max_element(held.begin(), held.end()))
                    slowest = event >= call ? eventName : QStringLiteral("the booking's call");
                held.push_back(ms);
            }
            runUntil([&] { return answers->count == rounds; }, "the till's sales' answers");
            g_lines.push_back(
                { "sales every 400 ms as the till books them", percentile(held, 1.0), percentile(works, 1.0), slowest,
                    QStringLiteral("%1; held p50 %2 ms, p95 %3 ms; the call on the interface thread p50 %4 ms, max %5 "
                                   "ms; confirmation to answer p50 %6 ms, max %7 ms; %8 failed; the interface "
                                   "connection's COMMITs over 16 ms %9 times; %10 to %11")
                        .arg(booking.aside ? QStringLiteral("on the booking's own writer") : QStringLiteral("in place"))
                        .arg(percentile(held, 0.5), 0, 'f', 1)
                        .arg(percentile(held, 0.95), 0, 'f', 1)
                        .arg(percentile(calls, 0.5), 0, 'f', 1)
                        .arg(percentile(calls, 1.0), 0, 'f', 1)
                        .arg(percentile(answers->toAnswer, 0.5), 0, 'f', 1)
                        .arg(percentile(answers->toAnswer, 1.0), 0, 'f', 1)
                        .arg(answers->failed)
                        .arg(slowCommits() - slowBefore)
                        .arg(phaseBefore, buildPhase(*app)) });
        }

        if (!tillOnly) {
            // The owner's products screen. The lock, the route and the menu's click are handed to the
            // loop as events, so that the work they start (building the screen) is timed with the rest.
            QTimer::singleShot(0, &window, [&] { app->container().notifier(app_state::sessionProvider).lock(); });
            runUntil(
                [&] {
                    return at(*app) == QLatin1String("/lock") && app->view().currentScreen()
                        && app->view().currentScreen()->isVisible();
                },
                "the lock screen again");
            runFor(300);
            note("the lock screen shown after a lock, 0.3 s");
            runFor(1000);
            note("back to the lock screen, 1 s", buildPhase(*app));
            app_state::unlockMember(app->container(), memberOf(*app, QStringLiteral("owner")));
            runUntil([&] { return at(*app) != QLatin1String("/lock"); }, "the owner's first screen");
            runFor(500);
            g_app->takeLongest();
            QTimer::singleShot(0, &window, [&] { app->router().go(QStringLiteral("/products")); });
            runUntil(
                [&] {
                    QWidget* screen = window.findChild<QWidget*>(QStringLiteral("products-screen"));
                    return screen && screen->isVisible() && screen->findChild<ui::SearchField*>();
                },
                "the products screen");
            runFor(300);
            note("the products screen's first open, 0.3 s", buildPhase(*app));
            runFor(2000);
            note("products screen open, 2 s", buildPhase(*app));
            if (auto* more = window.findChild<QToolButton*>(QStringLiteral("products-more"))) {
                QTimer::singleShot(0, more, [more] { more->click(); });
                runUntil(
                    [&] {
                        auto* menu = window.findChild<QMenu*>(QStringLiteral("products-more-menu"));
                        return menu && menu->isVisible();
                    },
                    "the products screen's menu");
                runFor(300);
                note("the products screen's menu, first open");
                if (auto* menu = window.findChild<QMenu*>(QStringLiteral("products-more-menu")))
                    menu->close();
                runFor(300);
                g_app->takeLongest();
            }
            if (auto* productsSearch
                = window.findChild<QWidget*>(QStringLiteral("products-screen"))->findChild<ui::SearchField*>()) {
                productsSearch->lineEdit()->setFocus();
                for (const QChar c : QStringLiteral("milk")) {
                    QTest::keyClick(productsSearch->lineEdit(), c.toLatin1());
                    runFor(120);
                }
                runFor(2000);
                note("typing in the products screen's search", buildPhase(*app));
            }

            // The settings screen, first opened from the products screen as the owner's sidebar would.
            runFor(500);
            g_app->takeLongest();
            perfControl("enable", "settings");
            QTimer::singleShot(0, &window, [&] { app->router().go(QStringLiteral("/settings")); });
            runUntil(
                [&] {
                    QWidget* screen = window.findChild<QWidget*>(QStringLiteral("settings-screen"));
                    return screen && screen->isVisible();
                },
                "the settings screen");
            runFor(300);
            perfControl("disable", "settings");
            note("the settings screen's first open, 0.3 s");
            runFor(2000);
            note("settings screen open, 2 s");
        }
    }
    if (!tillOnly)
        switchUsers(*app, window);

    app.reset();
    QApplication::processEvents();
    bench::removeDatabaseFiles(path);
    std::printf("statements of the interface thread's connection over 16 ms:\n");
    for (const auto& [sql, slow] : g_slow)
        std::printf("  %4d x, longest %8.1f ms: %s\n", slow.count, slow.longestMs, sql.constData());
    for (const Line& line : g_lines) {
        std::printf("%-40s longest %7.1f ms, apart from paints %7.1f ms (limit 16, ratio %5.1f)  %s\n", line.step,
            line.longest, line.work, line.work / 16, qPrintable(line.note));
        if (line.longest > 16 && !line.slowest.isEmpty())
            std::printf("%-40s     slowest: %s\n", "", qPrintable(line.slowest));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::LoopTimingApplication app(argc, argv, true);
    g_app = &app;
    // As main() prepares the program's application: its fonts and style, the TLS backend loaded
    // on a worker, the wheel and the keys' rings.
    host::prepareApplication(app);
    const auto arg
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = arg(1, 1'000'000);
    const int64_t orders = arg(2, 200'000);
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/work/benchdata");
    const QStringList kinds
        = (argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("kept,restored")).split(QLatin1Char(','));
    // Given as "steps=till" or as "till" alike; any other word runs every step.
    QString steps = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    if (steps.startsWith(QLatin1String("steps=")))
        steps = steps.mid(6);
    // steps=switch: from the till's first results straight to the switches of member.
    const bool onlySwitch = steps == QLatin1String("switch");
    // steps=till: from the till's first results straight to its sales as the till books them,
    // then the end.
    const bool tillOnly = steps == QLatin1String("till");
    const QString shop = bench::keptShop(folder, products, orders);
    for (const QString& kind : kinds)
        runKind(shop, folder, kind == QLatin1String("restored"), products, onlySwitch, tillOnly);
    return 0;
}
