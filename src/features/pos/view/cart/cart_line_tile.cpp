/*
 * Turns one cart line into texts, then into boxes, and serves as a widget that shows and handles
 * that line. The constructor builds a CartLineModel once from the line, and cartLineGeometry lays
 * that model out for a given width, always left to right. Painting, part lookup, height and mouse
 * handling each recompute the geometry rather than store it, so they agree as long as model, style
 * and width are the same. Mirroring for right-to-left is a separate last step: paintCartLine does
 * it on its own copy, while partRect and mouseReleaseEvent do it on theirs. The box sizes repeat
 * the paddings, gaps and font sizes used by the painting functions, so a change to one side needs
 * the same change on the other.
 */
#include "features/pos/view/cart/cart_line_tile.h"

#include "core/catalog/measure.h"
#include "core/catalog/units.h"
#include "core/format/number.h"
#include "core/i18n_field.h"
#include "core/sale/cart.h"
#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_marks.h"
#include "features/pos/face/pos_paint.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/menu_place.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

constexpr double kInsetX = 16;
// Each placing function starts its content this far down, and cartLineGeometry adds the same
// amount once more below the returned bottom.
constexpr double kInsetY = 8;

QString money(const CartLineContext& context, int64_t minor)
{
    return ui::defaultMoneyFormat(context.moneyContext, minor, context.currency);
}

// The names stored on the line itself win over those of its pack, so a line keeps its own wording
// when both are present. Without either, the label stays unset and packName gets a default QString
// as key.
QString packLabelOf(const AppLocalizations& l, const PosCartLine& line)
{
    const QString key = line.packNameKey.value_or(line.pack ? line.pack->nameKey : QString());
    const std::optional<QString> label
        = line.packLabel ? line.packLabel : (line.pack ? line.pack->label : std::nullopt);
    return l.packBadge(packName(l, key, label), QString::number(static_cast<qlonglong>(line.packQty)));
}

// Line height is 1.3 times the scaled font size: 15 gives 19.5, and 24.375 at the big scale of
// 1.25. The painter wraps the name with the same factor, so the two must change together.
double lineOf(double size, double scale)
{
    return size * 1.3 * scale;
}

} // namespace

// Normal size gives two rows below 380, compact from 380 up to but not including 480, and wide
// from 480. The big size has no compact form: it is two rows until 600, then wide.
CartLineArrangement cartLineArrangement(double width, bool big)
{
    if (width >= (big ? 600 : 480))
        return CartLineArrangement::wide;
    if (big || width < 380)
        return CartLineArrangement::twoRows;
    return CartLineArrangement::compact;
}

// The pack decides whether a line has levels; a mid level without a pack still yields nothing, and
// openLevelMenu then offers the base unit alone.
std::optional<Levels> posLevelsOf(const PosCartLine& line)
{
    if (!line.pack)
        return std::nullopt;
    return line.levels();
}

QString levelChoiceLabel(const AppLocalizations& l, const PosCartLine& line, const QString& level)
{
    // The last arm is a temporary, so the whole expression yields a temporary copy, which the
    // const reference keeps alive to the end of the function. A level other than "pack" or "mid",
    // or one whose pack is unset, falls through to the plain unit name.
    const std::optional<PosPack>& pack = level == QStringLiteral("pack") ? line.pack
        : level == QStringLiteral("mid")                                 ? line.mid
                                                                         : std::optional<PosPack>();
    if (pack)
        return l.packBadge(packName(l, pack->nameKey, pack->label), QString::number(static_cast<qlonglong>(pack->qty)));
    return unitText(l, line.unitKey, line.unitCustoms(), false);
}

