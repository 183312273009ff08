/*
 * Checks what a product tile and a list row show and how they react to clicks. The first tests
 * call the functions that work out price, stock line and spoken label, without any widget. The
 * later ones put real widgets in a till window, drain the event loop so that they are shown, and
 * then click them or inspect grabbed pixels. Offers depend on a clock passed in as a function,
 * which several tests fix at 1000 to keep them active.
 */
#include "features/pos/view/products/product_tile.h"
#include "pos_cart_support.h"
#include "support/screen_grab.h"

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"

#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace pos_product_tile_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// The catalogue is built on the first call and lives until the program ends, so callers may keep
// the reference.
const AppLocalizations& en()
{
    static const AppLocalizations catalogue = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    return catalogue;
}

// These are the Unicode left-to-right isolate and its closing mark. They keep a number's order
// intact inside right-to-left text, and they are part of the compared string.
QString iso(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// Carries an English and an Arabic name so the same product can be drawn in both languages.
// Everything else keeps its default until a test sets it.
PosProduct product(const char* id, const char* name, int64_t price)
{
    PosProduct p;
    p.id = QString::fromLatin1(id);
    p.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromUtf8(name) },
        { QStringLiteral("ar"), QStringLiteral("منتج ") + QString::fromLatin1(id) } };
    p.priceMinor = price;
    return p;
}

// The carton costs 2750, not 12 x 250 = 3000, so a tile that multiplied the piece price would be
// caught.
PosProduct packed()
{
    PosProduct p = product("pk", "Water 500 ml", 250);
    p.pack = PosPack { .qty = 12, .nameKey = QStringLiteral("carton"), .priceMinor = 2750 };
    p.saleUnit = kSaleUnitPack;
    return p;
}

TEST(ProductTile, PriceShowsOfferPackAndUnit)
{
    PosProduct piece = product("p1", "Tea", 750);
    PosProduct kilo = product("k1", "Rice", 1500);
    kilo.unitKey = QStringLiteral("kg");
    PosProduct offer = product("o1", "Soap", 1000);
    // It starts at 0 and has no end, so it is active at the clock's 1000.
    offer.pieceOffers = { PromoOffer {
        .promotionId = QStringLiteral("pr1"), .startsAt = 0, .endAt = std::nullopt, .priceMinor = 800 } };
    PosProduct boxedPiece = packed();
    boxedPiece.saleUnit = kSaleUnitBase;
    int clockReads = 0;
    const std::function<int64_t()> now = [&] {
        // The counter shows whether the price function asked for the time at all.
        ++clockReads;
        return int64_t(1000);
    };
    // The amount is what the tile shows for the level being sold: 800 under the offer instead of
    // 1000, and 2750 for a carton against 250 when the same product is sold by the piece.
    struct Case {
        const char* name;
        const PosProduct* product;
        bool showUnit;
        int64_t amount;
        bool offer;
        std::optional<QString> unit;
        bool packLabel;
    } cases[] = {
        { "a piece never shows its unit", &piece, true, 750, false, std::nullopt, false },
        { "kg with the unit shown", &kilo, true, 1500, false, QStringLiteral("kg"), false },
        { "kg beside a stock line", &kilo, false, 1500, false, std::nullopt, false },
        { "an active offer", &offer, true, 800, true, std::nullopt, false },
        { "sold by the carton", nullptr, false, 2750, false, QStringLiteral("Carton (12)"), true },
        { "a carton product sold by the piece", &boxedPiece, false, 250, false, QStringLiteral("pcs"), true },
    };
    const PosProduct carton = packed();
    // The carton is created after the table, so its row holds a null pointer until here. The index
    // is tied to the row order: moving rows without changing it would leave a null to be
    // dereferenced in the loop.
    cases[4].product = &carton;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TilePrice price = tilePriceOf(en(), *c.product, c.showUnit, now);
        EXPECT_EQ(price.amount, c.amount);
        EXPECT_EQ(price.offer, c.offer);
        EXPECT_EQ(price.unitLabel, c.unit);
        EXPECT_EQ(price.packLabel, c.packLabel);
    }
    // The count runs over all six rows, and just the soap has offers.
    EXPECT_EQ(clockReads, 1) << "only the product with offers reads the clock";
}

