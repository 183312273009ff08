/*
 * Turns a product's pharmacy data, expiry badge, stock quantity and price into what a grid cell
 * paints. The pharmacy badges go through one list of measured parts, which both the width query
 * and the painter walk, so the reserved and the painted width follow the same sums. The other
 * functions return a direction, colours or finished text. Nothing is kept between calls, so they
 * can run in any order.
 */
#include "features/pos/ui/tile_marks.h"

#include "core/catalog/pack.h"
#include "core/format/number.h"
#include "core/money/currency.h"
#include "core/money/format.h"
#include "features/pos/ui/product_tile.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/fonts.h"
#include "ui/tarlex_theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tarlex::pos {

namespace {

// These index the icon font and have to be drawn with ui::iconFont; a text font has no matching
// glyphs at these private-use code points.
constexpr char32_t kFridgeGlyph = 0xE165; // snowflake
constexpr char32_t kPlaceGlyph = 0xE111; // map-pin
constexpr char32_t kExpiredGlyph = 0xE077; // circle-alert
constexpr char32_t kWeekGlyph = 0xE296; // hourglass
constexpr char32_t kMonthGlyph = 0xE063; // calendar

// Absent, empty and whitespace-only text all count as not set, so a location of two spaces gives
// no badge.
bool filled(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// The size is 62 % of the badge height but at least 7: height 20 gives 12.4, while height 10 would
// give 6.2 and is raised to 7. Measuring and painting must ask for the same weight, or the text
// would not match its box.
QFont badgeFont(const ui::TarlexTheme& theme, double height, int weight)
{
    return theme.text().labelSmall.withSize(std::max(7.0, 0.62 * height)).withWeight(weight).font();
}

// One badge with its full width, padding included but without the gap to the next badge.
struct BadgePart {
    enum Kind { rx, fridge, place } kind;
    double width;
};

// The order of the pushes is the painting order. With the place last, a narrow area cuts its text
// before it touches the other two. Each width includes 8 of padding: at height 20 the fridge badge
// takes 0.72 * 20 + 8 = 22.4.
std::vector<BadgePart> badgeParts(const PharmacyAttrs& a, double height, const ui::TarlexTheme& theme)
{
    std::vector<BadgePart> parts;
    if (a.prescription)
        parts.push_back({ BadgePart::rx,
            QFontMetricsF(badgeFont(theme, height, 700)).horizontalAdvance(QStringLiteral("Rx")) + 8 });
    if (a.fridge)
        parts.push_back({ BadgePart::fridge, 0.72 * height + 8 });
    if (filled(a.location))
        parts.push_back({ BadgePart::place,
            0.62 * height + 2 + QFontMetricsF(badgeFont(theme, height, 500)).horizontalAdvance(a.location->trimmed())
                + 8 });
    return parts;
}

} // namespace

// True exactly when badgeParts returns at least one part. The two sets of tests must change
// together, since the width query subtracts one gap on that assumption.
bool hasPharmacyBadges(const std::optional<PharmacyAttrs>& attrs)
{
    return attrs && (attrs->prescription || attrs->fridge || filled(attrs->location));
}

double pharmacyBadgesWidth(const std::optional<PharmacyAttrs>& attrs, double height, const ui::TarlexTheme& theme)
{
    if (!hasPharmacyBadges(attrs))
        return 0;
    double w = 0;
    for (const BadgePart& part : badgeParts(*attrs, height, theme))
        w += part.width + 4;
    // Each part added a gap of 4 after itself, and the last one has no neighbour. Widths of 25 and
    // 22.4 give 29 + 26.4 - 4 = 51.4.
    return w - 4;
}

void paintPharmacyBadges(QPainter& painter, const QRectF& area, const std::optional<PharmacyAttrs>& attrs,
    const ui::TarlexTheme& theme, Qt::LayoutDirection direction)
{
    if (!hasPharmacyBadges(attrs))
        return;
    const ui::TarlexPalette& p = theme.palette();
    const double h = area.height();
    const bool rtl = direction == Qt::RightToLeft;
    // The cursor counts from the leading edge and each box mirrors it for right to left, so the
    // first badge sits at the reading start in both directions.
    double cursor = 0;
    for (const BadgePart& part : badgeParts(*attrs, h, theme)) {
        // The shelf place shrinks to what is left.
        const double w = std::min(part.width, area.width() - cursor);
        // With 4 or less left there is no room beyond the padding, and the badges after this one
        // are dropped too.
        if (w <= 4)
            break;
        const QRectF box(rtl ? area.right() - cursor - w : area.left() + cursor, area.top(), w, h);
        cursor += w + 4;
        // Half a pixel of inset keeps the 1 wide outline, which is centred on its path, inside the
        // box.
        const QRectF shape = box.adjusted(0.5, 0.5, -0.5, -0.5);
        switch (part.kind) {
        case BadgePart::rx:
            painter.setPen(QPen(p.danger, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(shape, 6, 6);
            painter.setPen(p.dangerForeground);
            painter.setFont(badgeFont(theme, h, 700));
            painter.drawText(box, Qt::AlignCenter, QStringLiteral("Rx"));
            break;
        case BadgePart::fridge:
            painter.setPen(QPen(ui::withAlpha(p.info, 0.6), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(shape, 6, 6);
            painter.setPen(p.infoForeground);
            painter.setFont(ui::iconFont(int(0.72 * h)));
            painter.drawText(box, Qt::AlignCenter, ui::iconText(kFridgeGlyph));
            break;
        case BadgePart::place: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.muted);
            painter.drawRoundedRect(shape, 6, 6);
            painter.setPen(p.mutedForeground);
            const double icon = 0.62 * h;
            const QRectF glyph(rtl ? box.right() - 4 - icon : box.left() + 4, box.center().y() - icon / 2, icon, icon);
            painter.setFont(ui::iconFont(int(icon)));
            painter.drawText(glyph, Qt::AlignCenter, ui::iconText(kPlaceGlyph));
            const QFont font = badgeFont(theme, h, 500);
            // The room is the box less its padding, the icon and the gap of 2. At height 20 a box
            // of 60 leaves 60 - 8 - 12.4 - 2 = 37.6; a box too narrow for the icon gives 0 instead
            // of a negative width.
            const double textWidth = std::max(0.0, w - 8 - icon - 2);
            const QRectF text(rtl ? box.left() + 4 : glyph.right() + 2, box.top(), textWidth, h);
            painter.setFont(font);
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                QFontMetrics(font).elidedText(attrs->location->trimmed(), Qt::ElideRight, int(textWidth)));
            break;
        }
        }
    }
}

Qt::LayoutDirection pharmacyLineDirection(const QString& text, Qt::LayoutDirection surrounding)
{
    // ASCII digits, spaces and punctuation do not decide, so "500 mg" is settled by its m.
    for (const char32_t cp : text.toUcs4()) {
        if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F))
            return Qt::RightToLeft;
        if ((cp >= u'A' && cp <= u'Z') || (cp >= u'a' && cp <= u'z'))
            return Qt::LeftToRight;
    }
    return surrounding;
}

