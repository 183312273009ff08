#pragma once

// One result of the till's product panel, drawn as a card of the grid or as a list row:
// picture, name with the pharmacy line and badges, price (offer, selling unit or pack),
// stock, nearest expiry, how much is in the cart and, out of stock, the way to its
// substitutes. Cells are painted, not built from widgets, so that a grid over a whole
// catalogue costs only its visible cells; ProductTile and ProductListRow are the same
// drawing as a widget of its own.

#include "features/pos/state/pos_design.h"
#include "features/pos/state/pos_expiry.h"
#include "features/pos/state/pos_product.h"
#include "ui/tarlex_palette.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include "l10n/gen/app_localizations.h"

#include <functional>
#include <optional>

class QPainter;

namespace tarlex::ui {
class TarlexTheme;
}

namespace tarlex::pos {

// The in-cart count: whole pieces for a product counted in pieces, else the quantity with a
// trailing ".0" left out ("1.5", "2").
QString tileCountText(int64_t milli, const PosProduct& product);
bool countedInPieces(const PosProduct& product);

struct TileColors {
    QColor background;
    QColor border;
    double borderWidth = 1;
    std::optional<QColor> press {};
    bool operator==(const TileColors&) const = default;
};
TileColors tileColorsOf(const ui::TarlexPalette& palette, const std::optional<QColor>& tint, bool inCart);

// What the price shows: the amount and, after it, the unit or pack label.
struct TilePrice {
    int64_t amount = 0;
    bool offer = false;
    std::optional<QString> unitLabel {};
    bool packLabel = false; // the label names a pack level (element "pos-tile-unit-<id>")
};
// `now` is read only for a product with offers.
TilePrice tilePriceOf(
    const AppLocalizations& texts, const PosProduct& product, bool showUnit, const std::function<int64_t()>& now);

// The stock line: the text drawn, whether it is drawn in the warning colour, whether it
// stands after an icon (and which), and the accessible label.
struct TileStock {
    QString text {};
    bool warning = false;
    bool icon = false;
    bool measuredIcon = false;
    QString accessible {};
};
TileStock tileStockOf(const AppLocalizations& texts, const PosProduct& product, bool compact,
    std::optional<int64_t> sellableMilli, const QString& localeTag);

// Out of stock, tracked, with an active ingredient: the substitutes button may apply.
bool substitutesMayApply(const PosProduct& product);

// Everything one cell draws.
struct TileCell {
    const PosProduct* product = nullptr;
    QString currency {};
    std::optional<TileExpiry> expiry {};
    int64_t inCartMilli = 0;
    std::optional<QColor> tint {};
    // Substitutes in stock: the button shows from 1; below 1 (or not applying) it does not.
    int64_t substituteCount = 0;
    // The picture when the cell shows one; an empty image reserves the area while the
    // picture loads.
    std::optional<QImage> image {};
    bool marked = false;
    bool pressed = false;
    // The colours drawn now while they fade between two states; none draws the state's own.
    std::optional<TileColors> colors {};
};

// The fonts a cell draws in. Making a font of the theme looks it up by its whole description,
// and a cell draws in nine: the grid makes them once a frame for all its cells.
struct TileFonts {
    QFont name;
    QFont price;
    QFont small; // the stock line and a price's unit
    QFont badge; // the in-cart count
    QFont label; // the offer and expiry pills
    QFont pill; // the substitutes button
    QFont icon12;
    QFont icon13;
    QFont icon18;
};

// The drawing context: theme, catalogue, language, the resolved metrics and the clock of
// offers.
struct TilePaintContext {
    const ui::TarlexTheme* theme = nullptr;
    const AppLocalizations* texts = nullptr;
    QString language {};
    QString localeTag {};
    const PosDesignMetrics* metrics = nullptr;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool row = false; // a list row rather than a card
    std::function<int64_t()> now {};
    // Made by the cell itself when its painter made none (tileFontsOf).
    std::optional<TileFonts> fonts {};
};

// The fonts of cells painted in `context` (its theme and metrics).
TileFonts tileFontsOf(const TilePaintContext& context);

// The name picked for the language, and the accessible label of the cell.
QString tileName(const PosProduct& product, const QString& language);
QString tileAccessibleLabel(
    const AppLocalizations& texts, const PosProduct& product, const QString& language, int64_t inCartMilli);

// Whether the cell shows the pharmacy strip (the product's pharmacy line or badges) under
// the name, which makes it taller by the metrics' strip line.
bool showsPharmacyStrip(const PosProduct& product);

// Paints one cell into `cell` (card or row by the design's style).
void paintTileCell(QPainter& painter, const QRectF& cell, const TileCell& data, const TilePaintContext& context);
// The cell's surface and the keys' ring without its texts: what a cell shows for the one frame
// its whole paint waits for (ProductResults paints a frame's cells within a time).
void paintTileSurfaceOnly(QPainter& painter, const QRectF& cell, const TileCell& data, const TilePaintContext& context);
// Where the substitutes button of a cell sits (empty when it does not show).
QRectF substitutesButtonRect(const QRectF& cell, const TileCell& data, const TilePaintContext& context);

// A lone tile or row (the grid paints its cells itself).
struct ProductTileOptions {
    PosProduct product {};
    QString currency {};
    std::optional<TileExpiry> expiry {};
    int64_t inCartMilli = 0;
    PosDesignMetrics metrics;
    std::optional<QColor> tint {};
    int64_t substituteCount = 0;
    std::optional<QImage> image {};
    std::function<void()> onTap {};
    std::function<void()> onSubstitutes {};
    std::function<int64_t()> now {};
};

// Without Q_OBJECT: moc cannot read the C++20 headers this file includes, and nothing here
// needs signals of its own or qobject_cast.
class ProductCellWidget : public QWidget {
    Q_DISABLE_COPY_MOVE(ProductCellWidget)

public:
    ProductCellWidget(ProductTileOptions options, bool row, QWidget* parent);
    const ProductTileOptions& options() const { return m_options; }
    TileCell cell() const;
    TilePaintContext context() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ProductTileOptions m_options;
    bool m_row;
    bool m_pressed = false;
};

class ProductTile final : public ProductCellWidget {
    Q_DISABLE_COPY_MOVE(ProductTile)

public:
    explicit ProductTile(ProductTileOptions options, QWidget* parent = nullptr);
};

class ProductListRow final : public ProductCellWidget {
    Q_DISABLE_COPY_MOVE(ProductListRow)

public:
    explicit ProductListRow(ProductTileOptions options, QWidget* parent = nullptr);
};

} // namespace tarlex::pos
