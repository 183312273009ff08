// The till's product grid scrolled through a large catalogue, offscreen: the grid's item
// model pages products in (120 at a time) as the end comes near and the view paints only
// the cells in view. Reports the paint of one viewport and the whole frame (a scroll step
// and its paint), the pages loaded, the most cells one frame painted,
// the widgets under the grid, and the resident memory and the heap in use at 10,000 products,
// at every further 10,000 and at the end. A whole turn (scroll, paint and the events that
// follow: a page asked for, its rows taken in) is timed too, the turns that took a page
// apart from those that did not, so that a slow frame shows where its time went.
//
//     pos_product_panel_bench [products=100000] [step=240]
#include "core/search_text.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "features/pos/state/pos_design.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/view/products/product_results.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/fonts.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace tarlex;

namespace {

long long arg(int argc, char** argv, int index, long long fallback)
{
    return argc > index ? std::atoll(argv[index]) : fallback;
}

// A memory figure of this process in KiB: "VmRSS" (resident now) or "VmHWM" (the peak).
long long statusKiB(const QByteArray& key = "VmRSS")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

long long residentKiB()
{
    return statusKiB();
}

// What the heap hands out now, in KiB: unlike the resident size it shrinks when pages go.
long long heapInUseKiB()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>((info.uordblks + info.hblkhd) / 1024);
}

struct Figures {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

void seed(AppDatabase& app, long long count)
{
    Database& db = app.db();
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) "
                                  "VALUES ('s1', 'o1', 'Laden', 'IQD', 0)"));
        db.execute(QStringLiteral("INSERT INTO store_currencies (store_id, currency_code, is_primary, display_order, "
                                  "is_active, updated_at) VALUES ('s1', 'IQD', 1, 0, 1, 0)"));
        const QString insertProduct = QStringLiteral(
            "INSERT INTO products (id, store_id, name_i18n, name_search, barcode, stock_qty_milli, stock_tracked, "
            "is_active, created_at, updated_at) VALUES (?, 's1', ?, ?, ?, ?, 1, 1, 0, 0)");
        const QString insertPrice = QStringLiteral(
            "INSERT INTO product_prices (product_id, currency_code, sell_minor, updated_at) VALUES (?, 'IQD', ?, 0)");
        for (long long i = 1; i <= count; ++i) {
            const QString id = QStringLiteral("p%1").arg(i, 8, 10, QLatin1Char('0'));
            const QString en = QStringLiteral("Item %1").arg(i, 8, 10, QLatin1Char('0'));
            const QString names = QStringLiteral("{\"en\":\"%1\"}").arg(en);
            const QString barcode = QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0'));
            const LocalizedText localized { { QStringLiteral("en"), en } };
            db.execute(insertProduct,
                { id, names, buildProductSearch(localized, std::nullopt, barcode, std::nullopt), barcode,
                    int64_t((i % 7) * 1000 - 1000) });
            db.execute(insertPrice, { id, int64_t(250 * (1 + i % 40)) });
        }
    });
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

Figures figuresOf(const std::vector<double>& values)
{
    return { percentile(values, 0.5), percentile(values, 0.95), percentile(values, 1.0) };
}

