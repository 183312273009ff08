/*
 * Paints the group headers and offer cards, and turns mouse releases on them into signals. Card
 * geometry is computed on demand, not stored: itemHeight reserves the space, paintContent draws
 * into it, and editorEvent and offerActionRect call the same actionRects as the painting, so a
 * button is hit where it is drawn. That holds only while the callers pass the same font, item
 * rectangle and layout direction. offersList joins model, delegate and callbacks into one view.
 */
#include "features/offers/view/offers_list.h"

#include "ui/fonts.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/responsive.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarlex::offers {

namespace {

constexpr int kHeaderHeight = 40;
// itemHeight, paintContent and actionRects share these sizes, so height, text and buttons move
// together. The 4 pixel card inset is written out in those functions, and itemHeight counts it
// twice, as 8.
constexpr int kPad = 14;
constexpr int kLine = 22;
constexpr int kButtonHeight = 32;
constexpr int kGap = 8;

// Title, discount and range are the fixed three. A coupon's line counts even while its summary is
// empty, so the card keeps its height when the codes arrive. The count must match the lines
// paintContent draws, or the buttons land on the text.
int cardLines(const OfferListRow& row)
{
    return 3 + (row.itemLine.isEmpty() ? 0 : 1) + (row.coupon ? 1 : 0);
}

// Flips a rectangle laid out left to right inside its frame. QRect::right() is left + width - 1:
// in a frame from 0 to 99, a rectangle at 14 with width 50 ends at 63 and moves to 0 + 99 - 63 =
// 36, which leaves 14 pixels at the other edge.
QRect mirrored(Qt::LayoutDirection direction, const QRect& frame, const QRect& r)
{
    if (direction == Qt::LeftToRight)
        return r;
    return QRect(frame.left() + frame.right() - r.right(), r.top(), r.width(), r.height());
}

} // namespace

std::unique_ptr<OffersListModel> offersListModel()
{
    // The first function answers the roles, the second gives a row its key. A header's key is a
    // NUL character and the status number, not its title, so it stays the same when the count in
    // the title changes.
    return std::make_unique<OffersListModel>(
        [](const OfferListRow& row, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return row.header ? row.title : row.spoken;
            case Qt::UserRole:
                return row.offerId;
            default:
                return {};
            }
        },
        [](const OfferListRow& row) {
            // A header's name cannot be an offer's id, which is never empty.
            return row.header ? QString() + QChar(0) + QString::number(int(row.status)) : row.offerId;
        });
}

int offerHeaderRow(const OffersListModel& model, PromotionStatus status)
{
    // Cards carry their group's status too, so the header flag must be tested as well.
    return model.rowWhere([status](const OfferListRow& row) { return row.header && row.status == status; });
}

OffersListDelegate::OffersListDelegate(const OffersListModel& model, QObject* parent)
    : ui::ListItemDelegate(parent)
    , m_model(model)
{
}

std::vector<QRect> OffersListDelegate::actionRects(
    const OfferListRow& row, const QRect& item, const QFont& font, Qt::LayoutDirection direction)
{
    std::vector<QRect> rects;
    const QFontMetrics metrics(font);
    const QRect card = item.adjusted(0, 4, 0, -4);
    int x = card.left() + kPad;
    // For an item at top 0 with three text lines the card starts at 4 and the buttons at 4 + 14 +
    // 3 * 22 + 8 = 92.
    const int y = card.top() + kPad + cardLines(row) * kLine + kGap;
    for (const QString& label : row.actionLabels) {
        // The 28 pixels leave 14 on each side of the centred label: a 50 pixel label gives a 78
        // pixel button.
        const int w = metrics.horizontalAdvance(label) + 28;
        rects.push_back(mirrored(direction, card, QRect(x, y, w, kButtonHeight)));
        x += w + kGap;
    }
    return rects;
}

void OffersListDelegate::paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const
{
    const OfferListRow* row = m_model.itemAt(index.row());
    if (!row || row->header)
        return;
    paintOutlinedCard(painter, item, 4, 12);
}

