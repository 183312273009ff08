#include "features/pos/view/products/product_tile.h"

#include "core/catalog/measure.h"
#include "core/catalog/pharmacy.h"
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

// ---- painting

namespace {

using Fonts = TileFonts;

// Money in the sale currency's own format; an unknown code is written after the bare amount.
QString tileMoneyText(int64_t minor, const QString& currency, const QString& localeTag)
{
    if (tryGetCurrency(currency))
        return formatMoney(minor, currency, localeTag, SignDisplay::auto_);
    return formatDecimal(minor, localeTag) + u' ' + currency;
}

QRectF mirrored(const QRectF& r, const QRectF& within, bool rtl)
{
    if (!rtl)
        return r;
    return { within.left() + within.right() - r.right(), r.top(), r.width(), r.height() };
}

// The in-cart pill: the count (left to right), or a check for measured goods.
QSizeF inCartBadgeSize(const TileCell& d, const Fonts& f)
{
    if (!countedInPieces(*d.product))
        return { 22, 20 };
    const double w = QFontMetricsF(f.badge).horizontalAdvance(QString::number(d.inCartMilli / 1000)) + 12;
    return { std::max(22.0, w), 20 };
}

void paintInCartBadge(
    QPainter& painter, const QRectF& box, const TileCell& d, const TilePaintContext& c, const Fonts& f)
{
    const ui::TarlexPalette& p = c.theme->palette();
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.primary);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(p.primaryForeground);
    if (!countedInPieces(*d.product)) {
        painter.setFont(f.icon13);
        painter.drawText(box, Qt::AlignCenter, ui::iconText(pos_icons::mark.codePoint));
        return;
    }
    painter.setFont(f.badge);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(box, Qt::AlignCenter, QString::number(d.inCartMilli / 1000));
    painter.setLayoutDirection(c.direction);
}

// The expiry pill's width: an icon and, from 64 wide, the label.
double expiryWidth(double maxWidth, const ExpiryBadge& badge, const TilePaintContext& c)
{
    double w = 5 + 12 + 5;
    if (maxWidth >= 64)
        w += 3 + QFontMetricsF(c.fonts->label).horizontalAdvance(expiryTagLabel(*c.texts, badge));
    return std::min(w, maxWidth);
}

// The expiry pill: 20 high, an icon and, from 64 wide, the label.
double paintExpiry(QPainter& painter, const QPointF& at, double maxWidth, const ExpiryBadge& badge, bool fromEnd,
    const TilePaintContext& c)
{
    const ui::TarlexPalette& p = c.theme->palette();
    const ExpiryTagColors look = expiryTagColors(p, badge.kind);
    const QString label = expiryTagLabel(*c.texts, badge);
    const bool withLabel = maxWidth >= 64;
    const QFont& font = c.fonts->label;
    const double w = expiryWidth(maxWidth, badge, c);
    const QRectF box(fromEnd ? at.x() - w : at.x(), at.y(), w, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.background);
    painter.drawRoundedRect(box, 10, 10);
    painter.setPen(look.foreground);
    const bool rtl = c.direction == Qt::RightToLeft;
    QRectF icon(rtl ? box.right() - 5 - 12 : box.left() + 5, box.top() + 4, 12, 12);
    painter.setFont(c.fonts->icon12);
    painter.drawText(icon, Qt::AlignCenter, ui::iconText(expiryTagIcon(badge.kind).codePoint));
    if (withLabel) {
        const QRectF text = rtl ? QRectF(box.left() + 5, box.top(), box.width() - 5 - 12 - 3 - 5, 20)
                                : QRectF(icon.right() + 3, box.top(), box.right() - 5 - icon.right() - 3, 20);
        drawFitted(painter, text, label, font, look.foreground, Qt::AlignVCenter | Qt::AlignLeading);
    }
    return w;
}

// The height of a line of text at `size`, with the screen's text scaling.
double lineOf(const TilePaintContext& c, double size)
{
    return (c.metrics->textScale ? c.metrics->textScale(size) : size) * 1.3;
}

bool hasPharmacyStrip(const TileCell& d)
{
    return showsPharmacyStrip(*d.product);
}

