// The label print screen's data over a large catalogue: reading every product as a label
// product (four queries), building the screen's index (search texts and name order) and one
// filter keystroke, from the change of the search text to the new rows, with the work on a
// worker as the screen does it. A burst of four keystrokes is timed too: only the newest
// query's rows are taken. Each figure is the best of a few runs.
//
//     label_screen_bench [products=100000] [runs=3]
#include "catalog_seed.h"
#include "data/db/database.h"
#include "features/labels/flow/label_picks.h"
#include "features/labels/state/label_products.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <limits>

using namespace tarlex;
using namespace tarlex::labels;

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int64_t count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 100'000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database = AppDatabase::open(dir.filePath(QStringLiteral("bench.sqlite")));
    QElapsedTimer seeding;
    seeding.start();
    bench::seed(*database, count);
    std::printf("products %lld, seeded in %.1f s\n", static_cast<long long>(count), double(seeding.elapsed()) / 1000);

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
        { "one keystroke, barcode digits", { QStringLiteral("62000001234") } },
        { "one keystroke, Arabic word", { QString::fromUtf8("حليب") } },
        { "burst of four keystrokes (\"m\" … \"milk\")",
            { QStringLiteral("m"), QStringLiteral("mi"), QStringLiteral("mil"), QStringLiteral("milk") } },
    };
    for (const Keystroke& k : keystrokes) {
        const double ms = bestOf(runs, [&] { return typeAndWait(picks, k.texts); });
        std::printf("%s: %.1f ms to new rows (%zu rows)\n", k.what, ms, picks.rows()->size());
    }
    return 0;
}