void OffersListDelegate::paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const
{
    const OfferListRow* shown = m_model.itemAt(index.row());
    if (!shown)
        return;
    const OfferListRow& row = *shown;
    const ui::TarlexTheme& theme = *item.theme;
    const auto& palette = theme.palette();
    const Qt::LayoutDirection direction = item.direction;
    const Qt::Alignment align = ui::startAlignment(direction);
    const QRect rect = item.rect.toRect();
    if (row.header) {
        // The caret comes from the icon face; the title's letters from the text faces.
        painter.setFont(ui::withIconGlyphs(theme.text().titleSmall.font()));
        painter.setPen(palette.foreground);
        QString text = row.title;
        if (row.status == PromotionStatus::ended)
            text += ui::withIconSymbols(row.open ? QStringLiteral("  \u25B4") : QStringLiteral("  \u25BE"));
        painter.drawText(rect.adjusted(4, 0, -4, 0), int(align | Qt::AlignVCenter), text);
        return;
    }
    const QRect card = rect.adjusted(0, 4, 0, -4);
    const QRect inner = card.adjusted(kPad, kPad, -kPad, -kPad);

    // Title line with the badges at its end.
    const QFont badgeFont = theme.text().labelSmall.font();
    const QFontMetrics badgeMetrics(badgeFont);
    std::vector<std::pair<QString, QColor>> badges;
    if (row.coupon)
        badges.push_back({ row.couponBadge, palette.info });
    const QColor statusColor = row.status == PromotionStatus::active
        ? palette.success
        : (row.status == PromotionStatus::upcoming ? palette.info : palette.warning);
    badges.push_back({ row.statusText, statusColor });
    // A badge reserves its text, 16 pixels of padding and one gap; the title gets the rest. A 40
    // pixel text takes 64, and drawing starts one gap later, which keeps the badge off the title.
    // The padding must equal the one used in the drawing loop.
    int badgeWidth = 0;
    for (const auto& b : badges)
        badgeWidth += badgeMetrics.horizontalAdvance(b.first) + 16 + kGap;
    QRect titleRect(inner.left(), inner.top(), inner.width() - badgeWidth, kLine);
    titleRect = mirrored(direction, inner, titleRect);
    painter.setFont(theme.text().titleSmall.font());
    painter.setPen(palette.foreground);
    painter.drawText(titleRect, int(align | Qt::AlignVCenter),
        QFontMetrics(painter.font()).elidedText(row.title, Qt::ElideRight, titleRect.width()));
    int bx = inner.right() - badgeWidth + kGap;
    painter.setFont(badgeFont);
    for (const auto& [text, color] : badges) {
        const int w = badgeMetrics.horizontalAdvance(text) + 16;
        const QRect r = mirrored(direction, inner, QRect(bx, inner.top() + 1, w, kLine - 2));
        QColor fill = color;
        fill.setAlpha(40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(r, 9, 9);
        painter.setPen(color.darker(140));
        painter.drawText(r, Qt::AlignCenter, text);
        bx += w + kGap;
    }

    int y = inner.top() + kLine;
    // Draws one line and moves y down, so the calls must stay in display order, under the same
    // conditions as in cardLines.
    const auto line = [&](const QString& text, const QColor& color, const QFont& font) {
        painter.setFont(font);
        painter.setPen(color);
        const QRect r(inner.left(), y, inner.width(), kLine);
        painter.drawText(
            r, int(align | Qt::AlignVCenter), QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width()));
        y += kLine;
    };
    line(row.discount, palette.primary, theme.text().bodyMedium.font());
    const QFont small = theme.text().bodySmall.font();
    line(row.range, palette.mutedForeground, small);
    if (!row.itemLine.isEmpty())
        line(row.itemLine, palette.mutedForeground, small);
    if (row.coupon)
        line(row.couponSummary, palette.mutedForeground, small);

    const QFont buttonFont = theme.text().labelMedium.font();
    // Takes the whole item rectangle, because actionRects insets it itself; passing the card would
    // push the buttons down by 4 pixels.
    const std::vector<QRect> rects = actionRects(row, rect, buttonFont, direction);
    painter.setFont(buttonFont);
    for (size_t i = 0; i < rects.size(); ++i) {
        const bool danger = row.actions[i] == OfferAction::remove;
        painter.setPen(QPen(danger ? palette.destructive : palette.border, 1));
        painter.setBrush(palette.background);
        painter.drawRoundedRect(QRectF(rects[i]).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.setPen(danger ? palette.destructive : palette.foreground);
        painter.drawText(rects[i], Qt::AlignCenter, row.actionLabels[i]);
    }
}

// A card with three lines and buttons is 8 + 28 + 66 + 40 = 142 high: the buttons end at 92 + 32 =
// 124 and the card at 138, which leaves kPad below them. A row the model does not have takes no
// space.
double OffersListDelegate::itemHeight(ui::ListForm, const QModelIndex& index, double) const
{
    const OfferListRow* row = m_model.itemAt(index.row());
    if (!row)
        return 0;
    if (row->header)
        return kHeaderHeight;
    const int buttons = row->actions.empty() ? 0 : kGap + kButtonHeight;
    return 8 + 2 * kPad + cardLines(*row) * kLine + buttons;
}

bool OffersListDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return ui::ListItemDelegate::editorEvent(event, model, option, index);
    const OfferListRow* shown = m_model.itemAt(index.row());
    if (!shown)
        return false;
    const OfferListRow& row = *shown;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (row.header) {
        // The row is not read after this signal, because the screen's handler for the ended header
        // refills the model.
        Q_EMIT headerPressed(row.status);
        return true;
    }
    const ui::TarlexTheme& theme = ui::themeOf(option.widget);
    // Another font than paintContent's would measure other label widths and shift the hit areas
    // off the painted buttons.
    const std::vector<QRect> rects = actionRects(row, option.rect, theme.text().labelMedium.font(), option.direction);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(at)) {
            Q_EMIT actionPressed(row.offerId, row.actions[i]);
            return true;
        }
    }
    return false;
}

