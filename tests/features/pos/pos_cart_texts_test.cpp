// The texts of the till's cart elements: line texts and arrangements, product marks, chips,
// totals, the rate chip, the table chip and the scan-not-found card.
#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_marks.h"
#include "features/pos/face/pos_paint.h"
#include "features/pos/state/pos_product.h"
#include "features/pos/view/cart/cart_chips.h"
#include "features/pos/view/cart/cart_line_tile.h"
#include "features/pos/view/cart/cart_totals.h"
#include "features/pos/view/cart/table_chip.h"
#include "features/pos/view/header/rate_chip.h"
#include "features/pos/view/products/scan_not_found_card.h"
#include "l10n/app_locale.h"
#include "l10n/locale_rules.h"
#include "ui/tarlex_theme.h"

#include "pos_cart_support.h"
#include "support/drawn_texts.h"
#include "support/screen_grab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace pos_cart_texts_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::pos::testing::pieceLine;

// The static is built on the first call and lives to the end of the run, so the reference stays
// valid for contexts and for the expected strings the tests compare with.
const AppLocalizations& en()
{
    static const AppLocalizations l = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    return l;
}

// The last field is null and the amounts are in dinars; tests in other languages fill the same
// five fields by hand.
CartLineContext enContext()
{
    return { en(), QStringLiteral("en"), QStringLiteral("en"), QStringLiteral("IQD"), nullptr };
}

// The left-to-right isolate and the mark that closes it. Texts that set a number among words wrap
// it in this pair, so an expected string has to carry both: without them it looks the same on the
// screen but compares unequal.
const QChar kLri(0x2066);
const QChar kPdi(0x2069);

// An Arabic name on a Latin screen's tile is drawn in the Arabic face, which reaches further
// below the baseline than the line the tile gives it: what hangs below (the dots of a final ي)
// is drawn, not cut at the line's box.
TEST(PosPaint, ALineIsNotCutAtItsBox)
{
    // The theme is that of an English screen, so the font asked for is the Latin one and the
    // Arabic name below is drawn through it.
    const ui::TarlexTheme theme
        = ui::TarlexTheme::forLocale(ui::TarlexSurface::light, AppLocale::fromTag(QStringLiteral("en")));
    const QFont font = theme.text().bodyMedium.withSize(14).withWeight(500).font();
    // With the box at 30 to 48, an image 80 high leaves more than thirty rows under it where
    // hanging ink can land and be counted.
    QImage image(200, 80, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // As high as a tile's name line at this size.
    const QRectF box(10, 30, 180, 18);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        drawLine(painter, box, QStringLiteral("نقي"), font, Qt::black, Qt::LeftToRight);
    }
    int below = 0;
    // The box ends at 30 + 18 = 48 and counting starts at row 49, so ink in the row that touches
    // the edge does not count. A pixel counts when its gray is below 160, which leaves out the
    // faint rim of smoothed glyphs.
    for (int y = int(box.bottom()) + 1; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            below += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    EXPECT_GT(below, 0) << "the dots of the final ي are cut at the line's box";
}

// A tile too narrow for all of a product's marks shows the ones that fit whole, in both
// directions, inside the room it gives them: a prescription or fridge mark is never drawn as a
// cut sliver (a tile with an expiry tag showed only the Rx mark's ")"), only the shelf's text
// gives way.
TEST(PosPaint, PharmacyMarksThatDoNotFitWholeAreLeftOut)
{
    // Both flags and the shelf are set, which gives three badges: prescription, fridge, shelf. The
    // checks below pair drawn[i] with items[i], so they rely on the painter returning its boxes in
    // that same order, in right-to-left too.
    const PharmacyAttrs all { std::nullopt, std::nullopt, std::nullopt, true, true, QStringLiteral("A2") };
    const std::vector<PharmacyBadgeItem> items = pharmacyBadgeItems(all, en());
    const double height = 16;
    // The limits are measured with the width function itself, not written as pixels, so the cases
    // stay on the exact edge when a font or a label changes.
    const double whole = pharmacyBadgesWidth(items, height);
    const double rx = pharmacyBadgesWidth({ items[0] }, height);
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        // From the full width down to nothing: room for the three marks, for the first and a part
        // of the next (with height 16 that is rx + 4 + 8), for exactly the first, for 4 less than
        // the first, and no room. The expected counts are 3, 1, 1, 0 and 0.
        for (const double room : { whole, rx + 4 + height / 2, rx, rx - 4, 0.0 }) {
            SCOPED_TRACE(::testing::Message() << "room " << room << (direction == Qt::RightToLeft ? " rtl" : " ltr"));
            QImage image(300, 40, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            const QRectF box(20, 10, room, height);
            const std::vector<QRectF> drawn
                = paintPharmacyBadges(painter, box, height, items, ui::TarlexPalette::light(), direction);
            painter.end();
            for (size_t i = 0; i < drawn.size(); ++i) {
                // The hundredth of a pixel allows for rounding where positions are sums of widths.
                EXPECT_GE(drawn[i].left(), box.left() - 0.01);
                EXPECT_LE(drawn[i].right(), box.right() + 0.01);
                // The shelf badge is left out of this check because its text may be shortened; the
                // other two must have exactly the width they measure alone.
                if (items[i].kind != PharmacyBadgeItem::Kind::location)
                    EXPECT_DOUBLE_EQ(drawn[i].width(), pharmacyBadgesWidth({ items[i] }, height)) << "whole";
            }
            // Between the first mark's width and the full width the answer stays 1: a second mark
            // that would fit in part adds nothing to the list.
            EXPECT_EQ(drawn.size(), room >= whole ? 3u : room >= rx ? 1u : 0u);
        }
    }
}

// Compares the icon table with the font's own list of names and code points. A wrong code point
// would still draw something, just another glyph, so the name is looked up as well as the
// character.
TEST(PosIcons, CartGlyphsAreTheNamedGlyphsOfTheCommittedFont)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    // Stops here when the resource is not linked in; otherwise the loop would report a mismatch
    // for each icon and hide the cause.
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    const QRawFont font(QStringLiteral(":/fonts/lucide/lucide.ttf"), 20);
    for (const ui::TarlexIcon& icon : pos_icons::all) {
        SCOPED_TRACE(icon.glyphName);
        // A name that the map does not hold gives -1, which equals no code point, so a misspelt
        // glyph name fails as well.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(icon.glyphName)).toInt(-1), static_cast<int>(icon.codePoint));
        EXPECT_TRUE(font.supportsCharacter(icon.codePoint));
    }
}

