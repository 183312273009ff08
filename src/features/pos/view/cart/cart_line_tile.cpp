#include "features/pos/view/cart/cart_line_tile.h"

#include "core/catalog/measure.h"
#include "core/catalog/units.h"
#include "core/format/number.h"
#include "core/i18n_field.h"
#include "core/sale/cart.h"
#include "features/pos/view/paint/pos_icons.h"
#include "features/pos/view/paint/pos_marks.h"
#include "features/pos/view/paint/pos_paint.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QAction>
#include <QEasingCurve>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

constexpr double kInsetX = 16;
constexpr double kInsetY = 8;

QString money(const CartLineContext& context, int64_t minor)
{
    return ui::defaultMoneyFormat(context.moneyContext, minor, context.currency);
}

QString packLabelOf(const AppLocalizations& l, const PosCartLine& line)
{
    const QString key = line.packNameKey.value_or(line.pack ? line.pack->nameKey : QString());
    const std::optional<QString> label
        = line.packLabel ? line.packLabel : (line.pack ? line.pack->label : std::nullopt);
    return l.packBadge(packName(l, key, label), QString::number(static_cast<qlonglong>(line.packQty)));
}

QRectF mirrored(const QRectF& box, double width)
{
    return box.isNull() ? box : QRectF(width - box.right(), box.top(), box.width(), box.height());
}

double lineOf(double size, double scale)
{
    return size * 1.3 * scale;
}

} // namespace

CartLineArrangement cartLineArrangement(double width, bool big)
{
    if (width >= (big ? 600 : 480))
        return CartLineArrangement::wide;
    if (big || width < 380)
        return CartLineArrangement::twoRows;
    return CartLineArrangement::compact;
}

std::optional<Levels> posLevelsOf(const PosCartLine& line)
{
    if (!line.pack)
        return std::nullopt;
    return line.levels();
}