// The pharmacy line and badges in one clipped strip.
void paintPharmacyStrip(QPainter& painter, const QRectF& strip, const TileCell& d, const TilePaintContext& c)
{
    const ui::TarlexPalette& p = c.theme->palette();
    const std::optional<QString> line = pharmacyLineText(d.product->pharmacy, *c.texts);
    const std::vector<PharmacyBadgeItem> badges = pharmacyBadgeItems(d.product->pharmacy, *c.texts);
    painter.save();
    painter.setClipRect(strip);
    const double badgeHeight = std::clamp(strip.height() - 2, 12.0, 18.0);
    const double badgesWidth = pharmacyBadgesWidth(badges, badgeHeight);
    const bool rtl = c.direction == Qt::RightToLeft;
    if (line) {
        const double lineWidth = std::max(0.0, strip.width() - (badges.empty() ? 0 : badgesWidth + 4));
        paintPharmacyLine(painter, mirrored(QRectF(strip.left(), strip.top(), lineWidth, strip.height()), strip, rtl),
            *line, std::max(8, c.metrics->nameFont() - 3), p, c.direction);
    }
    if (!badges.empty()) {
        // Never wider than the strip: the marks start inside it and the last ones give way.
        const double width = line ? std::min(badgesWidth, strip.width()) : strip.width();
        const double x = line ? strip.right() - width : strip.left();
        const QRectF area
            = mirrored(QRectF(x, strip.top() + (strip.height() - badgeHeight) / 2, width, badgeHeight), strip, rtl);
        paintPharmacyBadges(painter, area, badgeHeight, badges, p, c.direction);
    }
    painter.restore();
}

// The name on up to two lines of the whole width, and under it the pharmacy strip, which
// leaves `stripEnd` free at its end (for the marks drawn there). The name comes first: a strip
// that took one of its lines cut two medicines that start alike to the same few letters.
// Returns the height used; `nameHeight` gets the name's own.
double paintName(QPainter& painter, const QRectF& box, const TileCell& d, const TilePaintContext& c, const Fonts& f,
    double stripEnd = 0, double* nameHeight = nullptr)
{
    const ui::TarlexPalette& p = c.theme->palette();
    const QString name = tileName(*d.product, c.language);
    const double lineHeight = lineOf(c, c.metrics->nameFont());
    const double used = drawWrapped(painter, box, name, f.name, p.foreground, c.direction, 2, lineHeight);
    if (nameHeight)
        *nameHeight = used;
    if (!hasPharmacyStrip(d))
        return used;
    const double width = std::max(0.0, box.width() - stripEnd);
    const bool rtl = c.direction == Qt::RightToLeft;
    paintPharmacyStrip(painter,
        QRectF(rtl ? box.right() - width : box.left(), box.top() + std::max(used, lineHeight), width, lineHeight), d,
        c);
    return std::max(used, lineHeight) + lineHeight;
}

double stockIconSide(const TileStock& s)
{
    return s.icon ? 14 + 4 : 0;
}

// The stock line's text at its own size, with a pixel to spare.
double stockTextWidth(const TileStock& s, const TilePaintContext& c)
{
    return QFontMetricsF(c.fonts->small).horizontalAdvance(s.text) + 1;
}

// `measured`: the text's own width (stockTextWidth) where the caller measured it already, as
// each measure shapes the text again.
void paintStock(QPainter& painter, const QRectF& box, const TileStock& s, const TilePaintContext& c,
    Qt::Alignment align, std::optional<double> measured = std::nullopt)
{
    const ui::TarlexPalette& p = c.theme->palette();
    const QColor color = s.warning ? p.warningForeground : p.mutedForeground;
    QFont font = c.fonts->small;
    const double iconSide = stockIconSide(s);
    const double natural = measured ? *measured : stockTextWidth(s, c);
    // Scaled down to fit, as a fitted box does (the icon keeps its size); only below a
    // legible size is the text cut.
    const double room = box.width() - iconSide;
    double fitted = natural;
    if (natural > room && natural > 0) {
        font = ui::fittedFont(font, std::max(0.0, room) / natural, 7);
        fitted = QFontMetricsF(font).horizontalAdvance(s.text) + 1;
    }
    const double textWidth = std::min(room, fitted);
    const double total = textWidth + iconSide;
    const bool rtl = c.direction == Qt::RightToLeft;
    const bool atEnd = align & Qt::AlignTrailing;
    double startX = atEnd ? box.right() - total : box.left();
    QRectF content(startX, box.top(), total, box.height());
    content = mirrored(content, box, rtl);
    painter.setPen(color);
    if (s.icon) {
        QRectF icon(rtl ? content.right() - 14 : content.left(), box.center().y() - 7, 14, 14);
        painter.setFont(c.fonts->icon13);
        painter.drawText(icon, Qt::AlignCenter,
            ui::iconText(s.measuredIcon ? pos_icons::weigh.codePoint : pos_icons::counted.codePoint));
    }
    QRectF text(rtl ? content.left() : content.left() + iconSide, box.top(), textWidth, box.height());
    painter.setFont(font);
    // Cut only when even the fitted size leaves it wider than its room.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
        fitted > textWidth ? QFontMetricsF(font).elidedText(s.text, Qt::ElideRight, textWidth + 0.5) : s.text);
}