// Pins both sides of each limit, since a tile one pixel narrower takes another layout. Other tests
// here pick their widths from these limits, such as 380 and 479 for the two ends of the compact
// range.
TEST(CartLineTile, ArrangementChangesExactlyAtItsWidths)
{
    struct Case {
        double width;
        bool big;
        CartLineArrangement expected;
    };
    // At the normal size two rows end at 379, compact runs from 380 to 479 and wide starts at 480.
    // With big set, 479 and 599 still give two rows and wide starts at 600, so a width that is
    // compact at the normal size is not compact there.
    const Case cases[] = {
        { 379, false, CartLineArrangement::twoRows },
        { 380, false, CartLineArrangement::compact },
        { 479, false, CartLineArrangement::compact },
        { 480, false, CartLineArrangement::wide },
        { 479, true, CartLineArrangement::twoRows },
        { 599, true, CartLineArrangement::twoRows },
        { 600, true, CartLineArrangement::wide },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << (c.big ? " big" : ""));
        EXPECT_EQ(cartLineArrangement(c.width, c.big), c.expected);
    }
}

// A whole count of a counted unit says the unit in the form its language takes after that
// count: English and German singular and plural, Arabic's plural for 3 to 10, its singular
// accusative for 11 to 99 and its singular for 1 and 100; Kurdish keeps the one form.
TEST(CartLineTile, AWholeCountSaysItsUnitInTheCountsForm)
{
    struct Case {
        const char* language;
        const char* unit;
        int64_t count;
        const char* second;
    };
    // Arabic 2 stands with the plural here, next to the written digit, and 100 goes back to the
    // singular. The digits are the same Western ones in all these languages.
    const Case cases[] = {
        { "en", "plate", 1, "1 plate ×" },
        { "en", "plate", 2, "2 plates ×" },
        { "en", "glass", 12, "12 glasses ×" },
        { "de", "plate", 2, "2 Teller ×" },
        { "de", "glass", 3, "3 Gläser ×" },
        { "de", "glass", 1, "1 Glas ×" },
        { "ar", "plate", 1, "1 صحن ×" },
        { "ar", "plate", 2, "2 صحون ×" },
        { "ar", "plate", 3, "3 صحون ×" },
        { "ar", "plate", 11, "11 صحناً ×" },
        { "ar", "plate", 100, "100 صحن ×" },
        { "ar", "bottle", 5, "5 قناني ×" },
        { "ckb", "plate", 2, "2 قاپ ×" },
        { "kmr", "cup", 3, "3 کوپ ×" },
    };
    for (const Case& c : cases) {
        // Language and unit keys are plain ASCII, but the expected text holds Arabic letters and
        // the times sign and has to be read as UTF-8 below.
        const QString language = QString::fromLatin1(c.language);
        const AppLocalizations l = lookupAppLocalizations(AppLocale::fromTag(language));
        // Quantities are kept in thousandths, so a count of 12 becomes 12000.
        PosCartLine line = pieceLine(QStringLiteral("a"), QStringLiteral("Kebab"), 5000, c.count * 1000);
        line.unitKey = QString::fromLatin1(c.unit);
        const CartLineModel model
            = cartLineModel({ l, language, language, QStringLiteral("IQD"), nullptr }, line, false, false);
        EXPECT_EQ(model.secondRow, QString::fromUtf8(c.second)) << c.language << " " << c.unit << " " << c.count;
    }
    // A count with a fraction keeps the short form.
    PosCartLine half = pieceLine(QStringLiteral("b"), QStringLiteral("Kebab"), 5000, 2500);
    // 2500 thousandths are 2.5 plates. Singular and plural are for whole counts, so the row must
    // contain the short unit text instead.
    half.unitKey = QStringLiteral("plate");
    EXPECT_EQ(cartLineModel(enContext(), half, false, false).secondRow.contains(en().unitsPlateShort()), true);
}

// Goes through the texts and controls of a line one rule at a time. The two flags at the end of
// cartLineModel matter here: the first brings the expiry warning, the second lets a pack be
// switched when the line has the data for it.
TEST(CartLineTile, LineTextsFollowTheUnitPackAndOffer)
{
    // At a quantity of one the minus control would leave nothing, so it takes the whole line away
    // and its label says so.
    const CartLineModel one = cartLineModel(enContext(), pieceLine("a", "Tea", 1000, 1000), false, false);
    EXPECT_TRUE(one.canLessRemove);
    EXPECT_EQ(one.lessLabel, en().posRemoveLine());
    EXPECT_EQ(one.control, CartLineModel::Control::stepper);
    EXPECT_EQ(one.unitChip, CartLineModel::UnitChip::none) << "a single piece without pack shows no chip";
    EXPECT_EQ(one.secondRow, QStringLiteral("1 ×")) << "a piece is not written after the quantity";

    // From two on, minus is a plain step down again, and the quantity's label gives the number in
    // words for the control.
    const CartLineModel two = cartLineModel(enContext(), pieceLine("a", "Tea", 1000, 2000), false, false);
    EXPECT_EQ(two.lessLabel, en().posLess());
    EXPECT_EQ(two.count, 2);
    EXPECT_EQ(two.qtyLabel, en().posQtyTitle() + QStringLiteral(": 2"));

    PosCartLine fraction = pieceLine("f", "Tea", 1000, 1500);
    EXPECT_EQ(cartLineModel(enContext(), fraction, false, false).quantityText, QStringLiteral("1.5"))
        << "a fraction shows its decimals although the unit is whole-numbered";

    // The line's unit price is already the reduced one, and the offer's part is kept beside it.
    // The regular price is their sum: 1,000 + 250 = 1,250.
    PosCartLine promo = pieceLine("p", "Rice", 1000, 1000);
    promo.promoUnitMinor = 250;
    const CartLineModel offer = cartLineModel(enContext(), promo, false, false);
    // The regular price is optional and is read through its pointer below, so the test has to stop
    // here if it is missing.
    ASSERT_TRUE(offer.regularPrice);
    EXPECT_TRUE(offer.regularPrice->contains(QStringLiteral("1,250")));
    EXPECT_TRUE(offer.unitPrice.contains(QStringLiteral("1,000")));

    // The carton goes through four states below: without pack data it can only be displayed; with
    // a pack and a piece price it is tappable if the flag allows it; with the flag off it is
    // displayed again; with a middle level it offers levels.
    PosCartLine carton = pieceLine("c", "Water", 3000, 1000);
    carton.packQty = 12;
    carton.packNameKey = QStringLiteral("carton");
    const CartLineModel fixed = cartLineModel(enContext(), carton, false, true);
    EXPECT_EQ(fixed.unitChip, CartLineModel::UnitChip::display) << "without a piece price the pack cannot switch";
    EXPECT_EQ(fixed.unitLabel, en().packNameCarton() + QStringLiteral(" 12"));

    carton.pack = PosPack { 12, QStringLiteral("carton"), std::nullopt, 3000, std::nullopt };
    carton.piecePriceMinor = 300;
    EXPECT_EQ(cartLineModel(enContext(), carton, false, true).unitChip, CartLineModel::UnitChip::tappable);
    EXPECT_EQ(cartLineModel(enContext(), carton, false, false).unitChip, CartLineModel::UnitChip::display);
    // A middle pack adds a third choice between piece and carton, so a simple switch no longer
    // does and the chip changes to levels. The choices are named by the keys "mid" and "base"; the
    // middle one carries its size of 6.
    carton.mid = PosPack { 6, QStringLiteral("box"), std::nullopt, 1600, std::nullopt };
    EXPECT_EQ(cartLineModel(enContext(), carton, false, true).unitChip, CartLineModel::UnitChip::levels);
    EXPECT_EQ(levelChoiceLabel(en(), carton, QStringLiteral("mid")), en().packNameBox() + QStringLiteral(" 6"));
    EXPECT_EQ(levelChoiceLabel(en(), carton, QStringLiteral("base")), en().commonUnitPiece());

    // 1.250 kg at 12,000 a kilo make 12,000 × 1250 / 1000 = 15,000. The quantity stands in the
    // weigh control with its three decimals, so the second row starts with the price's unit and
    // has no count.
    PosCartLine cheese = pieceLine("k", "Cheese", 12000, 1250);
    cheese.unitKey = QStringLiteral("kg");
    const CartLineModel weighed = cartLineModel(enContext(), cheese, true, false);
    EXPECT_EQ(weighed.control, CartLineModel::Control::weigh);
    EXPECT_EQ(weighed.controlText, QStringLiteral("1.250"));
    EXPECT_EQ(weighed.secondRow, QStringLiteral(" / ") + en().commonUnitKgShort());
    EXPECT_EQ(weighed.totalMinor, 15000);
    // The whole list is compared, so a second warning creeping in would fail too.
    EXPECT_EQ(weighed.warnings, std::vector<QString> { en().posExpiredByStock() });

    // A stock of zero is enough for the warning, and the line can still be in the cart.
    PosCartLine empty = pieceLine("e", "Bread", 500, 1000);
    empty.stockMilli = 0;
    EXPECT_EQ(cartLineModel(enContext(), empty, false, false).warnings,
        std::vector<QString> { en().posSellingWithoutStock() });
}

