// The label print screen's data over a large catalogue: reading every product as a label
// product (four queries), building the screen's index (search texts and name order) and one
// filter keystroke, from the change of the search text to the new rows, with the work on a
// worker as the screen does it. A burst of four keystrokes is timed too: only the newest
// query's rows are taken. Then the screen itself, offscreen: its open (construction to the
// first row on screen, the first page read by seeks while the catalogue is read and indexed on
// workers, and then the whole catalogue listed) and a keystroke in its
// search field to the first row of the new result on screen. Each figure is the best of a
// few runs. Then the label settings screen gives a tenth of the catalogue its own barcodes,
// from its button to the done notice. Before it, the label settings screen's own open (to
// its barcodes button on screen, and its frames for half a second after) a few times: the
// first open, and the worst of the others. The longest event of the loop during the screens'
// opens and during the barcodes is held against a frame, 16 ms.
//
// The catalogue is that of the kept shop (shop_seed.h), on a copy.
//
//     label_screen_bench [products=100000] [runs=3] [folder=/work/benchdata] [orders=200000] [codes=1]
//
// codes=0 leaves out the barcodes step, minutes at a million products. With
// TARLEX_BENCH_PERF_CTL naming the control fifo of `perf record --control=fifo:...` (started
// with --delay=-1) and TARLEX_BENCH_PERF_ACK its ack fifo, samples are taken only during the
// settings screen's first open.
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/db/database.h"
#include "data/db/table_access.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/sync/session_actor.h"
#include "features/labels/flow/label_picks.h"
#include "features/labels/state/label_products.h"
#include "features/labels/state/missing_barcodes.h"
#include "features/labels/view/label_preview.h"
#include "features/labels/view/label_print_screen.h"
#include "features/labels/view/label_rows.h"
#include "features/labels/view/label_settings_screen.h"
#include "screen_bench.h"
#include "shop_seed.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <limits>

using namespace tarlex;
using namespace tarlex::labels;