ExpiryTagLook expiryTagLook(const ui::TarlexPalette& p, const ExpiryBadge& badge)
{
    switch (badge.kind) {
    case ExpiryBadgeKind::expired:
        return { p.danger, Qt::white, kExpiredGlyph };
    case ExpiryBadgeKind::week:
        return { QColor(0xEA, 0x58, 0x0C), Qt::white, kWeekGlyph };
    // The month look is built after the switch, which also gives every path through the function a
    // result.
    case ExpiryBadgeKind::month:
        break;
    }
    return { p.tint(p.warning, p.isLight() ? 0.18 : 0.22), p.warningForeground, kMonthGlyph };
}

QString expiryTagText(const AppLocalizations& t, const ExpiryBadge& badge)
{
    if (badge.kind == ExpiryBadgeKind::expired)
        return t.posExpiryExpired();
    // A badge without a day count is worded as 0 days.
    return t.posExpiryDays(badge.days.value_or(0));
}

namespace {

// Quantities are in thousandths: -1500 becomes a minus sign and the digits of 1.5. The digits come
// from the absolute value because the sign is added by hand as U+2212. The isolate pair U+2066 and
// U+2069 keeps sign and digits in left-to-right order inside right-to-left text.
QString stockNumber(int64_t milli, bool pieces, const QString& tag)
{
    const QString digits
        = formatDecimal(double(std::llabs(milli)) / 1000.0, tag, DecimalFormat { .maxFractionDigits = pieces ? 1 : 3 });
    return QChar(0x2066) + (milli < 0 ? QString(QChar(0x2212)) : QString()) + digits + QChar(0x2069);
}

} // namespace

std::optional<QString> tileStockText(
    const AppLocalizations& t, const PosProduct& product, int64_t q, const QString& tag)
{
    const QString unit
        = unitText(t, product.unitKey, lineUnitCustoms(product.unitKey, product.unitName, product.unitDecimal), true);
    const bool pieces = countedInPieces(product);
    if (product.pack) {
        const std::optional<int64_t> mid = product.mid ? std::optional<int64_t>(product.mid->qty) : std::nullopt;
        // Without a split the code drops to the plain unit line at the end. That holds for piece
        // products too, since their early exit belongs to the branch without a pack.
        if (const std::optional<StockSplit> split = levelStockSplit(q, product.pack->qty, mid)) {
            QStringList parts;
            // Packs and middle levels are whole counts, so they are scaled by 1000 for
            // stockNumber, while the rest is already in thousandths: 2 packs become 2000 and print
            // as 2.
            if (split->packs > 0)
                parts << stockNumber(split->packs * 1000, pieces, tag) + u' '
                        + packName(t, product.pack->nameKey, product.pack->label);
            if (split->mids > 0 && product.mid)
                parts << stockNumber(split->mids * 1000, pieces, tag) + u' '
                        + packName(t, product.mid->nameKey, product.mid->label);
            if (split->restMilli > 0)
                parts << stockNumber(split->restMilli, pieces, tag) + u' ' + unit;
            // Levels at zero are left out, so with no parts the unit is written with 0 to avoid a
            // blank text.
            if (parts.isEmpty())
                return stockNumber(0, pieces, tag) + u' ' + unit;
            return parts.join(QStringLiteral(" + "));
        }
    } else if (product.unitKey == u"piece") {
        return std::nullopt;
    }
    return stockNumber(q, pieces, tag) + u' ' + unit;
}

std::optional<QString> tilePharmacyLineText(const std::optional<PharmacyAttrs>& attrs, const AppLocalizations& t)
{
    if (!attrs)
        return std::nullopt;
    QStringList parts;
    if (filled(attrs->activeIngredient))
        parts << *attrs->activeIngredient;
    if (filled(attrs->strength))
        parts << *attrs->strength;
    if (attrs->dosageForm) {
        const QString form = dosageFormLabel(t, attrs->dosageForm);
        // A blank label is skipped, as it would leave a separator with nothing after it.
        if (!form.trimmed().isEmpty())
            parts << form;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString formatTileMoney(int64_t minor, const QString& currency, const QString& localeTag)
{
    if (tryGetCurrency(currency))
        return formatMoney(minor, currency, localeTag, SignDisplay::auto_);
    // For an unknown currency code the minor amount is written undivided, with the code after it.
    return formatDecimal(minor, localeTag) + u' ' + currency;
}

} // namespace tarlex::pos