// Checks the laid-out rectangles for five mixes of width and amount, then paints the tightest
// compact tile. What must hold: the discount lies inside the text column, the column ends before
// the quantity control, and the amount gets all the width it needs or the whole column.
TEST(CartLineTile, TheSecondRowNeverCutsTheLineDiscount)
{
    tarlex::pos::testing::TillWindow window(QStringLiteral("en"), false);
    // The style is made from a child of the till window, so fonts and sizes it takes from the
    // widget come from the till theme set on the root.
    QWidget context(&window.root);
    const CartLineStyle style(&context, false);
    struct Case {
        const char* name;
        double width;
        int64_t priceMinor;
        int64_t quantityMilli;
        int64_t discountMinor;
    };
    // 380 and 479 are the two ends of the compact range and 379 is the first width with two rows.
    // The long amounts are there to make the discount compete with the price for the same column.
    const Case cases[] = {
        { "narrowest middle width, small discount", 380, 9000, 2000, 500 },
        { "narrowest middle width, long amounts", 380, 1'250'000, 12000, 1'250'000 },
        { "widest middle width", 479, 1'250'000, 12000, 1'250'000 },
        { "two rows", 379, 1'250'000, 12000, 1'250'000 },
        { "two rows on a phone", 300, 1'250'000, 2000, 99'000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosCartLine line = pieceLine("d", "Basmati rice, long grain, family pack", c.priceMinor, c.quantityMilli);
        line.discountMinor = c.discountMinor;
        // The offer adds a regular price to the row, which takes still more of the room the
        // discount needs.
        line.promoUnitMinor = 250;
        const CartLineModel model = cartLineModel(enContext(), line, false, false);
        ASSERT_TRUE(model.discount);
        const CartLineGeometry g = cartLineGeometry(model, style, c.width);
        // Both rectangles must exist before they are compared: an empty one could pass the edge
        // checks below without anything being laid out.
        ASSERT_FALSE(g.second.isNull());
        ASSERT_FALSE(g.secondDiscount.isNull());
        // The amount needs 18 pixels of fixed parts plus its text in the number font at size 12,
        // the same font the tile has to measure with for this to agree.
        const double needed = 4 + 12 + 2 + textWidth(style.numberFont(12), *model.discount);
        // The smaller of the two values is asked for, because an amount wider than the column
        // cannot get more than the column. If it needs 130 in a column of 100, then 100 is enough;
        // if it needs 60, it must have 60.
        EXPECT_GE(g.secondDiscount.width() + 0.01, std::min(needed, g.second.width())) << "the amount keeps its room";
        EXPECT_GE(g.secondDiscount.left() + 0.01, g.second.left());
        EXPECT_LE(g.secondDiscount.right(), g.second.right() + 0.01) << "inside the text column";
        EXPECT_LE(g.second.right(), g.pill.left()) << "the column ends before the quantity control";
        EXPECT_LE(g.secondDiscount.bottom(), g.height);
        // A discount that starts lower than the second row was moved to a line of its own. That
        // costs height, so it is accepted only when the amount could not fit the column at all.
        if (g.secondDiscount.top() > g.second.top()) {
            EXPECT_GT(needed, g.second.width()) << "only an amount wider than the column takes a line of its own";
        }
    }

    // The narrowest middle width painted in both directions.
    for (const char* language : { "en", "ar" }) {
        // Each language gets its own window, since theme, texts and direction are set on the
        // window's root when it is made.
        tarlex::pos::testing::TillWindow painted(QString::fromLatin1(language), false);
        PosCartLine line = pieceLine("d", "Basmati rice, long grain, family pack", 1'250'000, 12000);
        line.discountMinor = 1'250'000;
        line.promoUnitMinor = 250;
        // The root owns the tile as its parent, so it goes with the window and is not deleted
        // here.
        auto* tile = new CartLineTile({ .line = line, .currency = QStringLiteral("IQD") }, &painted.root);
        // The height depends on the width through the arrangement, so it is asked for 380 before
        // the tile is resized, and the window then takes the tile's size.
        tile->resize(380, tile->heightForWidth(380));
        painted.root.resize(tile->size());
        painted.root.show();
        // Makes sure that the picture shows the compact layout; at 379 the tile would be in two
        // rows and the grab would prove nothing about this case.
        EXPECT_EQ(tile->geometry().arrangement, CartLineArrangement::compact);
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(
            painted.root, QStringLiteral("pos_cart_line_discount_380_%1").arg(QString::fromLatin1(language)))
                         .isEmpty());
    }
}

