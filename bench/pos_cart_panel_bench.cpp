// The till's cart panel with 200 lines, offscreen: one line more (or one line's quantity
// changed) and the panel painted again, as the cashier sees it after a scan.
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/view/cart/cart_panel.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tarlex;
using namespace tarlex::pos;

constexpr int kLines = 200;

// Quantities run through 1000, 2000 and 3000, and every fifth line has a discount, so the rows do
// not all show the same content.
PosCartLine lineNo(int n)
{
    PosCartLine line;
    line.id = QStringLiteral("line-%1").arg(n);
    line.productId = QStringLiteral("product-%1").arg(n);
    line.nameI18n = { { QStringLiteral("en"), QStringLiteral("Product number %1").arg(n) },
        { QStringLiteral("ar"), QStringLiteral("منتج رقم %1").arg(n) } };
    line.unitPriceMinor = 1000 + n;
    line.quantityMilli = 1000 * (1 + n % 3);
    line.stockMilli = 100'000;
    if (n % 5 == 0)
        line.discountMinor = 100;
    return line;
}

PosCartPtr cartOf(int lines)
{
    PosCart cart;
    for (int n = 0; n < lines; ++n)
        cart.lines.push_back(lineNo(n));
    return makeCart(std::move(cart));
}

struct Till {
    // The scheduler handed to the container does nothing with the function it gets, so work passed
    // to it never runs. Theme, language and motion are set on the root before the panel is made in
    // it, and the cart is filled first too, so the panel starts with its 200 lines.
    explicit Till(const char* language)
        : container(std::vector<state::Override> { databasePathProvider.overrideWithValue(
                        dir.filePath(QStringLiteral("bench.sqlite"))) },
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} })
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(language));
        ui::applyTheme(root, ui::TarlexTheme::till(true, locale));
        new LocalizationScope(lookupAppLocalizations(locale), &root);
        ui::setReduceMotion(root, true);
        PosSetup setup;
        setup.currency = QStringLiteral("IQD");
        setup.store.taxEnabled = true;
        setup.store.defaultTaxBp = 1500;
        container.notifier(posCartProvider).replace(cartOf(kLines));
        panel = new CartPanel(container, { .setup = setup, .canCheckout = true }, &root);
        root.resize(480, 900);
        panel->setGeometry(0, 0, 480, 900);
        root.show();
        // Handles what show() has queued, then paints once, so that the work of a first paint
        // falls outside the timed loop.
        QCoreApplication::processEvents();
        image = QImage(root.size(), QImage::Format_ARGB32_Premultiplied);
        paint();
    }

    // Draws the whole window into the image at once, without waiting for a paint event.
    void paint()
    {
        QPainter painter(&image);
        root.render(&painter);
    }

    // The order of these members matters. The container's database path is made from dir, so dir
    // must exist first. Destruction runs backwards: root takes the panel, its child, with it while
    // the container the panel was given is still alive, and the folder goes last.
    QTemporaryDir dir;
    state::ProviderContainer container;
    QWidget root;
    CartPanel* panel = nullptr;
    QImage image;
};

void changeAndPaint(benchmark::State& state, const char* language, bool add)
{
    Till till(language);
    const PosCartPtr base = cartOf(kLines);
    int n = 0;
    for (auto _ : state) {
        // Each turn starts from the same 200 lines, so the cart does not grow with the number of
        // iterations. The copy is part of the time.
        PosCart next = *base;
        if (add) {
            // Alternates between line-200 and line-201, so each cart differs from the one before
            // it although both have 201 lines.
            next.lines.push_back(lineNo(kLines + (n % 2)));
        } else {
            next.lines[static_cast<size_t>(n % kLines)].quantityMilli += 1000;
        }
        next.lastLineId = next.lines.back().id;
        // The counter moves on only here, after the line has been chosen by it, and gives every
        // cart a new serial, starting at 1.
        next.flashSerial = ++n;
        till.container.notifier(posCartProvider).replace(makeCart(std::move(next)));
        // The change reaches the panel at the end of the turn; then the window is painted.
        QCoreApplication::processEvents();
        till.paint();
        benchmark::DoNotOptimize(till.image.constBits());
    }
    state.counters["paintedRows"] = till.panel->lineList()->paintedRows();
}

void BM_AddLineTo200AndPaint(benchmark::State& state)
{
    changeAndPaint(state, "en", true);
}
BENCHMARK(BM_AddLineTo200AndPaint)->Unit(benchmark::kMillisecond);

void BM_AddLineTo200AndPaintArabic(benchmark::State& state)
{
    changeAndPaint(state, "ar", true);
}
BENCHMARK(BM_AddLineTo200AndPaintArabic)->Unit(benchmark::kMillisecond);

void BM_ChangeQuantityIn200AndPaint(benchmark::State& state)
{
    changeAndPaint(state, "en", false);
}
BENCHMARK(BM_ChangeQuantityIn200AndPaint)->Unit(benchmark::kMillisecond);

void BM_ChangeQuantityIn200AndPaintArabic(benchmark::State& state)
{
    changeAndPaint(state, "ar", false);
}
BENCHMARK(BM_ChangeQuantityIn200AndPaintArabic)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is made, which picks its platform then. The benchmarks
    // build widgets, so the application has to exist before they run, which is why main is written
    // out here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tarlex::ui::registerTarlexFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
