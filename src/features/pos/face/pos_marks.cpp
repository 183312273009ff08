/*
 * Builds the product marks in steps: attributes become a text or a list of badge items, these are
 * measured, and then painted into a box. The free functions do the work for the badges, and the
 * widgets keep the texts or items made in their constructors and call the same functions to size
 * and draw them. Measuring and painting repeat the same paddings, gaps and icon sizes, so a change
 * to one needs the same change in the other. Right-to-left layouts mirror the positions, not the
 * order of the items.
 */
#include "features/pos/face/pos_marks.h"

#include "core/catalog/pack.h"
#include "core/format/number.h"
#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_paint.h"
#include "features/pos/state/pos_product.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarlex::pos {

namespace {

// Fixed and opaque, not from the palette, so the week pill has the same orange on light and dark
// themes.
const QColor kWeekOrange = QColor::fromRgba(0xFFEA580C);

// Tests whole blocks, Arabic and Arabic Supplement, so Arabic-Indic digits and Arabic punctuation
// count as well as letters.
bool isArabicBlock(char32_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F);
}
// Digits, signs and accented letters are not matched, so they leave the direction to a later
// character.
bool isBasicLatinLetter(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// A signed quantity as a left-to-right run, with the true minus sign.
QString stockNumber(int64_t milli, bool whole, const QString& localeTag)
{
    DecimalFormat format;
    // A count can still hold part of a unit, so one decimal is kept for it; other quantities show
    // down to a thousandth.
    format.maxFractionDigits = whole ? 1 : 3;
    // The magnitude is formatted alone because the sign is added by hand below: -1500 gives 1.5
    // here and −1.5 in the result.
    const double units = static_cast<double>(milli < 0 ? -milli : milli) / 1000.0;
    // The isolate characters U+2066 and U+2069 keep the minus in front of the digits when the text
    // stands in a right-to-left line.
    return QChar(0x2066) + (milli < 0 ? QString(QChar(0x2212)) : QString()) + formatDecimal(units, localeTag, format)
        + QChar(0x2069);
}

// Natural width of a badge, with the numbers paintPharmacyBadges uses: 8 is the padding of 4 on
// both sides, 0.62 * x the pin and 2 the gap after it. At x = 20 a shelf badge takes 22.4 plus its
// text. A short prescription text still gets a square.
double badgeWidth(const PharmacyBadgeItem& item, double x, const QFont& font)
{
    switch (item.kind) {
    case PharmacyBadgeItem::Kind::prescription:
        return std::max(x, textWidth(font, item.text) + 8);
    case PharmacyBadgeItem::Kind::fridge:
        return x;
    case PharmacyBadgeItem::Kind::location:
        return 8 + 0.62 * x + 2 + textWidth(font, item.text);
    }
    return x;
}

// Both the measuring and the painting take their font from here, so the widths agree. There is no
// widget at hand, hence the null context.
QFont badgeFont(double x)
{
    QFont font = ui::themeOf(nullptr).text().labelSmall.withSize(0.62 * x).withWeight(700).font();
    return font;
}

} // namespace