// "2 ×" reads from the count to its price: in Arabic the count stands at the right with the
// sign to its left, towards the price (the sign stood at the far right, before the count).
TEST(CartLineTile, TheCountsTimesSignStandsBetweenTheCountAndThePrice)
{
    // Finds the order on the painted pixels, without reading characters: the digit is taller than
    // the times sign, so the height of the first two inked groups, taken from the start side,
    // tells which one comes first.
    for (const bool rtl : { false, true }) {
        SCOPED_TRACE(rtl ? "ar" : "en");
        const Qt::LayoutDirection was = QApplication::layoutDirection();
        // As in the program: a painter on the screen takes the application's direction.
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // The window is made after the direction is set, so its widgets are created and painted
        // under it.
        tarlex::pos::testing::TillWindow window(rtl ? QStringLiteral("ar") : QStringLiteral("en"), false);
        auto* tile = new CartLineTile(
            { .line = pieceLine("a", "Tea", 1000, 2000), .currency = QStringLiteral("IQD") }, &window.root);
        // 420 lies inside the compact range from 380 to 479.
        tile->resize(420, tile->heightForWidth(420));
        window.root.resize(tile->size());
        window.root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.root));
        // With the text known to be a digit and a sign, the groups of ink counted below can be
        // matched to them.
        ASSERT_EQ(tile->model().secondRow, QStringLiteral("2 ×"));
        // The geometry is laid out from the left; the tile mirrors it in right-to-left.
        const QRect laidOut = tile->geometry().second.toAlignedRect();
        // Mirroring puts a rectangle as far from the right edge as it was from the left: in a tile
        // 420 wide, one that starts at 60 and is 200 wide moves to 420 - 60 - 200 = 160.
        const QRect row = rtl ? QStyle::visualRect(Qt::RightToLeft, tile->rect(), laidOut) : laidOut;
        const QImage image = tile->grab().toImage();
        // The background is sampled at the middle of the row's top edge, so the measurement relies
        // on that spot being free of ink.
        const QRgb ground = image.pixel(row.center().x(), row.top());
        // Runs of inked columns in the row, from the start side, with each run's inked height.
        std::vector<int> heights;
        bool inRun = false;
        for (int i = 0; i < row.width(); ++i) {
            // Walks from the start side, which is the right one in Arabic, so that index 0 in the
            // list is what is read first in both directions.
            const int x = rtl ? row.right() - i : row.left() + i;
            // The two values start crossed over, top below bottom. They stay so in a column
            // without ink, and that is how the test further down tells an empty column from an
            // inked one.
            int top = row.bottom() + 1;
            int bottom = row.top() - 1;
            for (int y = row.top(); y <= row.bottom(); ++y) {
                // A difference of 60 in gray skips the weak edges of smoothed glyphs, which could
                // otherwise join two neighbours into one group.
                if (std::abs(qGray(image.pixel(x, y)) - qGray(ground)) >= 60) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            if (bottom >= top) {
                // A group starts at the first inked column after a gap and keeps its tallest
                // column. Column heights of 9, 10, none, 5 give the list 10, 5.
                if (!inRun)
                    heights.push_back(0);
                heights.back() = std::max(heights.back(), bottom - top + 1);
                inRun = true;
            } else {
                inRun = false;
            }
        }
        ASSERT_GE(heights.size(), 3u) << "count, sign and price";
        // If the sign were painted before the count, the lower group would come first and this
        // would fail.
        EXPECT_GT(heights[0], heights[1]) << "the digit first, then the lower times sign";
        QApplication::setLayoutDirection(was);
    }
}

// A weighed quantity reads from the line's start edge: in Arabic and both Kurdish languages the
// number stands right of its unit, so that "1.250 kg" is not read unit first (it stood left of it
// in every language).
TEST(CartLineTile, AWeighedQuantityReadsNumberFirstInBothDirections)
{
    for (const char* language : { "en", "ar", "ckb", "kmr" }) {
        SCOPED_TRACE(language);
        // The direction is taken from the language's own rule and not listed by hand, so the
        // expectation follows the same source as the tile's locale.
        const bool rtl = isRtlLocale(AppLocale::fromTag(QString::fromLatin1(language)));
        // Puts the application's direction back at the end of each round, also when an ASSERT
        // leaves the test early; the direction is shared by the whole process and would otherwise
        // reach the tests that run later.
        const struct Restore {
            Qt::LayoutDirection was = QApplication::layoutDirection();
            ~Restore() { QApplication::setLayoutDirection(was); }
        } restore;
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        tarlex::pos::testing::TillWindow window(QString::fromLatin1(language), false);
        PosCartLine cheese = pieceLine("k", "Cheese", 12000, 1250);
        cheese.unitKey = QStringLiteral("kg");
        auto* tile = new CartLineTile({ .line = cheese, .currency = QStringLiteral("IQD") }, &window.root);
        tile->resize(420, tile->heightForWidth(420));
        // The unit kg is what turns the stepper into a weigh control, and the number and unit
        // looked up below belong to that control.
        ASSERT_EQ(tile->model().control, CartLineModel::Control::weigh);
        // Rendering into the recorder keeps the drawn texts with their positions, so no pixels
        // have to be read. It gets the tile's size and resolution so that the text is laid out as
        // it is on the tile.
        tarlex::test::TextRecorder runs(tile->size(), tile->logicalDpiX());
        tile->render(&runs);
        // The scale mark is a glyph of the icon font and is drawn as text, so it can be looked up
        // like the number once its code point is made into a string.
        const char32_t weigh = pos_icons::weigh.codePoint;
        const std::optional<std::pair<double, double>> numberAndUnit
            = runs.nearestPair(tile->model().controlText, tile->model().controlUnit);
        const std::optional<std::pair<double, double>> markAndNumber
            = runs.nearestPair(QString::fromUcs4(&weigh, 1), tile->model().controlText);
        // Both pairs must be found before their positions are read; a text that was not drawn
        // gives an empty result.
        ASSERT_TRUE(numberAndUnit && markAndNumber) << "all drawn";
        if (rtl) {
            // Positions are compared from the left, so the larger one is read first in
            // right-to-left.
            EXPECT_GT(numberAndUnit->first, numberAndUnit->second) << "the number at the right, read first";
            EXPECT_GT(markAndNumber->first, markAndNumber->second) << "the scale mark at the start edge";
        } else {
            EXPECT_LT(numberAndUnit->first, numberAndUnit->second);
            EXPECT_LT(markAndNumber->first, markAndNumber->second);
        }
    }
}