TEST(ProductTile, StockLineByQuantityAndForm)
{
    PosProduct piece = product("p1", "Tea", 750);
    piece.stockTracked = true;
    PosProduct kilo = product("k1", "Rice", 1500);
    kilo.unitKey = QStringLiteral("kg");
    kilo.stockTracked = true;
    // This is the true minus sign U+2212, not the hyphen on the keyboard; the expected text
    // differs between the two.
    const QString minus(QChar(0x2212));
    // Stock is in thousandths. The same 1250 reads 1.3 for pieces and 1.25 for kilograms. Below
    // zero, the compact form shows a signed number with an icon and the long form says "short 2";
    // the accessible text is in words either way.
    struct Case {
        const char* name;
        const PosProduct* product;
        int64_t stock;
        bool compact;
        QString text;
        bool warning;
        bool icon;
        QString accessible;
    } cases[] = {
        { "short on a tile", &piece, -2000, true, ui::ltrIsolated(minus + QStringLiteral("2")), true, true,
            QStringLiteral("short 2") },
        { "short in a row", &piece, -2000, false, QStringLiteral("short 2"), true, false, QStringLiteral("short 2") },
        { "none on a tile", &piece, 0, true, ui::ltrIsolated(QStringLiteral("0")), false, true,
            QStringLiteral("no stock") },
        { "none in a row", &piece, 0, false, QStringLiteral("no stock"), false, false, QStringLiteral("no stock") },
        { "pieces in stock", &piece, 1250, false, ui::ltrIsolated(QStringLiteral("1.3")), false, true,
            QStringLiteral("Stock: 1.3") },
        { "weighed goods with their unit", &kilo, 1250, true, iso(QStringLiteral("1.25")) + QStringLiteral(" kg"),
            false, true, QStringLiteral("Stock: ") + iso(QStringLiteral("1.25")) + QStringLiteral(" kg") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Working on a copy keeps one row's stock from leaking into the next, since several rows
        // share a product.
        PosProduct p = *c.product;
        p.stockMilli = c.stock;
        const TileStock s = tileStockOf(en(), p, c.compact, std::nullopt, QStringLiteral("en"));
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.warning, c.warning);
        EXPECT_EQ(s.icon, c.icon);
        EXPECT_EQ(s.accessible, c.accessible);
    }
    // The sellable quantity of the lots wins over the product's stock.
    PosProduct p = piece;
    p.stockMilli = 5000;
    // A lot quantity of 0 is a real value and not the same as nullopt: it overrides the 5000 and
    // gives "no stock".
    EXPECT_EQ(tileStockOf(en(), p, false, int64_t(0), QStringLiteral("en")).text, QStringLiteral("no stock"));
}

TEST(ProductTile, AccessibleLabelAndSubstitutes)
{
    PosProduct kilo = product("k1", "Rice", 1500);
    kilo.unitKey = QStringLiteral("kg");
    // 2500 thousandths read as 2.5 in the cart. With 0 the whole cart part is left out, dash
    // included.
    EXPECT_EQ(
        tileAccessibleLabel(en(), kilo, QStringLiteral("en"), 2500), QStringLiteral("Rice \u2014 2.5\u00D7 in cart"));
    EXPECT_EQ(tileAccessibleLabel(en(), kilo, QStringLiteral("en"), 0), QStringLiteral("Rice"));

    PosProduct drug = product("d1", "Paracetamol 500", 900);
    // The optional must hold a value before its fields are written through the arrow below.
    drug.pharmacy = PharmacyAttrs {};
    drug.pharmacy->activeIngredient = QStringLiteral("Paracetamol");
    drug.pharmacy->strength = QStringLiteral("500 mg");
    drug.pharmacy->dosageForm = QStringLiteral("tablet");
    drug.stockTracked = true;
    EXPECT_TRUE(substitutesMayApply(drug));
    drug.stockMilli = 1000;
    EXPECT_FALSE(substitutesMayApply(drug)) << "in stock";
    // Stock returns to 0 so that the tracking flag is the one thing that can turn the answer to
    // false.
    drug.stockMilli = 0;
    drug.stockTracked = false;
    EXPECT_FALSE(substitutesMayApply(drug)) << "not tracked";
}

// The scale function returns its input, so the sizes come out unscaled and tests can compare them
// with plain numbers.
PosDesignMetrics metricsFor(PosPreset preset, bool images, double width)
{
    return PosDesignMetrics::resolve(
        PosDesign::of(preset), [](double s) { return s; }, images, width);
}

