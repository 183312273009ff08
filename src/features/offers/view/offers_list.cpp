#include "features/offers/view/offers_list.h"

#include "ui/responsive.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarlex::offers {

namespace {

constexpr int kHeaderHeight = 40;
constexpr int kPad = 14;
constexpr int kLine = 22;
constexpr int kButtonHeight = 32;
constexpr int kGap = 8;

int cardLines(const OfferListRow& row)
{
    return 3 + (row.itemLine.isEmpty() ? 0 : 1) + (row.coupon ? 1 : 0);
}

QRect mirrored(Qt::LayoutDirection direction, const QRect& frame, const QRect& r)
{
    if (direction == Qt::LeftToRight)
        return r;
    return QRect(frame.left() + frame.right() - r.right(), r.top(), r.width(), r.height());
}

} // namespace

OffersListModel::OffersListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void OffersListModel::setRows(std::vector<OfferListRow> rows)
{
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int OffersListModel::rowOf(const QString& offerId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].header && m_rows[i].offerId == offerId)
            return int(i);
    }
    return -1;
}

int OffersListModel::headerRow(PromotionStatus status) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].header && m_rows[i].status == status)
            return int(i);
    }
    return -1;
}

int OffersListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OffersListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const OfferListRow& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.header ? row.title : row.spoken;
    case IdRole:
        return row.offerId;
    case RowRole:
        return QVariant::fromValue(index.row());
    default:
        return {};
    }
}

std::vector<QRect> OffersListDelegate::actionRects(
    const OfferListRow& row, const QRect& item, const QFont& font, Qt::LayoutDirection direction)
{
    std::vector<QRect> rects;
    const QFontMetrics metrics(font);
    const QRect card = item.adjusted(0, 4, 0, -4);
    int x = card.left() + kPad;
    const int y = card.top() + kPad + cardLines(row) * kLine + kGap;
    for (const QString& label : row.actionLabels) {
        const int w = metrics.horizontalAdvance(label) + 28;
        rects.push_back(mirrored(direction, card, QRect(x, y, w, kButtonHeight)));
        x += w + kGap;
    }
    return rects;
}

void OffersListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const OffersListModel*>(index.model());
    if (!model)
        return;
    const OfferListRow& row = model->rows()[size_t(index.row())];
    const ui::TarlexTheme& theme = ui::themeOf(option.widget);
    const auto& palette = theme.palette();
    const Qt::LayoutDirection direction = option.direction;
    const Qt::Alignment align = ui::startAlignment(direction);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.header) {
        painter->setFont(theme.text().titleSmall.font());
        painter->setPen(palette.foreground);
        QString text = row.title;
        if (row.status == PromotionStatus::ended)
            text += row.open ? QStringLiteral("  \u25B4") : QStringLiteral("  \u25BE");
        painter->drawText(option.rect.adjusted(4, 0, -4, 0), int(align | Qt::AlignVCenter), text);
        painter->restore();
        return;
    }
    const QRect card = option.rect.adjusted(0, 4, 0, -4);
    painter->setPen(QPen(palette.border, 1));
    painter->setBrush(palette.card);
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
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
    int badgeWidth = 0;
    for (const auto& b : badges)
        badgeWidth += badgeMetrics.horizontalAdvance(b.first) + 16 + kGap;
    QRect titleRect(inner.left(), inner.top(), inner.width() - badgeWidth, kLine);
    titleRect = mirrored(direction, inner, titleRect);
    painter->setFont(theme.text().titleSmall.font());
    painter->setPen(palette.foreground);
    painter->drawText(titleRect, int(align | Qt::AlignVCenter),
        QFontMetrics(painter->font()).elidedText(row.title, Qt::ElideRight, titleRect.width()));
    int bx = inner.right() - badgeWidth + kGap;
    painter->setFont(badgeFont);
    for (const auto& [text, color] : badges) {
        const int w = badgeMetrics.horizontalAdvance(text) + 16;
        const QRect r = mirrored(direction, inner, QRect(bx, inner.top() + 1, w, kLine - 2));
        QColor fill = color;
        fill.setAlpha(40);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(r, 9, 9);
        painter->setPen(color.darker(140));
        painter->drawText(r, Qt::AlignCenter, text);
        bx += w + kGap;
    }

    int y = inner.top() + kLine;
    const auto line = [&](const QString& text, const QColor& color, const QFont& font) {
        painter->setFont(font);
        painter->setPen(color);
        const QRect r(inner.left(), y, inner.width(), kLine);
        painter->drawText(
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
    const std::vector<QRect> rects = actionRects(row, option.rect, buttonFont, direction);
    painter->setFont(buttonFont);
    for (size_t i = 0; i < rects.size(); ++i) {
        const bool danger = row.actions[i] == OfferAction::remove;
        painter->setPen(QPen(danger ? palette.destructive : palette.border, 1));
        painter->setBrush(palette.background);
        painter->drawRoundedRect(QRectF(rects[i]).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter->setPen(danger ? palette.destructive : palette.foreground);
        painter->drawText(rects[i], Qt::AlignCenter, row.actionLabels[i]);
    }
    painter->restore();
}

QSize OffersListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const OffersListModel*>(index.model());
    if (!model)
        return {};
    const OfferListRow& row = model->rows()[size_t(index.row())];
    if (row.header)
        return { option.rect.width(), kHeaderHeight };
    const int buttons = row.actions.empty() ? 0 : kGap + kButtonHeight;
    return { option.rect.width(), 8 + 2 * kPad + cardLines(row) * kLine + buttons };
}

bool OffersListDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* offers = qobject_cast<const OffersListModel*>(model);
    if (!offers)
        return false;
    const OfferListRow& row = offers->rows()[size_t(index.row())];
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (row.header) {
        Q_EMIT headerPressed(row.status);
        return true;
    }
    const ui::TarlexTheme& theme = ui::themeOf(option.widget);
    const std::vector<QRect> rects = actionRects(row, option.rect, theme.text().labelMedium.font(), option.direction);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(at)) {
            Q_EMIT actionPressed(row.offerId, row.actions[i]);
            return true;
        }
    }
    return false;
}

OffersListView::OffersListView(OffersListModel& model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new OffersListDelegate(this))
{
    setModel(&model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    connect(m_delegate, &OffersListDelegate::actionPressed, this, &OffersListView::actionPressed);
    connect(m_delegate, &OffersListDelegate::headerPressed, this, &OffersListView::headerPressed);
    connect(&model, &QAbstractItemModel::modelReset, this, &OffersListView::fitHeight);
    fitHeight();
}

QRect OffersListView::actionRect(const QString& offerId, OfferAction action) const
{
    const int row = m_model.rowOf(offerId);
    if (row < 0)
        return {};
    const OfferListRow& r = m_model.rows()[size_t(row)];
    const std::vector<QRect> rects = OffersListDelegate::actionRects(
        r, visualRect(m_model.index(row)), ui::themeOf(this).text().labelMedium.font(), layoutDirection());
    for (size_t i = 0; i < r.actions.size(); ++i) {
        if (r.actions[i] == action)
            return rects[i];
    }
    return {};
}

QRect OffersListView::headerRect(PromotionStatus status) const
{
    const int row = m_model.headerRow(status);
    return row < 0 ? QRect() : visualRect(m_model.index(row));
}

void OffersListView::fitHeight()
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.rect = QRect(0, 0, width(), 0);
    int height = 0;
    for (int i = 0; i < m_model.rowCount(); ++i)
        height += m_delegate->sizeHint(option, m_model.index(i)).height();
    setFixedHeight(height + 2);
}

} // namespace tarlex::offers