// The list owns the delegate as its parent, since setItemDelegate takes no ownership; the model
// stays the caller's. An empty callback is left unconnected, because calling an empty
// std::function throws.
ui::AdaptiveListView* offersList(OffersListModel& model, OffersListActions actions, QWidget* parent)
{
    ui::AdaptiveListView* list = ui::fittedRowList(parent, 2);
    auto* delegate = new OffersListDelegate(model, list);
    list->setItemDelegate(delegate);
    list->setModel(&model);
    if (actions.actionPressed)
        QObject::connect(delegate, &OffersListDelegate::actionPressed, list, std::move(actions.actionPressed));
    if (actions.headerPressed)
        QObject::connect(delegate, &OffersListDelegate::headerPressed, list, std::move(actions.headerPressed));
    return list;
}

namespace {

const OffersListModel* offersOf(const ui::AdaptiveListView& list)
{
    return dynamic_cast<const OffersListModel*>(list.model());
}

} // namespace

// An offer without a row, such as one in the folded ended group, gives an empty rectangle, as does
// a list whose model is of another type.
QRect offerActionRect(const ui::AdaptiveListView& list, const QString& offerId, OfferAction action)
{
    const OffersListModel* model = offersOf(list);
    const int row = model ? model->rowOf(offerId) : -1;
    if (row < 0)
        return {};
    const OfferListRow& r = model->rows()[size_t(row)];
    const std::vector<QRect> rects = OffersListDelegate::actionRects(
        r, list.visualRect(model->index(row)), ui::themeOf(&list).text().labelMedium.font(), list.layoutDirection());
    for (size_t i = 0; i < r.actions.size(); ++i) {
        if (r.actions[i] == action)
            return rects[i];
    }
    return {};
}

QRect offerHeaderRect(const ui::AdaptiveListView& list, PromotionStatus status)
{
    const OffersListModel* model = offersOf(list);
    const int row = model ? offerHeaderRow(*model, status) : -1;
    return row < 0 ? QRect() : list.visualRect(model->index(row));
}

} // namespace tarlex::offers