// The price row's width at its own size: the offer pill, the amount and the unit label.
double priceNaturalWidth(const TilePrice& price, const TileCell& d, const TilePaintContext& c, const Fonts& f)
{
    const QString money = tileMoneyText(price.amount, d.currency, c.localeTag);
    const double offerWidth
        = price.offer ? QFontMetricsF(f.label).horizontalAdvance(c.texts->promotionsPosBadge()) + 12 + 6 : 0;
    const QString unit = price.unitLabel
        ? (price.packLabel ? QStringLiteral(" ") : QStringLiteral(" / ")) + *price.unitLabel
        : QString();
    return offerWidth + QFontMetricsF(f.price).horizontalAdvance(money)
        + (unit.isEmpty() ? 0 : QFontMetricsF(f.small).horizontalAdvance(unit)) + 2;
}

// The price row: the offer pill, the amount and the unit label; returns nothing.
void paintPrice(QPainter& painter, const QRectF& box, const TilePrice& price, const TileCell& d,
    const TilePaintContext& c, const Fonts& f, Qt::Alignment align)
{
    const ui::TarlexPalette& p = c.theme->palette();
    const QString money = tileMoneyText(price.amount, d.currency, c.localeTag);
    const QString offer = price.offer ? c.texts->promotionsPosBadge() : QString();
    const QFont& offerFont = f.label;
    const double offerWidth = price.offer ? QFontMetricsF(offerFont).horizontalAdvance(offer) + 12 : 0;
    const QFont& unitFont = f.small;
    const QString unit = price.unitLabel
        ? (price.packLabel ? QStringLiteral(" ") : QStringLiteral(" / ")) + *price.unitLabel
        : QString();
    const double moneyWidth = QFontMetricsF(f.price).horizontalAdvance(money);
    const double unitWidth = unit.isEmpty() ? 0 : QFontMetricsF(unitFont).horizontalAdvance(unit);
    const double gap = price.offer ? 6 : 0;
    double natural = offerWidth + gap + moneyWidth + unitWidth;
    // Scale the whole row down to fit, as a fitted box does: with no floor, so that a long pack
    // label never runs into the stock line beside it.
    const double scale = natural > box.width() && natural > 0 ? box.width() / natural : 1.0;
    painter.save();
    const bool rtl = c.direction == Qt::RightToLeft;
    const bool atEnd = align & Qt::AlignTrailing;
    const double total = natural * scale;
    double x = atEnd ? box.right() - total : box.left();
    QRectF content = mirrored(QRectF(x, box.top(), total, box.height()), box, rtl);
    painter.translate(rtl ? content.right() : content.left(), box.center().y());
    painter.scale(scale, scale);
    double cursor = 0;
    auto place = [&](double w) {
        const QRectF r = rtl ? QRectF(-cursor - w, -box.height() / 2 / scale, w, box.height() / scale)
                             : QRectF(cursor, -box.height() / 2 / scale, w, box.height() / scale);
        cursor += w;
        return r;
    };
    if (price.offer) {
        const QRectF pill = place(offerWidth);
        const ui::StatusColors colors = ui::statusColors(p, ui::StatusTone::ok);
        QRectF shape(pill.left(), -9, pill.width(), 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.background);
        painter.drawRoundedRect(shape, 9, 9);
        painter.setPen(colors.foreground);
        painter.setFont(offerFont);
        painter.drawText(shape, Qt::AlignCenter, offer);
        place(gap);
    }
    painter.setPen(p.foreground);
    painter.setFont(f.price);
    painter.drawText(place(moneyWidth + 1), Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine, money);
    if (!unit.isEmpty()) {
        painter.setPen(p.mutedForeground);
        painter.setFont(unitFont);
        painter.drawText(place(unitWidth + 1), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, unit);
    }
    painter.restore();
}

