/*
 * Turns a product into the texts, colours and flags of its tile, and runs a lone tile as a widget.
 * The free functions keep no state: they work from their arguments, with quantities in thousandths
 * of a unit. The widget keeps its options and whether it is pressed. It builds the cell and the
 * drawing context from them anew for a paint and for a release, so the substitutes button is
 * looked for with the same options it was drawn from.
 */
#include "features/pos/view/products/product_tile.h"

#include "core/catalog/measure.h"
#include "core/catalog/units.h"
#include "core/format/number.h"
#include "core/i18n_field.h"
#include "core/money/currency.h"
#include "core/money/format.h"
#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_marks.h"
#include "features/pos/face/pos_paint.h"
#include "features/pos/state/substitutes.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarlex::pos {

bool countedInPieces(const PosProduct& product)
{
    return !isMeasured(product.unitKey) && !product.unitDecimal;
}

QString tileCountText(int64_t milli, const PosProduct& product)
{
    // Whole division drops a part of a piece: 2500 gives "2".
    if (countedInPieces(product))
        return QString::number(milli / 1000);
    // 1500 becomes "1.500" and loses its zeros down to "1.5"; 10000 becomes "10.000", then "10.",
    // then "10". The loop ends with the point, so the zero of the ten stays.
    QString text = QString::number(double(milli) / 1000.0, 'f', 3);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.'))) {
        const bool dot = text.endsWith(u'.');
        text.chop(1);
        if (dot)
            break;
    }
    return text;
}

// The cart state shows as a stronger fill and a border of 2 instead of 1. A tint replaces the
// primary colour and is blended over the card colour; only a tinted tile gets a press colour of
// its own.
TileColors tileColorsOf(const ui::TarlexPalette& p, const std::optional<QColor>& tint, bool inCart)
{
    if (!tint) {
        if (inCart)
            return { p.tint(p.primary, 0.16), p.primary, 2, std::nullopt };
        return { p.card, Qt::transparent, 1, std::nullopt };
    }
    const QColor press = ui::withAlpha(*tint, 0.24);
    if (inCart)
        return { ui::blendOver(ui::withAlpha(*tint, 0.24), p.card), *tint, 2, press };
    return { ui::blendOver(ui::withAlpha(*tint, 0.14), p.card), ui::blendOver(ui::withAlpha(*tint, 0.55), p.card), 1,
        press };
}

namespace {

// The level a plain tap sells when it is a pack level.
const PosPack* saleLevelOf(const PosProduct& product)
{
    if (product.pack && product.saleUnit == kSaleUnitPack)
        return &*product.pack;
    // The middle level counts only for a product that also has a pack. The pointer returned leads
    // into the product, so it must not outlive it.
    if (product.pack && product.mid && product.saleUnit == kSaleUnitMid)
        return &*product.mid;
    return nullptr;
}

QString shortUnitOf(const AppLocalizations& t, const PosProduct& product)
{
    return unitText(t, product.unitKey, lineUnitCustoms(product.unitKey, product.unitName, product.unitDecimal), true);
}

} // namespace

TilePrice tilePriceOf(
    const AppLocalizations& t, const PosProduct& product, bool showUnit, const std::function<int64_t()>& now)
{
    TilePrice price;
    std::optional<int64_t> time;
    // Without offers or without a clock the time stays empty, and the price is then never marked
    // as an offer.
    if ((!product.pieceOffers.empty() || !product.packOffers.empty()) && now)
        time = now();
    const PosPack* level = saleLevelOf(product);
    price.offer = time && product.offerAt(*time).has_value();
    price.amount = product.tapPriceAt(time);
    if (!product.pack) {
        const bool plainPiece = isBuiltinUnit(product.unitKey) && product.unitKey == u"piece";
        if (showUnit && !plainPiece)
            price.unitLabel = shortUnitOf(t, product);
        return price;
    }
    // From here on the label is set whatever showUnit says: the pack's name and quantity when a
    // tap sells a level, else the short unit.
    price.packLabel = true;
    if (level)
        price.unitLabel = t.packWithQty(packName(t, level->nameKey, level->label), QString::number(level->qty));
    else
        price.unitLabel = shortUnitOf(t, product);
    return price;
}