QString levelChoiceLabel(const AppLocalizations& l, const PosCartLine& line, const QString& level)
{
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
    if (line.promoUnitMinor >= 1)
        model.regularPrice = money(context, line.unitPriceMinor + line.promoUnitMinor);
    const std::vector<StoreUnitRef> own = line.unitCustoms();
    model.shortUnit = unitText(l, line.unitKey, own, true);
    const UnitDef def = unitDef(line.unitKey, own);
    const double quantity = static_cast<double>(line.quantityMilli) / 1000.0;
    if (line.quantityMilli % 1000 != 0) {
        UnitDef decimal = def;
        decimal.decimal = true;
        model.quantityText = formatQuantityFor(decimal, context.localeTag, quantity);
    } else {
        model.quantityText = formatQuantityFor(def, context.localeTag, quantity);
    }
    model.unitWritten = !(line.packQty > 1 || line.unitKey == QStringLiteral("piece") || def.kind == UnitKind::unknown);
    const bool perUnit = line.isMeasured() || line.asksDecimal();
    if (perUnit) {
        model.secondRow = QStringLiteral(" / ") + model.shortUnit;
        model.priceColumn = model.unitPrice + model.secondRow;
    } else {
        model.secondRow = model.quantityText + (model.unitWritten ? QStringLiteral(" ") + model.shortUnit : QString())
            + QStringLiteral(" ×");
        model.priceColumn = model.unitPrice;
    }
    if (line.discountMinor > 0)
        model.discount = money(context, -line.discountMinor);
    model.pharmacyLine = pharmacyLineText(line.pharmacy, l);
    model.pharmacyBadges = pharmacyBadgeItems(line.pharmacy, l);
    if (line.sellsWithoutStock())
        model.warnings.push_back(l.posSellingWithoutStock());
    if (expired)
        model.warnings.push_back(l.posExpiredByStock());
    model.unitLabel = line.packQty < 2 ? unitText(l, line.unitKey, own, false) : packLabelOf(l, line);
    const bool switchable = line.pack && line.piecePriceMinor && !line.priceFromLabel && canSwitch;
    if (switchable)
        model.unitChip = line.mid ? CartLineModel::UnitChip::levels : CartLineModel::UnitChip::tappable;
    else
        model.unitChip = line.packQty >= 2 ? CartLineModel::UnitChip::display : CartLineModel::UnitChip::none;
    model.unitAria = model.unitChip == CartLineModel::UnitChip::levels
        ? l.posLevelsChooseAria() + QStringLiteral(": ") + model.unitLabel
        : l.packSwitchAria() + QStringLiteral(": ") + model.unitLabel;
    model.count = line.quantityMilli / 1000;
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
    model.canLessRemove = model.count < 2;
    model.lessLabel = model.canLessRemove ? l.posRemoveLine() : l.posLess();
    model.totalMinor = lineSubtotal(line.toCartLine());
    model.total = money(context, model.totalMinor);
    return model;
}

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
    y += input.gapAfterPharmacy;
    if (input.second) {
        g.second = QRectF(left, y, width, lineOf(13, s));
        y += g.second.height();
        if (model.discount) {
            const double amount = secondDiscountWidth(model, style);
            const double lead = secondLeadWidth(model, style);
            if (lead + amount <= width)
                g.secondDiscount = QRectF(left + lead, g.second.top(), amount, g.second.height());
            else if (amount <= width)
                g.secondDiscount = QRectF(left + width - amount, g.second.top(), amount, g.second.height());
            else {
                g.secondDiscount = QRectF(left, y, width, lineOf(13, s));
                y += g.secondDiscount.height();
            }
        }
    }
    if (input.unit && model.unitChip != CartLineModel::UnitChip::none) {
        const double chip = lineOf(12, s) + 8;
        const QFont font = style.font(12, 600);
        const bool tappable = model.unitChip != CartLineModel::UnitChip::display;
        const double chipWidth = std::min(width, textWidth(font, model.unitLabel) + 20 + (tappable ? 16 : 0));
        if (tappable) {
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

void placeControl(const CartLineModel& model, const CartLineStyle& style, CartLineGeometry& g, const QRectF& area)
{
    const double height = style.big() ? 52 : 44;
    const double width = std::min(controlWidth(model, style), area.width());
    g.pill = QRectF(area.center().x() - width / 2, area.center().y() - height / 2, width, height);
    if (model.control == CartLineModel::Control::stepper) {
        const double button = std::min(style.big() ? 52.0 : 44.0, width / 3);
        g.less = QRectF(g.pill.left(), g.pill.top(), button, height);
        g.more = QRectF(g.pill.right() - button, g.pill.top(), button, height);
        g.qty = QRectF(g.less.right(), g.pill.top(), g.more.left() - g.less.right(), height);
    } else {
        g.qty = g.pill;
    }
}

} // namespace

CartLineGeometry cartLineGeometry(const CartLineModel& model, const CartLineStyle& style, double width)
{
    CartLineGeometry g;
    g.width = width;
    g.arrangement = cartLineArrangement(width, style.big());
    const double s = style.scale();
    const bool big = style.big();
    const double left = kInsetX;
    const double right = std::max(left, width - kInsetX);
    const double inner = right - left;
    const double pillHeight = big ? 52 : 44;
    const double wideTotalLine = lineOf(16 * (big ? 1.12 : 1.0), 1);
    const double totalLine = lineOf(15 * (big ? 1.12 : 1.0), s);
    const double ctrl = controlWidth(model, style);
    double bottom = kInsetY;
    switch (g.arrangement) {
    case CartLineArrangement::wide: {
        const double totalWidth = cartColumn(100, big);
        const double qtyWidth = cartColumn(120, big);
        const double priceWidth = cartColumn(96, big);
        const double totalLeft = right - totalWidth;
        const double qtyLeft = totalLeft - 8 - qtyWidth;
        const double priceLeft = qtyLeft - 8 - priceWidth;
        const double columnWidth = std::max(0.0, priceLeft - 8 - left);
        const double columnBottom = stackColumn(model, style, g, left, columnWidth, kInsetY,
            { .name = true, .second = false, .unit = true, .discount = true });
        const double rowHeight = std::max({ columnBottom - kInsetY, pillHeight, wideTotalLine * s });
        const double middle = kInsetY + rowHeight / 2;
        g.price = QRectF(priceLeft, middle - lineOf(13, s) / 2, priceWidth, lineOf(13, s));
        placeControl(model, style, g, QRectF(qtyLeft, middle - pillHeight / 2, qtyWidth, pillHeight));
        g.total = QRectF(totalLeft, middle - wideTotalLine * s / 2, totalWidth, wideTotalLine * s);
        bottom = kInsetY + rowHeight;
        break;
    }
    case CartLineArrangement::twoRows: {
        const double totalWidth
            = std::min(textWidth(style.numberFont(15 * (big ? 1.12 : 1.0), 700), model.total) + 2, inner * 0.45);
        const double nameWidth = std::max(0.0, inner - 8 - totalWidth);
        stackColumn(model, style, g, left, nameWidth, kInsetY,
            { .name = true, .second = false, .unit = false, .discount = false });
        // Only the name stands in the first row; the rest of the column goes below.
        const QRectF name = g.name;
        const int nameLines = g.nameLines;
        CartLineGeometry fresh;
        fresh.arrangement = g.arrangement;
        fresh.width = width;
        g = fresh;
        g.name = name;
        g.nameLines = nameLines;
        const double firstHeight = std::max(name.height(), totalLine);
        g.total = QRectF(right - totalWidth, kInsetY, totalWidth, totalLine);
        const double secondTop = kInsetY + firstHeight;
        const double pillWidth = std::min(ctrl, inner * 0.6);
        const double columnWidth = std::max(0.0, inner - 8 - pillWidth);
        const double columnBottom = stackColumn(
            model, style, g, left, columnWidth, secondTop, { .name = false, .second = true, .unit = true });
        const double secondHeight = std::max(columnBottom - secondTop, pillHeight);
        placeControl(model, style, g,
            QRectF(right - pillWidth, secondTop + (secondHeight - pillHeight) / 2, pillWidth, pillHeight));
        bottom = secondTop + secondHeight;
        break;
    }
    case CartLineArrangement::compact: {
        const double totalWidth = 96;
        const double totalLeft = right - totalWidth;
        const double pillWidth = std::min(ctrl, inner * 0.5);
        const double pillLeft = totalLeft - 8 - pillWidth;
        const double columnWidth = std::max(0.0, pillLeft - 8 - left);
        const double columnBottom = stackColumn(model, style, g, left, columnWidth, kInsetY,
            { .name = true, .second = true, .unit = true, .gapAfterPharmacy = 2 });
        const double rowHeight = std::max(columnBottom - kInsetY, pillHeight);
        const double middle = kInsetY + rowHeight / 2;
        placeControl(model, style, g, QRectF(pillLeft, middle - pillHeight / 2, pillWidth, pillHeight));
        g.total = QRectF(totalLeft, middle - totalLine / 2, totalWidth, totalLine);
        bottom = kInsetY + rowHeight;
        break;
    }
    }
    g.height = std::ceil(bottom + kInsetY);

    const QString& id = model.id;
    g.hits.push_back({ CartLinePart::row, QRectF(0, 0, width, g.height), QStringLiteral("pos-line-swipe-") + id });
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
    return g;
}

namespace {

void mirrorGeometry(CartLineGeometry& g)
{
    const double w = g.width;
    for (QRectF* box : { &g.name, &g.pharmacyLine, &g.pharmacyBadges, &g.second, &g.secondDiscount, &g.price,
             &g.unitChip, &g.discount, &g.pill, &g.less, &g.qty, &g.more, &g.total })
        *box = mirrored(*box, w);
    for (QRectF& box : g.warnings)
        box = mirrored(box, w);
    for (CartLineHit& hit : g.hits)
        hit.box = mirrored(hit.box, w);
    // The stepper reads minus first in every direction: the start edge holds it.
}

// A number coming in: slides and fades with full motion, or sits on a fading flash.
void paintRolling(QPainter& painter, const QRectF& box, const CartLineLook& look, const ui::TarlexPalette& palette,
    const std::function<void(const QRectF&)>& draw)
{
    if (look.rollT >= 1) {
        draw(box);
        return;
    }
    const double t = std::clamp(look.rollT, 0.0, 1.0);
    if (!look.rollFull) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::withAlpha(palette.primary, 0.18 * (1 - t)));
        painter.drawRoundedRect(box, 4, 4);
        painter.restore();
        draw(box);
        return;
    }
    const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    painter.save();
    painter.setOpacity(painter.opacity() * e);
    draw(box.translated(0, look.rollDirection * 0.6 * (1 - e) * box.height()));
    painter.restore();
}

} // namespace

