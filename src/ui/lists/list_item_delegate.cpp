/*
 * Paints an item in three layers and answers for its size. paint condenses the style option into a
 * ListItemPaint, then hands it to paintSurface, paintContent and paintState in turn, which a
 * subclass may override one by one. The form comes from the AdaptiveListView being painted on, and
 * is rows for another kind of widget; sizeHint picks it the same way, so that size and painting
 * agree.
 */
#include "ui/lists/list_item_delegate.h"

#include "ui/lists/adaptive_list_view.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarlex::ui {

QRectF ListItemPaint::mirrored(const QRectF& r) const
{
    if (!rtl())
        return r;
    // Swaps the distances to the two sides: in a rect from 0 to 100, an `r` from 10 to 30 moves to
    // 70 to 90.
    return { rect.left() + rect.right() - r.right(), r.top(), r.width(), r.height() };
}

ListItemDelegate::ListItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

ListItemPaint ListItemDelegate::paintOf(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    ListItemPaint item;
    item.theme = &themeOf(option.widget);
    item.widget = option.widget;
    const auto* view = qobject_cast<const AdaptiveListView*>(option.widget);
    item.form = view ? view->listLayout().form : ListForm::rows;
    item.direction = option.direction;
    item.rect = QRectF(option.rect);
    item.selected = option.state.testFlag(QStyle::State_Selected);
    item.current = option.state.testFlag(QStyle::State_HasFocus);
    item.hovered = option.state.testFlag(QStyle::State_MouseOver);
    item.pressed = option.state.testFlag(QStyle::State_Sunken);
    // Validity is tested first because an invalid index has no model to ask. The count is of the
    // rows under the same parent.
    item.last = index.isValid() && index.row() == index.model()->rowCount(index.parent()) - 1;
    return item;
}

void ListItemDelegate::paintOutlinedCard(
    QPainter& painter, const ListItemPaint& item, int inset, double radius, const QColor& fill)
{
    // Rounded to whole pixels, so that the half-pixel shift below meets the pixel grid.
    const QRect card = item.rect.toRect().adjusted(0, inset, 0, -inset);
    painter.setPen(QPen(item.theme->palette().border, 1));
    painter.setBrush(fill.isValid() ? fill : item.theme->palette().card);
    // The pen is centred on the path: half a pixel in, a card from 0 to 100 gets borders covering
    // exactly 0 to 1 and 99 to 100, where an unshifted path would blur over two pixels.
    painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The painter is saved and restored around the layers, so an override may change pen, brush or
    // font without affecting the next item. The layers share one painter state, though: each has
    // to set the pen and brush it draws with.
    const ListItemPaint item = paintOf(option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(item.direction);
    paintSurface(*painter, item, index);
    paintContent(*painter, item, index);
    paintState(*painter, item, index);
    painter->restore();
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const AdaptiveListView*>(option.widget);
    const ListForm form = view ? view->listLayout().form : ListForm::rows;
    const double width = option.rect.width();
    // Rounded up so that a fractional height is not cut off: 48.2 becomes 49. heightOf gives the
    // unrounded value.
    return { int(width), int(std::ceil(itemHeight(form, index, width))) };
}

bool ListItemDelegate::pressableAt(const QStyleOptionViewItem&, const QModelIndex&, const QPoint&) const
{
    return false;
}

bool ListItemDelegate::heightsOf(ListForm, const QAbstractItemModel&, int, int, double, double*) const
{
    return false;
}

std::optional<double> ListItemDelegate::heightsSum(ListForm, const QAbstractItemModel&, int, double) const
{
    return std::nullopt;
}

double ListItemDelegate::itemHeight(ListForm form, const QModelIndex&, double) const
{
    return form == ListForm::cards ? 72 : kMinRowHeight;
}

void ListItemDelegate::paintSurface(QPainter& painter, const ListItemPaint& item, const QModelIndex&) const
{
    const TarlexPalette& p = item.theme->palette();
    if (item.form == ListForm::cards) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.card);
        painter.drawRoundedRect(item.rect, kCardRadius, kCardRadius);
        return;
    }
    // The divider takes the bottom pixel of the row's own rect, 47 to 48 in a row 48 high, so it
    // adds nothing to the height.
    if (!item.last)
        painter.fillRect(QRectF(item.rect.left(), item.rect.bottom() - 1, item.rect.width(), 1), p.border);
}

void ListItemDelegate::paintContent(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    const QFont font = item.theme->text().bodyMedium.font();
    // The padding is equal at both sides, so the area needs no mirroring; AlignLeading follows the
    // layout direction that paint set on the painter.
    const QRectF area = item.rect.adjusted(16, 0, -16, 0);
    painter.setFont(font);
    painter.setPen(item.theme->palette().foreground);
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, area.width()));
}

void ListItemDelegate::paintState(QPainter& painter, const ListItemPaint& item, const QModelIndex&) const
{
    const TarlexTheme& theme = *item.theme;
    const double radius = item.form == ListForm::cards ? kCardRadius : 0;
    QPainterPath shape;
    shape.addRoundedRect(item.rect, radius, radius);
    // At most one tint is painted: selection wins over a press, and a press over hovering. With
    // `till` set in the theme's data, hovering leaves no tint.
    if (item.selected)
        painter.fillPath(shape, theme.selectionColor());
    else if (item.pressed)
        painter.fillPath(shape, withAlpha(theme.palette().foreground, 0.08));
    else if (item.hovered && !theme.data().till)
        painter.fillPath(shape, theme.hoverColor());
    // The ring is independent of the tint, so an item both selected and current shows both. Its 2
    // wide pen runs 1 inside the rect and thus ends at the edge; the card's radius shrinks from 12
    // to 11 to match, and a row's stays 0 instead of going negative.
    if (item.current) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.palette().ring, 2));
        painter.drawRoundedRect(item.rect.adjusted(1, 1, -1, -1), std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    }
}

} // namespace tarlex::ui