QRectF substitutesPill(const QRectF& cell, const TileCell& d, const TilePaintContext& c, QString* text)
{
    const bool compact = c.row;
    const QString label = compact ? QString::number(d.substituteCount)
                                  : c.texts->posPharmacyAlternativesButton(QString::number(d.substituteCount));
    if (text)
        *text = label;
    const QFont& font = c.fonts->pill;
    const double w = std::max(48.0, 8 + 14 + 4 + QFontMetricsF(font).horizontalAdvance(label) + 8);
    const double h = 48;
    const bool rtl = c.direction == Qt::RightToLeft;
    const double pad = c.metrics->pad();
    QRectF area;
    if (compact)
        area = QRectF(cell.right() - pad - w, cell.center().y() - h / 2, w, h);
    else
        area = QRectF(cell.right() - w, cell.bottom() - h, w, h);
    return mirrored(area, cell, rtl);
}

} // namespace

bool showsPharmacyStrip(const PosProduct& product)
{
    // What pharmacyLineText and pharmacyBadgeItems show something for, without making their
    // texts: the grid asks it of every cell it measures.
    const std::optional<PharmacyAttrs>& a = product.pharmacy;
    if (!a)
        return false;
    const auto written = [](const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); };
    const std::vector<QString>& forms = pharmacyDosageForms();
    const bool form = a->dosageForm && std::find(forms.begin(), forms.end(), *a->dosageForm) != forms.end();
    return written(a->activeIngredient) || written(a->strength) || form || a->prescription || a->fridge
        || (a->location && !a->location->isEmpty());
}

TileFonts tileFontsOf(const TilePaintContext& c)
{
    const ui::TarlexTheme& theme = *c.theme;
    return { .name = theme.text().bodyMedium.withSize(c.metrics->nameFont()).withWeight(500).font(),
        .price = theme.data().numeric.withSize(c.metrics->priceFont()).withWeight(600).font(),
        .small = theme.text().bodySmall.withSize(13).font(),
        .badge = theme.data().numeric.withSize(11).withWeight(700).font(),
        .label = theme.text().labelSmall.withSize(11).withWeight(700).font(),
        .pill = theme.text().labelSmall.withSize(12).withWeight(600).font(),
        .icon12 = ui::iconFont(12),
        .icon13 = ui::iconFont(13),
        .icon18 = ui::iconFont(18) };
}

QRectF substitutesButtonRect(const QRectF& cell, const TileCell& d, const TilePaintContext& c)
{
    if (!d.product || !substitutesMayApply(*d.product) || d.substituteCount < 1)
        return {};
    if (!c.fonts) {
        TilePaintContext own = c;
        own.fonts = tileFontsOf(c);
        return substitutesPill(cell, d, own, nullptr);
    }
    return substitutesPill(cell, d, c, nullptr);
}