CartLineModel cartLineModel(const CartLineContext& context, const PosCartLine& line, bool expired, bool canSwitch)
{
    const AppLocalizations& l = context.l;
    CartLineModel model;
    model.id = line.id;
    model.name = pickI18n(line.nameI18n, context.languageCode);
    model.unitPrice = money(context, line.unitPriceMinor);
    // The unit price already has the promotion taken off, so the struck price is the sum: 900 with
    // a promotion of 100 shows 1000 struck beside 900.
    if (line.promoUnitMinor >= 1)
        model.regularPrice = money(context, line.unitPriceMinor + line.promoUnitMinor);
    const std::vector<StoreUnitRef> own = line.unitCustoms();
    model.shortUnit = unitText(l, line.unitKey, own, true);
    const UnitDef def = unitDef(line.unitKey, own);
    const double quantity = static_cast<double>(line.quantityMilli) / 1000.0;
    // Quantities are in thousandths. A fraction such as 1500 (1.5) is formatted through a copy of
    // the unit marked decimal, even when the unit itself is counted whole; 2000 keeps the unit's
    // own format.
    if (line.quantityMilli % 1000 != 0) {
        UnitDef decimal = def;
        decimal.decimal = true;
        model.quantityText = formatQuantityFor(decimal, context.localeTag, quantity);
    } else {
        model.quantityText = formatQuantityFor(def, context.localeTag, quantity);
    }
    // The unit word is left out next to the count for packs, for plain pieces and for units of
    // unknown kind; the count then stands alone before the sign.
    model.unitWritten = !(line.packQty > 1 || line.unitKey == QStringLiteral("piece") || def.kind == UnitKind::unknown);
    // The leading " / " is a marker as well as text: secondLeadWidth and the painter test for it
    // to decide whether this text follows the price or precedes it. The " ×" ending below is
    // likewise recognised by the painter, which draws the sign separately.
    const bool perUnit = line.isMeasured() || line.asksDecimal();
    if (perUnit) {
        model.secondRow = QStringLiteral(" / ") + model.shortUnit;
        model.priceColumn = model.unitPrice + model.secondRow;
    } else {
        // A whole count takes the unit in the form its language says for that count ("2 plates").
        const QString counted = line.quantityMilli % 1000 == 0
            ? unitCountText(l, line.unitKey, own, line.quantityMilli / 1000)
            : model.shortUnit;
        model.secondRow = model.quantityText + (model.unitWritten ? QStringLiteral(" ") + counted : QString())
            + QStringLiteral(" ×");
        model.priceColumn = model.unitPrice;
    }
    // The stored discount is positive and shown negated. At zero or below the field stays unset,
    // and every layout then leaves out the discount box.
    if (line.discountMinor > 0)
        model.discount = money(context, -line.discountMinor);
    model.pharmacyLine = pharmacyLineText(line.pharmacy, l);
    model.pharmacyBadges = pharmacyBadgeItems(line.pharmacy, l);
    if (line.sellsWithoutStock())
        model.warnings.push_back(l.posSellingWithoutStock());
    if (expired)
        model.warnings.push_back(l.posExpiredByStock());
    model.unitLabel = line.packQty < 2 ? unitText(l, line.unitKey, own, false) : packLabelOf(l, line);
    // The chip can be tapped only when the line has a pack and a piece price, its price did not
    // come from a label, and the caller can switch units. Otherwise a pack of two or more still
    // gets a chip that only displays, and a smaller one gets none.
    const bool switchable = line.pack && line.piecePriceMinor && !line.priceFromLabel && canSwitch;
    if (switchable)
        model.unitChip = line.mid ? CartLineModel::UnitChip::levels : CartLineModel::UnitChip::tappable;
    else
        model.unitChip = line.packQty >= 2 ? CartLineModel::UnitChip::display : CartLineModel::UnitChip::none;
    model.unitAria = model.unitChip == CartLineModel::UnitChip::levels
        ? l.posLevelsChooseAria() + QStringLiteral(": ") + model.unitLabel
        : l.packSwitchAria() + QStringLiteral(": ") + model.unitLabel;
    // Integer division drops the fraction, so 1500 counts as 1. The stepper shows this number,
    // while measured and decimal lines show their formatted quantity instead.
    model.count = line.quantityMilli / 1000;
    // Measured is tested first, so a line that is measured and also asks for decimals gets the
    // weigh control.
    if (line.isMeasured()) {
        model.control = CartLineModel::Control::weigh;
        model.controlText = formatQuantity(line.unitKey, context.localeTag, quantity);
        model.controlUnit = unitShortLabel(l, line.unitKey);
        model.qtyLabel = l.posChangeAmount();
    } else if (line.asksDecimal()) {
        model.control = CartLineModel::Control::decimal;
        model.controlText = model.quantityText;
        model.controlUnit = model.shortUnit;
        model.qtyLabel = l.posQtyTitle() + QStringLiteral(": ") + model.quantityText + u' ' + model.shortUnit;
    } else {
        model.control = CartLineModel::Control::stepper;
        model.controlText = QString::number(static_cast<qlonglong>(model.count));
        model.qtyLabel = l.posQtyTitle() + QStringLiteral(": ") + model.controlText;
    }
    // Below two, a step down would empty the line, so the minus button takes the remove icon and
    // label. At 2 it is still an ordinary minus.
    model.canLessRemove = model.count < 2;
    model.lessLabel = model.canLessRemove ? l.posRemoveLine() : l.posLess();
    // The total is computed from the converted cart line, not from the price and quantity texts
    // above, so their rounding cannot affect it.
    model.totalMinor = lineSubtotal(line.toCartLine());
    model.total = money(context, model.totalMinor);
    return model;
}