// A sellable quantity, when given, replaces the recorded stock. For -1500 without a text from
// posStockText, the compact form draws an icon and the number with a minus sign, while the full
// form draws the shortage sentence without icon or sign. Zero is not a warning: the compact form
// shows the number, the full form says there is none.
TileStock tileStockOf(const AppLocalizations& t, const PosProduct& product, bool compact,
    std::optional<int64_t> sellableMilli, const QString& localeTag)
{
    TileStock s;
    const int64_t q = sellableMilli.value_or(product.stockMilli);
    s.warning = q < 0;
    const QString n
        = formatDecimal(double(std::llabs(q)) / 1000.0, localeTag, DecimalFormat { .maxFractionDigits = 1 });
    const std::optional<QString> x = posStockText(t, product, q, localeTag);
    // The shortage is told without its sign.
    QString shortage = n;
    if (x) {
        shortage = *x;
        shortage.remove(QChar(0x2212));
    }
    if (q != 0 || compact) {
        if (q >= 0 || compact) {
            s.icon = true;
            s.measuredIcon = isMeasured(product.unitKey);
            s.text = x ? *x : (q < 0 ? QString(QChar(0x2212)) + n : n);
            // A bare number is isolated left to right so that its minus sign stays in front in a
            // right-to-left language.
            if (!x)
                s.text = ui::ltrIsolated(s.text);
            if (q == 0)
                s.accessible = t.posStockNone();
            else if (q > 0)
                s.accessible = t.posStockLabel(x ? *x : n);
            else
                s.accessible = t.posStockShort(shortage);
        } else {
            s.text = t.posStockShort(shortage);
            s.accessible = s.text;
        }
    } else {
        s.text = t.posStockNone();
        s.accessible = s.text;
    }
    return s;
}

bool substitutesMayApply(const PosProduct& product)
{
    // Below 1 means zero or oversold; a thousandth of a unit left is still stock.
    return substituteKeyOf(product).has_value() && product.stockTracked && product.stockMilli < 1;
}

QString tileName(const PosProduct& product, const QString& language)
{
    return pickI18n(product.nameI18n, language);
}

QString tileAccessibleLabel(
    const AppLocalizations& t, const PosProduct& product, const QString& language, int64_t inCartMilli)
{
    const QString name = tileName(product, language);
    if (inCartMilli <= 0)
        return name;
    return name + QStringLiteral(" \u2014 ") + t.posInCart(tileCountText(inCartMilli, product));
}

// ---- lone cells

ProductCellWidget::ProductCellWidget(ProductTileOptions options, bool row, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_row(row)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    const AppLocalizations t = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    setAccessibleName(tileAccessibleLabel(t, m_options.product, t.localeName(), m_options.inCartMilli));
    setFixedWidth(int(std::lround(m_options.metrics.tileWidth)));
    const double strip = showsPharmacyStrip(m_options.product) ? m_options.metrics.stripLine() : 0.0;
    // An image that is set but still empty also takes the taller height, so the tile does not grow
    // when the picture arrives. The sum is rounded once, strip included.
    setFixedHeight(int(std::lround(
        (m_options.image ? m_options.metrics.heightWithImages : m_options.metrics.heightWithoutImages) + strip)));
}

// The cell points to the product held in the options, so it is valid only as long as this widget.
// It is never marked, and without colours set it draws those of its own state.
TileCell ProductCellWidget::cell() const
{
    return { &m_options.product, m_options.currency, m_options.expiry, m_options.inCartMilli, m_options.tint,
        m_options.substituteCount, m_options.image, false, m_pressed };
}

void ProductCellWidget::paintEvent(QPaintEvent*)
{
    const AppLocalizations t = ui::catalogueOf(this);
    TilePaintContext c = context();
    c.texts = &t;
    QPainter painter(this);
    paintTileCell(painter, QRectF(rect()), cell(), c);
}

// Leaves texts null, because the catalogue is a local value of the caller: whoever paints or
// hit-tests must set it to one that lives through the call.
TilePaintContext ProductCellWidget::context() const
{
    TilePaintContext c;
    c.theme = &ui::themeOf(this);
    c.language = ui::catalogueOf(this).localeName();
    c.localeTag = ui::moneyLocaleTag(this);
    c.metrics = &m_options.metrics;
    c.direction = layoutDirection();
    c.row = m_row;
    c.now = m_options.now;
    return c;
}

void ProductCellWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void ProductCellWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    update();
    // Qt sends the release to the widget that was pressed even when the pointer has left it;
    // letting go outside cancels the tap.
    if (!rect().contains(event->position().toPoint()))
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    TilePaintContext c = context();
    c.texts = &t;
    // Tested before the tap, so that opening the substitutes never also adds the product. Only the
    // place of the release counts, not that of the press.
    if (substitutesButtonRect(QRectF(rect()), cell(), c).contains(event->position())) {
        if (m_options.onSubstitutes)
            m_options.onSubstitutes();
        return;
    }
    if (m_options.onTap)
        m_options.onTap();
}

ProductTile::ProductTile(ProductTileOptions options, QWidget* parent)
    : ProductCellWidget(std::move(options), false, parent)
{
    // The parameter has been moved from and hides the method of the same name, so the id is read
    // from the stored options through this.
    setObjectName(QStringLiteral("pos-tile-") + this->options().product.id);
}

ProductListRow::ProductListRow(ProductTileOptions options, QWidget* parent)
    : ProductCellWidget(std::move(options), true, parent)
{
    setObjectName(QStringLiteral("pos-row-") + this->options().product.id);
}

} // namespace tarlex::pos
