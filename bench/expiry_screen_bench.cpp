// The expiry screen over the kept shop (a million products, 200,000 of them with a dated lot),
// read through the program's database provider on a copy of the file that keeps the first
// `lots` lots: the screen made and shown until its list holds every lot, the longest event the
// loop handed out (how long the window was held) and the time to the list. The lots and the
// products they name are read on workers, and so are the rows' texts and widths made when
// there are many; the list is one column as tall as its rows, each row's height summed from
// its kind and its name's width. Then the list is painted again a few times, the longest
// paint printed. One frame is 16.7 ms. The fonts are set up first, as the program sets them up
// in the turns after its window shows, long before anyone reaches the expiry screen; without
// that, the screen's first show and first paint would set up a score of fonts themselves.
//
//     expiry_screen_bench [lots=20000] [products=1000000] [orders=200000] [folder=/work/benchdata]
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "data/sync/session_actor.h"
#include "features/stock/view/expiry_screen.h"
#include "screen_bench.h"
#include "shop_seed.h"
#include "ui/font_warmup.h"
#include "ui/fonts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tarlex;

namespace {

double until(const QElapsedTimer& timer, const std::function<bool()>& done)
{
    while (!done() && timer.elapsed() < 900'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::LoopTimingApplication application(argc, argv, /*nameSlowest=*/true);
    ui::registerTarlexFonts();
    const auto number
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t lots = number(1, 20'000);
    const int64_t products = number(2, 1'000'000);
    const int64_t orders = number(3, 200'000);
    const QString folder = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("/work/benchdata");
    const QString shop = bench::keptShop(folder, products, orders);
    QTemporaryDir runs;
    const QString path = QDir(runs.path()).filePath(QStringLiteral("expiry-screen-run.sqlite"));
    bench::copyShop(shop, path);
    int64_t listed = 0;
    {
        std::unique_ptr<AppDatabase> copy = AppDatabase::open(path);
        copy->db().execute(QStringLiteral("DELETE FROM stock_lots WHERE rowid > ?"), { lots });
        {
            Statement count = copy->db().prepare(QStringLiteral(
                "SELECT COUNT(*) FROM stock_lots WHERE expiry_date IS NOT NULL AND qty_remaining_milli > 0"));
            listed = count.step() ? count.integer(0) : 0;
        }
        copy->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    container.notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("owner"), QStringLiteral("owner"), QStringLiteral("OWNER") });
    container.read(sessionActorProvider)->set(QStringLiteral("owner"));

    QWidget window;
    bench::dressBenchWindow(window, QStringLiteral("ar"), { 1280, 900 });
    while (ui::warmUpFonts(ui::themeOf(&window).text(), std::chrono::seconds(1))) { }
    window.show();
    QApplication::processEvents();
    application.takeLongest();
    QElapsedTimer open;
    open.start();
    auto* screen = new stock::ExpiryScreen(container, nullptr, &window);
    screen->resize(window.size());
    screen->show();
    const double shown = until(open, [&] { return screen->listView() && screen->model().rowCount() >= listed; });
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("expiry screen, %lld dated lots: list after %.0f ms, longest event %.1f ms (%s), apart from paints "
                "%.1f ms (a frame is 16.7 ms)\n",
        static_cast<long long>(listed), shown, application.longestMs(), qPrintable(application.longestName()),
        application.longestWorkMs());
    // The list painted again, as scrolling the page or a row's hover paints it: the screen
    // shows a screenful of the list's rows.
    double longestPaint = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer painted;
        painted.start();
        screen->listView()->viewport()->repaint();
        longestPaint = std::max(longestPaint, static_cast<double>(painted.nsecsElapsed()) / 1e6);
    }
    std::printf("the list painted again: longest of 5 paints %.1f ms\n", longestPaint);
    delete screen;
    return 0;
}