// Only the pointer to the context widget is kept, and it is used whenever a font is made, so a
// style must not outlive that widget. The scale applies to font sizes here; button sizes and
// column widths are chosen from the big flag instead.
CartLineStyle::CartLineStyle(const QWidget* context, bool big)
    : m_context(context)
    , m_big(big)
    , m_scale(big ? 1.25 : 1.0)
{
}

QFont CartLineStyle::font(double size, int weight) const
{
    return posFont(m_context, size * m_scale, weight);
}

QFont CartLineStyle::numberFont(double size, int weight) const
{
    return posNumberFont(m_context, size * m_scale, weight);
}

namespace {

// Selects what stackColumn places for an arrangement. Pharmacy texts and warnings have no switch
// and appear whenever the model has them. The gap is added even when there is no pharmacy text.
struct ColumnInput {
    bool name = false;
    bool second = false;
    bool unit = true;
    bool discount = false;
    double gapAfterPharmacy = 0;
};

// The second row's texts before the discount, as the painter puts them one after another
// (each followed by a gap of 4).
double secondLeadWidth(const CartLineModel& model, const CartLineStyle& style)
{
    const QFont muted = style.font(13);
    QFont strike = style.font(12);
    strike.setStrikeOut(true);
    double x = 0;
    const auto put = [&x](const QFont& font, const QString& text) {
        if (!text.isEmpty())
            x += textWidth(font, text) + 1 + 4;
    };
    const bool perUnit = model.secondRow.startsWith(QStringLiteral(" / "));
    if (!perUnit)
        put(muted, model.secondRow);
    if (model.regularPrice)
        put(strike, *model.regularPrice);
    put(muted, model.unitPrice);
    if (perUnit) {
        // The " / unit" text brings its own space, so the gap after the price is taken back. With
        // a price 40 wide and a unit text 20 wide the sum goes 45, 41, 66.
        x -= 4;
        put(muted, model.secondRow);
    }
    return x;
}

// A gap, the discount icon, a gap of 2 and the amount.
double secondDiscountWidth(const CartLineModel& model, const CartLineStyle& style)
{
    if (!model.discount)
        return 0;
    // The leading 4, the scaled icon and the 2 are the offsets paintSecondDiscount uses inside
    // this box. At normal scale an amount 30 wide needs 4 + 12 + 2 + 30 + 1 = 49.
    return 4 + 12 * style.scale() + 2 + textWidth(style.numberFont(12), *model.discount) + 1;
}

// Stacks the parts of a text column from `top`; returns its bottom.
double stackColumn(const CartLineModel& model, const CartLineStyle& style, CartLineGeometry& g, double left,
    double width, double top, const ColumnInput& input)
{
    const double s = style.scale();
    double y = top;
    if (input.name) {
        const double nameLine = lineOf(15, s);
        // The height is measured for at most two lines and never falls below one, so an empty name
        // still holds its row. Rounding the quotient below absorbs floating-point error in the
        // line count.
        const double h = std::max(nameLine, wrappedHeight(style.font(15, 500), model.name, width, 2, nameLine));
        g.nameLines = static_cast<int>(std::lround(h / nameLine));
        g.name = QRectF(left, y, width, h);
        y += h;
    }
    if (model.pharmacyLine || !model.pharmacyBadges.empty()) {
        y += 2;
        if (model.pharmacyLine) {
            g.pharmacyLine = QRectF(left, y, width, lineOf(12, s));
            y += g.pharmacyLine.height();
        }
        if (!model.pharmacyBadges.empty()) {
            y += model.pharmacyLine ? 2 : 0;
            g.pharmacyBadges = QRectF(left, y, width, 18 * s);
            y += g.pharmacyBadges.height();
        }
    }
    // From here on y runs down through the remaining parts; a part that is switched off or absent
    // takes no height and leaves its box null, which is how the painter knows to skip it.
    y += input.gapAfterPharmacy;
    if (input.second) {
        g.second = QRectF(left, y, width, lineOf(13, s));
        y += g.second.height();
        if (model.discount) {
            const double amount = secondDiscountWidth(model, style);
            const double lead = secondLeadWidth(model, style);
            // Three cases, shown for a lead of 120 and an amount of 50. At width 200 the discount
            // follows the texts at 120. At 150 both do not fit, so it moves to the end edge at 100
            // and the painter shortens the texts there. At 40 even the amount is too wide and gets
            // a row of its own.
            if (lead + amount <= width)
                g.secondDiscount = QRectF(left + lead, g.second.top(), amount, g.second.height());
            else if (amount <= width)
                g.secondDiscount = QRectF(left + width - amount, g.second.top(), amount, g.second.height());
            else {
                // y has already moved past the second row, so this box has a different top. The
                // painter compares the two tops and, finding them unequal, gives the texts the
                // full width.
                g.secondDiscount = QRectF(left, y, width, lineOf(13, s));
                y += g.secondDiscount.height();
            }
        }
    }
    if (input.unit && model.unitChip != CartLineModel::UnitChip::none) {
        const double chip = lineOf(12, s) + 8;
        const QFont font = style.font(12, 600);
        const bool tappable = model.unitChip != CartLineModel::UnitChip::display;
        // 20 is the padding of 10 on both sides; 16 is the icon of 12 with a gap of 4, as
        // paintUnitChip draws them. A long label is cut to the column.
        const double chipWidth = std::min(width, textWidth(font, model.unitLabel) + 20 + (tappable ? 16 : 0));
        if (tappable) {
            // A tappable chip reserves at least 44 of height and is centred in it. At normal scale
            // the chip is 12 * 1.3 + 8 = 23.6 high, so it sits 10.2 below the top of its area.
            // placeHits rebuilds the 44 from the chip's centre, so the tap area stays clear of the
            // texts above and below.
            const double area = std::max(44.0, chip);
            g.unitChip = QRectF(left, y + (area - chip) / 2, chipWidth, chip);
            y += area;
        } else {
            g.unitChip = QRectF(left, y + 2, chipWidth, chip);
            y += 2 + chip;
        }
    }
    if (input.discount && model.discount) {
        g.discount = QRectF(left, y, width, lineOf(13, s));
        y += g.discount.height();
    }
    // Boxes are appended in the order of the model's warnings, and the painter pairs the two lists
    // by index. Running this twice on one geometry would leave the first set in front.
    for (size_t i = 0; i < model.warnings.size(); ++i) {
        g.warnings.push_back(QRectF(left, y, width, lineOf(12, s)));
        y += lineOf(12, s);
    }
    return y;
}

// The quantity control's natural width.
double controlWidth(const CartLineModel& model, const CartLineStyle& style)
{
    const double button = style.big() ? 52 : 44;
    const QFont strong = style.numberFont(15, 700);
    const QFont small = style.font(12);
    switch (model.control) {
    case CartLineModel::Control::stepper:
        return button * 2 + std::max(28.0, textWidth(strong, model.controlText) + 4);
    case CartLineModel::Control::decimal:
        return 12 + textWidth(strong, model.controlText) + 3 + textWidth(small, model.controlUnit) + 12;
    case CartLineModel::Control::weigh:
        return 12 + 14 + 6 + textWidth(strong, model.controlText) + 3 + textWidth(small, model.controlUnit) + 12;
    }
    return button * 3;
}

// Centres the control in the area and narrows it to fit, but does not reduce its height; callers
// pass an area of the frame's pill height.
void placeControl(const CartLineModel& model, const CartLineStyle& style, CartLineGeometry& g, const QRectF& area)
{
    const double height = style.big() ? 52 : 44;
    const double width = std::min(controlWidth(model, style), area.width());
    g.pill = QRectF(area.center().x() - width / 2, area.center().y() - height / 2, width, height);
    if (model.control == CartLineModel::Control::stepper) {
        // A button takes at most a third of the pill, so the number keeps at least a third as
        // well: a pill 120 wide splits into 40, 40 and 40.
        const double button = std::min(style.big() ? 52.0 : 44.0, width / 3);
        g.less = QRectF(g.pill.left(), g.pill.top(), button, height);
        g.more = QRectF(g.pill.right() - button, g.pill.top(), button, height);
        g.qty = QRectF(g.less.right(), g.pill.top(), g.more.left() - g.less.right(), height);
    } else {
        // Without buttons the whole pill is the quantity box and so the whole tap area; less and
        // more stay null and get no hit.
        g.qty = g.pill;
    }
}

} // namespace

