// The pharmacy's till tiles at 1280 × 800 tell medicines apart by their whole names: a boxed
// medicine sold by the strip, with a dated delivery, shows its name on the lines it needs, and
// neither its marks (the pharmacy strip, the expiry tag) nor its price take the name's width. The
// name stood on one line beside the expiry tag and read "Met…" or "Amo…". A tile's stock reads
// its number before its unit in the till's direction: in Arabic it read "علبة 18".

#include "journey.h"

#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/product_tile.h"
#include "support/at_rest.h"
#include "support/drawn_texts.h"
#include "support/event_loop.h"

#include <QDate>
#include <QPainter>

#include <optional>
#include <utility>

namespace pharmacy_tiles_journey_test {

using namespace tarlex;

// The characters of a text that a reader compares: no spaces, no direction marks.
QString letters(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace() && c.category() != QChar::Other_Format)
            out += c;
    }
    return out;
}

class PharmacyTiles : public journey::Journey, public ::testing::WithParamInterface<const char*> {
protected:
    pos::ProductResults* grid() const { return find<pos::ProductResults>(QStringLiteral("pos-grid")); }

    // The name's texts as the tile of result `index` draws them.
    QString drawnName(int64_t index) const
    {
        pos::ProductResults& results = *grid();
        const pos::TilePaintContext& context = results.paintContext();
        const QFont nameFont = pos::tileFontsOf(context).name;
        test::TextRecorder recorder(results.viewport()->size(), results.viewport()->logicalDpiX());
        record(index, recorder);
        QString name;
        for (const test::TextRecorder::Drawn& drawn : recorder.drawn()) {
            if (drawn.font.pointSizeF() == nameFont.pointSizeF() && drawn.font.pixelSize() == nameFont.pixelSize()
                && drawn.font.weight() == nameFont.weight())
                name += drawn.text;
        }
        return name;
    }

    // The texts the tile of result `index` draws, where it draws them.
    void record(int64_t index, test::TextRecorder& recorder) const
    {
        pos::ProductResults& results = *grid();
        QPainter painter(&recorder);
        pos::paintTileCell(painter, results.cellRect(index), results.cellFor(index), results.paintContext());
    }

    // The demo pharmacy's till in the language of the case, with two dated medicines on it.
    void openThePharmacyTill()
    {
        startTheDemoPharmacy(QString::fromLatin1(GetParam()));
        ASSERT_FALSE(HasFatalFailure());
        signInWithTheKeys(0, QStringLiteral("6058"));
        ASSERT_FALSE(HasFatalFailure());
        // Metformin comes in boxes of five strips and is sold by the strip; amoxicillin is a boxed
        // medicine on prescription, one of the three whose names begin with "A".
        const QDate soon = QDate::currentDate().addDays(20);
        for (const QString barcode : { QStringLiteral("6262000000433"), QStringLiteral("6262000000129") })
            ASSERT_NO_FATAL_FAILURE(
                receiveDated(productByBarcode(barcode, "id").toString(), QStringLiteral("2"), soon));

        go(QStringLiteral("/pos"));
        ASSERT_TRUE(reach(QStringLiteral("/pos")));
        ASSERT_NE(grid(), nullptr);
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return grid()->view() == pos::ProductResults::View::grid && grid()->cellsInView().second > 0; }));
        ASSERT_TRUE(test::sceneAtRest());
    }
};

TEST_P(PharmacyTiles, ADatedMedicineSoldByTheStripShowsItsWholeName)
{
    ASSERT_NO_FATAL_FAILURE(openThePharmacyTill());
    grab(QStringLiteral("pharmacy_tiles_") + QString::fromLatin1(GetParam()));
    // A paint of every cell whole, so that the grid's paint context is the frame's.
    grid()->viewport()->grab();

    // Every result the grid holds, painted where it stands (in view or further down).
    int dated = 0;
    for (int64_t i = 0; i < grid()->resultCount(); ++i) {
        const pos::TileCell cell = grid()->cellFor(i);
        if (!cell.product)
            continue;
        const QString name = pos::tileName(*cell.product, grid()->paintContext().language);
        const QString drawn = drawnName(i);
        if (cell.expiry && cell.expiry->badge)
            ++dated;
        EXPECT_FALSE(drawn.contains(QChar(0x2026))) << "the tile cuts its name: " << drawn.toStdString();
        EXPECT_EQ(letters(drawn).size(), letters(name).size())
            << "the tile shows \"" << drawn.toStdString() << "\" of \"" << name.toStdString() << "\"";
    }
    EXPECT_GE(dated, 2) << "the two dated medicines show their expiry tags";
}

TEST_P(PharmacyTiles, ATilesStockReadsItsNumberBeforeItsUnit)
{
    ASSERT_NO_FATAL_FAILURE(openThePharmacyTill());
    grid()->viewport()->grab();
    const bool rtl = grid()->layoutDirection() == Qt::RightToLeft;
    const pos::TilePaintContext& context = grid()->paintContext();
    int counted = 0;
    for (int64_t i = 0; i < grid()->resultCount(); ++i) {
        const pos::TileCell cell = grid()->cellFor(i);
        if (!cell.product || !cell.product->stockTracked || cell.product->stockMilli <= 0)
            continue;
        // The stock's first quantity ("18 box" of "18 box + 3 strip"): its number, then its unit.
        const std::optional<int64_t> sellable
            = cell.expiry ? std::optional<int64_t>(cell.expiry->sellableMilli) : std::nullopt;
        const pos::TileStock stock = pos::tileStockOf(*context.texts, *cell.product, true, sellable, context.localeTag);
        const QString first = stock.text.section(QStringLiteral(" + "), 0, 0).trimmed();
        const QString number = first.section(u' ', 0, 0);
        const QString unit = first.section(u' ', 1);
        if (unit.isEmpty())
            continue;
        test::TextRecorder recorder(grid()->viewport()->size(), grid()->viewport()->logicalDpiX());
        record(i, recorder);
        // The stock's own number and unit are the pair drawn nearest each other.
        const std::optional<std::pair<double, double>> pair = recorder.nearestPair(number, unit);
        if (!pair)
            continue; // a tile that leaves its stock out, or cuts it
        ++counted;
        if (rtl)
            EXPECT_GT(pair->first, pair->second)
                << "read from the right, the unit comes first: " << first.toStdString();
        else
            EXPECT_LT(pair->first, pair->second) << first.toStdString();
    }
    EXPECT_GE(counted, 2) << "medicines counted in boxes and strips show their stock";
}

INSTANTIATE_TEST_SUITE_P(Languages, PharmacyTiles, ::testing::Values("en", "ar"));

} // namespace pharmacy_tiles_journey_test