void paintCartLine(QPainter& painter, const QPointF& origin, const CartLineModel& model,
    const CartLineGeometry& geometry, const CartLineStyle& style, const CartLineLook& look,
    const ui::TarlexPalette& palette, Qt::LayoutDirection direction)
{
    const bool rtl = direction == Qt::RightToLeft;
    CartLineGeometry g = geometry;
    if (rtl)
        mirrorGeometry(g);
    const QRectF row(origin, QSizeF(g.width, g.height));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.swipe > 0) {
        painter.fillRect(row, palette.tint(palette.destructive, 0.22));
        const QRectF icon(rtl ? row.left() + 20 : row.right() - 40, row.top(), 20, row.height());
        drawIcon(painter, icon, pos_icons::remove, 20, palette.destructive);
    }
    painter.translate(origin + QPointF(rtl ? look.swipe : -look.swipe, 0));
    const QRectF local(0, 0, g.width, g.height);
    if (look.swipe > 0)
        painter.fillRect(local, palette.background);
    if (look.current)
        painter.fillRect(local, ui::withAlpha(palette.muted, 0.55));
    if (look.marked) {
        painter.setPen(QPen(palette.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(local.adjusted(1, 1, -1, -1), 6, 6);
    }
    const double s = style.scale();
    const QColor ink = palette.foreground;
    const QColor muted = palette.mutedForeground;
    drawWrapped(painter, g.name, model.name, style.font(15, 500), ink, direction, 2, lineOf(15, s));
    if (model.pharmacyLine)
        paintPharmacyLine(painter, g.pharmacyLine, *model.pharmacyLine, 12 * s, palette, direction);
    if (!model.pharmacyBadges.empty())
        paintPharmacyBadges(painter, g.pharmacyBadges, 18 * s, model.pharmacyBadges, palette, direction);
    const QFont mutedFont = style.font(13);
    const QFont strikeFont = [&] {
        QFont font = style.font(12);
        font.setStrikeOut(true);
        return font;
    }();
    // The second row, start to end: quantity and "×", the (struck) price, the unit, the discount.
    // The texts before the discount end where its box begins, so the amount is never cut.
    if (!g.second.isNull()) {
        const bool discountInRow = !g.secondDiscount.isNull() && g.secondDiscount.top() == g.second.top();
        const double limit = !discountInRow ? g.second.width()
            : rtl                           ? g.second.right() - g.secondDiscount.right()
                                            : g.secondDiscount.left() - g.second.left();
        double x = 0;
        const auto put = [&](const QString& text, const QFont& font, const QColor& color) {
            if (text.isEmpty())
                return;
            const double w = std::min(textWidth(font, text) + 1, std::max(0.0, limit - x));
            const QRectF box(
                rtl ? g.second.right() - x - w : g.second.left() + x, g.second.top(), w, g.second.height());
            drawLine(painter, box, text, font, color, direction);
            x += w + 4;
        };
        const bool perUnit = model.secondRow.startsWith(QStringLiteral(" / "));
        if (!perUnit)
            put(model.secondRow, mutedFont, muted);
        if (model.regularPrice)
            put(*model.regularPrice, strikeFont, muted);
        put(model.unitPrice, mutedFont, muted);
        if (perUnit) {
            x -= 4;
            put(model.secondRow, mutedFont, muted);
        }
    }
    if (!g.secondDiscount.isNull() && model.discount) {
        const QRectF box = g.secondDiscount;
        const double icon = 12 * s;
        const QRectF iconBox(rtl ? box.right() - 4 - icon : box.left() + 4, box.top(), icon, box.height());
        drawIcon(painter, iconBox, pos_icons::lineDiscount, icon, palette.success);
        const double amountLeft = 4 + icon + 2;
        const QRectF amount = rtl ? box.adjusted(0, 0, -amountLeft, 0) : box.adjusted(amountLeft, 0, 0, 0);
        drawFitted(painter, amount, *model.discount, style.numberFont(12), palette.success,
            rtl ? Qt::AlignRight : Qt::AlignLeft);
    }
    if (!g.price.isNull()) {
        if (model.regularPrice) {
            const double half = g.price.height();
            drawLine(painter, g.price.translated(0, -half / 2), *model.regularPrice, strikeFont, muted, direction,
                Qt::AlignTrailing);
            drawLine(painter, g.price.translated(0, half / 2), model.priceColumn, mutedFont, muted, direction,
                Qt::AlignTrailing);
        } else {
            drawLine(painter, g.price, model.priceColumn, mutedFont, muted, direction, Qt::AlignTrailing);
        }
    }
    if (!g.unitChip.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::withAlpha(palette.muted, 0.7));
        painter.drawRoundedRect(g.unitChip, 13, 13);
        const bool tappable = model.unitChip != CartLineModel::UnitChip::display;
        QRectF text = g.unitChip.adjusted(10, 0, -10, 0);
        if (tappable) {
            const QRectF icon(rtl ? text.left() : text.right() - 12, text.top(), 12, text.height());
            drawIcon(painter, icon,
                model.unitChip == CartLineModel::UnitChip::levels ? pos_icons::levels : pos_icons::switchUnit, 12,
                muted);
            text = rtl ? text.adjusted(16, 0, 0, 0) : text.adjusted(0, 0, -16, 0);
        }
        drawLine(painter, text, model.unitLabel, style.font(12, 600), ink, direction);
    }
    if (!g.discount.isNull() && model.discount)
        drawLine(painter, g.discount, *model.discount, style.numberFont(13), palette.success, direction);
    for (size_t i = 0; i < g.warnings.size() && i < model.warnings.size(); ++i)
        drawLine(painter, g.warnings[i], model.warnings[i], style.font(12), palette.warning, direction);

    // The quantity control on its band.
    const double band = style.big() ? 42 : 34;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::withAlpha(palette.muted, 0.7));
    const QRectF bandBox(g.pill.left(), g.pill.center().y() - band / 2, g.pill.width(), band);
    painter.drawRoundedRect(bandBox, band / 2, band / 2);
    const QFont strong = style.numberFont(15, 700);
    const double iconSize = style.big() ? 22 : 16;
    switch (model.control) {
    case CartLineModel::Control::stepper: {
        // Minus at the start edge, plus at the end edge.
        drawIcon(painter, g.less, model.canLessRemove ? pos_icons::remove : pos_icons::minus, iconSize, muted);
        drawIcon(painter, g.more, pos_icons::plus, iconSize, muted);
        paintRolling(painter, g.qty, look, palette, [&](const QRectF& box) {
            drawLine(painter, box, model.controlText, strong, ink, Qt::LeftToRight, Qt::AlignCenter);
        });
        break;
    }
    case CartLineModel::Control::decimal:
    case CartLineModel::Control::weigh: {
        const bool weigh = model.control == CartLineModel::Control::weigh;
        const QFont unitFont = style.font(12);
        const double textW = textWidth(strong, model.controlText);
        const double unitW = textWidth(unitFont, model.controlUnit);
        const double contentW = (weigh ? 20 : 0) + textW + 3 + unitW;
        double x = g.pill.center().x() - contentW / 2;
        if (weigh) {
            drawIcon(painter, QRectF(x, g.pill.top(), 14, g.pill.height()), pos_icons::weigh, 14, muted);
            x += 20;
        }
        const QRectF number(x, g.pill.top(), textW + 1, g.pill.height());
        paintRolling(painter, number, look, palette,
            [&](const QRectF& box) { drawLine(painter, box, model.controlText, strong, ink, Qt::LeftToRight); });
        drawLine(painter, QRectF(number.right() + 3, g.pill.top(), unitW + 1, g.pill.height()), model.controlUnit,
            unitFont, muted, direction);
        break;
    }
    }
    const double totalSize = (g.arrangement == CartLineArrangement::wide ? 16 : 15) * (style.big() ? 1.12 : 1.0);
    paintRolling(painter, g.total, look, palette, [&](const QRectF& box) {
        drawFitted(
            painter, box, model.total, style.numberFont(totalSize, 700), ink, (rtl ? Qt::AlignLeft : Qt::AlignRight));
    });
    painter.restore();
}