std::optional<QString> pharmacyLineText(const std::optional<PharmacyAttrs>& attrs, const AppLocalizations& l)
{
    if (!attrs)
        return std::nullopt;
    QStringList parts;
    // Blank texts are dropped so that no separator stands beside nothing; a text that is kept goes
    // in untrimmed.
    const auto keep = [&parts](const QString& text) {
        if (!text.trimmed().isEmpty())
            parts.push_back(text);
    };
    if (attrs->activeIngredient)
        keep(*attrs->activeIngredient);
    if (attrs->strength)
        keep(*attrs->strength);
    if (attrs->dosageForm)
        keep(dosageFormLabel(l, attrs->dosageForm));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

Qt::LayoutDirection pharmacyLineDirection(const QString& text, Qt::LayoutDirection surrounding)
{
    // Goes by whole code points, and the first letter that decides ends the search: "500 mg" is
    // settled by the m, while "500" alone takes the surrounding direction.
    for (const char32_t c : text.toUcs4()) {
        if (isArabicBlock(c))
            return Qt::RightToLeft;
        if (isBasicLatinLetter(c))
            return Qt::LeftToRight;
    }
    return surrounding;
}

std::optional<QString> posStockText(
    const AppLocalizations& l, const PosProduct& product, int64_t quantityMilli, const QString& localeTag)
{
    const std::vector<StoreUnitRef> own = lineUnitCustoms(product.unitKey, product.unitName, product.unitDecimal);
    // Decides the decimals in stockNumber: a measured product or a decimal unit gets three, the
    // rest one.
    const bool whole = !product.isMeasured() && !product.unitDecimal;
    const auto number = [&](int64_t milli) { return stockNumber(milli, whole, localeTag); };
    // A whole count says the unit in its form for that count ("40 bottles").
    const auto unitAfter = [&](int64_t milli) {
        // 40000 is a whole 40 and takes the counted form, 1500 the general one. The sign is
        // dropped first, so -2000 reads with the form for 2.
        return milli % 1000 == 0 ? unitCountText(l, product.unitKey, own, std::abs(milli / 1000))
                                 : unitText(l, product.unitKey, own, true);
    };
    if (product.pack) {
        const std::optional<int64_t> midQty = product.mid ? std::optional<int64_t>(product.mid->qty) : std::nullopt;
        // Without a split the code goes on to the plain quantity at the end. The piece test
        // belongs to products without a pack, so a packed piece product still gets a text there.
        if (const auto split = levelStockSplit(quantityMilli, product.pack->qty, midQty)) {
            QStringList parts;
            // Packs and middle levels are counts, while number expects thousandths: 2 packs go in
            // as 2000. The rest is in thousandths already.
            if (split->packs > 0)
                parts.push_back(
                    number(split->packs * 1000) + u' ' + packName(l, product.pack->nameKey, product.pack->label));
            if (split->mids > 0 && product.mid)
                parts.push_back(
                    number(split->mids * 1000) + u' ' + packName(l, product.mid->nameKey, product.mid->label));
            if (split->restMilli > 0)
                parts.push_back(number(split->restMilli) + u' ' + unitAfter(split->restMilli));
            // With no level above zero the text still says 0 and the unit, rather than being
            // empty.
            if (parts.isEmpty())
                return number(0) + u' ' + unitAfter(0);
            return parts.join(QStringLiteral(" + "));
        }
    } else if (product.unitKey == QStringLiteral("piece")) {
        return std::nullopt;
    }
    return number(quantityMilli) + u' ' + unitAfter(quantityMilli);
}

QString expiryTagLabel(const AppLocalizations& l, const ExpiryBadge& badge)
{
    if (badge.kind == ExpiryBadgeKind::expired)
        return l.posExpiryExpired();
    // Week and month badges share this text; a badge without a day count reads as 0 days.
    return l.posExpiryDays(badge.days.value_or(0));
}

ExpiryTagColors expiryTagColors(const ui::TarlexPalette& palette, ExpiryBadgeKind kind)
{
    switch (kind) {
    case ExpiryBadgeKind::expired:
        return { palette.danger, QColor(Qt::white) };
    case ExpiryBadgeKind::week:
        return { kWeekOrange, QColor(Qt::white) };
    case ExpiryBadgeKind::month:
        return { palette.tint(palette.warning, palette.isLight() ? 0.18 : 0.22), palette.warningForeground };
    }
    // A kind outside the cases gets two invalid colours.
    return {};
}

// The references point to inline constants, so the caller may keep them. The month icon also
// serves a value outside the cases.
const ui::TarlexIcon& expiryTagIcon(ExpiryBadgeKind kind)
{
    switch (kind) {
    case ExpiryBadgeKind::expired:
        return pos_icons::expired;
    case ExpiryBadgeKind::week:
        return pos_icons::expiryWeek;
    case ExpiryBadgeKind::month:
        break;
    }
    return pos_icons::expiryMonth;
}

double pharmacyBadgesWidth(const std::vector<PharmacyBadgeItem>& items, double x)
{
    // Without this return the subtraction below would give -4 for an empty list.
    if (items.empty())
        return 0;
    const QFont font = badgeFont(x);
    double width = 0;
    // A gap is added after each badge and the last one taken off again: a lone fridge badge at x =
    // 20 makes 24 - 4 = 20.
    for (const PharmacyBadgeItem& item : items)
        width += badgeWidth(item, x, font) + 4;
    return width - 4;
}

// The order matters to paintPharmacyBadges, which drops badges from the end when room runs out.
// The shelf place comes last, being the one that can shrink.
std::vector<PharmacyBadgeItem> pharmacyBadgeItems(const std::optional<PharmacyAttrs>& attrs, const AppLocalizations& l)
{
    std::vector<PharmacyBadgeItem> items;
    if (!attrs)
        return items;
    if (attrs->prescription)
        items.push_back({ PharmacyBadgeItem::Kind::prescription, l.posPharmacyRx(), l.pharmacyFieldsPrescription() });
    if (attrs->fridge)
        items.push_back({ PharmacyBadgeItem::Kind::fridge, QString(), l.pharmacyFieldsFridge() });
    if (attrs->location && !attrs->location->isEmpty())
        items.push_back(
            { PharmacyBadgeItem::Kind::location, *attrs->location, l.posPharmacyLocation(*attrs->location) });
    return items;
}

// Walks from the start edge, with offset as the width used so far. The boxes returned belong to
// the first items of the list in the same order, so box i is item i even when later ones were left
// out.
std::vector<QRectF> paintPharmacyBadges(QPainter& painter, const QRectF& box, double x,
    const std::vector<PharmacyBadgeItem>& items, const ui::TarlexPalette& palette, Qt::LayoutDirection direction)
{
    std::vector<QRectF> boxes;
    const QFont font = badgeFont(x);
    const bool rtl = direction == Qt::RightToLeft;
    double offset = 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PharmacyBadgeItem& item : items) {
        // The shelf badge may shrink to what is left; a mark that does not fit whole is left
        // out with the ones after it, rather than drawn as a cut sliver.
        const double natural = badgeWidth(item, x, font);
        const double room = std::max(0.0, box.width() - offset);
        // In a box 30 wide at x = 20, a prescription badge of 24 leaves 30 - 28 = 2, so the fridge
        // badge of 20 ends the row.
        if (natural > room && item.kind != PharmacyBadgeItem::Kind::location)
            break;
        const double width = std::min(natural, room);
        if (width <= 0)
            break;
        // In a box from 0 to 100, a badge 20 wide at offset 24 starts at 24, or at 100 - 24 - 20 =
        // 56 from right to left.
        const double left = rtl ? box.right() - offset - width : box.left() + offset;
        const QRectF badge(left, box.top(), width, x);
        boxes.push_back(badge);
        QColor border = Qt::transparent;
        QColor fill = Qt::transparent;
        if (item.kind == PharmacyBadgeItem::Kind::prescription)
            border = palette.danger;
        else if (item.kind == PharmacyBadgeItem::Kind::fridge)
            border = ui::withAlpha(palette.info, 0.6);
        else
            fill = palette.muted;
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // The half-unit inset keeps the pen of width 1 inside the badge's box.
        painter.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const QRectF inner = badge.adjusted(4, 0, -4, 0);
        switch (item.kind) {
        case PharmacyBadgeItem::Kind::prescription:
            drawFitted(painter, inner, item.text, font, palette.dangerForeground, Qt::AlignCenter);
            break;
        case PharmacyBadgeItem::Kind::fridge:
            // Uses the full badge, not inner: at x = 20 the icon is 14.4 wide and inner just 12.
            drawIcon(painter, badge, pos_icons::fridge, 0.72 * x, palette.infoForeground);
            break;
        case PharmacyBadgeItem::Kind::location: {
            const double icon = 0.62 * x;
            const QRectF iconBox(rtl ? inner.right() - icon : inner.left(), inner.top(), icon, inner.height());
            drawIcon(painter, iconBox, pos_icons::place, icon, palette.mutedForeground);
            const QRectF textBox = rtl
                ? QRectF(inner.left(), inner.top(), inner.width() - icon - 2, inner.height())
                : QRectF(inner.left() + icon + 2, inner.top(), inner.width() - icon - 2, inner.height());
            QFont place = font;
            place.setWeight(QFont::Medium);
            drawLine(painter, textBox, item.text, place, palette.mutedForeground, direction);
            break;
        }
        }
        // The gap of 4 must match the one in pharmacyBadgesWidth.
        offset += width + 4;
    }
    painter.restore();
    return boxes;
}