// Clicks the three parts of the stepper and then the free area of the row, in both directions. The
// parts are named by role and line id, here "a".
TEST(CartLineTile, TapsReachTheirActionsAndTheRowMirrorsInArabic)
{
    for (const bool rtl : { false, true }) {
        SCOPED_TRACE(rtl ? "ar" : "en");
        tarlex::pos::testing::TillWindow window(rtl ? QStringLiteral("ar") : QStringLiteral("en"), false);
        std::vector<int> steps;
        int edits = 0;
        int taps = 0;
        auto* tile = new CartLineTile({ .line = pieceLine("a", "Tea", 1000, 2000),
                                          .currency = QStringLiteral("IQD"),
                                          .callbacks = { .onTap = [&] { ++taps; },
                                              .onEditQuantity = [&] { ++edits; },
                                              .onStep = [&](int delta) { steps.push_back(delta); } } },
            &window.root);
        tile->resize(420, tile->heightForWidth(420));
        window.root.show();
        // These rectangles are used as click positions without mirroring them, so they must
        // already be where the part is painted in this direction.
        const auto less = tile->partRect(QStringLiteral("pos-line-less-a"));
        const auto more = tile->partRect(QStringLiteral("pos-line-more-a"));
        const auto qty = tile->partRect(QStringLiteral("pos-line-qty-a"));
        ASSERT_TRUE(less && more && qty);
        // In English minus is left of plus; in Arabic the comparison must turn out false, which is
        // what !rtl stands for.
        EXPECT_EQ(less->center().x() < more->center().x(), !rtl) << "minus stands at the start edge";
        QTest::mouseClick(tile, Qt::LeftButton, {}, less->center());
        QTest::mouseClick(tile, Qt::LeftButton, {}, more->center());
        QTest::mouseClick(tile, Qt::LeftButton, {}, qty->center());
        // A point 20 pixels from the start edge, 420 - 20 = 400 in Arabic, and near the top, away
        // from the quantity control.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(rtl ? 400 : 20, 12));
        // The counts also show that a click on a control stays with it: after four clicks there
        // are two steps, one edit and one tap, so none was passed on to the row.
        EXPECT_EQ(steps, (std::vector<int> { -1, 1 }));
        EXPECT_EQ(edits, 1);
        EXPECT_EQ(taps, 1);
    }
}