void openLevelMenu(QWidget* owner, const QRect& chip, const AppLocalizations& l, const PosCartLine& line,
    const std::function<void(const QString&)>& onChoose)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("pos-levels-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<QString> current = line.level();
    const std::optional<Levels> levels = posLevelsOf(line);
    for (const QString& level : levels ? saleUnitChoices(*levels) : std::vector<QString> { QStringLiteral("base") }) {
        QAction* action = menu->addAction(levelChoiceLabel(l, line, level));
        action->setObjectName(QStringLiteral("pos-level-") + level);
        action->setCheckable(true);
        action->setChecked(current == level);
        QObject::connect(action, &QAction::triggered, menu, [onChoose, level, current] {
            if (current != level && onChoose)
                onChoose(level);
        });
    }
    menu->popup(owner->mapToGlobal(chip.bottomLeft()));
}

CartLineTile::CartLineTile(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("pos-line-") + m_options.line.id);
    const QString tag = ui::moneyLocaleTag(parent);
    const CartLineContext context { ui::catalogueOf(parent), tag, tag.section(u'-', 0, 0), m_options.currency, parent };
    m_model = cartLineModel(
        context, m_options.line, m_options.expired, static_cast<bool>(m_options.callbacks.onSwitchUnit));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(m_model.name);
}

CartLineGeometry CartLineTile::geometry() const
{
    return cartLineGeometry(m_model, CartLineStyle(this, m_options.big), width());
}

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