namespace {

// What the arrangements share: the row's edges and the heights of its fixed parts.
struct LineFrame {
    double left = 0;
    double right = 0;
    double inner = 0;
    double pillHeight = 0;
    double totalLine = 0;
};

LineFrame lineFrameOf(const CartLineStyle& style, double width)
{
    LineFrame f;
    f.left = kInsetX;
    // The right edge never passes the left one, so inner is at least zero. A width of 20 gives
    // left 16, right 16 and inner 0.
    f.right = std::max(f.left, width - kInsetX);
    f.inner = f.right - f.left;
    f.pillHeight = style.big() ? 52 : 44;
    f.totalLine = lineOf(15 * (style.big() ? 1.12 : 1.0), style.scale());
    return f;
}

// Price, quantity and total in columns of their own at the end of one row. Returns the bottom.
double placeWide(const CartLineModel& model, const CartLineStyle& style, CartLineGeometry& g, const LineFrame& f)
{
    const double s = style.scale();
    const bool big = style.big();
    // Taken at scale 1 and multiplied by the scale at each use below. The 16 and 1.12 are the size
    // paintLineTotal gives a wide total.
    const double wideTotalLine = lineOf(16 * (big ? 1.12 : 1.0), 1);
    const double totalWidth = cartColumn(100, big);
    const double qtyWidth = cartColumn(120, big);
    const double priceWidth = cartColumn(96, big);
    // Columns are placed from the end edge inwards, and the text column gets what is left, down to
    // zero.
    const double totalLeft = f.right - totalWidth;
    const double qtyLeft = totalLeft - 8 - qtyWidth;
    const double priceLeft = qtyLeft - 8 - priceWidth;
    const double columnWidth = std::max(0.0, priceLeft - 8 - f.left);
    // The price has its own column here, so the second row is off and the discount takes a line
    // under the unit chip instead.
    const double columnBottom = stackColumn(model, style, g, f.left, columnWidth, kInsetY,
        { .name = true, .second = false, .unit = true, .discount = true });
    // The tallest part sets the row. Text stays at the top while price, control and total are
    // centred: a text column of 30 beside a pill of 44 gives a row of 44 with its middle at 8 + 22
    // = 30.
    const double rowHeight = std::max({ columnBottom - kInsetY, f.pillHeight, wideTotalLine * s });
    const double middle = kInsetY + rowHeight / 2;
    g.price = QRectF(priceLeft, middle - lineOf(13, s) / 2, priceWidth, lineOf(13, s));
    placeControl(model, style, g, QRectF(qtyLeft, middle - f.pillHeight / 2, qtyWidth, f.pillHeight));
    g.total = QRectF(totalLeft, middle - wideTotalLine * s / 2, totalWidth, wideTotalLine * s);
    return kInsetY + rowHeight;
}

// The name and the total in the first row; the rest of the column and the control below.
double placeTwoRows(const CartLineModel& model, const CartLineStyle& style, CartLineGeometry& g, const LineFrame& f)
{
    const bool big = style.big();
    // The total takes its natural width but at most 45 percent. With an inner width of 328 that is
    // 147.6, which leaves the name at least 172.4 after the gap of 8.
    const double totalWidth
        = std::min(textWidth(style.numberFont(15 * (big ? 1.12 : 1.0), 700), model.total) + 2, f.inner * 0.45);
    const double nameWidth = std::max(0.0, f.inner - 8 - totalWidth);
    // This pass is run only for the name's box and line count, so its returned bottom is ignored.
    stackColumn(model, style, g, f.left, nameWidth, kInsetY,
        { .name = true, .second = false, .unit = false, .discount = false });
    // Only the name stands in the first row; the rest of the column goes below.
    const QRectF name = g.name;
    const int nameLines = g.nameLines;
    // The first pass also placed pharmacy texts and warnings in the name's column. Starting afresh
    // drops them, otherwise the second pass would append the warnings again. Any field set before
    // this function must be carried over here, as arrangement and width are.
    CartLineGeometry fresh;
    fresh.arrangement = g.arrangement;
    fresh.width = g.width;
    g = fresh;
    g.name = name;
    g.nameLines = nameLines;
    const double firstHeight = std::max(name.height(), f.totalLine);
    g.total = QRectF(f.right - totalWidth, kInsetY, totalWidth, f.totalLine);
    const double secondTop = kInsetY + firstHeight;
    const double pillWidth = std::min(controlWidth(model, style), f.inner * 0.6);
    const double columnWidth = std::max(0.0, f.inner - 8 - pillWidth);
    // The unnamed discount switch stays off, because the second row already carries the discount.
    const double columnBottom
        = stackColumn(model, style, g, f.left, columnWidth, secondTop, { .name = false, .second = true, .unit = true });
    const double secondHeight = std::max(columnBottom - secondTop, f.pillHeight);
    placeControl(model, style, g,
        QRectF(f.right - pillWidth, secondTop + (secondHeight - f.pillHeight) / 2, pillWidth, f.pillHeight));
    return secondTop + secondHeight;
}

// The column, the control and the total side by side in one row.
double placeCompact(const CartLineModel& model, const CartLineStyle& style, CartLineGeometry& g, const LineFrame& f)
{
    const double totalWidth = 96;
    const double totalLeft = f.right - totalWidth;
    // At width 400 the right edge is 384 and the total starts at 288. A control of 116 then starts
    // at 164, which leaves 164 - 8 - 16 = 140 for the texts.
    const double pillWidth = std::min(controlWidth(model, style), f.inner * 0.5);
    const double pillLeft = totalLeft - 8 - pillWidth;
    const double columnWidth = std::max(0.0, pillLeft - 8 - f.left);
    const double columnBottom = stackColumn(model, style, g, f.left, columnWidth, kInsetY,
        { .name = true, .second = true, .unit = true, .gapAfterPharmacy = 2 });
    const double rowHeight = std::max(columnBottom - kInsetY, f.pillHeight);
    const double middle = kInsetY + rowHeight / 2;
    placeControl(model, style, g, QRectF(pillLeft, middle - f.pillHeight / 2, pillWidth, f.pillHeight));
    g.total = QRectF(totalLeft, middle - f.totalLine / 2, totalWidth, f.totalLine);
    return kInsetY + rowHeight;
}

// The tap areas of the parts, the whole row first so that the parts above it win.
void placeHits(const CartLineModel& model, CartLineGeometry& g)
{
    const QString& id = model.id;
    // The row's area uses the final height, so hits are placed only after cartLineGeometry has set
    // it. The keys end in the line's id and are what partRect looks up.
    g.hits.push_back({ CartLinePart::row, QRectF(0, 0, g.width, g.height), QStringLiteral("pos-line-swipe-") + id });
    switch (model.control) {
    case CartLineModel::Control::stepper:
        g.hits.push_back({ CartLinePart::less, g.less, QStringLiteral("pos-line-less-") + id });
        g.hits.push_back({ CartLinePart::qty, g.qty, QStringLiteral("pos-line-qty-") + id });
        g.hits.push_back({ CartLinePart::more, g.more, QStringLiteral("pos-line-more-") + id });
        break;
    case CartLineModel::Control::decimal:
        g.hits.push_back({ CartLinePart::decimal, g.qty, QStringLiteral("pos-line-decimal-") + id });
        break;
    case CartLineModel::Control::weigh:
        g.hits.push_back({ CartLinePart::weigh, g.qty, QStringLiteral("pos-line-weigh-") + id });
        break;
    }
    if (model.unitChip == CartLineModel::UnitChip::tappable) {
        const QRectF area(g.unitChip.left(), g.unitChip.center().y() - 22, g.unitChip.width(), 44);
        g.hits.push_back({ CartLinePart::unit, area, QStringLiteral("pos-line-unit-") + id });
    } else if (model.unitChip == CartLineModel::UnitChip::levels) {
        const QRectF area(g.unitChip.left(), g.unitChip.center().y() - 22, g.unitChip.width(), 44);
        g.hits.push_back({ CartLinePart::levels, area, QStringLiteral("pos-line-levels-") + id });
    }
}

} // namespace