namespace {

// What the parts of one cell share.
struct TileParts {
    const ui::TarlexPalette& p;
    const PosDesign& design;
    Fonts f;
    bool inCart;
    bool rtl;
    QRectF inner;
    bool stockLine;
    bool hasImage;
    std::optional<ExpiryBadge> badge;
    std::optional<int64_t> sellable;
    bool substitutes;
};

TileParts tilePartsOf(const QRectF& cell, const TileCell& d, const TilePaintContext& c)
{
    const double pad = c.metrics->pad();
    return { c.theme->palette(), c.metrics->design, *c.fonts, d.inCartMilli > 0, c.direction == Qt::RightToLeft,
        cell.adjusted(pad, pad, -pad, -pad), c.metrics->design.stock && d.product->stockTracked, d.image.has_value(),
        d.expiry ? d.expiry->badge : std::nullopt,
        d.expiry ? std::optional<int64_t>(d.expiry->sellableMilli) : std::optional<int64_t>(),
        substitutesMayApply(*d.product) && d.substituteCount >= 1 };
}

// The card's or row's surface: its fill and border, and the press tint.
void paintTileSurface(QPainter& painter, const QRectF& cell, const TileCell& d, const ui::TarlexPalette& p)
{
    const TileColors colors = d.colors.value_or(tileColorsOf(p, d.tint, d.inCartMilli > 0));
    const QRectF shape = cell.adjusted(
        colors.borderWidth / 2, colors.borderWidth / 2, -colors.borderWidth / 2, -colors.borderWidth / 2);
    painter.setPen(colors.border.alpha() == 0 ? QPen(Qt::NoPen) : QPen(colors.border, colors.borderWidth));
    painter.setBrush(colors.background);
    painter.drawRoundedRect(shape, 12, 12);
    if (d.pressed) {
        QPainterPath path;
        path.addRoundedRect(shape, 12, 12);
        painter.fillPath(path, colors.press.value_or(ui::withAlpha(p.foreground, 0.08)));
    }
}

// A card: the picture with its in-cart pill and expiry tag, the name, and price and stock at
// the bottom.
void paintCardBody(QPainter& painter, const TileCell& d, const TilePaintContext& c, const TileParts& t)
{
    const ui::TarlexPalette& p = t.p;
    const PosDesign& design = t.design;
    const Fonts& f = t.f;
    const bool inCart = t.inCart;
    const bool rtl = t.rtl;
    const QRectF& inner = t.inner;
    const bool stockLine = t.stockLine;
    const bool hasImage = t.hasImage;
    const std::optional<ExpiryBadge>& badge = t.badge;
    const std::optional<int64_t>& sellable = t.sellable;
    const double w = inner.width();
    double y = inner.top();
    if (hasImage) {
        const double h = w / c.metrics->aspectRatio();
        const QRectF area(inner.left(), y, w, h);
        painter.fillRect(area, p.muted);
        if (!d.image->isNull()) {
            const QSizeF fitted = QSizeF(d.image->size()).scaled(area.size(), Qt::KeepAspectRatio);
            const QRectF target(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
                fitted.width(), fitted.height());
            painter.drawImage(target, *d.image);
        }
        if (inCart) {
            const QSizeF s = inCartBadgeSize(d, f);
            const QRectF b
                = mirrored(QRectF(area.right() - 4 - s.width(), area.top() + 4, s.width(), s.height()), area, rtl);
            paintInCartBadge(painter, b, d, c, f);
        }
        if (badge)
            paintExpiry(
                painter, QPointF(rtl ? area.right() - 4 : area.left() + 4, area.top() + 4), 0.62 * w, *badge, rtl, c);
        y += h + 8;
    }
    // The name, and without a picture the expiry tag and in-cart pill: at the end of the
    // pharmacy strip under the name where there is one, else at the end of the name's line.
    double nameWidth = w;
    double marksWidth = 0;
    const bool strip = hasPharmacyStrip(d);
    const bool marks = !hasImage && (badge || inCart);
    const QSizeF pill = inCartBadgeSize(d, f);
    const double cap = badge ? (inCart ? w * 0.3 : w * 0.45) : 0;
    const auto paintMarks = [&](double top) {
        const double endX = rtl ? inner.left() : inner.right();
        double used = 0;
        if (inCart) {
            const QRectF b
                = mirrored(QRectF(inner.right() - pill.width(), top, pill.width(), pill.height()), inner, rtl);
            paintInCartBadge(painter, b, d, c, f);
            used += pill.width() + (badge ? 2 : 0);
        }
        if (badge)
            used += paintExpiry(painter, QPointF(rtl ? endX + used : endX - used, top), cap, *badge, !rtl, c);
        return used;
    };
    if (marks && strip) {
        marksWidth = (inCart ? pill.width() + (badge ? 2 : 0) : 0) + (badge ? expiryWidth(cap, *badge, c) : 0);
    } else if (marks) {
        nameWidth = std::max(0.0, w - paintMarks(y) - 4);
    }
    double nameHeight = 0;
    paintName(painter, mirrored(QRectF(inner.left(), y, nameWidth, inner.bottom() - y), inner, rtl), d, c, f,
        marksWidth > 0 ? marksWidth + 4 : 0, &nameHeight);
    if (marks && strip) {
        const double lineHeight = lineOf(c, c.metrics->nameFont());
        paintMarks(y + std::max(nameHeight, lineHeight) + (lineHeight - 20) / 2);
    }
    if (design.price || stockLine) {
        const double lineHeight
            = std::max(design.price ? lineOf(c, c.metrics->priceFont()) : 0.0, stockLine ? lineOf(c, 13) : 0.0);
        const QRectF bottom(inner.left(), inner.bottom() - lineHeight, w, lineHeight);
        double priceWidth = w;
        if (stockLine) {
            const TileStock s = tileStockOf(*c.texts, *d.product, true, sellable, c.localeTag);
            const double textWidth = stockTextWidth(s, c);
            // Each gets a box of its own on its own side, so that a long stock text shrinks rather
            // than running under the price (in a right-to-left till too): the stock line what it
            // needs up to 40 % beside a price, the price the rest.
            const double stockWidth = design.price ? std::min(textWidth + stockIconSide(s), w * 0.4) : w;
            priceWidth = w - stockWidth - 4;
            const QRectF stockBox(bottom.right() - stockWidth, bottom.top(), stockWidth, bottom.height());
            paintStock(painter, mirrored(stockBox, bottom, rtl), s, c, Qt::AlignTrailing, textWidth);
        }
        if (design.price) {
            const TilePrice price = tilePriceOf(*c.texts, *d.product, !stockLine, c.now);
            const QRectF priceBox(bottom.left(), bottom.top(), std::max(0.0, priceWidth), bottom.height());
            paintPrice(painter, mirrored(priceBox, bottom, rtl), price, d, c, f, Qt::AlignLeading);
        }
    }
}

// A row: from the end the in-cart pill (or plus); from the start the thumbnail and, over the
// rest of the row's width, the name (with the pharmacy strip under it), and under it the stock
// line and, at its end, the expiry tag and the price. Beside the name, the price and the tag
// took most of the row and left the name a few letters.
void paintRowBody(
    QPainter& painter, const QRectF& cell, const TileCell& d, const TilePaintContext& c, const TileParts& t)
{
    const ui::TarlexPalette& p = t.p;
    const PosDesign& design = t.design;
    const Fonts& f = t.f;
    const bool inCart = t.inCart;
    const bool rtl = t.rtl;
    const QRectF& inner = t.inner;
    const bool stockLine = t.stockLine;
    const bool hasImage = t.hasImage;
    const std::optional<ExpiryBadge>& badge = t.badge;
    const std::optional<int64_t>& sellable = t.sellable;
    const bool substitutes = t.substitutes;
    double x = inner.left();
    const double right = inner.right();
    // The end of the row first: in-cart pill, plus or the space under the substitutes pill.
    double end = right;
    if (inCart) {
        const QSizeF s = inCartBadgeSize(d, f);
        paintInCartBadge(painter,
            mirrored(QRectF(end - s.width(), inner.center().y() - s.height() / 2, s.width(), s.height()), cell, rtl), d,
            c, f);
        end -= s.width();
    } else if (substitutes) {
        end -= 52;
    } else {
        painter.setPen(p.mutedForeground);
        painter.setFont(f.icon18);
        painter.drawText(mirrored(QRectF(end - 20, inner.center().y() - 10, 20, 20), cell, rtl), Qt::AlignCenter,
            ui::iconText(pos_icons::plus.codePoint));
        end -= 20;
    }
    end -= 12;
    if (hasImage) {
        const double side = c.metrics->thumbSide();
        const QRectF area = mirrored(QRectF(x, inner.center().y() - side / 2, side, side), cell, rtl);
        painter.fillRect(area, p.muted);
        if (!d.image->isNull()) {
            const QSizeF fitted = QSizeF(d.image->size()).scaled(area.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
                                  fitted.width(), fitted.height()),
                *d.image);
        }
        x += side + 12;
    }
    const double textWidth = std::max(0.0, end - x);
    const double nameLine = lineOf(c, c.metrics->nameFont());
    const double nameHeight = wrappedHeight(f.name, tileName(*d.product, c.language), textWidth, 2, nameLine);
    const double stripHeight = hasPharmacyStrip(d) ? nameLine : 0;
    const double bottomHeight = std::max({ design.price ? lineOf(c, c.metrics->priceFont()) : 0.0,
        stockLine ? lineOf(c, 13) : 0.0, badge ? 20.0 : 0.0 });
    const double blockHeight = std::max(nameHeight, stripHeight > 0 ? nameLine : 0.0) + stripHeight
        + (bottomHeight > 0 ? 2 + bottomHeight : 0);
    const double top = inner.center().y() - blockHeight / 2;
    const double used = paintName(painter,
        mirrored(QRectF(x, top, textWidth, std::max(nameHeight, stripHeight > 0 ? nameLine : 0.0)), cell, rtl), d, c,
        f);
    if (bottomHeight <= 0)
        return;
    // The bottom line from its end: the price at its own size (at most 60 % of the line), the
    // expiry tag, and the stock line in what is left at the start.
    const QRectF bottom(x, top + used + 2, textWidth, bottomHeight);
    double bottomEnd = bottom.right();
    if (design.price) {
        const TilePrice price = tilePriceOf(*c.texts, *d.product, true, c.now);
        const double pw = std::min(priceNaturalWidth(price, d, c, f), 0.6 * textWidth);
        paintPrice(painter, mirrored(QRectF(bottomEnd - pw, bottom.top(), pw, bottom.height()), cell, rtl), price, d, c,
            f, Qt::AlignTrailing);
        bottomEnd -= pw + 8;
    }
    if (badge) {
        const double at = bottomEnd;
        const double used
            = paintExpiry(painter, QPointF(rtl ? cell.right() - at + cell.left() : at, bottom.center().y() - 10),
                std::max(0.0, std::min(0.3 * textWidth, bottomEnd - bottom.left())), *badge, !rtl, c);
        bottomEnd -= used + 8;
    }
    if (stockLine) {
        const TileStock s = tileStockOf(*c.texts, *d.product, false, sellable, c.localeTag);
        paintStock(painter,
            mirrored(QRectF(bottom.left(), bottom.top(), std::max(0.0, bottomEnd - bottom.left()), bottom.height()),
                cell, rtl),
            s, c, Qt::AlignLeading);
    }
}