TEST(ProductTile, TapAndSubstitutesButton)
{
    tarlex::pos::testing::TillWindow till("en", true, QSize(400, 300));
    PosProduct drug = product("d1", "Paracetamol 500", 900);
    drug.pharmacy = PharmacyAttrs {};
    drug.pharmacy->activeIngredient = QStringLiteral("Paracetamol");
    drug.stockTracked = true;
    // The callbacks capture these counters by reference, so they are declared ahead of the
    // window's tile and outlast the clicks.
    int taps = 0;
    int substitutes = 0;
    ProductTileOptions options { .product = drug,
        .currency = QStringLiteral("IQD"),
        .metrics = metricsFor(PosPreset::standard, false, 400),
        .substituteCount = 3,
        .onTap = [&] { ++taps; },
        .onSubstitutes = [&] { ++substitutes; } };
    auto* tile = new ProductTile(options, &till.root);
    till.root.show();
    // The tile has to be shown and laid out first; the click positions and the button's rectangle
    // depend on its size.
    tarlex::test::drainEvents();
    // This point is near the top corner and away from the substitutes button, so it counts as a
    // plain tap.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(taps, 1);
    const AppLocalizations t = en();
    TilePaintContext context = tile->context();
    // The context keeps a pointer to the texts. The local copy is declared before it and therefore
    // outlives it.
    context.texts = &t;
    // The rectangle is computed from the tile's own size and cell, so the click follows the button
    // if the layout changes.
    const QRectF button = substitutesButtonRect(QRectF(tile->rect()), tile->cell(), context);
    ASSERT_FALSE(button.isEmpty());
    EXPECT_GE(button.height(), 48);
    QTest::mouseClick(tile, Qt::LeftButton, {}, button.center().toPoint());
    EXPECT_EQ(substitutes, 1);
    // Still 1: a click on the button must not also add the product through the tap handler.
    EXPECT_EQ(taps, 1);

    options.substituteCount = 0;
    auto* none = new ProductTile(options, &till.root);
    // With no substitutes there is no button area at all, so no part of the tile is taken away
    // from the tap.
    EXPECT_TRUE(substitutesButtonRect(QRectF(none->rect()), none->cell(), context).isEmpty());
}

// Between the price at the card's start and the stock line at its end lies a gutter of 4 that
// neither may paint into, in either direction and with a price row too long for its part.
TEST(ProductTile, CardPriceAndStockKeepToTheirSides)
{
    // An offer, a carton label and a two-digit stock of 31 together make both sides of the bottom
    // line long.
    PosProduct carton = packed();
    carton.stockTracked = true;
    carton.stockMilli = 31000;
    carton.packOffers = { PromoOffer {
        .promotionId = QStringLiteral("pr1"), .startsAt = 0, .endAt = std::nullopt, .priceMinor = 2500 } };
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        const bool rtl = QString::fromLatin1(language) == QStringLiteral("ar");
        tarlex::pos::testing::TillWindow till(language, false, QSize(200, 140));
        // The tile is a child of the root and takes its layout direction from it.
        till.root.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const PosDesignMetrics metrics = metricsFor(PosPreset::standard, false, 1000);
        ProductTileOptions o { .product = carton, .currency = QStringLiteral("IQD"), .metrics = metrics };
        o.now = [] { return int64_t(1000); };
        auto* tile = new ProductTile(o, &till.root);
        tile->resize(160, 110);
        till.root.show();
        tarlex::test::drainEvents();
        const QImage image = tile->grab().toImage();
        const double pad = metrics.pad();
        const double w = tile->width() - 2 * pad;
        // The price gets the first 60 percent of the inner width and the gutter is the last 4 of
        // that. With a pad of 10, for example, the inner width is 160 - 20 = 140, and the gutter
        // runs from 10 + 84 - 4 = 90 to 94.
        const double gutterStart = pad + w * 0.6 - 4;
        const double gutterEnd = pad + w * 0.6;
        // A point just inside the padding at half height serves as the background reference. It
        // must stay free of text, or the comparison below would measure against the wrong colour.
        const QColor surface = image.pixelColor(int(pad + 1), int(tile->height() / 2));
        int inked = 0;
        // Covers the 20 pixel rows above the bottom padding, where the price and stock line sit.
        for (int y = int(tile->height() - pad - 20); y < int(tile->height() - pad); ++y) {
            // The start is rounded up and the end down, so a column only partly inside the gutter
            // is not judged.
            for (int x = int(std::ceil(gutterStart)); x < int(gutterEnd); ++x) {
                // In right-to-left the gutter is mirrored: at a width of 160, column 90 becomes
                // 159 - 90 = 69.
                const int px = rtl ? tile->width() - 1 - x : x;
                // The match is exact, so even a faint antialiased edge counts as paint.
                if (image.pixelColor(px, y) != surface)
                    ++inked;
            }
        }
        EXPECT_EQ(inked, 0);
    }
}