void paintPharmacyLine(QPainter& painter, const QRectF& box, const QString& text, double fontSize,
    const ui::TarlexPalette& palette, Qt::LayoutDirection surrounding)
{
    const QFont font = ui::themeOf(nullptr).text().bodySmall.withSize(fontSize).font();
    drawLine(painter, box, text, font, palette.mutedForeground, pharmacyLineDirection(text, surrounding));
}

PharmacyLine::PharmacyLine(std::optional<PharmacyAttrs> attrs, double fontSize, QWidget* parent)
    : QWidget(parent)
    , m_text(pharmacyLineText(attrs, ui::catalogueOf(parent)).value_or(QString()))
    , m_fontSize(fontSize)
{
    setObjectName(QStringLiteral("pos-pharmacy-line"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The text is set once, here. An empty line hides itself, so a layout gives it no room or
    // spacing.
    setVisible(!m_text.isEmpty());
}

Qt::LayoutDirection PharmacyLine::textDirection() const
{
    return pharmacyLineDirection(m_text, layoutDirection());
}

QSize PharmacyLine::sizeHint() const
{
    if (m_text.isEmpty())
        return { 0, 0 };
    const QFont font = posFont(this, m_fontSize);
    // Rounded up so that the text is not elided for a fraction of a pixel; a size of 12 gives a
    // height of 15.6, thus 16.
    return { static_cast<int>(std::ceil(textWidth(font, m_text))), static_cast<int>(std::ceil(m_fontSize * 1.3)) };
}

QSize PharmacyLine::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the line below its text, which drawLine then elides.
    return { 0, sizeHint().height() };
}

void PharmacyLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawLine(painter, rect(), m_text, posFont(this, m_fontSize), ui::paletteOf(this).mutedForeground, textDirection());
}

