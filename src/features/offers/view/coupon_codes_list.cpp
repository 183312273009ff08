#include "features/offers/view/coupon_codes_list.h"

#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/responsive.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarlex::offers {

CouponCodesModel::CouponCodesModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void CouponCodesModel::setCards(std::vector<CouponCodeCard> cards)
{
    if (cards == m_cards)
        return;
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
}

int CouponCodesModel::rowOf(const QString& codeId) const
{
    for (size_t i = 0; i < m_cards.size(); ++i) {
        if (m_cards[i].id == codeId)
            return int(i);
    }
    return -1;
}

int CouponCodesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant CouponCodesModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= int(m_cards.size()))
        return {};
    const CouponCodeCard& card = m_cards[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return card.spoken;
    if (role == Qt::UserRole)
        return card.id;
    return {};
}

QRect CouponCodesDelegate::deleteRect(const QRect& item, Qt::LayoutDirection direction)
{
    const QRect card = item.adjusted(0, 4, 0, -4);
    const int y = card.center().y() - kDeleteSize / 2;
    return direction == Qt::RightToLeft ? QRect(card.left() + 8, y, kDeleteSize, kDeleteSize)
                                        : QRect(card.right() - 8 - kDeleteSize, y, kDeleteSize, kDeleteSize);
}

void CouponCodesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CouponCodesModel*>(index.model());
    if (!model)
        return;
    const CouponCodeCard& card = model->cards()[size_t(index.row())];
    const ui::TarlexTheme& theme = ui::themeOf(option.widget);
    const auto& palette = theme.palette();
    const Qt::LayoutDirection direction = option.direction;
    const Qt::Alignment align = ui::startAlignment(direction);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect frame = option.rect.adjusted(0, 4, 0, -4);
    painter->setPen(QPen(palette.border, 1));
    painter->setBrush(palette.card);
    painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRect bin = deleteRect(option.rect, direction);
    QRect text = frame.adjusted(16, 10, -(16 + kDeleteSize + 8), -10);
    if (direction == Qt::RightToLeft)
        text = frame.adjusted(16 + kDeleteSize + 8, 10, -16, -10);
    const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
    const QRect bottom(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
    // The code reads left to right in every language.
    painter->setFont(theme.text().titleMedium.font());
    painter->setPen(palette.foreground);
    painter->setLayoutDirection(Qt::LeftToRight);
    painter->drawText(
        top, int(align | Qt::AlignVCenter), QStringLiteral("\u2066") + card.code + QStringLiteral("\u2069"));
    painter->setLayoutDirection(direction);
    painter->setFont(theme.text().bodySmall.font());
    painter->setPen(palette.mutedForeground);
    const QString line = card.kind + QStringLiteral(" · ") + card.uses;
    painter->drawText(bottom, int(align | Qt::AlignVCenter), line);
    if (!card.overused.isEmpty()) {
        const QFontMetrics metrics(painter->font());
        const int at = metrics.horizontalAdvance(line) + 12;
        const int w = metrics.horizontalAdvance(card.overused) + 16;
        QRect badge(bottom.left() + at, bottom.top() + 1, w, bottom.height() - 2);
        if (direction == Qt::RightToLeft)
            badge.moveRight(bottom.right() - at);
        QColor fill = palette.warning;
        fill.setAlpha(50);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(badge, 8, 8);
        painter->setPen(palette.warning.darker(150));
        painter->drawText(badge, Qt::AlignCenter, card.overused);
    }
    painter->setFont(ui::iconFont(20));
    painter->setPen(palette.destructive);
    painter->drawText(bin, Qt::AlignCenter, QString::fromUcs4(&ui::icons::trash.codePoint, 1));
    painter->restore();
}

QSize CouponCodesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return { option.rect.width(), kCardHeight };
}

bool CouponCodesDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (!deleteRect(option.rect, option.direction).contains(at))
        return false;
    Q_EMIT deletePressed(index.data(Qt::UserRole).toString());
    return true;
}

CouponCodesView::CouponCodesView(CouponCodesModel& model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
{
    auto* delegate = new CouponCodesDelegate(this);
    setModel(&model);
    setItemDelegate(delegate);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    connect(delegate, &CouponCodesDelegate::deletePressed, this, &CouponCodesView::deletePressed);
    connect(&model, &QAbstractItemModel::modelReset, this, &CouponCodesView::fitHeight);
    fitHeight();
}

QRect CouponCodesView::deleteRect(const QString& codeId) const
{
    const int row = m_model.rowOf(codeId);
    return row < 0 ? QRect() : CouponCodesDelegate::deleteRect(visualRect(m_model.index(row)), layoutDirection());
}

void CouponCodesView::fitHeight()
{
    setFixedHeight(m_model.rowCount() * CouponCodesDelegate::kCardHeight + 2);
}

} // namespace tarlex::offers