TEST(ProductTile, GrabsOfTilesAndRows)
{
    PosProduct tea = product("p1", "Black tea Ahmad 500 g", 7500);
    tea.stockTracked = true;
    tea.stockMilli = 12000;
    PosProduct rice = product("k1", "Basmati rice", 2250);
    rice.unitKey = QStringLiteral("kg");
    rice.stockTracked = true;
    // Negative stock brings up the warning form of the stock line.
    rice.stockMilli = -2000;
    PosProduct carton = packed();
    carton.stockTracked = true;
    carton.stockMilli = 31000;
    carton.pieceOffers = {};
    carton.packOffers = { PromoOffer {
        .promotionId = QStringLiteral("pr1"), .startsAt = 0, .endAt = std::nullopt, .priceMinor = 2500 } };
    PosProduct drug = product("d1", "Paracetamol 500", 900);
    drug.pharmacy = PharmacyAttrs { .activeIngredient = QStringLiteral("Paracetamol"),
        .strength = QStringLiteral("500 mg"),
        .dosageForm = QStringLiteral("tablet"),
        .prescription = true,
        .fridge = true,
        .location = QStringLiteral("B-12") };
    drug.stockTracked = true;
    // The order matters: the loop below hands out cart quantities, tint, expiry and substitutes by
    // index.
    const std::vector<PosProduct> products { tea, rice, carton, drug };
    struct Case {
        const char* language;
        bool dark;
        PosPreset preset;
        const char* name;
    } cases[] = { { "en", true, PosPreset::standard, "pos-tiles-en-dark" },
        { "en", false, PosPreset::list, "pos-rows-en-light" }, { "ar", true, PosPreset::standard, "pos-tiles-ar-dark" },
        { "ar", false, PosPreset::list, "pos-rows-ar-light" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarlex::pos::testing::TillWindow till(c.language, c.dark, QSize(1000, 260));
        // Both kinds of cell are first added to this horizontal layout; for list rows it is
        // replaced further down.
        auto* row = new QHBoxLayout(&till.root);
        const bool rows = c.preset == PosPreset::list;
        const PosDesignMetrics metrics = metricsFor(c.preset, false, rows ? 560 : 1000);
        for (size_t i = 0; i < products.size(); ++i) {
            ProductTileOptions o { .product = products[i], .currency = QStringLiteral("IQD"), .metrics = metrics };
            // The tea has 2 in the cart and the rice 2.5, so a whole and a fractional quantity are
            // both drawn.
            o.inCartMilli = i == 0 ? 2000 : i == 1 ? 2500 : 0;
            o.substituteCount = i == 3 ? 3 : 0;
            o.expiry = i == 2
                ? std::optional<TileExpiry>(TileExpiry { ExpiryBadge { ExpiryBadgeKind::week, 3 }, 31000 })
                : std::nullopt;
            o.tint = i == 0 ? std::optional<QColor>(QColor(0x10, 0xB9, 0x81)) : std::nullopt;
            o.now = [] { return int64_t(1000); };
            // The cast gives both branches of the conditional the common type QWidget*. The cells
            // belong to the root, not to the layout.
            QWidget* cell
                = rows ? static_cast<QWidget*>(new ProductListRow(o, &till.root)) : new ProductTile(o, &till.root);
            row->addWidget(cell, 0, Qt::AlignTop);
        }
        if (rows) {
            // A widget can have just one layout set on it, so the old one must go before the
            // column is created. Deleting a layout leaves its widgets alive under the root.
            delete row;
            auto* column = new QVBoxLayout(&till.root);
            for (QWidget* w : till.root.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                // The root may have other direct children, so the cast lets through the product
                // cells and nothing else.
                if (dynamic_cast<ProductCellWidget*>(w))
                    column->addWidget(w);
            }
        }
        till.root.show();
        tarlex::test::drainEvents();
        // Success means that a grab was saved under the case's name; no pixels are compared here.
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(till.root, QString::fromLatin1(c.name)).isEmpty());
    }
}

} // namespace

} // namespace pos_product_tile_test
