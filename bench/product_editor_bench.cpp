// The product editor's opening, in the program as a shop runs it at a million products: the
// whole composition (host::TarlexApp, as main() builds it) over a copy of the kept shop
// (shop_seed.h), the owner signed in, the products screen shown, and the editor pushed on top
// of it through the router in the real window, as the list's "new product" and a row's edit do.
// Each open is timed from the push to the form shown with the keys on its first field, and
// every event the loop hands out meanwhile (and for 300 ms after) is timed: the longest is how
// long the window was held, beside the limit of a stretch, a frame of 16 ms. The first open of
// each kind comes first (fonts matched and styles polished for the first time), then three more.
//
// TARLEX_BENCH_STACKS=<ms> raises SIGUSR1 once on an event held longer than that, for gdb to
// print the stack it holds.
//
//     product_editor_bench [products=1000000] [orders=200000] [folder=/work/benchdata] [languages=en,ar]
#include "app_state/preferences/preferences.h"
#include "app_state/router/location.h"
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/session/unlock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "features/products/editor/view/product_form.h"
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
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

using namespace tarlex;

namespace {

bench::LoopTimingApplication* g_app = nullptr;
// The longest stretch of each open of the language being measured: the first two, the others.
std::vector<double> g_first;
std::vector<double> g_again;

using bench::runFor;
using bench::runUntil;

using bench::at;

using bench::memberOf;

// The form shown with the keys on its first field (the name); an edited product's form comes
// once its read on a worker is back.
bool formOpen(QWidget& window)
{
    auto* form = window.findChild<product_editor::ProductForm*>(QStringLiteral("product-form"));
    if (!form || !form->isVisible() || form->width() < 200)
        return false;
    QWidget* focus = QApplication::focusWidget();
    QWidget* names = window.findChild<QWidget*>(QStringLiteral("names"));
    return focus && names && names->isAncestorOf(focus);
}

// Pushes `location` as the loop's own event, so that the editor's build is timed with the rest.
void openOnce(host::TarlexApp& app, QWidget& window, const QString& location, const char* label)
{
    runFor(300);
    g_app->takeLongest();
    QTimer::singleShot(0, &window, [&app, location] { app.router().push(app_state::Location::parse(location)); });
    QElapsedTimer opening;
    opening.start();
    const double shownMs = runUntil([&] { return formOpen(window); }, "the form");
    runFor(300);
    auto* form = window.findChild<product_editor::ProductForm*>(QStringLiteral("product-form"));
    const QString slowest = g_app->longestName();
    const double work = g_app->longestWorkMs();
    const double longest = g_app->takeLongest();
    (std::string_view(label).find("first") != std::string_view::npos ? g_first : g_again).push_back(longest);
    std::printf("  %-28s longest %6.1f ms, apart from paints %6.1f ms (limit 16, ratio %4.1f), shown after %6.1f ms, "
                "%d build%s\n",
        label, longest, work, longest / 16, shownMs, form ? form->builds() : 0, form && form->builds() == 1 ? "" : "s");
    if (longest > 16 && !slowest.isEmpty())
        std::printf("  %-28s     slowest: %s\n", "", qPrintable(slowest));
    QTimer::singleShot(0, &window, [&app] { app.router().pop(); });
    runUntil([&] { return at(app) == QLatin1String("/products"); }, "the products screen again");
}

QString editOf(int64_t product)
{
    return QStringLiteral("/products/p%1/edit").arg(product, 8, 10, QLatin1Char('0'));
}

void runLanguage(host::TarlexApp& app, QWidget& window, const QString& language, int64_t products)
{
    std::printf("== %s\n", qPrintable(language));
    app.container().read(app_state::preferencesProvider)->setLocale(language);
    runFor(1000);
    openOnce(app, window, QStringLiteral("/products/new"), "new product, first open");
    openOnce(app, window, editOf(123), "edit, first open");
    for (int i = 0; i < 4; ++i)
        openOnce(app, window, QStringLiteral("/products/new"), "new product, again");
    for (const int64_t product : { int64_t(321), products / 3, products / 2, products - 1 })
        openOnce(app, window, editOf(product), "edit, again");
    std::printf("  %s: first opens longest %.1f ms; later opens median %.1f ms, longest %.1f ms (limit 16)\n",
        qPrintable(language), bench::percentile(g_first, 1.0), bench::percentile(g_again, 0.5),
        bench::percentile(g_again, 1.0));
    g_first.clear();
    g_again.clear();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::LoopTimingApplication loop(argc, argv, true);
    g_app = &loop;
    // As main() prepares the program's application.
    host::prepareApplication(loop);
    const int64_t products = bench::numberArg(argc, argv, 1, 1'000'000);
    const int64_t orders = bench::numberArg(argc, argv, 2, 200'000);
    const QString shops = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/work/benchdata");
    const QStringList languages
        = (argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("en,ar")).split(QLatin1Char(','));
    const QString folder = QStringLiteral("/tmp/product-editor-bench");
    // The shared folder's shop is seeded once by whoever seeds it; this benchmark only seeds a
    // shop of its own elsewhere, and works on a copy either way.
    const QString kept = QDir(shops).filePath(QStringLiteral("shop-%1-%2.sqlite").arg(products).arg(orders));
    if (shops == QLatin1String("/work/benchdata") && !QFileInfo::exists(kept)) {
        std::fprintf(stderr, "no shop at %s\n", qPrintable(kept));
        return 1;
    }
    const QString source = bench::keptShop(shops, products, orders);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("editor-run.sqlite"));
    bench::copyShop(source, path);

    QWidget window;
    ui::setReduceMotion(window, true);
    window.resize(1280, 800);
    auto app = std::make_unique<host::TarlexApp>(
        window, std::vector<state::Override> { databasePathProvider.overrideWithValue(path) });
    window.show();
    runUntil(
        [&] {
            return at(*app) == QLatin1String("/lock") && app->view().currentScreen()
                && app->view().currentScreen()->isVisible();
        },
        "the lock screen");
    app_state::unlockMember(app->container(), memberOf(*app, QStringLiteral("owner")));
    runUntil([&] { return at(*app) != QLatin1String("/lock"); }, "the owner's first screen");
    QTimer::singleShot(0, &window, [&] { app->router().go(QStringLiteral("/products")); });
    runUntil(
        [&] {
            QWidget* screen = window.findChild<QWidget*>(QStringLiteral("products-screen"));
            return screen && screen->isVisible();
        },
        "the products screen");
    // The worker's derived data and the screen's first reads settle first.
    runFor(3000);
    for (const QString& language : languages)
        runLanguage(*app, window, language, products);

    app.reset();
    QApplication::processEvents();
    bench::removeDatabaseFiles(path);
    return 0;
}
