/*
 * Shows an offer's coupon codes as a list of painted cards, each with a bin that reports the
 * code's id when clicked. The model supplies the cards, the delegate paints them and watches the
 * mouse, and couponCodesList joins the two to a list view. The bin is no widget: its place is
 * calculated by deleteRect, which painting, the click test and couponDeleteRect share, so that
 * they agree on where it is.
 */
#include "features/offers/view/coupon_codes_list.h"

#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/responsive.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarlex::offers {

std::unique_ptr<CouponCodesModel> couponCodesModel()
{
    return std::make_unique<CouponCodesModel>(
        [](const CouponCodeCard& card, int role) -> QVariant {
            // The painter takes its card straight from the model, so the display role is free to
            // carry the spoken text. The user role carries the id that the click handling and
            // couponDeleteRect read back.
            if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
                return card.spoken;
            if (role == Qt::UserRole)
                return card.id;
            return {};
        },
        [](const CouponCodeCard& card) { return card.id; });
}

CouponCodesDelegate::CouponCodesDelegate(const CouponCodesModel& model, QObject* parent)
    : ui::ListItemDelegate(parent)
    , m_model(model)
{
}

QRect CouponCodesDelegate::deleteRect(const QRect& item, Qt::LayoutDirection direction)
{
    // The 4 pixels cut from top and bottom are the gap between cards and must match the insets in
    // paintSurface and paintContent. An item 64 high starting at 0 has its card from 4 to 59, so
    // the bin is centred on 31.
    const QRect card = item.adjusted(0, 4, 0, -4);
    const int y = card.center().y() - kDeleteSize / 2;
    return direction == Qt::RightToLeft ? QRect(card.left() + 8, y, kDeleteSize, kDeleteSize)
                                        : QRect(card.right() - 8 - kDeleteSize, y, kDeleteSize, kDeleteSize);
}

void CouponCodesDelegate::paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex&) const
{
    paintOutlinedCard(painter, item, 4, 12);
}

void CouponCodesDelegate::paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const
{
    const CouponCodeCard* shown = m_model.itemAt(index.row());
    // A row without a card in the model draws nothing.
    if (!shown)
        return;
    const CouponCodeCard& card = *shown;
    const ui::TarlexTheme& theme = *item.theme;
    const auto& palette = theme.palette();
    const Qt::LayoutDirection direction = item.direction;
    const Qt::Alignment align = ui::startAlignment(direction);
    const QRect rect = item.rect.toRect();
    const QRect frame = rect.adjusted(0, 4, 0, -4);
    const QRect bin = deleteRect(rect, direction);
    // The bin takes 8 plus its size from the end edge; the text stops 16 before it. Right to left,
    // the same margins are swapped.
    QRect text = frame.adjusted(16, 10, -(16 + kDeleteSize + 8), -10);
    if (direction == Qt::RightToLeft)
        text = frame.adjusted(16 + kDeleteSize + 8, 10, -16, -10);
    const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
    const QRect bottom(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
    // The code reads left to right in every language.
    painter.setFont(theme.text().titleMedium.font());
    painter.setPen(palette.foreground);
    // The isolate characters U+2066 and U+2069 enclose the code so that its characters keep their
    // order. The row's own direction is restored before the second line, which is in the user's
    // language.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(
        top, int(align | Qt::AlignVCenter), QStringLiteral("\u2066") + card.code + QStringLiteral("\u2069"));
    painter.setLayoutDirection(direction);
    painter.setFont(theme.text().bodySmall.font());
    painter.setPen(palette.mutedForeground);
    const QString line = card.kind + QStringLiteral(" · ") + card.uses;
    painter.drawText(bottom, int(align | Qt::AlignVCenter), line);
    if (!card.overused.isEmpty()) {
        const QFontMetrics metrics(painter.font());
        const int at = metrics.horizontalAdvance(line) + 12;
        const int w = metrics.horizontalAdvance(card.overused) + 16;
        QRect badge(bottom.left() + at, bottom.top() + 1, w, bottom.height() - 2);
        if (direction == Qt::RightToLeft)
            badge.moveRight(bottom.right() - at);
        QColor fill = palette.warning;
        fill.setAlpha(50);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(badge, 8, 8);
        painter.setPen(palette.warning.darker(150));
        painter.drawText(badge, Qt::AlignCenter, card.overused);
    }
    painter.setFont(ui::iconFont(20));
    painter.setPen(palette.destructive);
    // The length of 1 is passed because the code point is a single value, not a terminated string.
    painter.drawText(bin, Qt::AlignCenter, QString::fromUcs4(&ui::icons::trash.codePoint, 1));
}

bool CouponCodesDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return ui::ListItemDelegate::editorEvent(event, model, option, index);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The hit test uses the same item rectangle and direction as the painting. A release elsewhere
    // on the card is reported as not handled.
    if (!deleteRect(option.rect, option.direction).contains(at))
        return false;
    Q_EMIT deletePressed(index.data(Qt::UserRole).toString());
    return true;
}

ui::AdaptiveListView* couponCodesList(
    CouponCodesModel& model, std::function<void(const QString& codeId)> deletePressed, QWidget* parent)
{
    // Two pixels under the last card, as the page's other card lists keep.
    ui::AdaptiveListView* list = ui::fittedRowList(parent, 2);
    // The list is the parent of the delegate and the context of the connection, so both end with
    // it. A view doesn't take ownership of its model, so the model must outlive the list.
    auto* delegate = new CouponCodesDelegate(model, list);
    list->setItemDelegate(delegate);
    list->setModel(&model);
    QObject::connect(delegate, &CouponCodesDelegate::deletePressed, list, std::move(deletePressed));
    return list;
}

QRect couponDeleteRect(const ui::AdaptiveListView& list, const QString& codeId)
{
    const QAbstractItemModel* model = list.model();
    // Finds the row by its id, one by one, because rows move as codes come and go. The rectangle
    // is in the viewport's coordinates; without a model or a matching row it is empty.
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::UserRole).toString() == codeId)
            return CouponCodesDelegate::deleteRect(list.visualRect(index), list.layoutDirection());
    }
    return {};
}

} // namespace tarlex::offers
