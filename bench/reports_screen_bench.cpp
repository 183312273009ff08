// The reports screen over the kept shop (a million products, a year of orders), read through the
// program's database provider on a copy of the file: the screen opened on its 30 days, then
// each range chosen in turn as the range chips choose them, waiting each time until the new
// figures are shown. For each it prints the longest event the loop handed out (how long the
// window was held) and the time to the figures; the snapshot itself is summed on a worker.
// One frame is 16.7 ms.
//
//     reports_screen_bench [products=1000000] [orders=200000] [folder=/work/benchdata] [rounds=2]
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/sync/session_actor.h"
#include "features/reports/state/report_snapshot.h"
#include "features/reports/view/reports_screen.h"
#include "screen_bench.h"
#include "shop_seed.h"
#include "ui/fonts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace tarlex;

namespace {

// Runs the loop until `done`; the time from `timer`'s start.
double until(const QElapsedTimer& timer, const std::function<bool()>& done)
{
    while (!done() && timer.elapsed() < 300'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The rest of the turns the figures cause (the page laid out and painted again).
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::LoopTimingApplication application(argc, argv, /*nameSlowest=*/true);
    ui::registerTarlexFonts();
    const auto number
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = number(1, 1'000'000);
    const int64_t orders = number(2, 200'000);
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/work/benchdata");
    const int rounds = int(number(4, 2));
    const QString shop = bench::keptShop(folder, products, orders);
    QTemporaryDir runs;
    const QString path = QDir(runs.path()).filePath(QStringLiteral("reports-screen-run.sqlite"));
    bench::copyShop(shop, path);

    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    container.notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("owner"), QStringLiteral("owner"), QStringLiteral("OWNER") });
    container.read(sessionActorProvider)->set(QStringLiteral("owner"));

    QWidget window;
    bench::dressBenchWindow(window, QStringLiteral("ar"), { 1280, 900 });
    window.show();

    QElapsedTimer open;
    open.start();
    application.takeLongest();
    auto* screen = new reports::ReportsScreen(container, nullptr, &window);
    screen->resize(window.size());
    screen->show();
    const double opened = until(open, [&] { return screen->lastSnapshot() && !screen->stale(); });
    settle();
    std::printf("open on 30 days: figures after %.0f ms, longest event %.1f ms (%s)\n", opened, application.longestMs(),
        qPrintable(application.longestName()));

    double longest = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const char* range : { "today", "7d", "90d", "thisMonth", "lastMonth", "30d" }) {
            QApplication::processEvents();
            application.takeLongest();
            QElapsedTimer chosen;
            chosen.start();
            screen->setRequest(ReportRequest { QString::fromLatin1(range) });
            const double shown = until(chosen, [&] {
                return screen->lastSnapshot() && !screen->stale()
                    && screen->lastSnapshot()->range.range == QString::fromLatin1(range);
            });
            settle();
            const double held = application.longestMs();
            longest = std::max(longest, held);
            std::printf("  %-9s figures after %6.0f ms, longest event %6.1f ms (%s), apart from paints %6.1f ms\n",
                range, shown, held, qPrintable(application.longestName()), application.longestWorkMs());
        }
    }
    std::printf("longest event over the ranges: %.1f ms (a frame is 16.7 ms)\n", longest);
    delete screen;
    return 0;
}