PharmacyBadges::PharmacyBadges(std::optional<PharmacyAttrs> attrs, double height, QWidget* parent)
    : QWidget(parent)
    , m_items(pharmacyBadgeItems(attrs, ui::catalogueOf(parent)))
    , m_height(height)
{
    setObjectName(QStringLiteral("pos-pharmacy-badges"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setVisible(!m_items.empty());
}

QSize PharmacyBadges::sizeHint() const
{
    if (m_items.empty())
        return { 0, 0 };
    return { static_cast<int>(std::ceil(pharmacyBadgesWidth(m_items, m_height))),
        static_cast<int>(std::ceil(m_height)) };
}

// Gets the boxes by running the real painting on a scratch image of one pixel, so the tooltip
// areas follow the same layout as the drawn badges. The image is there because a painter needs a
// device.
std::vector<QRectF> PharmacyBadges::badgeBoxes() const
{
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    return paintPharmacyBadges(painter, rect(), m_height, m_items, ui::paletteOf(this), layoutDirection());
}

bool PharmacyBadges::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::vector<QRectF> boxes = badgeBoxes();
        // Runs over the boxes, not the items, as a narrow widget may have fewer boxes.
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].contains(help->pos())) {
                QToolTip::showText(help->globalPos(), m_items[i].label, this, boxes[i].toRect());
                return true;
            }
        }
        // Between the badges a tip still open from a neighbour is closed.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void PharmacyBadges::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPharmacyBadges(painter, rect(), m_height, m_items, ui::paletteOf(this), layoutDirection());
}

ExpiryTag::ExpiryTag(ExpiryBadge badge, double maxWidth, QWidget* parent)
    : QWidget(parent)
    , m_badge(badge)
    , m_maxWidth(maxWidth)
    , m_label(expiryTagLabel(ui::catalogueOf(parent), badge))
{
    setObjectName(QStringLiteral("pos-expiry-tag"));
    // Name and tooltip carry the label even when the pill has room for its icon alone.
    setAccessibleName(m_label);
    setToolTip(m_label);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

double ExpiryTag::naturalWidth() const
{
    // Two paddings of 5 and the icon of 12, then a gap of 3 before the label; paintEvent uses the
    // same numbers. showsLabel looks at the fixed maximum, not the current width, so the size
    // cannot flip the label on and off.
    double width = 10 + 12;
    if (showsLabel())
        width += 3 + textWidth(posFont(this, 11, 700), m_label);
    return width;
}

QSize ExpiryTag::sizeHint() const
{
    return { static_cast<int>(std::ceil(std::min(naturalWidth(), m_maxWidth))), 20 };
}

void ExpiryTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ExpiryTagColors colors = expiryTagColors(ui::paletteOf(this), m_badge.kind);
    const double natural = naturalWidth();
    // A pill too wide for the widget shrinks as a whole: 80 in a width of 60 scales by 0.75, which
    // makes it 15 high and, in a height of 20, puts its top at 2.5.
    const double scale = natural > width() ? width() / natural : 1.0;
    const QRectF pill(0, (height() - 20 * scale) / 2, natural * scale, 20 * scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const ui::TarlexIcon& icon = expiryTagIcon(m_badge.kind);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double iconSize = 12 * scale;
    const double pad = 5 * scale;
    const QRectF iconBox(rtl ? pill.right() - pad - iconSize : pill.left() + pad, pill.top(), iconSize, pill.height());
    drawIcon(painter, iconBox, icon, iconSize, colors.foreground);
    if (showsLabel()) {
        QFont font = posFont(this, 11, 700);
        font.setPixelSize(ui::fittedPixelSize(11, scale));
        font = ui::sharedFont(font);
        const double gap = 3 * scale;
        // The label fills what lies between the icon and the far padding. Unscaled and left to
        // right, a pill 80 wide has its icon from 5 to 17 and its text from 20 to 75.
        const QRectF textBox = rtl
            ? QRectF(pill.left() + pad, pill.top(), iconBox.left() - gap - pill.left() - pad, pill.height())
            : QRectF(iconBox.right() + gap, pill.top(), pill.right() - pad - iconBox.right() - gap, pill.height());
        drawLine(painter, textBox, m_label, font, colors.foreground, layoutDirection());
    }
}

} // namespace tarlex::pos
