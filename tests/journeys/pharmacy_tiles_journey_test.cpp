// The pharmacy's till tiles at 1280 × 800 tell medicines apart by their whole names: a boxed
// medicine sold by the strip, with a dated delivery, shows its name on the lines it needs, and
// neither its marks (the pharmacy strip, the expiry tag) nor its price take the name's width. The
// name stood on one line beside the expiry tag and read "Met…" or "Amo…".

#include "drawn_texts.h"
#include "journey.h"

#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/product_tile.h"
#include "support/at_rest.h"
#include "support/event_loop.h"

#include <QDate>
#include <QPainter>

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
        const QRectF cell = results.cellRect(index);
        journey::TextRecorder recorder(results.viewport()->size(), results.viewport()->logicalDpiX());
        {
            QPainter painter(&recorder);
            pos::paintTileCell(painter, cell, results.cellFor(index), context);
        }
        QString name;
        for (const journey::TextRecorder::Drawn& drawn : recorder.drawn()) {
            if (drawn.font.pointSizeF() == nameFont.pointSizeF() && drawn.font.pixelSize() == nameFont.pixelSize()
                && drawn.font.weight() == nameFont.weight())
                name += drawn.text;
        }
        return name;
    }
};

TEST_P(PharmacyTiles, ADatedMedicineSoldByTheStripShowsItsWholeName)
{
    startTheDemoPharmacy(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    // Metformin comes in boxes of five strips and is sold by the strip; amoxicillin is a boxed
    // medicine on prescription, one of the three whose names begin with "A".
    const QDate soon = QDate::currentDate().addDays(20);
    for (const QString barcode : { QStringLiteral("6262000000433"), QStringLiteral("6262000000129") })
        ASSERT_NO_FATAL_FAILURE(receiveDated(productByBarcode(barcode, "id").toString(), QStringLiteral("2"), soon));

    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_NE(grid(), nullptr);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return grid()->view() == pos::ProductResults::View::grid && grid()->cellsInView().second > 0; }));
    ASSERT_TRUE(test::sceneAtRest());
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

INSTANTIATE_TEST_SUITE_P(Languages, PharmacyTiles, ::testing::Values("en", "ar"));

} // namespace pharmacy_tiles_journey_test