CartLineGeometry cartLineGeometry(const CartLineModel& model, const CartLineStyle& style, double width)
{
    CartLineGeometry g;
    g.width = width;
    // Set before placing, since placeTwoRows copies it into its fresh geometry and the painter
    // picks the total's font size by it.
    g.arrangement = cartLineArrangement(width, style.big());
    const LineFrame frame = lineFrameOf(style, width);
    double bottom = kInsetY;
    switch (g.arrangement) {
    case CartLineArrangement::wide:
        bottom = placeWide(model, style, g, frame);
        break;
    case CartLineArrangement::twoRows:
        bottom = placeTwoRows(model, style, g, frame);
        break;
    case CartLineArrangement::compact:
        bottom = placeCompact(model, style, g, frame);
        break;
    }
    // Rounded up to a whole number, so the conversion to int in heightForWidth cuts nothing off: a
    // bottom of 62.5 gives 71.
    g.height = std::ceil(bottom + kInsetY);
    placeHits(model, g);
    return g;
}

void openLevelMenu(QWidget* owner, const QRect& chip, const AppLocalizations& l, const PosCartLine& line,
    const std::function<void(const QString&)>& onChoose)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("pos-levels-menu"));
    // The menu deletes itself on closing; the owner as parent covers the case where the tile goes
    // first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<QString> current = line.level();
    const std::optional<Levels> levels = posLevelsOf(line);
    for (const QString& level : levels ? saleUnitChoices(*levels) : std::vector<QString> { QStringLiteral("base") }) {
        QAction* action = menu->addAction(levelChoiceLabel(l, line, level));
        action->setObjectName(QStringLiteral("pos-level-") + level);
        action->setCheckable(true);
        // When the line reports no current level, the comparison is false for every entry and none
        // is checked.
        action->setChecked(current == level);
        // The callback, level and current level are captured by value, so the handler does not
        // depend on the references passed to this function. Choosing the level already in use
        // calls nothing.
        QObject::connect(action, &QAction::triggered, menu, [onChoose, level, current] {
            if (current != level && onChoose)
                onChoose(level);
        });
    }
    ui::popupInside(*menu, *owner, chip);
}

