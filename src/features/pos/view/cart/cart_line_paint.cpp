// The painting of one cart line in named parts: the surface (swipe, current, mark), the
// name and pharmacy lines, the second row and its discount, the price column, the unit
// chip, the warnings, the quantity control and the rolling total.

#include "features/pos/view/cart/cart_line_tile.h"

#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_marks.h"
#include "features/pos/face/pos_paint.h"
#include "ui/tarlex_palette.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace tarlex::pos {

namespace {

QRectF mirroredLineBox(const QRectF& box, double width)
{
    return box.isNull() ? box : QRectF(width - box.right(), box.top(), box.width(), box.height());
}

void mirrorGeometry(CartLineGeometry& g)
{
    const double w = g.width;
    for (QRectF* box : { &g.name, &g.pharmacyLine, &g.pharmacyBadges, &g.second, &g.secondDiscount, &g.price,
             &g.unitChip, &g.discount, &g.pill, &g.less, &g.qty, &g.more, &g.total })
        *box = mirroredLineBox(*box, w);
    for (QRectF& box : g.warnings)
        box = mirroredLineBox(box, w);
    for (CartLineHit& hit : g.hits)
        hit.box = mirroredLineBox(hit.box, w);
    // The stepper reads minus first in every direction: the start edge holds it.
}

// What every part of one line is painted with.
struct LinePainting {
    QPainter& painter;
    const CartLineModel& model;
    const CartLineGeometry& g; // mirrored in a right-to-left layout
    const CartLineStyle& style;
    const CartLineLook& look;
    const ui::TarlexPalette& palette;
    Qt::LayoutDirection direction;
    bool rtl;
    QColor ink;
    QColor muted;
    QFont mutedFont;
    QFont strikeFont;
};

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

// The row behind the line: the remove colour under a swipe, then the line moved aside on
// the page colour, shaded when current and ringed when marked. Leaves the painter at the
// line's origin.
void paintSurface(LinePainting& p, const QPointF& origin)
{
    const CartLineGeometry& g = p.g;
    const QRectF row(origin, QSizeF(g.width, g.height));
    if (p.look.swipe > 0) {
        p.painter.fillRect(row, p.palette.tint(p.palette.destructive, 0.22));
        const QRectF icon(p.rtl ? row.left() + 20 : row.right() - 40, row.top(), 20, row.height());
        drawIcon(p.painter, icon, pos_icons::remove, 20, p.palette.destructive);
    }
    p.painter.translate(origin + QPointF(p.rtl ? p.look.swipe : -p.look.swipe, 0));
    const QRectF local(0, 0, g.width, g.height);
    if (p.look.swipe > 0)
        p.painter.fillRect(local, p.palette.background);
    if (p.look.current)
        p.painter.fillRect(local, ui::withAlpha(p.palette.muted, 0.55));
    if (p.look.marked) {
        p.painter.setPen(QPen(p.palette.primary, 2));
        p.painter.setBrush(Qt::NoBrush);
        p.painter.drawRoundedRect(local.adjusted(1, 1, -1, -1), 6, 6);
    }
}

void paintNameAndPharmacy(LinePainting& p)
{
    const double s = p.style.scale();
    drawWrapped(p.painter, p.g.name, p.model.name, p.style.font(15, 500), p.ink, p.direction, 2, 15 * 1.3 * s);
    if (p.model.pharmacyLine)
        paintPharmacyLine(p.painter, p.g.pharmacyLine, *p.model.pharmacyLine, 12 * s, p.palette, p.direction);
    if (!p.model.pharmacyBadges.empty())
        paintPharmacyBadges(p.painter, p.g.pharmacyBadges, 18 * s, p.model.pharmacyBadges, p.palette, p.direction);
}

// The second row, start to end: quantity and "×", the (struck) price, the unit, the discount.
// The texts before the discount end where its box begins, so the amount is never cut.
void paintSecondRow(LinePainting& p)
{
    const CartLineGeometry& g = p.g;
    if (g.second.isNull())
        return;
    const bool discountInRow = !g.secondDiscount.isNull() && g.secondDiscount.top() == g.second.top();
    const double limit = !discountInRow ? g.second.width()
        : p.rtl                         ? g.second.right() - g.secondDiscount.right()
                                        : g.secondDiscount.left() - g.second.left();
    double x = 0;
    const auto put = [&](const QString& text, const QFont& font, const QColor& color) {
        if (text.isEmpty())
            return;
        const double w = std::min(textWidth(font, text) + 1, std::max(0.0, limit - x));
        const QRectF box(p.rtl ? g.second.right() - x - w : g.second.left() + x, g.second.top(), w, g.second.height());
        drawLine(p.painter, box, text, font, color, p.direction);
        x += w + 4;
    };
    const CartLineModel& model = p.model;
    const bool perUnit = model.secondRow.startsWith(QStringLiteral(" / "));
    if (!perUnit) {
        // The sign goes on its own, towards the price: a count without a unit word has no
        // letters to give it a direction and would read left to right, the sign at the start.
        static const QString times = QStringLiteral(" ×");
        if (model.secondRow.endsWith(times)) {
            put(model.secondRow.chopped(times.size()), p.mutedFont, p.muted);
            put(times.trimmed(), p.mutedFont, p.muted);
        } else {
            put(model.secondRow, p.mutedFont, p.muted);
        }
    }
    if (model.regularPrice)
        put(*model.regularPrice, p.strikeFont, p.muted);
    put(model.unitPrice, p.mutedFont, p.muted);
    if (perUnit) {
        x -= 4;
        put(model.secondRow, p.mutedFont, p.muted);
    }
}

void paintSecondDiscount(LinePainting& p)
{
    if (p.g.secondDiscount.isNull() || !p.model.discount)
        return;
    const QRectF box = p.g.secondDiscount;
    const double icon = 12 * p.style.scale();
    const QRectF iconBox(p.rtl ? box.right() - 4 - icon : box.left() + 4, box.top(), icon, box.height());
    drawIcon(p.painter, iconBox, pos_icons::lineDiscount, icon, p.palette.success);
    const double amountLeft = 4 + icon + 2;
    const QRectF amount = p.rtl ? box.adjusted(0, 0, -amountLeft, 0) : box.adjusted(amountLeft, 0, 0, 0);
    drawFitted(p.painter, amount, *p.model.discount, p.style.numberFont(12), p.palette.success,
        (p.rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
}

void paintPriceColumn(LinePainting& p)
{
    const QRectF& price = p.g.price;
    if (price.isNull())
        return;
    if (p.model.regularPrice) {
        const double half = price.height();
        drawLine(p.painter, price.translated(0, -half / 2), *p.model.regularPrice, p.strikeFont, p.muted, p.direction,
            Qt::AlignTrailing);
        drawLine(p.painter, price.translated(0, half / 2), p.model.priceColumn, p.mutedFont, p.muted, p.direction,
            Qt::AlignTrailing);
    } else {
        drawLine(p.painter, price, p.model.priceColumn, p.mutedFont, p.muted, p.direction, Qt::AlignTrailing);
    }
}

void paintUnitChip(LinePainting& p)
{
    const QRectF& chip = p.g.unitChip;
    if (chip.isNull())
        return;
    p.painter.setPen(Qt::NoPen);
    p.painter.setBrush(ui::withAlpha(p.palette.muted, 0.7));
    p.painter.drawRoundedRect(chip, 13, 13);
    const bool tappable = p.model.unitChip != CartLineModel::UnitChip::display;
    QRectF text = chip.adjusted(10, 0, -10, 0);
    if (tappable) {
        const QRectF icon(p.rtl ? text.left() : text.right() - 12, text.top(), 12, text.height());
        drawIcon(p.painter, icon,
            p.model.unitChip == CartLineModel::UnitChip::levels ? pos_icons::levels : pos_icons::switchUnit, 12,
            p.muted);
        text = p.rtl ? text.adjusted(16, 0, 0, 0) : text.adjusted(0, 0, -16, 0);
    }
    drawLine(p.painter, text, p.model.unitLabel, p.style.font(12, 600), p.ink, p.direction);
}

void paintDiscountAndWarnings(LinePainting& p)
{
    if (!p.g.discount.isNull() && p.model.discount)
        drawLine(p.painter, p.g.discount, *p.model.discount, p.style.numberFont(13), p.palette.success, p.direction);
    for (size_t i = 0; i < p.g.warnings.size() && i < p.model.warnings.size(); ++i)
        drawLine(p.painter, p.g.warnings[i], p.model.warnings[i], p.style.font(12), p.palette.warning, p.direction);
}

// A decimal or weighed quantity: the (scale mark,) the number and its unit, centred in the pill
// and read from the line's start edge, so that a right-to-left reader meets the number before
// its unit as the line's other texts read it.
void paintMeasuredQuantity(LinePainting& p, const QFont& strong)
{
    const CartLineGeometry& g = p.g;
    const bool weigh = p.model.control == CartLineModel::Control::weigh;
    const QFont unitFont = p.style.font(12);
    const double textW = textWidth(strong, p.model.controlText);
    const double unitW = textWidth(unitFont, p.model.controlUnit);
    const double contentW = (weigh ? 20 : 0) + textW + 3 + unitW;
    // Each part's box from its distance to the content's start edge.
    const double start = g.pill.center().x() - contentW / 2;
    const auto part = [&](double from, double width) {
        return QRectF(p.rtl ? start + contentW - from - width : start + from, g.pill.top(), width, g.pill.height());
    };
    double from = 0;
    if (weigh) {
        drawIcon(p.painter, part(0, 14), pos_icons::weigh, 14, p.muted);
        from = 20;
    }
    paintRolling(p.painter, part(from, textW + 1), p.look, p.palette,
        [&](const QRectF& box) { drawLine(p.painter, box, p.model.controlText, strong, p.ink, Qt::LeftToRight); });
    drawLine(p.painter, part(from + textW + 3, unitW + 1), p.model.controlUnit, unitFont, p.muted, p.direction);
}

// The quantity control on its band.
void paintQuantityControl(LinePainting& p)
{
    const CartLineGeometry& g = p.g;
    const double band = p.style.big() ? 42 : 34;
    p.painter.setPen(Qt::NoPen);
    p.painter.setBrush(ui::withAlpha(p.palette.muted, 0.7));
    const QRectF bandBox(g.pill.left(), g.pill.center().y() - band / 2, g.pill.width(), band);
    p.painter.drawRoundedRect(bandBox, band / 2, band / 2);
    const QFont strong = p.style.numberFont(15, 700);
    const double iconSize = p.style.big() ? 22 : 16;
    if (p.model.control != CartLineModel::Control::stepper) {
        paintMeasuredQuantity(p, strong);
        return;
    }
    // Minus at the start edge, plus at the end edge.
    drawIcon(p.painter, g.less, p.model.canLessRemove ? pos_icons::remove : pos_icons::minus, iconSize, p.muted);
    drawIcon(p.painter, g.more, pos_icons::plus, iconSize, p.muted);
    paintRolling(p.painter, g.qty, p.look, p.palette, [&](const QRectF& box) {
        drawLine(p.painter, box, p.model.controlText, strong, p.ink, Qt::LeftToRight, Qt::AlignCenter);
    });
}

void paintLineTotal(LinePainting& p)
{
    const double totalSize = (p.g.arrangement == CartLineArrangement::wide ? 16 : 15) * (p.style.big() ? 1.12 : 1.0);
    paintRolling(p.painter, p.g.total, p.look, p.palette, [&](const QRectF& box) {
        drawFitted(p.painter, box, p.model.total, p.style.numberFont(totalSize, 700), p.ink,
            (p.rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute);
    });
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
    QFont strikeFont = style.font(12);
    strikeFont.setStrikeOut(true);
    LinePainting p { painter, model, g, style, look, palette, direction, rtl, palette.foreground,
        palette.mutedForeground, style.font(13), strikeFont };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurface(p, origin);
    paintNameAndPharmacy(p);
    paintSecondRow(p);
    paintSecondDiscount(p);
    paintPriceColumn(p);
    paintUnitChip(p);
    paintDiscountAndWarnings(p);
    paintQuantityControl(p);
    paintLineTotal(p);
    painter.restore();
}

} // namespace tarlex::pos