void printFigures(const char* what, const std::vector<double>& values)
{
    const Figures f = figuresOf(values);
    std::printf("%s (%zu): median %.2f ms, p95 %.2f ms, max %.2f ms\n", what, values.size(), f.median, f.p95, f.max);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::registerTarlexFonts();
    const long long products = arg(argc, argv, 1, 100000);
    const int step = int(arg(argc, argv, 2, 240));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    {
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
        QElapsedTimer t;
        t.start();
        seed(*app, products);
        ensureRepositoryIndexes(*app);
        ensureProductSearchIndex(*app);
        std::printf("seeded %lld products in %.1f s\n", products, double(t.elapsed()) / 1000);
    }

    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    QWidget window;
    const AppLocale locale = AppLocale::fromTag(QStringLiteral("en"));
    ui::applyTheme(window, ui::TarlexTheme::till(true, locale));
    new LocalizationScope(lookupAppLocalizations(locale), &window);
    window.resize(1280, 800);
    auto* results = new pos::ProductResults(container,
        { .currency = QStringLiteral("IQD"), .design = pos::PosDesign::of(pos::PosPreset::standard) }, &window);
    results->setGeometry(window.rect());
    window.show();

    QElapsedTimer wait;
    wait.start();
    while (results->view() != pos::ProductResults::View::grid && wait.elapsed() < 60000)
        QApplication::processEvents();
    QApplication::processEvents();
    const long long before = residentKiB();
    std::printf("first page on screen after %.2f s; resident %lld KiB\n", double(wait.elapsed()) / 1000, before);

    std::vector<double> frames;
    std::vector<double> paints;
    // Whole turns: the frame and the events after it, split by whether a page was asked for.
    std::vector<double> turns;
    std::vector<double> pagingTurns;
    std::vector<double> plainTurns;
    std::vector<std::pair<int64_t, long long>> memory;
    const long long heapBefore = heapInUseKiB();
    QElapsedTimer total;
    total.start();
    QScrollBar* bar = results->verticalScrollBar();
    int stuck = 0;
    int64_t nextReport = 10000;
    size_t reported = 0;
    while (stuck < 50) {
        const int previous = bar->value();
        QElapsedTimer frame;
        frame.start();
        bar->setValue(bar->value() + step);
        QElapsedTimer paint;
        paint.start();
        results->viewport()->repaint();
        paints.push_back(double(paint.nsecsElapsed()) / 1e6);
        frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        const int64_t requests = results->pageRequests();
        QApplication::processEvents();
        const double turn = double(frame.nsecsElapsed()) / 1e6;
        turns.push_back(turn);
        (results->pageRequests() != requests ? pagingTurns : plainTurns).push_back(turn);
        stuck = bar->value() == previous ? stuck + 1 : 0;
        if (results->resultCount() >= nextReport) {
            // The paints since the last report, to see whether a frame slows as the list grows.
            std::vector<double> recent(paints.begin() + long(reported), paints.end());
            reported = paints.size();
            const long long heap = heapInUseKiB();
            memory.emplace_back(results->resultCount(), heap);
            std::printf("at %lld products: resident %lld KiB, peak %lld KiB, heap in use %lld KiB; paint median %.2f "
                        "ms, p95 %.2f ms\n",
                static_cast<long long>(results->resultCount()), residentKiB(), statusKiB("VmHWM"), heap,
                percentile(recent, 0.5), percentile(recent, 0.95));
            nextReport += 10000;
        }
    }
    const long long after = residentKiB();
    const double seconds = double(total.elapsed()) / 1000;
    double sum = 0;
    for (double f : frames)
        sum += f;
    std::printf("scrolled %zu frames over %zu products in %.1f s (%lld page requests)\n", frames.size(),
        static_cast<size_t>(results->resultCount()), seconds, static_cast<long long>(results->pageRequests()));
    std::printf("frame: mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms\n",
        frames.empty() ? 0 : sum / double(frames.size()), percentile(frames, 0.5), percentile(frames, 0.95),
        percentile(frames, 1.0));
    double paintSum = 0;
    for (double p : paints)
        paintSum += p;
    std::printf("paint of one viewport: mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms\n",
        paints.empty() ? 0 : paintSum / double(paints.size()), percentile(paints, 0.5), percentile(paints, 0.95),
        percentile(paints, 1.0));
    printFigures("whole turn", turns);
    printFigures("turn that asked for a page", pagingTurns);
    printFigures("turn without a page", plainTurns);
    if (memory.size() >= 2) {
        const auto& [firstCount, firstHeap] = memory.front();
        const auto& [lastCount, lastHeap] = memory.back();
        std::printf("heap in use: %lld KiB at %lld products, %lld KiB at %lld products (%.0f bytes a product "
                    "between them; %lld KiB before scrolling)\n",
            firstHeap, static_cast<long long>(firstCount), lastHeap, static_cast<long long>(lastCount),
            double(lastHeap - firstHeap) * 1024 / double(std::max<int64_t>(1, lastCount - firstCount)), heapBefore);
    }
    std::printf("most cells painted in one frame: %lld; widgets under the grid: %lld\n",
        static_cast<long long>(results->mostPainted()),
        static_cast<long long>(results->viewport()->findChildren<QWidget*>().size()));
    std::printf("resident before %lld KiB, after %lld KiB (%+lld KiB), peak %lld KiB\n", before, after, after - before,
        statusKiB("VmHWM"));
    return 0;
}