CartLineTile::CartLineTile(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // The options argument has been moved from by now, so everything below reads m_options.
    setObjectName(QStringLiteral("pos-line-") + m_options.line.id);
    const QString tag = ui::moneyLocaleTag(parent);
    // The language is the part of the locale tag before the first hyphen, so "en-GB" gives "en".
    // It picks the name's translation, while the whole tag formats numbers.
    const CartLineContext context { ui::catalogueOf(parent), tag, tag.section(u'-', 0, 0), m_options.currency, parent };
    // Whether the chip can be tapped depends on the switch callback alone, also for the levels
    // chip, whose choice goes to onChooseLevel. The model is fixed here; the other methods only
    // read it.
    m_model = cartLineModel(
        context, m_options.line, m_options.expired, static_cast<bool>(m_options.callbacks.onSwitchUnit));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(m_model.name);
}

// The boxes are not mirrored. That suits paintCartLine, which mirrors for itself; code comparing
// them with widget positions has to mirror first.
CartLineGeometry CartLineTile::geometry() const
{
    return cartLineGeometry(m_model, CartLineStyle(this, m_options.big), width());
}

// Finds only parts that have a tap area in this line's current form, so the key of a minus button
// gives nothing on a weighed line. The box is widened to whole pixels.
std::optional<QRect> CartLineTile::partRect(const QString& key) const
{
    CartLineGeometry g = geometry();
    if (layoutDirection() == Qt::RightToLeft)
        mirrorGeometry(g);
    for (const CartLineHit& hit : g.hits) {
        if (hit.key == key)
            return hit.box.toAlignedRect();
    }
    return std::nullopt;
}

