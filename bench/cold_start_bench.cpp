// From process start to the till's first painted frame, with a large catalogue. The program
// runs itself again as a child for each start: the child starts as the `tarlex` executable
// does (fonts, style, the main window and the application root over the seeded file), stops
// the clock at the first painted frame of the lock screen, signs the cashier in at once (the
// PIN's check is the cashier's time, not the start's) and stops it again at the till's first
// painted frame. A bare child (an application and one painted window, nothing of ours) shows
// what starting a Qt program costs on this machine.
//
// Three files, each a copy of the kept shop (shop_seed.h): one from a start before (every piece
// of derived data complete), one as an earlier version left it (no search index; the program
// builds it after the first screen), and one as a restore or a copy from another device brings
// it (no derived data at all, the repositories' indexes among them). Run it under a display:
// xvfb-run -a cold_start_bench [products=1000000] [starts=5] [dir=/work/benchdata] [orders=200000]
// Seeding a new shop takes several minutes; it is kept in `dir` for later runs.
#include "app_state/router/router.h"
#include "app_state/session/unlock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "host/app_root.h"
#include "host/desktop_host.h"
#include "shop_seed.h"
#include "ui/fonts.h"
#include "ui/tarlex_style.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tarlex;

namespace {

int64_t monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Reports the first painted frame of the widgets `accept` picks, once the frame's turn of
// the event loop is over (its paint events handled and the window flushed).
class FirstFrame final : public QObject {
public:
    FirstFrame(std::function<bool(QObject*)> accept, std::function<void()> painted)
        : m_accept(std::move(accept))
        , m_painted(std::move(painted))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Paint && m_accept(watched)) {
            m_done = true;
            QTimer::singleShot(0, this, [this] { m_painted(); });
        }
        return false;
    }

private:
    std::function<bool(QObject*)> m_accept;
    std::function<void()> m_painted;
    bool m_done = false;
};

void report(const char* what, int64_t startNs)
{
    std::printf("%s %.1f\n", what, static_cast<double>(monotonicNs() - startNs) / 1e6);
    std::fflush(stdout);
}

int runBareChild(int argc, char** argv, int64_t startNs)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    FirstFrame frame([&](QObject* o) { return o == &window; },
        [&] {
            report("bare", startNs);
            QApplication::quit();
        });
    window.show();
    return QApplication::exec();
}

int runTillChild(int argc, char** argv, int64_t startNs, const QString& path)
{
    // As main() starts the program, with the seeded file as the database.
    QApplication app(argc, argv);
    ui::registerTarlexFonts();
    ui::installTarlexStyle(app);
    const std::unique_ptr<QWidget> window = host::createMainWindow();
    host::setUpMainWindow(*window, host::primaryScreenGeometry());
    host::configureDesktopWindow(*window);
    QWidget* root = static_cast<QMainWindow*>(window.get())->centralWidget();
    host::TarlexApp tarlexApp(*root, { databasePathProvider.overrideWithValue(path) });

    auto inWindow = [&](QObject* o) {
        auto* widget = qobject_cast<QWidget*>(o);
        return widget && widget->window() == window.get();
    };
    auto at
        = [&](const char* location) { return tarlexApp.router().currentLocation().path() == QLatin1String(location); };
    std::unique_ptr<FirstFrame> till;
    FirstFrame lock([&](QObject* o) { return inWindow(o) && at("/lock"); },
        [&] {
            report("lock", startNs);
            till = std::make_unique<FirstFrame>([&](QObject* o) { return inWindow(o) && at("/pos"); },
                [&] {
                    report("till", startNs);
                    QApplication::quit();
                });
            AppDatabase& db = *tarlexApp.container().read(appDatabaseProvider);
            const std::vector<MemberRow> cashier
                = selectRows(db.db(), db.members(), QStringLiteral("WHERE \"user_id\" = 'cashier'"), {});
            app_state::unlockMember(tarlexApp.container(), cashier.at(0));
        });
    window->show();
    return QApplication::exec();
}

struct Start {
    double lock = -1;
    double till = -1;
    double bare = -1;
};

Start runChild(const QString& self, const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const int64_t startNs = monotonicNs();
    child.start(self, QStringList { QString::number(startNs) } + arguments);
    child.waitForFinished(300'000);
    Start start;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        const double ms = parts[1].toDouble();
        if (parts[0] == "lock")
            start.lock = ms;
        else if (parts[0] == "till")
            start.till = ms;
        else if (parts[0] == "bare")
            start.bare = ms;
    }
    return start;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // A child: argv[1] is the parent's clock at the start, argv[2] the kind, argv[3] the file.
    if (argc >= 3 && QByteArray(argv[2]) == "--bare")
        return runBareChild(argc, argv, std::atoll(argv[1]));
    if (argc >= 4 && QByteArray(argv[2]) == "--till")
        return runTillChild(argc, argv, std::atoll(argv[1]), QString::fromLocal8Bit(argv[3]));

    QCoreApplication app(argc, argv);
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const int starts = argc > 2 ? std::atoi(argv[2]) : 5;
    const QString dir = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/work/benchdata");
    const int64_t orders = argc > 4 ? std::atoll(argv[4]) : 200'000;
    const QString indexed = bench::keptShop(dir, products, orders);
    const QString run = QDir(dir).filePath(QStringLiteral("cold-start-run.sqlite"));
    // How each kind of file is made from a copy of the kept shop.
    const std::vector<std::function<void(AppDatabase&)>> strip {
        [](AppDatabase&) {},
        [](AppDatabase& db) { dropProductSearchIndex(db.db()); },
        [](AppDatabase& db) { bench::dropAllDerivedData(db); },
    };
    const auto prepare = [&](size_t kind) {
        bench::copyShop(indexed, run);
        std::unique_ptr<AppDatabase> db = AppDatabase::open(run);
        strip[kind](*db);
        db->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    };

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> bare;
    std::vector<std::pair<std::vector<double>, std::vector<double>>> figures(strip.size());
    for (int n = 0; n < starts; ++n) {
        bare.push_back(runChild(self, { QStringLiteral("--bare") }).bare);
        for (size_t kind = 0; kind < strip.size(); ++kind) {
            // Each start gets the file as it was left.
            prepare(kind);
            const Start start = runChild(self, { QStringLiteral("--till"), run });
            figures[kind].first.push_back(start.lock);
            figures[kind].second.push_back(start.till);
        }
    }
    bench::removeDatabaseFiles(run);
    const double bareMs = median(bare);
    std::printf("%lld products, median of %d starts (process start to first painted frame)\n",
        static_cast<long long>(products), starts);
    std::printf("bare Qt window                  %8.1f ms\n", bareMs);
    const char* names[] = { "derived data complete", "earlier version, no index", "restored, no derived data" };
    for (size_t kind = 0; kind < strip.size(); ++kind) {
        const double lockMs = median(figures[kind].first);
        const double tillMs = median(figures[kind].second);
        std::printf("%-26s lock %8.1f ms  till %8.1f ms  ratio till / bare %.1f (goal: till < 1000 ms)\n", names[kind],
            lockMs, tillMs, tillMs / std::max(bareMs, 1e-3));
    }
    return 0;
}