// The way to the substitutes of a product out of stock.
void paintSubstitutesPill(
    QPainter& painter, const QRectF& cell, const TileCell& d, const TilePaintContext& c, const TileParts& t)
{
    const ui::TarlexPalette& p = t.p;
    const bool rtl = t.rtl;
    QString label;
    const QRectF area = substitutesPill(cell, d, c, &label);
    const QFont& font = c.fonts->pill;
    const double w = 8 + 14 + 4 + QFontMetricsF(font).horizontalAdvance(label) + 8;
    const QRectF pill(area.center().x() - w / 2, area.center().y() - 14, w, 28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.muted);
    painter.drawRoundedRect(pill, 14, 14);
    painter.setPen(p.foreground);
    QRectF icon(rtl ? pill.right() - 8 - 14 : pill.left() + 8, pill.center().y() - 7, 14, 14);
    painter.setFont(c.fonts->icon13);
    painter.drawText(icon, Qt::AlignCenter, ui::iconText(pos_icons::substitutes.codePoint));
    painter.setFont(font);
    QRectF text(rtl ? pill.left() + 8 : icon.right() + 4, pill.top(), w - 8 - 14 - 4 - 8 + 1, pill.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, label);
}

// The keys' ring around the marked cell.
void paintMarkedRing(QPainter& painter, const QRectF& cell, const TileCell& d, const TilePaintContext& c)
{
    if (!d.marked)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(c.theme->palette().ring, 2));
    painter.drawRoundedRect(cell.adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
}

} // namespace

void paintTileCell(QPainter& painter, const QRectF& cell, const TileCell& d, const TilePaintContext& c)
{
    if (!c.fonts) {
        TilePaintContext own = c;
        own.fonts = tileFontsOf(c);
        paintTileCell(painter, cell, d, own);
        return;
    }
    const TileParts t = tilePartsOf(cell, d, c);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(c.direction);
    paintTileSurface(painter, cell, d, t.p);
    if (c.row)
        paintRowBody(painter, cell, d, c, t);
    else
        paintCardBody(painter, d, c, t);
    if (t.substitutes)
        paintSubstitutesPill(painter, cell, d, c, t);
    paintMarkedRing(painter, cell, d, c);
    painter.restore();
}

void paintTileSurfaceOnly(QPainter& painter, const QRectF& cell, const TileCell& d, const TilePaintContext& c)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintTileSurface(painter, cell, d, c.theme->palette());
    paintMarkedRing(painter, cell, d, c);
    painter.restore();
}

} // namespace tarlex::pos