int CartLineTile::heightForWidth(int width) const
{
    return static_cast<int>(cartLineGeometry(m_model, CartLineStyle(this, m_options.big), width).height);
}

QSize CartLineTile::sizeHint() const
{
    return { 420, heightForWidth(420) };
}

void CartLineTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const CartLineLook look { .current = m_options.current, .marked = m_options.marked };
    paintCartLine(painter, QPointF(0, 0), m_model, geometry(), CartLineStyle(this, m_options.big), look,
        ui::paletteOf(this), layoutDirection());
}

void CartLineTile::mouseReleaseEvent(QMouseEvent* event)
{
    CartLineGeometry g = geometry();
    if (layoutDirection() == Qt::RightToLeft)
        mirrorGeometry(g);
    const CartLineCallbacks& callbacks = m_options.callbacks;
    // The most specific part wins: the row is the first hit, the controls follow.
    for (auto hit = g.hits.rbegin(); hit != g.hits.rend(); ++hit) {
        if (!hit->box.contains(event->position()))
            continue;
        switch (hit->part) {
        case CartLinePart::less:
            // The return stands outside the test, so a tap on a part without a callback ends here
            // instead of falling through to the row's onTap.
            if (callbacks.onStep)
                callbacks.onStep(-1);
            return;
        case CartLinePart::more:
            if (callbacks.onStep)
                callbacks.onStep(1);
            return;
        case CartLinePart::qty:
        case CartLinePart::decimal:
        case CartLinePart::weigh:
            if (callbacks.onEditQuantity)
                callbacks.onEditQuantity();
            return;
        case CartLinePart::unit:
            if (callbacks.onSwitchUnit)
                callbacks.onSwitchUnit();
            return;
        case CartLinePart::levels:
            // The menu is anchored to the 44 high tap area, which is taller than the painted chip.
            openLevelMenu(
                this, hit->box.toAlignedRect(), ui::catalogueOf(this), m_options.line, callbacks.onChooseLevel);
            return;
        case CartLinePart::row:
            if (callbacks.onTap)
                callbacks.onTap();
            return;
        }
    }
}

} // namespace tarlex::pos