namespace {

using bench::runFor;

double bestOf(int runs, const std::function<double()>& run)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

// Milliseconds from typing `texts` one after another to the rows of the last one.
double typeAndWait(LabelPicks& picks, const QStringList& texts)
{
    picks.setSearch(QString());
    while (picks.filtering())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QElapsedTimer timer;
    timer.start();
    for (const QString& text : texts)
        picks.setSearch(text);
    while (picks.filtering())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Every event of the loop is timed: the longest is how long the screen's thread was kept from
// answering input.
bench::LoopTimingApplication* g_app = nullptr;

// Runs events until `done` holds, or `limitMs` have passed; the milliseconds since `timer`
// started.
double until(const QElapsedTimer& timer, const std::function<bool()>& done, int64_t limitMs = 300'000)
{
    while (!done() && timer.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The first row of the screen's list stands on screen with its widgets, for the rows of the
// query typed last.
bool firstRowShown(labels::LabelPrintScreen& screen)
{
    const labels::LabelPicks& picks = screen.picks();
    if (!picks.index() || picks.indexing() || picks.filtering() || picks.rows()->empty())
        return false;
    labels::LabelRowsModel* model = screen.rowsView()->rowsModel();
    if (model->rowCount() != int(picks.rows()->size()))
        return false;
    const QString& first = picks.index()->at(picks.rows()->front()).id;
    if (model->productAt(0)->id != first)
        return false;
    QWidget* row = screen.rowsView()->rowWidget(first);
    return row && row->isVisibleTo(&screen);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::LoopTimingApplication app(argc, argv, true);
    g_app = &app;
    ui::registerTarlexFonts();
    const int64_t count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 100'000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/work/benchdata");
    const int64_t orders = argc > 4 ? QString::fromLocal8Bit(argv[4]).toLongLong() : 200'000;
    const bool codes = argc > 5 ? QString::fromLocal8Bit(argv[5]).toInt() != 0 : true;
    const QString path = QDir(folder).filePath(QStringLiteral("labels-run.sqlite"));
    bench::copyShop(bench::keptShop(folder, count, orders), path);
    std::unique_ptr<AppDatabase> database = AppDatabase::open(path);
    std::printf("products %lld\n", static_cast<long long>(count));

    LabelProductList products;
    const double read = bestOf(runs, [&] {
        QElapsedTimer timer;
        timer.start();
        products = std::make_shared<const std::vector<LabelProduct>>(
            readLabelProducts(database->db(), QStringLiteral("IQD")));
        return double(timer.nsecsElapsed()) / 1e6;
    });
    std::printf("read label products: %.1f ms\n", read);

    const double indexed = bestOf(runs, [&] {
        QElapsedTimer timer;
        timer.start();
        const LabelProductIndex index(products, QStringLiteral("ar"));
        return double(timer.nsecsElapsed()) / 1e6;
    });
    std::printf("build index: %.1f ms\n", indexed);

    LabelPicks picks(
        {}, [] { return QDateTime::currentDateTimeUtc(); }, [] {});
    picks.setProducts(products, QStringLiteral("ar"));
    while (!picks.index() || picks.indexing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

    struct Keystroke {
        const char* what;
        QStringList texts;
    };
    const Keystroke keystrokes[] = {
        { "one keystroke, common word (\"milk\")", { QStringLiteral("milk") } },
        { "one keystroke, rare word (\"kalomi\")", { QStringLiteral("kalomi") } },
        { "one keystroke, a whole barcode", { QStringLiteral("6200000054321") } },
        { "one keystroke, Arabic word", { QString::fromUtf8("حليب") } },
        { "burst of four keystrokes (\"m\" … \"milk\")",
            { QStringLiteral("m"), QStringLiteral("mi"), QStringLiteral("mil"), QStringLiteral("milk") } },
    };
    for (const Keystroke& k : keystrokes) {
        const double ms = bestOf(runs, [&] { return typeAndWait(picks, k.texts); });
        std::printf("%s: %.1f ms to new rows (%zu rows)\n", k.what, ms, picks.rows()->size());
    }
    products.reset();
    picks.setProducts(nullptr, QStringLiteral("ar"));
    database.reset();

    // The screen over the same file, as the router builds it for an owner.
    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    container.read(kvRepositoryProvider)->identity().appMode().set(QStringLiteral("offline"));
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    container.notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("owner"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    container.read(sessionActorProvider)->set(QStringLiteral("owner"));
    QWidget window;
    bench::dressBenchWindow(window, QStringLiteral("en"), { 1280, 900 });
    window.show();

    double bestOpen = std::numeric_limits<double>::max();
    double bestWhole = std::numeric_limits<double>::max();
    double bestKey = std::numeric_limits<double>::max();
    double bestBurst = std::numeric_limits<double>::max();
    size_t keyRows = 0;
    double longestOpenTurn = 0;
    QString slowestOpen;
    for (int run = 0; run < runs; ++run) {
        g_app->takeLongest();
        QElapsedTimer open;
        open.start();
        auto* screen = new labels::LabelPrintScreen(container, nullptr, {}, &window);
        screen->resize(window.size());
        screen->show();
        bestOpen = std::min(bestOpen, until(open, [&] { return firstRowShown(*screen); }));
        if (g_app->longestMs() > longestOpenTurn)
            slowestOpen = g_app->longestName();
        longestOpenTurn = std::max(longestOpenTurn, g_app->takeLongest());
        // The first page stands in until the whole catalogue is read and indexed.
        bestWhole = std::min(
            bestWhole, until(open, [&] { return screen->picks().complete() && !screen->picks().indexing(); }));
        if (g_app->longestMs() > longestOpenTurn)
            slowestOpen = g_app->longestName();
        longestOpenTurn = std::max(longestOpenTurn, g_app->takeLongest());
        QLineEdit* field = screen->searchField()->lineEdit();
        field->setText(QStringLiteral("kalom"));
        QElapsedTimer settle;
        settle.start();
        until(settle, [&] { return firstRowShown(*screen); });
        QElapsedTimer key;
        key.start();
        field->setText(QStringLiteral("kalomi"));
        bestKey = std::min(bestKey, until(key, [&] { return firstRowShown(*screen); }));
        keyRows = screen->picks().rows()->size();
        field->clear();
        settle.restart();
        until(settle, [&] { return firstRowShown(*screen); });
        QElapsedTimer burst;
        burst.start();
        for (const char* text : { "m", "mi", "mil", "milk" }) {
            field->setText(QString::fromLatin1(text));
            QApplication::processEvents();
        }
        bestBurst = std::min(bestBurst, until(burst, [&] { return firstRowShown(*screen); }));
        delete screen;
        QApplication::processEvents();
    }
    std::printf("screen open to first row on screen: %.1f ms (ratio to a frame of 16 ms %.1f); the whole catalogue "
                "listed after %.1f ms; the longest event of the loop meanwhile %.1f ms, against a frame of 16 ms %.1f "
                "(%s)\n",
        bestOpen, bestOpen / 16, bestWhole, longestOpenTurn, longestOpenTurn / 16, qPrintable(slowestOpen));
    std::printf(
        "screen keystroke (\"kalom\" to \"kalomi\") to new rows on screen: %.1f ms (%zu rows)\n", bestKey, keyRows);
    std::printf("screen burst of four keystrokes (\"m\" … \"milk\") to new rows on screen: %.1f ms\n", bestBurst);

    // "Create barcodes for items without one" over a tenth of the catalogue without a code,
    // from the settings screen's button to its done notice; beside it, the same number of
    // bare updates of the barcode column in one transaction.
    std::shared_ptr<CatalogRepository> catalog = container.read(catalogRepositoryProvider);
    Database& db = catalog->context().db();
    db.execute(QStringLiteral("UPDATE products SET barcode = NULL WHERE rowid % 10 = 0"));
    const std::vector<QString> missingIds = labels::productIdsWithoutBarcode(db);
    labels::LabelSettingsScreen* settings = nullptr;
    QWidget* button = nullptr;
    double firstSettingsMs = 0;
    double firstSettingsLongest = 0;
    QString firstSettingsSlowest;
    double laterSettingsMs = 0;
    double laterSettingsLongest = 0;
    QString laterSettingsSlowest;
    const int opens = std::max(runs, 2);
    for (int open = 0; open < opens; ++open) {
        delete settings;
        QApplication::processEvents();
        runFor(200);
        g_app->takeLongest();
        if (open == 0)
            bench::sendPerfCommand("enable");
        QElapsedTimer wait;
        wait.start();
        settings = new labels::LabelSettingsScreen(container, nullptr, &window);
        settings->resize(window.size());
        settings->show();
        button = nullptr;
        const double shownMs = until(wait, [&] {
            button = settings->findChild<QWidget*>(QStringLiteral("label-generate"));
            return button && button->isVisible();
        });
        if (!button) {
            std::printf("no generate button on the label settings screen\n");
            return 1;
        }
        runFor(500);
        if (open == 0)
            bench::sendPerfCommand("disable");
        const QString slowest = g_app->longestName();
        const double longest = g_app->takeLongest();
        if (open == 0) {
            firstSettingsMs = shownMs;
            firstSettingsLongest = longest;
            firstSettingsSlowest = slowest;
        } else {
            laterSettingsMs = std::max(laterSettingsMs, shownMs);
            if (longest > laterSettingsLongest) {
                laterSettingsLongest = longest;
                laterSettingsSlowest = slowest;
            }
        }
    }
    std::printf("label settings screen open to its barcodes button on screen (%lld without one): first %.1f ms, the "
                "longest event of the loop meanwhile and half a second after %.1f ms, against a frame of 16 ms %.1f "
                "(%s); the other %d opens at worst %.1f ms, longest event %.1f ms, against a frame %.1f (%s)\n",
        static_cast<long long>(missingIds.size()), firstSettingsMs, firstSettingsLongest, firstSettingsLongest / 16,
        qPrintable(firstSettingsSlowest), opens - 1, laterSettingsMs, laterSettingsLongest, laterSettingsLongest / 16,
        qPrintable(laterSettingsSlowest));
    if (!codes) {
        delete settings;
        database.reset();
        bench::removeDatabaseFiles(path);
        return 0;
    }
    QElapsedTimer generating;
    generating.start();
    QTest::mouseClick(button, Qt::LeftButton);
    // A million products' codes take minutes; the file is written again below only once the
    // screen's own transaction has ended.
    const auto doneNotice = [&] { return settings->findChild<QWidget*>(QStringLiteral("label-generate-print")); };
    const double generateMs = until(generating, doneNotice, 3'600'000);
    if (!doneNotice()) {
        std::printf("generate %zu missing barcodes: no done notice within an hour\n", missingIds.size());
        return 1;
    }
    const QString slowestGenerate = g_app->longestName();
    const double longestGenerate = g_app->takeLongest();
    delete settings;
    const int64_t left = int64_t(labels::productIdsWithoutBarcode(db).size());
    db.execute(QStringLiteral("UPDATE products SET barcode = NULL WHERE rowid % 10 = 0"));
    QElapsedTimer bare;
    bare.start();
    db.transaction([&] {
        int n = 0;
        for (const QString& id : missingIds)
            db.execute(QStringLiteral("UPDATE products SET barcode = ? WHERE id = ?"),
                { QStringLiteral("99%1").arg(++n, 11, 10, QLatin1Char('0')), id });
    });
    const double bareMs = double(bare.nsecsElapsed()) / 1e6;
    std::printf("generate %zu missing barcodes from the settings screen: %.1f ms to the done notice (%lld left "
                "without one), the bare updates %.1f ms (ratio %.1f); the longest event of the loop meanwhile %.1f "
                "ms, against a frame of 16 ms %.1f (%s)\n",
        missingIds.size(), generateMs, static_cast<long long>(left), bareMs, generateMs / std::max(bareMs, 1e-3),
        longestGenerate, longestGenerate / 16, qPrintable(slowestGenerate));
    database.reset();
    bench::removeDatabaseFiles(path);
    return 0;
}