// Breaks a stock into the largest packs first, then middle packs, then pieces, and leaves out the
// parts that come to zero.
TEST(PosMarks, StockIsToldInPacksMiddleLevelsAndUnits)
{
    PosProduct product;
    product.pack = PosPack { 12, QStringLiteral("carton"), std::nullopt, 0, std::nullopt };
    product.mid = PosPack { 3, QStringLiteral("box"), std::nullopt, 0, std::nullopt };
    const QString pcs = en().commonUnitPieceShort();
    // Wraps a number as the function under test does, so the expected texts carry the same
    // invisible marks.
    const auto n = [](const char* text) { return kLri + QString::fromUtf8(text) + kPdi; };
    PosProduct plain;
    PosProduct six = plain;
    six.pack = PosPack { 6, QStringLiteral("carton"), std::nullopt, 0, std::nullopt };
    PosProduct kilo;
    kilo.unitKey = QStringLiteral("kg");
    PosProduct box;
    box.unitKey = QStringLiteral("box");
    struct Case {
        const char* name;
        // A reference, so the products have to be declared before the table and outlive it.
        const PosProduct& product;
        int64_t milli;
        std::optional<QString> expected;
    };
    // 31 pieces are 2 cartons of 12 with 7 left, and those are 2 boxes of 3 and 1 piece. 24 is
    // exactly 2 cartons, so nothing follows. A shortage of 4 is told in pieces with a true minus
    // sign, although the product has packs. Plain pieces give no text at all. For kg 1.25 keeps
    // its two digits, while a box rounds it to 1.3.
    const Case cases[] = {
        { "packs, middles and a unit", product, 31'000,
            n("2") + u' ' + en().packNameCarton() + QStringLiteral(" + ") + n("2") + u' ' + en().packNameBox()
                + QStringLiteral(" + ") + n("1") + u' ' + pcs },
        { "packs only", product, 24'000, n("2") + u' ' + en().packNameCarton() },
        { "nothing", product, 0, n("0") + u' ' + pcs },
        { "plain pieces", plain, 5'000, std::nullopt },
        { "negative with packs", six, -4'000, kLri + QString(QChar(0x2212)) + QStringLiteral("4") + kPdi + u' ' + pcs },
        { "weighed", kilo, 1'250, n("1.25") + u' ' + en().commonUnitKgShort() },
        { "counted, one fraction digit", box, 1'250, n("1.3") + u' ' + en().commonUnitBoxShort() },
        { "a whole count of a counted unit", box, 3'000, n("3") + QStringLiteral(" boxes") },
        { "one of a counted unit", box, 1'000, n("1") + QStringLiteral(" box") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(posStockText(en(), c.product, c.milli, QStringLiteral("en")), c.expected);
    }
}

// Covers the medicine line's text and direction, the badges and their order, and the expiry tag's
// wording, width limit and colour.
TEST(PosMarks, PharmacyLineBadgesAndExpiry)
{
    const PharmacyAttrs latin { QStringLiteral("Ibuprofen"), QStringLiteral("400 mg"), QStringLiteral("tablet"), false,
        false, std::nullopt };
    const std::optional<QString> text = pharmacyLineText(latin, en());
    // Name and strength are taken as they are; the form is a key and is translated.
    EXPECT_EQ(text, QStringLiteral("Ibuprofen · 400 mg · ") + en().dosageFormTablet());
    // The first letter with a direction decides: a Latin name runs left to right even on an Arabic
    // screen, digits before an Arabic name are passed over, and a text of digits alone takes the
    // direction handed in.
    EXPECT_EQ(pharmacyLineDirection(*text, Qt::RightToLeft), Qt::LeftToRight);
    EXPECT_EQ(pharmacyLineDirection(QStringLiteral("500 باراسيتامول"), Qt::LeftToRight), Qt::RightToLeft);
    EXPECT_EQ(pharmacyLineDirection(QStringLiteral("500 · 20"), Qt::RightToLeft), Qt::RightToLeft);
    // A name made of spaces counts as no name, so the line is left out just as for a product
    // without pharmacy data, instead of leaving an empty row.
    const PharmacyAttrs blank { QStringLiteral("   "), std::nullopt, std::nullopt, false, false, std::nullopt };
    EXPECT_EQ(pharmacyLineText(blank, en()), std::nullopt);
    EXPECT_EQ(pharmacyLineText(std::nullopt, en()), std::nullopt);

    const PharmacyAttrs all { std::nullopt, std::nullopt, std::nullopt, true, true, QStringLiteral("A2") };
    std::vector<PharmacyBadgeItem::Kind> kinds;
    for (const PharmacyBadgeItem& item : pharmacyBadgeItems(all, en()))
        kinds.push_back(item.kind);
    // The order is part of the rule: when room runs short the marks are kept from the front, so
    // the prescription mark is the last to go.
    EXPECT_EQ(kinds,
        (std::vector { PharmacyBadgeItem::Kind::prescription, PharmacyBadgeItem::Kind::fridge,
            PharmacyBadgeItem::Kind::location }));
    EXPECT_TRUE(pharmacyBadgeItems(blank, en()).empty());

    // Zero days left is still sellable today and has its own wording; the number is used from
    // there on, and an expired product needs none.
    EXPECT_EQ(expiryTagLabel(en(), { ExpiryBadgeKind::week, 0 }), QStringLiteral("Last day"));
    EXPECT_EQ(expiryTagLabel(en(), { ExpiryBadgeKind::month, 12 }), QStringLiteral("12 days left"));
    EXPECT_EQ(expiryTagLabel(en(), { ExpiryBadgeKind::expired, std::nullopt }), en().posExpiryExpired());
    tarlex::pos::testing::TillWindow window(QStringLiteral("en"), true);
    // The tag drops its label below a width of 64, so 63 and 64 are the two sides of that limit.
    EXPECT_FALSE(ExpiryTag({ ExpiryBadgeKind::week, 3 }, 63, &window.root).showsLabel());
    EXPECT_TRUE(ExpiryTag({ ExpiryBadgeKind::week, 3 }, 64, &window.root).showsLabel());
    EXPECT_EQ(expiryTagColors(ui::TarlexPalette::light(), ExpiryBadgeKind::week).background, QColor(0xEA580C));
}

TEST(CartChips, DiscountPercentAndChipStates)
{
    struct Case {
        int64_t bp;
        const char* expected;
    };
    // Basis points are hundredths of a percent. Zeros at the end are dropped, so 1200 gives 12 and
    // 1250 gives 12.5, but a zero in between must stay: 1205 is 12.05 and not 12.5.
    for (const Case& c : { Case { 1200, "12" }, Case { 1250, "12.5" }, Case { 1205, "12.05" }, Case { 1237, "12.37" },
             Case { 50, "0.5" } }) {
        SCOPED_TRACE(c.bp);
        EXPECT_EQ(cartDiscountPercent(c.bp), QString::fromLatin1(c.expected));
    }

    tarlex::pos::testing::TillWindow window(QStringLiteral("en"), false);
    PosCart walkIn;
    // These views live on the stack with the window's root as parent. They are declared after the
    // window, so they are destroyed first and leave the root's list of children; the other way
    // round the root would try to delete them itself.
    CartCustomerDiscount quiet(walkIn, {}, true, QStringLiteral("IQD"), true, &window.root);
    EXPECT_EQ(quiet.customerChip()->options().label, en().posCustomerWalkIn());
    EXPECT_FALSE(quiet.customerChip()->options().active);
    EXPECT_EQ(quiet.customerChip()->clearButton(), nullptr);
    EXPECT_TRUE(quiet.customerChip()->showsKeyHint());
    EXPECT_TRUE(quiet.discountChip()->showsKeyHint());

    // Customer, discount, approval, table and coupon are set together, so that the chips have to
    // choose what to show.
    PosCart set;
    set.customer = PosCustomerRef { .id = QStringLiteral("c1"), .name = QStringLiteral("Rawa") };
    set.cartDiscountBp = 1000;
    set.discountApprovedBy = QStringLiteral("owner");
    set.tableId = QStringLiteral("t1");
    set.coupon = PosCoupon { .code = QStringLiteral("SAVE10") };
    CartCustomerDiscount atTable(
        set, { .clearCustomer = [] {}, .clearDiscount = [] {} }, true, QStringLiteral("IQD"), false, &window.root);
    EXPECT_EQ(atTable.customerChip()->options().label, QStringLiteral("Rawa"));
    EXPECT_NE(atTable.customerChip()->clearButton(), nullptr);
    EXPECT_FALSE(atTable.customerChip()->showsKeyHint()) << "a chip with a clear button shows no key hint";
    // 1000 basis points are 10 %. The coupon is in the cart as well, so a list with this single
    // entry shows that the table keeps it out.
    EXPECT_EQ(atTable.discountChip()->options().extras, std::vector<QString> { QStringLiteral("10 %") })
        << "a table's coupon is not shown";
    // An approved discount is told by the chip's icon, not by a further text.
    EXPECT_EQ(atTable.discountChip()->options().icon.codePoint, pos_icons::approved.codePoint);

    // With both forms of discount at zero and the table gone, the coupon is the one thing left
    // that can make the chip active.
    set.cartDiscountBp = 0;
    set.cartDiscountMinor = 0;
    set.tableId.reset();
    CartCustomerDiscount couponOnly(set, {}, false, QStringLiteral("IQD"), true, &window.root);
    EXPECT_TRUE(couponOnly.discountChip()->options().active);
    EXPECT_EQ(couponOnly.discountChip()->options().extras,
        (std::vector<QString> { QStringLiteral("·"), QStringLiteral("SAVE10") }));

    EXPECT_EQ(CartCountBadge(1, &window.root).sizeHint().height(), 22);
    // The badge grows sideways with its digits.
    EXPECT_GT(CartCountBadge(120, &window.root).sizeHint().width(), CartCountBadge(1, &window.root).sizeHint().width());
}

// The tax line is worked out first and worded second, so the same totals are used again while
// single settings change.
TEST(CartTotals, TaxLineAndLabels)
{
    PosSetup setup = tarlex::pos::testing::dinarSetup();
    CartTotals totals;
    totals.taxMinor = 150;
    totals.taxes = { TaxRateTotals {} };
    totals.taxes[0].rateBp = 1500;
    const std::optional<CartTaxLine> added = cartTaxLine(setup, totals);
    ASSERT_TRUE(added);
    // Tax not included in the prices, a rate of 1500 basis points, and the amount of 150 taken
    // over from the totals.
    EXPECT_EQ(*added, (CartTaxLine { false, 1500, 150 }));
    EXPECT_EQ(cartTaxLabel(en(), *added, QStringLiteral("en")), QStringLiteral("Tax 15%"));
    setup.store.taxInclusive = true;
    EXPECT_EQ(cartTaxLabel(en(), *cartTaxLine(setup, totals), QStringLiteral("en")), QStringLiteral("incl. 15% tax"));
    // With two rates no single percentage is true for the bill, so the label leaves it out.
    totals.taxes.push_back(TaxRateTotals {});
    totals.taxes[1].rateBp = 500;
    EXPECT_EQ(cartTaxLabel(en(), *cartTaxLine(setup, totals), QStringLiteral("en")), QStringLiteral("incl. tax"));
    // The totals still hold tax amounts here; the store's setting alone takes the line away.
    setup.store.taxEnabled = false;
    EXPECT_EQ(cartTaxLine(setup, totals), std::nullopt);
    EXPECT_EQ(cartPercentText(1250, QStringLiteral("en")), QStringLiteral("12.5"));
}

TEST(CartTotals, RowsOnlyWhenSomethingNeedsExplaining)
{
    tarlex::pos::testing::TillWindow window(QStringLiteral("en"), false);
    PosSetup setup = tarlex::pos::testing::dinarSetup();
    setup.store.taxEnabled = false;
    CartTotals plain;
    plain.subtotalMinor = plain.totalMinor = 1000;
    // A row that was not made and a row that is hidden count the same. isHidden is asked rather
    // than isVisible, because the window is not shown in this test and isVisible would be false
    // for each row.
    const auto shown = [](const QWidget& view, const char* key) {
        const auto* row = view.findChild<QWidget*>(QString::fromLatin1(key));
        return row && !row->isHidden();
    };
    CartTotalsView bare({ .setup = setup, .totals = plain }, &window.root);
    EXPECT_FALSE(bare.showsSubtotal());
    EXPECT_FALSE(shown(bare, "pos-tax-line"));
    EXPECT_EQ(bare.sizeHint().height(), 4) << "only the small gap";

    // The amounts are made up and do not add up to a real bill; they are there to give each of the
    // rows below a reason to appear.
    CartTotals coupon = plain;
    coupon.discountMinor = 2500;
    coupon.codeDiscountMinor = 2000;
    coupon.couponBelowMinimum = true;
    coupon.serviceFeeMinor = 100;
    coupon.serviceFeeBp = 1250;
    int removed = 0;
    CartTotalsView rows({ .setup = setup,
                            .totals = coupon,
                            .coupon = PosCoupon { .code = QStringLiteral("SAVE"), .minTotalMinor = 50000 },
                            .onRemoveCoupon = [&] { ++removed; } },
        &window.root);
    EXPECT_TRUE(rows.showsSubtotal());
    for (const char* key :
        { "pos-subtotal-line", "pos-discount-line", "pos-coupon-line", "pos-coupon-below-min", "pos-service-line" }) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(shown(rows, key));
    }
    EXPECT_TRUE(
        rows.findChild<QLabel*>(QStringLiteral("pos-coupon-below-min"))->text().contains(QStringLiteral("50,000")))
        << "the coupon's minimum bill";
    auto* remove = rows.findChild<QAbstractButton*>(QStringLiteral("pos-coupon-remove"));
    ASSERT_NE(remove, nullptr);
    // click() runs the callback before it returns, so the counter can be read straight away.
    remove->click();
    EXPECT_EQ(removed, 1);

    // The same rows take the next totals: without the coupon its rows go, the rest stay.
    auto* subtotal = rows.findChild<QWidget*>(QStringLiteral("pos-subtotal-line"));
    CartTotals discounted = plain;
    discounted.discountMinor = 300;
    // The options are replaced as a whole, so the coupon and fee that are not named here are gone.
    rows.setOptions({ .setup = setup, .totals = discounted });
    // The same pointer means that the row was kept and updated, not built again.
    EXPECT_EQ(rows.findChild<QWidget*>(QStringLiteral("pos-subtotal-line")), subtotal);
    EXPECT_TRUE(shown(rows, "pos-subtotal-line"));
    EXPECT_TRUE(shown(rows, "pos-discount-line"));
    for (const char* key : { "pos-coupon-line", "pos-coupon-below-min", "pos-service-line", "pos-tax-line" }) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(shown(rows, key));
    }
    // The other way back: once the discount is gone the subtotal would only repeat the total, so
    // it hides too.
    rows.setOptions({ .setup = setup, .totals = plain });
    EXPECT_FALSE(rows.showsSubtotal());
    EXPECT_FALSE(shown(rows, "pos-subtotal-line"));
}

// Sizes depend on the flags: the button is at least 64 high normally and 52 when it is big with
// the head collapsed.
TEST(CartPayButton, SizesAndDisabledEmptyCart)
{
    tarlex::pos::testing::TillWindow window(QStringLiteral("en"), false);
    int pays = 0;
    CartPayButton empty(
        { .enabled = false, .onPay = [&] { ++pays; }, .currency = QStringLiteral("IQD") }, &window.root);
    EXPECT_FALSE(empty.payButton()->isEnabled());
    // No total is handed in for the empty cart, and the button then shows no amount rather than a
    // zero.
    EXPECT_TRUE(empty.totalText().isEmpty());
    EXPECT_EQ(empty.minimumButtonHeight(), 64);
    // The debt button exists only if a debt action is given, as the second button shows.
    EXPECT_EQ(empty.debtButton(), nullptr);
    CartPayButton big({ .enabled = true,
                          .onPay = [&] { ++pays; },
                          .big = true,
                          .headCollapsed = true,
                          .onDebt = [] {},
                          .currency = QStringLiteral("IQD"),
                          .total = 1000 },
        &window.root);
    EXPECT_EQ(big.minimumButtonHeight(), 52);
    EXPECT_EQ(big.totalFontSize(), 28);
    ASSERT_NE(big.debtButton(), nullptr);
    big.payButton()->click();
    EXPECT_EQ(pays, 1);
}

TEST(RateChip, ToneFollowsTheRateAge)
{
    PosSetup setup = tarlex::pos::testing::dinarSetup();
    // A fixed moment stands for now, so that the ages below are exact to the millisecond and do
    // not depend on when the test runs.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'709'285'400'000, QTimeZone::utc());
    // A shop without a second currency has no rate to show and gets no chip.
    EXPECT_EQ(rateChipState(en(), setup, now, false, QStringLiteral("en")), std::nullopt);
    setup.secondary = QStringLiteral("USD");
    // A second currency without a rate still gets a chip: it warns and puts a question mark where
    // the rate would be.
    const auto missing = rateChipState(en(), setup, now, false, QStringLiteral("en"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->tone, ui::StatusTone::warn);
    EXPECT_EQ(missing->text, QStringLiteral("1 USD = ? IQD"));
    EXPECT_EQ(missing->message, en().posRateMissing(QStringLiteral("USD")));
    struct Case {
        const char* name;
        qint64 ageMs;
        std::optional<ui::StatusTone> tone;
    };
    const qint64 hour = 3'600'000;
    // Each limit belongs to the milder side: exactly 24 hours has no tone yet and exactly 72 hours
    // is still a warning; one millisecond more moves on to the next tone.
    const Case cases[] = {
        { "exactly a day", 24 * hour, std::nullopt },
        { "a moment past a day", 24 * hour + 1, ui::StatusTone::warn },
        { "exactly three days", 72 * hour, ui::StatusTone::warn },
        { "past three days", 72 * hour + 1, ui::StatusTone::danger },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeRateRow rate;
        // Rates are kept in millionths, so 1,310,500,000 is 1,310.5 dinars for a dollar.
        rate.rateMicros = 1'310'500'000;
        rate.effectiveFrom = now.addMSecs(-c.ageMs);
        setup.rate = rate;
        const auto state = rateChipState(en(), setup, now, true, QStringLiteral("en"));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->tone, c.tone);
        EXPECT_EQ(state->text, QStringLiteral("1,310.5 IQD"));
    }
}

TEST(TableChip, LabelsAndColours)
{
    tarlex::pos::testing::TillWindow window(QStringLiteral("en"), false);
    CartTables tables;
    tables.active = true;
    // With tables in use but none chosen, the chip stands for a direct sale and its border is
    // fully transparent.
    TableChip direct(tables, {}, false, &window.root);
    EXPECT_EQ(direct.label(), en().posTablesDirectSale());
    EXPECT_EQ(direct.colors().border.alpha(), 0);
    tables.tableId = QStringLiteral("t4");
    tables.tableName = QStringLiteral("4");
    // A table without a bill takes the colours of a free one; adding the bill below is what makes
    // it occupied.
    TableChip free(tables, {}, true, &window.root);
    EXPECT_EQ(free.label(), QStringLiteral("Table 4"));
    EXPECT_EQ(free.colors(), tableStateColors(ui::paletteOf(&window.root), tables::TableState::free));
    TableBill bill;
    bill.summary.totalMinor = 12000;
    bill.summary.currencyCode = QStringLiteral("IQD");
    tables.bill = bill;
    TableChip occupied(tables, {}, true, &window.root);
    // The bill's total follows the name inside the isolate, so its digits and currency keep their
    // order next to text of the other direction.
    EXPECT_TRUE(occupied.label().startsWith(QStringLiteral("Table 4 · ") + kLri));
    EXPECT_TRUE(occupied.label().endsWith(kPdi));
    EXPECT_EQ(occupied.colors(), tableStateColors(ui::paletteOf(&window.root), tables::TableState::occupied));
    // The same occupied table with the flag off: the name stays and the amount is left out.
    EXPECT_EQ(TableChip(tables, {}, false, &window.root).label(), QStringLiteral("Table 4"));
    EXPECT_EQ(TableChip::fontOf(&window.root).pixelSize(), 15);
    tarlex::pos::testing::TillWindow arabic(QStringLiteral("ar"), false);
    // The font size goes by the window's language, 13 in Arabic against 15 in English.
    EXPECT_EQ(TableChip::fontOf(&arabic.root).pixelSize(), 13);

    // The button belongs to the window's root. In its short form it shows the bare number, so
    // tooltip and accessible name have to carry the full text.
    auto* button = makeTablesButton(3, {}, true, &window.root);
    EXPECT_EQ(button->shownText(), QStringLiteral("3"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Tables (3)"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Tables (3)"));
    EXPECT_EQ(makeTablesButton(3, {}, false, &window.root)->shownText(), QStringLiteral("Tables (3)"));
}

TEST(TableBillBlock, ItemsCollapseAndPacksLeadTheName)
{
    tarlex::pos::testing::TillWindow window(QStringLiteral("en"), false);
    OrderItemRow half;
    half.id = QStringLiteral("i1");
    half.productNameI18n = { { QStringLiteral("en"), QStringLiteral("Soup") } };
    half.quantityMilli = 1500;
    half.subtotalMinor = 3000;
    // A copy of the first row, so name and subtotal are the same and the differences in the texts
    // come from quantity and pack.
    OrderItemRow pack = half;
    pack.id = QStringLiteral("i2");
    pack.quantityMilli = 1000;
    pack.packQty = 12;
    pack.packNameKey = QStringLiteral("carton");
    // 1500 thousandths are written as 1.5 with the times sign inside the isolate; the space after
    // it stays outside.
    EXPECT_EQ(TableBillBlock::quantityText(&window.root, half), kLri + QStringLiteral("1.5×") + kPdi + u' ');
    EXPECT_EQ(TableBillBlock::nameText(&window.root, pack), en().packNameCarton() + QStringLiteral(" (12) Soup"));
    TableBill bill;
    bill.summary.itemCount = 2;
    bill.summary.currencyCode = QStringLiteral("IQD");
    BillRound round;
    round.items = { half, pack };
    bill.rounds = { round };
    std::vector<QString> tapped;
    TableBillBlock open(
        bill, true, {}, [&](const OrderItemRow& item) { tapped.push_back(item.id); }, &window.root);
    // The item's button is found by its row id, and a tap hands back the row that belongs to it.
    auto* item = open.findChild<QAbstractButton*>(QStringLiteral("pos-bill-item-i2"));
    ASSERT_NE(item, nullptr);
    item->click();
    EXPECT_EQ(tapped, std::vector<QString> { QStringLiteral("i2") });
    TableBillBlock closed(bill, false, {}, {}, &window.root);
    // When collapsed the list is not there at all, not merely hidden, while the toggle stays so
    // that it can be opened again.
    EXPECT_EQ(closed.findChild<QWidget*>(QStringLiteral("pos-table-bill-items")), nullptr);
    EXPECT_NE(closed.findChild<QWidget*>(QStringLiteral("pos-table-bill-toggle")), nullptr);
}

TEST(ScanNotFoundCard, LengthTextAndCreateOnlyWithTheRight)
{
    // A code of digits alone is counted in digits; one other character, such as the letters and
    // dash in AB-12, makes it characters. One digit takes the singular.
    EXPECT_EQ(scanCodeLengthText(en(), QStringLiteral("6291041500213")), QStringLiteral("13 digits"));
    EXPECT_EQ(scanCodeLengthText(en(), QStringLiteral("AB-12")), QStringLiteral("5 characters"));
    EXPECT_EQ(scanCodeLengthText(en(), QStringLiteral("7")), QStringLiteral("1 digit"));
    tarlex::pos::testing::TillWindow window(QStringLiteral("en"), false);
    // The right to create a product is told by the callback: without it the card has no create
    // button, so a tap that leads nowhere cannot happen. Searching is offered in both cases.
    ScanNotFoundCard without({ .code = QStringLiteral("123"), .onSearch = [] {} }, &window.root);
    EXPECT_EQ(without.findChild<QWidget*>(QStringLiteral("pos-scan-create")), nullptr);
    EXPECT_NE(without.findChild<QWidget*>(QStringLiteral("pos-scan-search")), nullptr);
    ScanNotFoundCard with({ .code = QStringLiteral("123"), .onSearch = [] {}, .onCreate = [] {} }, &window.root);
    EXPECT_NE(with.findChild<QWidget*>(QStringLiteral("pos-scan-create")), nullptr);
}

} // namespace

} // namespace pos_cart_texts_test
